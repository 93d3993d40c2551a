#pragma once

// The frame's print manager: made when the frame is created, over the program's card
// database, with the frame as the window its busy-off message goes to and the parent of
// the print windows it makes (each printer's engine over the program folder's
// libraries); gone with the frame. It runs command 2379's print of the chosen records
// and the card dialogs' Add and Print and Modify and Print.

#include "FrameParts.h"

#include "database/PrintJobRows.h"
#include "database/ui/CardPrintHandOver.h"
#include "shell/project/ProjectParts.h"
#include "view/printing/LaserPrintCommand.h"

#include "printqueue/PrintClock.h"
#include "printqueue/ui/CPrintContDlg.h"
#include "printqueue/LaserModuleSetup.h"
#include "printqueue/PrintEnginePorts.h"
#include "printqueue/ProgramSelectedPrinter.h"

#include <QPointer>

#include <memory>

class CPrintManager;
class DatabasePrintRun;
class CVantaDB;
class CVantaPrintQueueDlg;
class FormatProgress;

class ProgramPrintManager : public PrintManagerHost,
                            public PrintingJobs,
                            public PrintJobRows,
                            public CardPrintHandOver,
                            public LaserPrintPort,
                            private PrintWindowFactory
{
public:
    static constexpr int ShowPrintQueueCommand = 1176;

    // clock: the print workers' clock and sleeps (tests pass one that does not sleep).
    explicit ProgramPrintManager(CVantaDB &database, PrintClock &clock = PrintClock::real());
    ~ProgramPrintManager() override;

    void create(QWidget *frame) override;
    void destroy() override;
    // The project's close check and the printed marks reach the print windows' jobs
    // through the manager while the frame lives.
    bool hasPrintingJob() const override;
    bool hasCardInRun() const override;
    void recordQueuedResults() override;
    void cardDatabaseClosing() override;
    void projectClosing() override;
    QList<std::pair<qint64, QString>> dropLeftCards() override;
    bool settleJobOfRecord(qint64 recordIndex, int status) override;
    bool printWorkerRunning() const override;
    // Command 2379's run: the printer choice's request, collected from the card database.
    PrintManagerAccess *access() override;
    int jobStatusOfRecord(qint64 recordIndex) const override;
    void removeAllPrintWindows() override;
    void updateLanguage(int languageIndex) override;
    // Add and Print, Modify and Print: the card's values into the open design, the
    // frame's printer choice, then Print & Continue.
    int setFieldValue(const QString &designField, const QString &value) override;
    bool selectPrinter() override;
    void printAndContinue() override;
    // A laser design's print, after the design view saved it: the laser printer found
    // (the run's printer stays when none is), then Print & Continue in laser mode.
    QString FindLaserPrinter() override;
    void runPrintAndContinue(const QString &printer) override;
    // The manager while the frame lives; nullptr before and after.
    CPrintManager *manager() const { return m_manager.get(); }
    // Command 1176: the print queue window, centred over the frame, filled and shown.
    void ShowPrintQueueDlg();
    CVantaPrintQueueDlg *queueDialog() const { return m_queue.get(); }

private:
    // The four card sides of Print & Continue: the design's sides in use, the previews.
    std::array<CPrintContDlg::Side, 4> previewSides() const;
    // A plug-in's value written into its record: the previews show the record again and
    // the record grid's cell shows the value.
    void showWrittenValue(int64_t recordIndex, const QString &column, const QString &value);
    // The queue's print states on the record grid: the row of that record takes the colour.
    void paintRecordRow(int64_t recordIndex, uint32_t colour);
    // The grid row that shows the record where the query's order put it; -1 when none.
    int gridRowOf(int64_t recordIndex) const;
    std::unique_ptr<PrintWindow> create(const QString &printerName, PrintManagerPort *manager) override;

    CVantaDB &m_database;
    PrintClock &m_clock;
    QPointer<QWidget> m_frame;
    // What every print engine is given besides the manager: the laser module's set-up
    // for a laser printer, the operator's printer choice and the card format's progress
    // window. Declared before the manager, so they outlive its engines.
    LaserModuleSetup m_laserSetup;
    ProgramSelectedPrinter m_selectedPrinter;
    std::unique_ptr<FormatProgress> m_formatProgress;
    std::unique_ptr<CPrintManager> m_manager;
    std::unique_ptr<DatabasePrintRun> m_run;
    std::unique_ptr<CVantaPrintQueueDlg> m_queue;
};
