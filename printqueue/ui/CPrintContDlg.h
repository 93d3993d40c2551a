#pragma once

// "Print & Continue": the last step before a print run. It shows the chosen printer and
// up to four card sides; Print hides it, starts the run and ends it. The laser mode's
// own engine run is not offered here.

#include "foundation/controls/ui/CBaseDialog.h"

#include <QImage>
#include <QRect>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class PreviewSideFrame;

class CPrintContDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2155;
    static constexpr int kPrinterId = 1624;
    static constexpr int kSecondEditId = 1846;
    static constexpr int kPrintId = 1582;
    static constexpr int kCancelId = 1581;
    // Page 1 front, page 1 back, page 2 front, page 2 back.
    static constexpr std::array<int, 4> kSideIds{1878, 1877, 1880, 1879};

    // One card side: drawn only when the design uses it; a used side without a page
    // shows an empty frame.
    struct Side
    {
        bool used = false;
        QImage page;
    };

    // startRun: the print manager's run of the request (called after the window hid).
    CPrintContDlg(const QString &printerName, const std::array<Side, 4> &sides, std::function<void()> startRun,
                  QWidget *parent = nullptr);
    ~CPrintContDlg() override;

    // Where a page of that size is drawn in a preview area: a landscape page fills the
    // area; any other is as high as the area less a pixel above and below, its width
    // in proportion, centred. Empty for a page without width or height.
    static QRect previewRect(QSize page, QSize area);

    QLineEdit *printerEdit() const { return m_printer; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void OnBnClickedPrint();

    std::function<void()> m_startRun;
    QLineEdit *m_printer;
    QLineEdit *m_second;
    QPushButton *m_print;
    QPushButton *m_cancel;
};

namespace PrintContinueDialog {
// Runs the dialog modally; tests replace the run.
int run(CPrintContDlg &dialog);
void setRunner(std::function<int(CPrintContDlg &)> runner);
} // namespace PrintContinueDialog
