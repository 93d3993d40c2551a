#pragma once

// The print manager's engine side: the 32 printer slots and their engines, the results
// the engines send and their handling one at a time on the GUI thread (record colours,
// the rows whose last result was an error or not-printed, the printed mark and the print
// log entry), and the values plug-ins hand back for a card's record. Results, marks,
// colours and values go by the record's INDEX_ each job carries, never by a grid row
// alone: the grid may be sorted or filtered while a run goes on.
//
// Engines call it from their worker threads; its lock comes first in the order
// manager, print window, job.

#include "PrintEnginePorts.h"
#include "PrintResultRecorder.h"

#include "database/PrintJobRows.h"
#include "encoding/EncInfo.h"
#include "encoding/MsInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class SQLiteWrapper;

class CPrintManager : public QObject, public PrintManagerPort, public PrintJobRows
{
    Q_OBJECT

public:
    static constexpr int SlotCount = 32;
    static constexpr int32_t PidBase = 100;

    struct PrintSlot
    {
        QString printerName; // empty: free
        int32_t pid = -1;
        QPointer<PrintProcess> engine;
        int32_t lastState = 0;
    };
    // A record whose last result was an error or not-printed, per slot.
    struct PrintState
    {
        int64_t recordIndex = 0;
        int32_t row = 0;
        int32_t slot = 0;
    };

    // cardDatabase: the project's card table connection (not owned; marks and values are
    // written while it is open). mainWindow: gets the busy-off message (may be null).
    explicit CPrintManager(SQLiteWrapper &cardDatabase, QObject *mainWindow = nullptr, QObject *parent = nullptr);
    ~CPrintManager() override;

    // One print run as the engine gets it: the encodings in use, the design, the fields
    // (each image field followed by its settings field) and every row's values with the
    // INDEX_ of its record.
    struct RunData
    {
        std::optional<EncInfo> contact;
        std::optional<EncInfo> contactless;
        std::optional<MsInfo> magnetic;
        // The engine's contactless mode for this run (see PrintEngineDevice).
        int rfEncoderKind = 0;
        QString designPath;
        // The open design's options the print worker follows: turn each card over, and
        // let the printer draw the texts.
        bool flip = false;
        bool drawText = false;
        QList<ProtocolRecords::RunField> fields;
        struct Row
        {
            int32_t row = 0;
            int64_t recordIndex = -1;
            QStringList values;
        };
        QList<Row> rows;
    };

    // Not owned; makes the print windows (their engines report to this manager).
    void setWindowFactory(PrintWindowFactory *factory) { m_factory = factory; }

    // Finds or makes the print window, engine and slot of a printer and shows the window:
    // 0, or -1 (the slot is -1 when no slot was free). A printer whose window exists
    // reopens its design in its engine (M0082 when that fails).
    int RunPrintApp(const QString &printerName, int &slot);
    // Sends a run to the engine of a slot; false when the slot has no engine.
    bool sendRun(int slot, const RunData &run);
    // The index of the print window of exactly this printer name; -1 when none.
    int FindPrintWindow(const QString &printerName) const;
    PrintWindow *printWindow(int index) const;
    int printWindowCount() const;
    // The window RunPrintApp last found or made; nullptr while a slot is prepared.
    PrintWindow *currentPrintWindow() const { return m_current; }
    // True while any print window's engine has a PRINTING job.
    bool hasPrintingJob() const;
    // True while a run has a card to go: sent (SPOOL), PRINTING, or queued (READY) while
    // its printer's worker runs.
    bool hasCardInRun() const;
    // Whether any printer's worker runs now.
    bool hasRunningWorker() const;
    // The results already in, each handed to the mark writer now, for the project still
    // open (recorder().waitUntilWritten() returns when they are on disk).
    void recordQueuedResults();
    // The card database of the open project closes: the results in are recorded and
    // written; with a commit under way, it finishes and the marks waiting behind it are
    // held (named in the refused marks' box, kept on the list beside the project for the
    // next open); the project's card states then go by the marks read.
    void cardDatabaseClosing();
    // The open project (named projectName) closes: its results already in are recorded
    // first; a result of one of its cards that comes later is written into no project's
    // files (never into the next one's): a printed card is told with its record, its
    // values and the project's name, so the operator marks it by hand. The rows it sent
    // to the print windows are cleared.
    void projectClosing(const QString &projectName = QString());
    // The open project's changes are discarded: the cards a stopped run left queued and
    // the rows sent to the print windows hold the discarded values, and go as they go
    // with a closed project. A printer whose worker runs keeps its queue (the discard
    // waits for a run with cards to go).
    // The cards taken out, each its record's key and its values.
    QList<std::pair<qint64, QString>> dropLeftCards();
    // PrintJobRows: the newest job of the record gets the status (a printed mark set or
    // cleared by hand settles it). A job the printer has is left to its run; a queued
    // job marked by hand keeps its place: its worker leaves it out and names it.
    bool settleJobOfRecord(qint64 recordIndex, int status) override;
    // The status of the newest job of the record (its INDEX_) in any print window; -1
    // when none holds it. A grid row is no key: its record changes with a filter.
    int FindPrintJobStatus(int64_t recordIndex) const;
    // Stops and deletes every print window (their engines free their slots): 1.
    int RemoveAllPrintDlg();
    // Relabels the print windows of another language: 1.
    int UpdateLanguage(int languageIndex);

