/*
 * Builds the printer selection window and passes the operator's choice to m_selection, which
 * supplies the entries and decides whether a choice is accepted. InitCheck comes first, then run,
 * which fills the widgets from m_selection before the modal loop starts.
 */
#include "CSelPrinterDlg.h"

#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/DialogRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSelPrinterDlg::CSelPrinterDlg(PrinterSelectionHost host, QWidget *parent)
    : CBaseDialog(parent)
    , m_selection(std::move(host))
    , m_printers(new QComboBox(this))
    , m_cardCount(new QLineEdit(this))
    , m_confirm(new QPushButton(tr("Confirm"), this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    ControlIds::set(this, kDialogId);
    setWindowTitle(tr("Select Printer"));
    ControlIds::set(m_printers, kPrinterListId);
    ControlIds::set(m_cardCount, kCardCountId);
    ControlIds::set(m_confirm, kConfirmId);
    ControlIds::set(m_cancel, kCancelId);
    m_printers->setEditable(false);
    m_printers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Keeps the box at least 36 characters wide, even with an empty list; AdjustToContents widens
    // it for longer names.
    m_printers->setMinimumContentsLength(36);
    m_cardCount->setReadOnly(true);

    auto *form = new QFormLayout;
    form->addRow(tr("Printer Device : "), m_printers);
    form->addRow(tr("Number Of Cards : "), m_cardCount);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_confirm->setDefault(true);

    connect(m_confirm, &QPushButton::clicked, this, &CSelPrinterDlg::OnBnClickedConfirm);
    connect(m_cancel, &QPushButton::clicked, this, &CSelPrinterDlg::reject);
}

void CSelPrinterDlg::InitPrinterList()
{
    int selected = 0;
    const QStringList entries = m_selection.InitPrinterList(selected);
    // Cleared first, so a second call replaces the entries instead of appending duplicates.
    m_printers->clear();
    m_printers->addItems(entries);
    // Index -1 leaves no current item, so with no entries Confirm receives an empty text.
    m_printers->setCurrentIndex(entries.isEmpty() ? -1 : selected);
    m_cardCount->setText(QString::number(m_selection.rows().size()));
}

void CSelPrinterDlg::OnBnClickedConfirm()
{
    // Any result other than Accepted leaves the dialog open for another choice or Cancel.
    if (m_selection.Confirm(m_printers->currentText()) == PrinterSelection::Confirmed::Accepted)
        accept();
}

namespace SelectPrinterDialog {

int run(CSelPrinterDlg &dialog)
{
    // Filled here, outside the runner, so a replaced runner also gets a populated dialog.
    dialog.InitPrinterList();
    return DialogRunner<CSelPrinterDlg>::exec(dialog);
}

void setRunner(std::function<int(CSelPrinterDlg &)> run)
{
    DialogRunner<CSelPrinterDlg>::set(std::move(run));
}

} // namespace SelectPrinterDialog
