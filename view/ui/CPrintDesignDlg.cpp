#include "CPrintDesignDlg.h"

#include "view/DesignPrint.h"
#include "view/DesignViewModel.h"

#include "document/DesignState.h"
#include "platform/spooler/Spooler.h"
#include "printer/PrtUtils.h"

#include "foundation/ProgramLog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    int preselected = 0;
    for (const SpoolerPrinter &printer : Spooler::instance().printers()) {
        if (PrtUtils::GetPrinterBaseName(printer.name) == designPrinter)
            preselected = m_printers->count();
        m_printers->addItem(printer.name);
    }
    m_printers->setCurrentIndex(m_printers->count() ? preselected : -1);
    m_printers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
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
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Print"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

DesignPrintCommand::Choice CPrintDesignDlg::choice() const
{
    return {m_printers->currentText(), m_from->value(), std::max(m_from->value(), m_to->value())};
}

namespace PrintDesignDialog {

namespace {
std::function<int(CPrintDesignDlg &)> &runner()
{
    static std::function<int(CPrintDesignDlg &)> run;
    return run;
}
std::function<void()> &laserPrint()
{
    static std::function<void()> print;
    return print;
}
} // namespace

void run(DesignViewModel &model, QWidget *owner)
{
    const DesignState &state = model.state();
    if (state.LaserDesignFlag) {
        // Laser printing goes through the print queue's Print & Continue dialog.
        if (laserPrint())
            laserPrint()();
        else
            Utils::WriteLog(u"CDView::OnPrintDesign", u"laser mode: no print manager");
        return;
    }
    const int pages = int(DesignPrint::GetPrintSides(state.DocDevModeRecord, state.SideInUse).size());
    CPrintDesignDlg dialog(state.DocDevModeRecord.deviceName(), pages, owner);
    const int result = runner() ? runner()(dialog) : dialog.exec();
    if (result != QDialog::Accepted || !model.driverSettings())
        return;
    DesignPrintCommand::print(model, dialog.choice(), *model.driverSettings());
}

void setRunner(std::function<int(CPrintDesignDlg &)> run)
{
    runner() = std::move(run);
}

void setLaserPrint(std::function<void()> print)
{
    laserPrint() = std::move(print);
}

} // namespace PrintDesignDialog
