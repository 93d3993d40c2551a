/*
 * Sends a design to print by one of two ways. A laser design is handed to LaserPrintCommand
 * without opening this dialog; for others run() counts the pages, lets the user pick a printer and
 * a range, and passes that choice with the model's driver settings to DesignPrintCommand.
 */
#include "CPrintDesignDlg.h"

#include "printer/design/DesignPrint.h"
#include "view/DesignViewModel.h"
#include "view/printing/LaserPrintCommand.h"
#include "view/ui/PrinterDialogParts.h"

#include "document/DesignState.h"

#include "foundation/ProgramLog.h"

#include "foundation/controls/ui/DialogRunner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

CPrintDesignDlg::CPrintDesignDlg(const QString &designPrinter, int pageCount, QWidget *parent)
    : CBaseDialog(parent)
    , m_printers(new QComboBox(this))
    , m_from(new QSpinBox(this))
    , m_to(new QSpinBox(this))
{
    setObjectName(QStringLiteral("PrintDesignDlg"));
    setWindowTitle(tr("Print"));
    PrinterDialogParts::fillPrinters(*m_printers, designPrinter);
    // A page count of zero still gives the range 1 to 1, so both boxes hold a valid page number.
    for (QSpinBox *box : {m_from, m_to})
        box->setRange(1, std::max(1, pageCount));
    m_from->setValue(1);
    m_to->setValue(std::max(1, pageCount));

    auto *pages = new QHBoxLayout;
    pages->addWidget(new QLabel(tr("From"), this));
    pages->addWidget(m_from);
    pages->addWidget(new QLabel(tr("To"), this));
    pages->addWidget(m_to);
    pages->addStretch();
    auto *form = new QFormLayout;
    form->addRow(tr("Printer"), m_printers);
    form->addRow(tr("Pages"), pages);
    QDialogButtonBox *buttons = PrinterDialogParts::okCancelButtons(*this, tr("Print"), tr("Cancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// The boxes are not linked, so the user can set To below From. The larger of the two is then used
// as the end: From 2 and To 1 gives page 2 alone.
DesignPrintCommand::Choice CPrintDesignDlg::choice() const
{
    return {m_printers->currentText(), m_from->value(), std::max(m_from->value(), m_to->value())};
}

namespace PrintDesignDialog {

void run(DesignViewModel &model, QWidget *owner, FrameServices *frame)
{
    const DesignState &state = model.state();
    if (state.LaserDesignFlag) {
        // Laser printing goes through the print queue's Print & Continue dialog.
        LaserPrintCommand::run(model, frame, owner);
        return;
    }
    // The number of sides found for the design's print settings becomes the upper limit of the
    // page range and the initial To value.
    const int pages = int(DesignPrint::GetPrintSides(state.DocDevModeRecord, state.SideInUse).size());
    CPrintDesignDlg dialog(state.DocDevModeRecord.deviceName(), pages, owner);
    const int result = DialogRunner<CPrintDesignDlg>::exec(dialog);
    // Leaves before anything is printed unless the dialog was accepted.
    if (result != QDialog::Accepted)
        return;
    DesignPrintCommand::print(model, dialog.choice(), model.driverSettings());
}

void setRunner(std::function<int(CPrintDesignDlg &)> run)
{
    DialogRunner<CPrintDesignDlg>::set(std::move(run));
}

} // namespace PrintDesignDialog
