#pragma once

// The print engine of one printer: its own SDK tables, the device type taken from the
// printer's name, the design opened in the SDK, the run's fields and the job queue, and
// the one worker thread that prints the queue. It offers the worker its steps (job
// selection, printer checks, filling the design with a job's values, results, error
// boxes, queue resets) over the family sequences of its printer.
//
// Lives on the GUI thread; the worker calls its steps directly. Every box goes through
// the prompt service with no lock held; a box asked for from a spool worker is posted
// to the engine (UM_SHOWERRORPOP) and shown on the GUI thread. The GUI thread never
// sleeps on the worker: a spool switch starts the new worker when the old one has
// ended, and destruction waits for it in an event loop.

#include "PrintEngineDevice.h"
#include "PrintEnginePorts.h"
#include "PrintMessages.h"
#include "PrinterSequences.h"
#include "VantaPrintJob.h"

#include "foundation/Result.h"

#include "encoding/EncInfo.h"
#include "encoding/EncodingData.h"
#include "encoding/MsInfo.h"
#include "foundation/PromptService.h"
#include "printer/VantaComm2Table.h"
#include "printer/VantaComm60Table.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

enum class PrintThreadStatus : int32_t { READY = 0, PRINTING = 1, PAUSED = 2, TERMINATED = 3 };

class FormatProgress;

class PrintProcess : public QObject
{
    Q_OBJECT

public:
    // A worker's thread procedure: runs the queue, returns 0 (-1 without an engine).
    using WorkerProcedure = int (*)(PrintProcess *engine);
    // Chooses the procedure by print-window flag, device type and spool flag; nullptr
    // when there is none (the worker is then not created). Without one set, the print
    // worker's own choice.
    using ProcedureChooser = std::function<WorkerProcedure(bool printWindow, int deviceType, bool spool)>;

    struct Ports
    {
        PrintManagerPort *manager = nullptr;
        PrintWindowPort *window = nullptr;
        LaserModulePort *laser = nullptr;
        const SelectedPrinterSource *selection = nullptr;
        // The "Format" window a contactless card format shows its progress in.
        FormatProgress *formatProgress = nullptr;
    };

    // Binds the libraries of programFolder: VantaComm60 (and a second copy for the card
    // hopper device when one is listed), then VantaComm2 ("F0001" when it cannot).
    PrintProcess(const QString &programFolder, Ports ports, PrintClock &clock = PrintClock::real(),
                 QObject *parent = nullptr);
    // Stops the worker and waits for it in an event loop (its boxes still show), then
    // releases the printer and frees the queue.
    ~PrintProcess() override;

    // The process-wide procedure chooser.
    static void setProcedureChooser(ProcedureChooser chooser);
    // What the engine was given to reach the windows around it.
    const Ports &ports() const { return m_ports; }
    // Whether this printer's error boxes are posted to the GUI thread with Retry (its
    // worker hands cards over while others print and waits for the answer), set when
    // its worker is started.
    bool asyncPopup() const { return m_asyncPopup.load(); }
    static void resetForTests();

    bool SetDeviceType(const QString &printerName, int32_t pid);
    // The engine serves another printer slot: its results and bridges go by the new pid.
    void setPid(int32_t pid);
    SdkResult OpenPrinterDocument();
    bool SetDocInfo(const QString &designPath);
    // MID_FIELDINFO: the run's fields (and their units); MID_FIELDDATA: one row.
    void SetFieldInfo(const QList<ProtocolRecords::RunField> &fields);
    void SetFieldData(const ProtocolRecords::FieldData &row);

    void PrintQueueWork(int32_t rows, uint64_t trace);
    void PrintProcessCreate(uint64_t trace);
    // Asks the worker to end and marks the engine TERMINATED; from the worker at its
    // end, it also closes the documents.
    void StopPrinting();

