#pragma once

// "Print & Continue": the last step before a print run. It shows the chosen printer and
// up to four card sides. Print hides it, starts the run and ends it; in laser mode it
// runs an engine of its own without a print window instead, and closes when that
// engine's worker has ended (the printer released with the engine).

#include "printqueue/LaserModuleSetup.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ProgramSelectedPrinter.h"

#include "foundation/controls/ui/CBaseDialog.h"

#include <QImage>
#include <QRect>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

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

    // Laser mode: Print runs the design on the request's printer through an engine of
    // its own over the program folder's libraries.
    struct LaserRun
    {
        QString programFolder;
        QString designPath;
        PrintClock *clock = nullptr; // nullptr: the real clock
    };
    void setLaserMode(const LaserRun &run);
    bool isLaserMode() const { return m_laser.has_value(); }
    // The laser run's engine once Print made it; nullptr before.
    PrintProcess *laserEngine() const { return m_engine.get(); }

    QLineEdit *printerEdit() const { return m_printer; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void OnBnClickedPrint();

    std::function<void()> m_startRun;
    std::optional<LaserRun> m_laser;
    // The laser engine's set-up of the module and view of the operator's printer choice.
    LaserModuleSetup m_laserSetup;
    ProgramSelectedPrinter m_selectedPrinter;
    std::unique_ptr<PrintProcess> m_engine;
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