    // The slot of a printer: its own when it has one with a live engine, else the first
    // free one, its pid slot + 100. -1, with a message, when all 32 serve live engines.
    // The name is kept whole.
    int bindSlot(const QString &printerName);
    PrintSlot slot(int index) const;
    // The engine serving pid; nullptr when none.
    PrintProcess *engineOf(int32_t pid) const;

    // MID_REQTERMINATE: the engine of pid ends with stat (3: its slot is freed). The
    // first live slot whose last state is not 3 loses its PRINTSTATE rows.
    void requestTerminate(int32_t pid, int32_t stat);

    // The rows whose last result was an error or not-printed.
    std::vector<PrintState> printStates() const;
    // Results received and not handled yet.
    int pendingResults() const;

    // PrintManagerPort.
    void hello(int32_t pid, PrintProcess *engine) override;
    // Queues the result with its job and posts UM_PRINTRESULT to this object.
    void printResult(const ProtocolRecords::PrintResult &result, PrintJobRef job) override;
    // Writes a plug-in's value into the record's column of that name when the card
    // table has one; the value is bound, the name only ever matched. An empty value is
    // never written over the record's.
    void addItem(int64_t recordIndex, int32_t row, const QString &fieldName, const QString &value) override;
    void endWait() override;
    void terminate(int32_t pid, int32_t stat) override { requestTerminate(pid, stat); }
    uint64_t currentProject() const override { return m_project.load(); }
    std::pair<QString, QString> handedCardsList() const override;
    std::shared_ptr<CardStates> cardStates() const override;

    PrintResultRecorder &recorder() { return m_recorder; }
    // Told on the GUI thread after a plug-in's value was written into its record's
    // column (INDEX_, column, value), so the record grid shows it.
    void setValueWritten(std::function<void(int64_t, const QString &, const QString &)> written)
    {
        m_valueWritten = std::move(written);
    }

protected:
    bool event(QEvent *event) override;

private:
    // UM_PRINTRESULT: the oldest queued result.
    void OnPrintResult();
    int bindSlotLocked(const QString &printerName);
    // The newest job of the record in any print window.
    PrintJobRef latestJobOf(int64_t recordIndex) const;
    void paintRecord(int64_t recordIndex, uint32_t colour) const;

    SQLiteWrapper &m_database;
    QPointer<QObject> m_mainWindow;
    PrintResultRecorder m_recorder;
    mutable std::recursive_mutex m_lock;
    PrintWindowFactory *m_factory = nullptr;
    std::vector<std::unique_ptr<PrintWindow>> m_windows;
    PrintWindow *m_current = nullptr;
    std::array<PrintSlot, SlotCount> m_slots;
    std::vector<PrintState> m_states;
    struct QueuedResult
    {
        ProtocolRecords::PrintResult record;
        PrintJobRef job;
    };
    std::deque<QueuedResult> m_results;
    // Counts the projects opened since the manager was made: a card is bound to one.
    std::atomic<uint64_t> m_project{1};
    // The names of the projects closed since, by their count.
    std::map<uint64_t, QString> m_closedProjects;
    std::function<void(int64_t, const QString &, const QString &)> m_valueWritten;
};
