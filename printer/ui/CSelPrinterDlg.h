#pragma once

// "Select Printer": the operator picks the printer for a database print from the laser
// print windows, the SDK devices and the remembered network printers, sees how many
// cards print, and confirms. The work is PrinterSelection's; the dialog shows it.

#include "printer/PrinterSelection.h"

#include "foundation/controls/ui/CBaseDialog.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

class CSelPrinterDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2167;
    static constexpr int kPrinterListId = 1632;
    static constexpr int kCardCountId = 1831;
    static constexpr int kConfirmId = 1594;
    static constexpr int kCancelId = 1593;

    explicit CSelPrinterDlg(PrinterSelectionHost host, QWidget *parent = nullptr);

    // Before the window is shown: the rows to print and the device lists (see
    // PrinterSelection::InitCheck).
    int InitCheck(PrintGridRows &grid) { return m_selection.InitCheck(grid); }
    const QStringList &waitingCards() const { return m_selection.waitingCards(); }
    // Fills the list, preselects the design's printer and shows the card count.
    void InitPrinterList();

    QComboBox *printerList() const { return m_printers; }
    QLineEdit *cardCount() const { return m_cardCount; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void OnBnClickedConfirm();

    PrinterSelection m_selection;
    QComboBox *m_printers;
    QLineEdit *m_cardCount;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

namespace SelectPrinterDialog {
// Runs the dialog modally: QDialog::Accepted after Confirm. Tests replace the run.
int run(CSelPrinterDlg &dialog);
void setRunner(std::function<int(CSelPrinterDlg &)> runner);
} // namespace SelectPrinterDialog