    // The queue, oldest first; changed under the print window's lock. Finished jobs stay
    // until they are removed.
    void appendJob(std::unique_ptr<VantaPrintJob> job);
    // Takes the jobs out of the queue and hands them back. A job is freed with its
    // temporary pictures, whose deletes can wait long on a busy disk: a caller holding
    // the print window's lock drops what it gets only after letting the lock go. One
    // still in use (a worker printing it, a result or a box waiting) lives on until its
    // user lets it go.
    [[nodiscard]] std::vector<PrintJobRef> removeJobs(const std::function<bool(VantaPrintJob &)> &which);
    // The queued jobs; valid while the print window's lock is held.
    std::vector<VantaPrintJob *> jobs() const;
    // True while anything but the queue holds the job (the worker, a result, a box).
    bool isInUse(const VantaPrintJob *job) const;
    // The newest queued job of a record (its INDEX_); none when the queue has none.
    PrintJobRef latestJobOf(int64_t recordIndex) const;
    // The first job in that state; the caller holds it while it keeps the reference.
    PrintJobRef GetReadyJob() const;
    PrintJobRef GetSpoolJob() const;
    PrintJobRef GetPrintingJob() const;

    // A queued job whose record was marked or held as printed since it was queued does
    // not go to the printer: it is cancelled and named when the worker ends. True then.
    bool leaveOutPrintedMeanwhile(VantaPrintJob *job);
    void PrintDataPrinting(VantaPrintJob *job);
    void PrintDataSuccess(VantaPrintJob *job);
    void PrintDataError(VantaPrintJob *job);
    // The job's result to the manager (none for a job without a grid row).
    void Send_PrintResult(VantaPrintJob *job, int32_t code);
    // A plug-in's outputs: names with their result texts; only the pairs both lists
    // hold are handed on.
    void Send_UpdateItem(VantaPrintJob *job, const QStringList &outputNames, const QStringList &results);
    void SendErrorResult(VantaPrintJob *job, SdkResult result);
    // A card whose print call succeeded and which the status read while the next card
    // was fed charged with a failure: recorded as failed, and named as one whose fate
    // cannot be told, with Mark as Printed as the way to record it if it came out.
    void nameChargedCard(const PrintJobRef &job);
    void ResetDataStatus(int mode);
    // A Cancel (or the direct model's OK) at the printer's error box ends the run: the
    // queue is reset as ResetDataStatus(resetMode) does and the cards it drops are named.
    void endRunAtBox(int resetMode);

    // The run's encodings (MID_SETENCINFO_IC, _RF, _MS): what the print log names.
    struct EncodingSwitches
    {
        bool icBuiltIn = false;
        bool icPlugin = false;
        bool rfBuiltIn = false;
        bool rfPlugin = false;
        bool magnetic = false;
    };
    void setEncodingSwitches(const EncodingSwitches &switches) { m_encoding = switches; }
    const EncodingSwitches &encodingSwitches() const { return m_encoding; }
    // The run's encoding set-ups (MID_SETENCINFO_IC, _RF, _MS).
    const EncInfo &icInfo() const { return m_icInfo; }
    const EncInfo &rfInfo() const { return m_rfInfo; }
    const MsInfo &msInfo() const { return m_msInfo; }
    // The lines of the project's print log entry of a job's result, appended whole: one
    // line in the old form (OldPrintLog=TRUE), else the block.
    QStringList PrintLogEntry(const ProtocolRecords::PrintResult &result, const VantaPrintJob &job) const;

    // The laser job's end: the SDK calls PrintEndCallback, from any thread, which sends
    // UM_STOPPRINT to the engine that registered it (its job's result as wParam) and
    // waits until it is handled there.
    SdkResult SetLaserJobCallback();
    static void PrintEndCallback(void *jobInfo);
    // Set when a laser job ended well; the card dialogs read and clear it.
    static std::atomic<bool> &printFinished();

    // Encoding during print, on the worker thread: each step checks the station, moves
    // the card there, encodes and moves it back; 0 or the failure. A failed contact or
    // magnetic step marks the job ERROR and shows the printer box.
    SdkResult DoMSEncoding(VantaPrintJob *job);
    SdkResult DoICEncoding(VantaPrintJob *job);
    SdkResult DoRFEncoding(VantaPrintJob *job);
    SdkResult RunRFEncoding(VantaPrintJob *job);
    SdkResult RunICEncoding(VantaPrintJob *job);
    // The items of an encoding set-up in use, with the job's values for the inputs: 1
    // when there is at least one, 0 when none or a field the job lacks.
    static int SetPluginFields(EncodingData &data, const EncInfo &settings, VantaPrintJob *job);
    // The value of the job's first item named exactly name.
    static bool FindJobFieldValue(const QString &name, VantaPrintJob *job, QString &value);
    // The row of the card being encoded.
    int32_t currentRow() const { return m_currentRow.load(); }

