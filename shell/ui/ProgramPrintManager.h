#pragma once

// The frame's print manager: made when the frame is created, over the program's card
// database, with the frame as the window its busy-off message goes to and the parent of
// the print windows it makes (each printer's engine over the program folder's
// libraries); gone with the frame.

#include "FrameParts.h"

#include "database/PrintJobRows.h"
#include "shell/project/ProjectParts.h"

#include "printqueue/PrintEnginePorts.h"

#include <QPointer>

#include <memory>

class CPrintManager;
class CVantaDB;
class CVantaPrintQueueDlg;

class ProgramPrintManager : public PrintManagerHost,
                            public PrintingJobs,
                            public PrintJobRows,
                            private PrintWindowFactory
{
public:
    static constexpr int ShowPrintQueueCommand = 1176;

    explicit ProgramPrintManager(CVantaDB &database);
    ~ProgramPrintManager() override;

    void create(QWidget *frame) override;
    void destroy() override;
    // The project's close check and the printed marks reach the print windows' jobs
    // through the manager while the frame lives.
    bool hasPrintingJob() const override;
    bool settleJobOfRow(int row, int status) override;
    // The manager while the frame lives; nullptr before and after.
    CPrintManager *manager() const { return m_manager.get(); }
    // Command 1176: the print queue window, centred over the frame, filled and shown.
    void ShowPrintQueueDlg();
    CVantaPrintQueueDlg *queueDialog() const { return m_queue.get(); }

private:
    std::unique_ptr<PrintWindow> create(const QString &printerName, PrintManagerPort *manager) override;

    CVantaDB &m_database;
    QPointer<QWidget> m_frame;
    std::unique_ptr<CPrintManager> m_manager;
    std::unique_ptr<CVantaPrintQueueDlg> m_queue;
};