    // The open design's options the worker reads: it turns the card over; text is drawn
    // by the printer (configuration item 42).
    void setDesignOptions(bool flip, bool drawText)
    {
        m_flipOption = flip;
        m_drawTextOption = drawText;
    }
    bool flipOption() const { return m_flipOption.load(); }
    bool drawTextOption() const { return m_drawTextOption.load(); }

    SdkResult CheckPrinterState(bool isPrinting);
    SdkResult CheckBackSide(bool &backSide);
    bool HasFlipUnit();
    SdkResult TurnCard();
    // Pushes the card out: ejected from its module (VANTA60) or sent out.
    SdkResult pushCardOut();
    // The message of a failed encoding of kind 0 (contact), 1 (contactless), 2 (magnetic).
    static QString encodingErrorKey(int kind);
    void SetRowData(VantaPrintJob *job);
    // After a failure in a spooled run: watches the printer until every card it holds
    // (the PRINTING job, then the SPOOL ones) is settled by what the printer did with it
    // and no error box of this engine is waiting for the operator. A card the printer
    // finishes without an error is printed; one an error stops is failed; one whose fate
    // cannot be read from the printer is failed and named in a box.
    void ErrorProcess();
    // At a worker's end: the cards still at the printer settled as above, so that none
    // stays PRINTING or SPOOL after its worker.
    void settleCardsAtPrinter();
    bool IsVanta60Family() const { return m_device.deviceType == 6 || m_device.deviceType == 7; }

    PrintThreadStatus threadStatus() const { return m_threadStatus.load(); }
    bool workerRunning() const { return m_workerRunning.load(); }
    // The last worker ended with READY cards no run takes; until the next one starts.
    bool cardsLeftReady() const { return m_cardsLeftReady.load(); }
    int deviceType() const { return m_device.deviceType; }
    int32_t pid() const { return m_pid; }
    void setSpool(bool spool) { m_spool = spool; }
    bool spool() const { return m_spool; }
    void setPrintWindowFlag(bool on) { m_printWindow = on; }
    uint64_t traceId() const { return m_trace.load(); }
    PrintEngineDevice &device() { return m_device; }
    PrinterSequences *sequences() const { return m_sequences.get(); }
    VantaComm2Table &comm2() { return m_comm2; }
    VantaComm60Table &comm60() { return m_comm60; }
    // The run's fields: names, the values of the last row, the SDK units linked to them.
    struct Field
    {
        QString name;
        QString value;
        SdkImageUnit unit{};
    };
    const std::vector<Field> &fields() const { return m_fields; }

Q_SIGNALS:
    // The worker has ended and been joined (GUI thread).
    void workerFinished();

protected:
    bool event(QEvent *event) override;

private:
    PrintJobRef firstJobIn(PrintJobStatus status) const;
    std::recursive_mutex &queueLock() const;
    void workerEnded();
    // Cards left READY with no worker to take them are named in one box: they wait in
    // the queue for the printer's next Print, none unseen.
    void nameCardsLeftReady();
    // The cards the worker left out as printed since they were queued, in one box.
    void nameCardsLeftOut();
    // The cards printed with other values than their records hold now, named at the run's
    // end: its last card's result, its worker's end, or the engine's (Exit), whichever
    // comes first.
    void nameCardsPrintedBeforeEdit();
    // After a card's result: with no card of the run waiting or at the printer the run has
    // ended, though its worker may stay (a box of the printer open).
    void nameAtRunsEndIfLast();
    // At a worker's end: the cards whose records were marked by hand while the printer had
    // them, printed or failed (their marks kept), each named once, in one box.
    void nameCardsMarkedByHand();
    // The lines a run gathered in list (under m_leftOutLock) told in one box of key.
    void nameCardsOf(QStringList &list, const QString &key);
    // The job's card line logged (what, under tag) and gathered in list.
    void gatherCard(QStringList &list, const VantaPrintJob &job, const char16_t *tag, QStringView what);
    // The print queue window shows this printer's jobs again when it shows this printer.
    void showJobsAgain() const;
    void showErrorPop(std::unique_ptr<PrintMessage::ErrorPopRequest> request);
    void OnStopPrint(SdkResult result);
    // WM_COPYDATA: the design path, the run's fields and one row's values.
    void OnCopyData(const WindowMessage &message);
    void closeDocuments();
    // Releases the printer and unbinds the tables (once).
    void releaseAll();
    SdkResult setUnit(SdkImageUnit &unit);
    // Station codes: the VANTA60's module map; 0 (present) for the other families.
    uint8_t stationCode(uint8_t code) const { return IsVanta60Family() ? code : 0; }
    // The start of an encoding step: logged; false, with the missing station logged in
    // the encoder log and the card pushed out, when the printer has no such station;
    // else the job's row becomes the current row.
    bool enterStation(const char16_t *operation, const char16_t *stationName, uint8_t station, VantaPrintJob *job);
    // Moves the card to an encoding station: the VANTA60 between modules, then into the
    // module's position; the other families to their SDK position.
    void moveCardTo(uint8_t station, int modulePosition, int position);
    // Back from the station after a good encoding.
    void moveCardBack();
    // After a failed contact or magnetic step: the job ERROR, the state read, the box.
    // The job fails; the printer error box tells why, or the reason where one is given.
    void encodingFailed(VantaPrintJob *job, SdkResult result, const std::optional<PromptRequest> &reason = {});
    // The reader names and the device information record; false when it cannot be read.
    bool readDeviceInfo(SdkDeviceInfo &info);
    // Ready, start, release of a user plug-in under its job lock; 0 or -1.
    SdkResult runPlugin(const QString &name, EncodingData &data, VantaPrintJob *job);
    // An encoding's output values to the manager, for a card of a grid row.
    void sendOutputs(VantaPrintJob *job, const EncodingData &data);
    SdkResult linkedUnit(const QString &name, SdkImageUnit &unit);

    Ports m_ports;
    PrintEngineDevice m_device;
    VantaComm2Table m_comm2;
    VantaComm60Table m_comm60;
    VantaComm60Table m_hopper60;
    std::unique_ptr<PrinterSequences> m_sequences;

    std::list<PrintJobRef> m_queue;
    mutable std::recursive_mutex m_queueLock; // without a print window
    std::thread m_worker;
    std::atomic<std::thread::id> m_workerId{};
    std::atomic<bool> m_workerRunning{false};
    std::atomic<bool> m_cardsLeftReady{false};
    std::mutex m_leftOutLock;
    QStringList m_leftOut; // the line of each card left out as printed meanwhile
    QStringList m_printedBeforeEdit; // the line of each card printed after its record changed
    // The watch of ErrorProcess; after a failure an error with cards waiting is told and
    // the queue cleared.
    void watchPrinter(bool afterFailure);
    // Fails every card still at the printer and adds it to the untold ones.
    void failCardsAtPrinter(std::vector<PrintJobRef> &untold);
    // One box naming the cards whose fate the printer could not tell.
    void nameUntoldCards(const std::vector<PrintJobRef> &untold,
                         const QString &key = QStringLiteral("PRINT_CARDS_UNTOLD"));
    // Error boxes posted to the GUI thread and not answered yet.
    std::atomic<int> m_errorPopsWaiting{0};
    std::atomic<PrintThreadStatus> m_threadStatus{PrintThreadStatus::READY};
    std::atomic<bool> m_asyncPopup{false};
    // The newest Print press whose cards were queued when the worker started: a card of
    // a later press the worker did not take starts a new one.
    uint64_t m_workerTrace = 0;
    bool m_restartWhenEnded = false;
    bool m_destroying = false;
    bool m_released = false;
    int32_t m_pid = -1;
    bool m_spool = false;
    bool m_lastSpool = false;
    bool m_printWindow = false;
    std::atomic<uint64_t> m_trace{0};
    std::vector<Field> m_fields;
    EncodingSwitches m_encoding;
    std::atomic<int32_t> m_currentRow{-1};
    std::atomic<bool> m_flipOption{false};
    std::atomic<bool> m_drawTextOption{false};
    EncInfo m_icInfo;
    EncInfo m_rfInfo;
    MsInfo m_msInfo;
};
