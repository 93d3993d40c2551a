/*
 * Runs one printer's card queue: the GUI thread takes in the design, fields and jobs, and a worker
 * thread prints them. SetDeviceType comes first, as it creates the sequences that readying and
 * status reads go through. PrintQueueWork starts a worker or asks a running one to end for a mode
 * change; workerEnded, queued back to the GUI thread, joins it, names the cards left over and may
 * start another. Failures pass through SendErrorResult to a box whose answer retries the card or
 * ends the run. The queue is guarded by queueLock, SDK calls by sdkMutex.
 */
#include "PrintProcess.h"

#include "ImageUnitSettings.h"
#include "JobStatusTarget.h"
#include "PrintQueueState.h"
#include "PrintWorker.h"
#include "SequenceCollection.h"

#include "database/CVantaDB.h"
#include "encoding/EncodingRecords.h"
#include "encoding/TransceiveBridge.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/SettingsFile.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "simulators/printersdk/SdkResultCodes.h"
#include "printer/PrtUtils.h"
#include "printer/SdkTables.h"

#include <QDir>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

const QString kTag = QStringLiteral("PrintProcess::");

QString tagOf(const char16_t *operation)
{
    return kTag + QString::fromUtf16(operation);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// The SDK's job callback carries no engine pointer, so PrintEndCallback finds its engine through
// this static. The mutex covers the pointer, which the destructor clears before the engine goes.
std::mutex s_laserMutex;
PrintProcess *s_laserEngine = nullptr; // the engine whose laser job is running

// A chooser set here replaces PrintWorker::choose for engines that start a worker afterwards; an
// empty one brings the normal choice back.
std::mutex s_chooserMutex;
PrintProcess::ProcedureChooser s_chooser;

// The card hopper device's slot code from its name: high nibble the low four bits of
// the 23rd character, low nibble the 24th less '0'. The name must reach that far.
std::optional<uint8_t> hopperSlotOf(const QString &name)
{
    // Index 23 is the last one read, so 24 characters are the least that will do.
    if (name.size() < 24)
        return std::nullopt;
    // With '1' as the 23rd character and '2' as the 24th, 0x31 & 0x0F gives 1 and '2' - '0' gives
    // 2, so the slot is 0x12. The masks keep each half within four bits whatever the characters
    // are.
    return uint8_t(((name[22].unicode() & 0x0F) << 4) | ((name[23].unicode() - u'0') & 0x0F));
}

unsigned long threadNumber()
{
    return static_cast<unsigned long>(gettid());
}

} // namespace

// Loads the SDK tables and looks for a card hopper, but opens no printer: the device type keeps
// its default until SetDeviceType. A VANTA60 table that does not load just leaves the hopper
// search out, while a missing comm2 table is told in a box.
PrintProcess::PrintProcess(const QString &programFolder, Ports ports, PrintClock &clock, QObject *parent)
    : QObject(parent), m_ports(ports)
{
    m_device.clock = &clock;
    m_device.comm2 = &m_comm2;
    m_device.comm60 = &m_comm60;
    const QDir folder(programFolder);
    const QString comm60Path = folder.filePath(SdkTables::vantaComm60FileName());
    if (m_comm60.Load(comm60Path) == 1) {
        SdkDeviceList list{};
        if (m_comm60.call(m_comm60.m_pfnGetDeviceList, &list) == 0) {
            // The count comes from the SDK, so it is clamped to the array: -1 gives no pass and a
            // count above the array's size stops at its last entry.
            for (int i = 0; i < std::clamp(list.count, 0, kSdkDeviceListEntries); ++i) {
                const QString name = QString::fromUtf16(list.entries[i].deviceName);
                if (!name.contains(u"InHopper"))
                    continue;
                // A hopper whose name is too short is logged and passed over, and the search goes
                // on; the first one with a readable slot wins.
                const std::optional<uint8_t> slot = hopperSlotOf(name);
                if (!slot) {
                    Utils::WriteLogForced(tagOf(u"OnCreate"), u"InHopper name too short for its slot code: %s", name);
                    continue;
                }
                m_device.hopperName = name;
                m_device.hopperSlot = *slot;
                break;
            }
        }
        // The hopper gets a table of its own, because a table holds one device handle and m_comm60
        // needs its handle for the printer. Without a hopper the pointer stays null.
        if (!m_device.hopperName.isEmpty() && m_hopper60.Load(comm60Path) == 1)
            m_device.hopper = &m_hopper60;
    }
    if (m_comm2.Load(folder.filePath(SdkTables::vantaComm2FileName())) != 1)
        Prompts::show(PromptKind::Error, QStringLiteral("F0001"));
}

// Takes the engine down in a fixed order: no more laser callbacks, then the worker's end, then the
// last box, and the tables last, since the worker calls into them until it is joined.
PrintProcess::~PrintProcess()
{
    {
        std::lock_guard lock(s_laserMutex);
        if (s_laserEngine == this)
            s_laserEngine = nullptr;
    }
    // Set before the event loop below runs, because workerEnded and showErrorPop can be called
    // from that loop and would otherwise start a new worker for a dying engine.
    m_destroying = true;
    if (m_workerRunning.load()) {
        m_device.stopRequest = 1;
        // Drops a restart that PrintQueueWork may have asked for with a change of mode.
        m_restartWhenEnded = false;
        // The worker may be showing a box: keep the GUI thread's events flowing.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!m_workerRunning.load())
                loop.quit();
        });
        poll.start();
        if (m_workerRunning.load())
            loop.exec();
    }
    // The running flag falls just before the thread posts its end, so the thread can still be
    // alive here. Destroying a joinable std::thread would end the program.
    if (m_worker.joinable())
        m_worker.join();
    // The worker's end is not handled now: the promise of the edit's box is kept here.
    nameCardsPrintedBeforeEdit();
    // Unregistered before the tables are unloaded, as the registration holds pointers to both of
    // them.
    TransceiveBridge::unregisterEngine(m_pid);
    releaseAll();
}

void PrintProcess::setProcedureChooser(ProcedureChooser chooser)
{
    std::lock_guard lock(s_chooserMutex);
    s_chooser = std::move(chooser);
}

void PrintProcess::resetForTests()
{
    setProcedureChooser(nullptr);
}

// Releases the printer while the tables are still loaded, because the sequences reach the device
// through them, and unloads the tables after that. The flag makes a second call do nothing.
void PrintProcess::releaseAll()
{
    if (m_released)
        return;
    m_released = true;
    if (m_sequences)
        m_sequences->releasePrinter();
    m_hopper60.Unload();
    m_comm60.Unload();
    m_comm2.Unload();
}

// Binds the engine to a printer: finds its device type, creates the sequences for it and readies
// the device. On failure it shows a box and returns false, but the sequences and the registration
// stay, so a later OpenPrinterDocument can try again.
bool PrintProcess::SetDeviceType(const QString &printerName, int32_t pid)
{
    m_pid = pid;
    m_device.printerName = printerName.left(99);
    // The search starts at index 1, so the word counts only after the first character: "X Laser"
    // is found at 2 and gives type 7, while "Laser X" is not found and goes to the model lookup. A
    // model the lookup does not know keeps the type it had.
    if (m_device.printerName.indexOf(u"Laser", 1) > 0) {
        m_device.deviceType = 7;
    } else {
        ModelDeviceType model;
        if (PrtUtils::GetModelDeviceType(m_device.printerName, model))
            m_device.deviceType = model.deviceType;
    }
    m_spool = false;
    if (m_device.deviceType == 7 && m_ports.laser)
        m_ports.laser->InitLaser60X(m_device.printerName);
    // Created after the device type is settled, because the type in m_device is what tells the
    // printer families apart.
    m_sequences = PrinterSequences::create(m_device);
    // The chip encoders reach this engine's printer by its pid.
    TransceiveBridge::registerEngine({m_pid, m_device.deviceType, &m_comm2, &m_comm60});
    const SdkResult result = m_sequences ? m_sequences->readyPrinter() : SdkResult(-1);
    if (result != 0) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0073"));
        return false;
    }
    return true;
}

// The old pid is unregistered before the new one is stored; the other way round, the entry under
// the old pid would stay behind.
void PrintProcess::setPid(int32_t pid)
{
    TransceiveBridge::unregisterEngine(m_pid);
    m_pid = pid;
    TransceiveBridge::registerEngine({m_pid, m_device.deviceType, &m_comm2, &m_comm60});
}

// Opens the current design, by the short way if it can: an open device is just given the document.
// When no device is open, or that call fails, readyPrinter sets up the whole device again. The SDK
// lock is confined to the first call and is gone before the fallback runs.
SdkResult PrintProcess::OpenPrinterDocument()
{
    if (!m_sequences)
        return -1;
    const bool open = IsVanta60Family() ? m_comm60.m_hDevice != 0 : m_comm2.m_hDevice != 0;
    SdkResult result = -1;
    if (open) {
        // A named copy, not a temporary inside the call, so the text behind c_str() lives until
        // the SDK returns.
        const std::u16string path = m_device.documentPath.toStdU16String();
        std::lock_guard lock(m_device.sdkMutex);
        result = IsVanta60Family() ? m_comm60.callDevice(m_comm60.m_pfnOpenDocument, path.c_str())
                                   : m_comm2.callDevice(m_comm2.m_pfnOpenDocument, path.c_str());
    }
    if (!open || result != 0) {
        // Opening the device opens the document and reads its settings and ribbon.
        m_device.documentOpen = false;
        result = m_sequences->readyPrinter();
    }
    if (result == 0)
        m_device.documentOpen = true;
    return result;
}

// Switches the engine to another design. The path is stored before anything can fail, so that even
// when false is returned the next ready finds it. An open document is simply replaced; otherwise
// the device is released and readied from the start.
bool PrintProcess::SetDocInfo(const QString &designPath)
{
    m_device.documentPath = designPath;
    if (!m_sequences)
        return false;
    const bool open = IsVanta60Family() ? m_comm60.m_hDevice != 0 : m_comm2.m_hDevice != 0;
    if (!open)
        return false; // VA_F_DEVNOTOPENED: the path waits for the next ready
    if (m_device.documentOpen) {
        const std::u16string path = designPath.toStdU16String();
        std::lock_guard lock(m_device.sdkMutex);
        const SdkResult result = IsVanta60Family() ? m_comm60.callDevice(m_comm60.m_pfnOpenDocument, path.c_str())
                                                   : m_comm2.callDevice(m_comm2.m_pfnOpenDocument, path.c_str());
        return result == 0;
    }
    // A first design: the family's ready opens it, reads its ribbon and re-opens the
    // device in the design's orientation.
    m_sequences->releasePrinter();
    // A ready that succeeds without opening the document is not enough, so both are asked for.
    return m_sequences->readyPrinter() == 0 && m_device.documentOpen;
}

// Reads the image unit that belongs to a field into the caller's record. The version is filled in
// first because the SDK receives it as part of that record.
SdkResult PrintProcess::linkedUnit(const QString &name, SdkImageUnit &unit)
{
    unit.version = SdkUnitKind::RecordVersion;
    const std::u16string text = name.toStdU16String();
    std::lock_guard lock(m_device.sdkMutex);
    return IsVanta60Family()
               ? m_comm60.callDevice(m_comm60.m_pfnGetFieldLinkedUnitInfo2, text.c_str(), static_cast<void *>(&unit), 0)
               : m_comm2.callDevice(m_comm2.m_pfnGetFieldLinkedUnitInfo2, text.c_str(), static_cast<void *>(&unit), 0);
}

// Writes a unit back to the open document. It takes a plain reference since the SDK wants a
// writable pointer, so callers that must keep their record pass a copy, as SetRowData does.
SdkResult PrintProcess::setUnit(SdkImageUnit &unit)
{
    std::lock_guard lock(m_device.sdkMutex);
    return IsVanta60Family() ? m_comm60.callDevice(m_comm60.m_pfnSetUnitInfo2, static_cast<void *>(&unit))
                             : m_comm2.callDevice(m_comm2.m_pfnSetUnitInfo2, static_cast<void *>(&unit));
}

// Builds the run's field table, with each field's image unit as the design has it now. SetRowData
// later writes these units back before each value, so the table has to be read while the design is
// still untouched by a job.
void PrintProcess::SetFieldInfo(const QList<ProtocolRecords::RunField> &fields)
{
    // The table grows with the run: the print manager's tables have no bound either.
    m_fields.clear();
    m_fields.reserve(fields.size());
    for (const ProtocolRecords::RunField &field : fields) {
        // Ends the table instead of skipping the entry, because SetFieldData pairs values with
        // fields by position. From the names A, empty, C only A is kept; skipping would put C at
        // index 1, where the second value lands.
        if (field.name.isEmpty())
            break;
        Field entry;
        entry.name = field.name.left(ProtocolRecords::ValueTextLimit);
        linkedUnit(entry.name, entry.unit);
        // A configuration field gets the unit of its image field.
        if (!field.linkedValue.isEmpty())
            linkedUnit(field.linkedValue, entry.unit);
        m_fields.push_back(entry);
    }
    if (m_ports.window)
        m_ports.window->fieldInfoRead();
}

// Takes one row of values, matched by position to the fields SetFieldInfo stored, so that call has
// to come first. Pairing ends with the shorter of the two lists. The stored values are cut to the
// text limit, while the window is handed the row as it came.
void PrintProcess::SetFieldData(const ProtocolRecords::FieldData &row)
{
    QStringList names;
    QStringList values;
    for (qsizetype i = 0; i < row.values.size() && i < qsizetype(m_fields.size()); ++i) {
        m_fields[size_t(i)].value = row.values[i].left(ProtocolRecords::ValueTextLimit);
        names << m_fields[size_t(i)].name;
        values << m_fields[size_t(i)].value;
    }
    // The print window shows the row's sequences from the shared table.
    theVantaDB.m_sequences = SequenceCollection::collect(names, values);
    if (m_ports.window)
        m_ports.window->fieldDataArrived(row);
}

// Gets newly queued jobs printed. With no worker one is started; with a worker in the same mode
// nothing more is needed, since it takes READY jobs from the queue or workerEnded starts a new one
// for them; with a worker in the other mode it is asked to end and replaced. A trace of 0 keeps
// the last trace.
void PrintProcess::PrintQueueWork(int32_t rows, uint64_t trace)
{
    if (trace != 0)
        m_trace = trace;
    Utils::WriteLog(tagOf(u"PrintQueueWork"),
                    u"[PrintQueue][Trace=%I64u] QUEUE WORK START :: rows=%d, queueSize=%I64u, threadHandle=%p, "
                    u"threadStatus=%d, spool=%d, device=%d, TID=%lu",
                    m_trace.load(), rows, uint64_t(jobs().size()), static_cast<const void *>(m_workerRunning ? this : nullptr),
                    int(m_threadStatus.load()), int(m_spool), m_device.deviceType, threadNumber());
    if (!m_workerRunning.load()) {
        PrintProcessCreate(0);
    } else if (m_spool != m_lastSpool) {
        // The running worker ends at its next pass; the new mode's worker starts then.
        m_device.stopRequest = 1;
        m_restartWhenEnded = true;
    }
    // Updated after the comparison above, which needs the mode of the call before.
    m_lastSpool = m_spool;
    // The print queue window lists the new jobs when it shows this printer.
    showJobsAgain();
}

// Asks the queue window to list this printer's jobs anew, from whichever thread calls. The call is
// run in the window's thread.
void PrintProcess::showJobsAgain() const
{
    QPointer<QObject> guiContext;
    JobStatusTarget *target = nullptr;
    PrintQueueState::instance().statusTarget(guiContext, target);
    if (target && guiContext) {
        // The target is looked up a second time inside the call, as the window may have closed or
        // been replaced since. The lambda holds a copy of the printer name and not the engine,
        // which may be gone by then.
        QMetaObject::invokeMethod(guiContext.data(), [guiContext, printer = m_device.printerName] {
            QPointer<QObject> context;
            JobStatusTarget *current = nullptr;
            PrintQueueState::instance().statusTarget(context, current);
            if (current && context == guiContext)
                current->showPrinterJobsAgain(printer);
        });
    }
}

// Starts the worker thread for the present mode. The caller makes sure none is running: the join
// below would otherwise block until that worker's end. If there is no procedure for this printer,
// or no thread can be made, the status goes back to TERMINATED and a box tells it.
void PrintProcess::PrintProcessCreate(uint64_t trace)
{
    if (trace != 0)
        m_trace = trace;
    const QString tag = tagOf(u"PrintProcessCreate");
    Utils::WriteLog(tag,
                    u"[PrintQueue][Trace=%I64u] THREAD CREATE START :: queueSize=%I64u, device=%d, spool=%d, "
                    u"vantaDlg=%d, oldHandle=%p, TID=%lu",
                    m_trace.load(), uint64_t(jobs().size()), m_device.deviceType, int(m_spool), int(m_printWindow),
                    static_cast<const void *>(nullptr), threadNumber());
    // Needed before m_worker is assigned again, because assigning to a joinable std::thread ends
    // the program.
    if (m_worker.joinable())
        m_worker.join(); // ended already: its end was reported
    m_threadStatus = PrintThreadStatus::PRINTING;
    m_cardsLeftReady = false;
    // Each printer keeps its own rule: a worker started on another printer never turns
    // this one's boxes into posted ones its worker does not wait for, nor the reverse.
    m_asyncPopup = m_spool;
    // Remembers the highest trace this worker starts with, so that workerEnded can tell late cards
    // from old ones. If the queue holds traces 4 and 5, the mark is 5: a READY card of trace 6
    // found at the end came afterwards and gets a new worker, one of trace 5 was left behind.
    m_workerTrace = m_trace.load();
    for (VantaPrintJob *job : jobs())
        m_workerTrace = std::max(m_workerTrace, job->trace());
    WorkerProcedure procedure = nullptr;
    {
        // The chooser runs with its mutex held, so it must not call setProcedureChooser itself.
        std::lock_guard lock(s_chooserMutex);
        procedure = s_chooser ? s_chooser(m_printWindow, m_device.deviceType, m_spool)
                              : PrintWorker::choose(m_printWindow, m_device.deviceType, m_spool);
    }
    // The boxes are posted only for a worker that waits for their answers: a printer that
    // never spools (device types 1 and 7) asks from its worker, which waits at the box.
    if (const std::optional<bool> spooling = PrintWorker::spools(procedure))
        m_asyncPopup = *spooling;
    // Both flags are cleared before the thread exists; a stop left over from the last run would
    // end the new one at its first check.
    m_device.stopRequest = 0;
    m_device.stoppedOnRequest = false;
    bool started = false;
    if (procedure) {
        // Raised before the thread is made, because the thread lowers it at its end. Raised
        // afterwards, it could overwrite the end of a very short run and stay up with no worker.
        m_workerRunning = true;
        try {
            m_worker = std::thread([this, procedure] {
                // Known before the procedure runs: the thread object may not be assigned yet.
                m_workerId = std::this_thread::get_id();
                procedure(this);
                // Lowered before the end is posted, since workerEnded returns at once when it
                // finds the flag still up.
                m_workerRunning = false;
                QMetaObject::invokeMethod(this, [this] { workerEnded(); }, Qt::QueuedConnection);
            });
            started = true;
        } catch (const std::system_error &) {
            // std::thread throws when the system cannot give it a thread; no worker will lower the
            // flag then.
            m_workerRunning = false;
        }
    }
    if (started) {
        Utils::WriteLog(tag, u"[PrintQueue][Trace=%I64u] THREAD CREATE END :: handle=%p, threadId=%lu, status=%d",
                        m_trace.load(), static_cast<const void *>(this), 0ul, int(m_threadStatus.load()));
        return;
    }
    Utils::WriteLogForced(tag,
                          u"[PrintQueue][Trace=%I64u] THREAD CREATE FAIL :: device=%d, spool=%d, handle=%p, lastError=%lu",
                          m_trace.load(), m_device.deviceType, int(m_spool), static_cast<const void *>(nullptr),
                          static_cast<unsigned long>(errno));
    // Without a worker nothing prints: the window may be closed again.
    m_threadStatus = PrintThreadStatus::TERMINATED;
    Prompts::show(PromptKind::Error, QStringLiteral("F0002"));
}

// Closes a run on the GUI thread: joins the thread, tells the operator about cards that need
// attention, and starts the next worker where one is due.
void PrintProcess::workerEnded()
{
    // A new worker may have been started before this queued call arrived. It joined the old thread
    // then, and its own end will do the telling.
    if (m_workerRunning.load())
        return;
    if (m_worker.joinable())
        m_worker.join();
    // Read and cleared in one step, so that one change of mode leads to one restart.
    bool restart = std::exchange(m_restartWhenEnded, false);
    if (!m_destroying && !restart) {
        // A Print pressed while the worker was on its way out: its cards get a worker.
        for (VantaPrintJob *job : jobs())
            restart = restart || (job->status() == int32_t(PrintJobStatus::READY) && job->trace() > m_workerTrace);
        // When a restart for a new mode is due this part is skipped, and the gathered cards are
        // named at the end of the worker that follows.
        nameCardsLeftOut();
        nameCardsPrintedBeforeEdit();
        nameCardsMarkedByHand();
        if (!restart)
            nameCardsLeftReady();
        // A READY card the queue window shows now says it was not sent.
        showJobsAgain();
    }
    Q_EMIT workerFinished();
    // A restart for a change of mode gets past the block above without its check, so m_destroying
    // is asked about again here.
    if (restart && !m_destroying)
        PrintProcessCreate(0);
}

// Names the READY cards that no worker will take. Jobs with row -1 have no row in the record grid
// and are passed over, and so are engines without a print window. The window hears of the cards
// before the box opens, so its list is already right while the box waits.
void PrintProcess::nameCardsLeftReady()
{
    if (!m_printWindow)
        return;
    QStringList cards;
    for (VantaPrintJob *job : jobs()) {
        if (job->status() != int32_t(PrintJobStatus::READY) || job->row() == -1)
            continue;
        cards.append(job->cardLine());
        Utils::WriteLogForced(tagOf(u"workerEnded"), u"[PrintQueue][Trace=%I64u] JOB LEFT READY :: row=%d, %s",
                              m_trace.load(), job->row(), cards.constLast());
    }
    if (cards.isEmpty())
        return;
    m_cardsLeftReady = true;
    // The window lists them for its Print; the box tells them too, as a window may be
    // closed again before anyone looks.
    if (m_ports.window)
        m_ports.window->cardsLeftReady();
    // Tells a stop someone asked for apart from a run that ended by itself.
    const QString why = Utils::GetMsgString(m_device.stoppedOnRequest.load() ? u"PRINT_STOP_ASKED" : u"PRINT_STOP_RUN_ENDED");
    Prompts::show(PromptKind::Error, QStringLiteral("PRINT_CARDS_LEFT_READY"),
                  {m_device.printerName, cards.join(u'\n'), why});
}

// Returns true when the worker should skip this card, because its record was marked printed while
// it waited. CANCEL takes it out of GetReadyJob's reach, so it is not offered again, and its name
// waits in m_leftOut for workerEnded to show.
bool PrintProcess::leaveOutPrintedMeanwhile(VantaPrintJob *job)
{
    if (job->status() != int32_t(PrintJobStatus::READY) || !job->printedSinceQueued())
        return false;
    job->SetStatus(int32_t(PrintJobStatus::CANCEL));
    gatherCard(m_leftOut, *job, u"leaveOutPrintedMeanwhile", u"JOB LEFT OUT :: marked printed since it was queued");
    return true;
}

// Logs the card at once and keeps its line for a later box. The worker adds to these lists while
// the GUI thread empties them, hence the lock, which is held just for the append.
void PrintProcess::gatherCard(QStringList &list, const VantaPrintJob &job, const char16_t *tag, QStringView what)
{
    const QString line = job.cardLine();
    Utils::WriteLogForced(tagOf(tag), u"[PrintQueue][Trace=%I64u] %s: %s", m_trace.load(), what.toString(), line);
    std::lock_guard lock(m_leftOutLock);
    list.append(line);
}

void PrintProcess::nameCardsLeftOut()
{
    nameCardsOf(m_leftOut, QStringLiteral("PRINT_CARDS_PRINTED_SINCE_QUEUED"));
}

// Swaps the list out under the lock and shows the box after letting it go, so the worker can go on
// gathering while the operator reads. The swap also empties the list, so a gathered line is shown
// once.
void PrintProcess::nameCardsOf(QStringList &list, const QString &key)
{
    QStringList cards;
    {
        std::lock_guard lock(m_leftOutLock);
        cards.swap(list);
    }
    if (!cards.isEmpty())
        Prompts::show(PromptKind::Info, key, {m_device.printerName, cards.join(u'\n')});
}

// Names the settled cards whose record was marked by hand, split into those that came out and
// those that failed. Both groups go through OneBox, so the operator has a single box to answer.
void PrintProcess::nameCardsMarkedByHand()
{
    QStringList printed;
    QStringList failed;
    for (VantaPrintJob *job : jobs()) {
        const int32_t status = job->status();
        const bool came = status == int32_t(PrintJobStatus::SUCCESS);
        if (!came && status != int32_t(PrintJobStatus::ERROR))
            continue;
        // Asked after the status check, so a job that is not settled yet is not asked at all.
        if (!job->toNameMarkedByHand())
            continue;
        (came ? printed : failed).append(job->cardLine());
        Utils::WriteLogForced(tagOf(u"workerEnded"), u"[PrintQueue][Trace=%I64u] JOB MARKED BY HAND :: %s, %s",
                              m_trace.load(), came ? QStringLiteral("printed") : QStringLiteral("failed"),
                              job->cardLine());
    }
    QList<PromptRequest> sections;
    if (!printed.isEmpty())
        sections.append(
            {PromptKind::Info, QStringLiteral("PRINT_CARDS_MARKED_BY_HAND"), {m_device.printerName, printed.join(u'\n')}});
    if (!failed.isEmpty())
        sections.append({PromptKind::Error, QStringLiteral("PRINT_CARDS_FAILED_MARKED_BY_HAND"),
                         {m_device.printerName, failed.join(u'\n')}});
    if (const std::optional<PromptRequest> box = Utils::OneBox(sections))
        Prompts::show(*box);
}

void PrintProcess::nameCardsPrintedBeforeEdit()
{
    nameCardsOf(m_printedBeforeEdit, QStringLiteral("PRINT_CARDS_PRINTED_BEFORE_EDIT"));
}

// Called after each settled card: once no card with a row is still in the run, the box about cards
// printed before an edit is posted. If card A was edited and B is still SPOOL, nothing shows; when
// B settles, the box names A. Should two calls both post, the second finds the list empty and
// shows nothing.
void PrintProcess::nameAtRunsEndIfLast()
{
    {
        // This lock is let go before jobs() takes the queue lock, so the two are not held together
        // here.
        std::lock_guard lock(m_leftOutLock);
        if (m_printedBeforeEdit.isEmpty())
            return;
    }
    for (const VantaPrintJob *job : jobs()) {
        const auto status = PrintJobStatus(job->status());
        const bool inRun = status == PrintJobStatus::READY || status == PrintJobStatus::SPOOL
                           || status == PrintJobStatus::PRINTING || status == PrintJobStatus::PAUSE;
        if (inRun && job->row() != -1)
            return;
    }
    // Posted: the worker goes on, the box shows on the window's thread.
    QMetaObject::invokeMethod(this, [this] { nameCardsPrintedBeforeEdit(); }, Qt::QueuedConnection);
}

// Asks both tables whatever the printer's family is, in one hold of the SDK lock.
void PrintProcess::closeDocuments()
{
    std::lock_guard lock(m_device.sdkMutex);
    m_comm2.callDevice(m_comm2.m_pfnCloseDocument);
    m_comm60.callDevice(m_comm60.m_pfnCloseDocument);
}

// Ends printing without waiting for it. Called from another thread while the worker runs, it just
// raises the stop request. Called from the worker itself, or with no worker, it closes an open
// document directly. The status says TERMINATED at once in either case; m_workerRunning tells
// whether the thread is still there.
void PrintProcess::StopPrinting()
{
    const QString tag = tagOf(u"StopPrinting");
    Utils::WriteLog(tag,
                    u"[PrintQueue][Trace=%I64u] THREAD STOP START :: printHandle=%p, finishedHandle=%p, status=%d, "
                    u"queueSize=%I64u, TID=%lu",
                    m_trace.load(), static_cast<const void *>(m_workerRunning ? this : nullptr),
                    static_cast<const void *>(nullptr), int(m_threadStatus.load()), uint64_t(jobs().size()),
                    threadNumber());
    const bool fromWorker = std::this_thread::get_id() == m_workerId.load();
    if (!fromWorker && m_workerRunning.load())
        m_device.stopRequest = 1; // the worker closes the documents at its end
    else if (m_device.documentOpen)
        closeDocuments();
    m_threadStatus = PrintThreadStatus::TERMINATED;
    Utils::WriteLog(tag,
                    u"[PrintQueue][Trace=%I64u] THREAD STOP END :: printHandle=%p, finishedHandle=%p, status=%d, "
                    u"queueSize=%I64u",
                    m_trace.load(), static_cast<const void *>(nullptr), static_cast<const void *>(nullptr),
                    int(m_threadStatus.load()), uint64_t(jobs().size()));
}

// With a window its lock is used, so the window and the engine guard the queue by the same mutex.
// It is recursive, so code that holds it may still call jobs() or GetReadyJob().
std::recursive_mutex &PrintProcess::queueLock() const
{
    return m_ports.window ? m_ports.window->windowLock() : m_queueLock;
}

// Takes ownership of the job and puts it at the end of the queue. A project of 0 means none was
// set yet, and the current one is filled in; a job that brings its own keeps it. The manager is
// asked before the queue lock is taken.
void PrintProcess::appendJob(std::unique_ptr<VantaPrintJob> job)
{
    // The card's result goes to the project it was queued in, and to no other.
    if (m_ports.manager && job->project() == 0) {
        job->setProject(m_ports.manager->currentProject());
        const auto [folder, path] = m_ports.manager->handedCardsList();
        job->setHandedCardsList(folder, path);
        // A job with row -1 stands for no listed card, so it has no card state to keep.
        if (job->row() != -1)
            job->setCardStates(m_ports.manager->cardStates());
    }
    std::lock_guard lock(queueLock());
    m_queue.push_back(std::move(job));
}

// Takes the chosen jobs out, keeping the order of the rest, and hands them back to the caller.
// Since the result holds the references, a removed job lives on until the caller, and a worker
// still busy with it, have let go. The predicate runs with the queue lock held.
std::vector<PrintJobRef> PrintProcess::removeJobs(const std::function<bool(VantaPrintJob &)> &which)
{
    std::vector<PrintJobRef> taken;
    {
        std::lock_guard lock(queueLock());
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (which(**it)) {
                (*it)->leftQueue();
                taken.push_back(std::move(*it));
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    return taken;
}

// A snapshot in queue order, so the list can be walked without the lock. The pointers own nothing:
// they are good for as long as the jobs stay queued or someone holds a PrintJobRef to them.
std::vector<VantaPrintJob *> PrintProcess::jobs() const
{
    std::lock_guard lock(queueLock());
    std::vector<VantaPrintJob *> list;
    for (const PrintJobRef &job : m_queue)
        list.push_back(job.get());
    return list;
}

// The queue itself holds one reference, so a count above 1 means somebody else, such as the
// worker, is holding the job too. A job that is not in the queue gives false.
bool PrintProcess::isInUse(const VantaPrintJob *job) const
{
    std::lock_guard lock(queueLock());
    for (const PrintJobRef &queued : m_queue) {
        if (queued.get() == job)
            return queued.use_count() > 1;
    }
    return false;
}

// Searched from the back, because a record may have been queued more than once and its newest job
// is wanted.
PrintJobRef PrintProcess::latestJobOf(int64_t recordIndex) const
{
    std::lock_guard lock(queueLock());
    for (auto it = m_queue.rbegin(); it != m_queue.rend(); ++it) {
        if ((*it)->recordIndex() == recordIndex)
            return *it;
    }
    return {};
}

// The oldest job with this status, which makes the queue first in, first out. The reference
// returned keeps the job alive after the lock is released, even if it is removed meanwhile.
PrintJobRef PrintProcess::firstJobIn(PrintJobStatus status) const
{
    std::lock_guard lock(queueLock());
    for (const PrintJobRef &job : m_queue) {
        if (job->status() == int32_t(status))
            return job;
    }
    return {};
}

PrintJobRef PrintProcess::GetReadyJob() const
{
    return firstJobIn(PrintJobStatus::READY);
}

PrintJobRef PrintProcess::GetSpoolJob() const
{
    return firstJobIn(PrintJobStatus::SPOOL);
}

PrintJobRef PrintProcess::GetPrintingJob() const
{
    return firstJobIn(PrintJobStatus::PRINTING);
}

void PrintProcess::PrintDataPrinting(VantaPrintJob *job)
{
    job->SetStatus(int32_t(PrintJobStatus::PRINTING));
    if (m_printWindow)
        Send_PrintResult(job, PrintMessage::RESULT_PRINTING);
}

// Settles a card that came out: status first, then the manager's result, then the check for the
// run's end, then its temporary files.
void PrintProcess::PrintDataSuccess(VantaPrintJob *job)
{
    const int32_t row = job->row();
    // Asked before the card leaves its queue's run: its record changed while it was sent.
    if (job->editedSinceQueued())
        gatherCard(m_printedBeforeEdit, *job, u"PrintDataSuccess",
                   u"JOB PRINTED BEFORE AN EDIT :: its record holds other values now");
    job->SetStatus(int32_t(PrintJobStatus::SUCCESS));
    if (m_printWindow)
        Send_PrintResult(job, PrintMessage::RESULT_PRINTSUCCESS);
    // Has to follow SetStatus: with its old status, this very card would still count as part of
    // the run and hold the box back.
    nameAtRunsEndIfLast();
    job->DeleteTempFiles();
    Utils::WriteLog(tagOf(u"PrintDataSuccess"),
                    u"[PrintQueue][Trace=%I64u] JOB SUCCESS END :: job=%p, row=%d, status=%d, tempFilesDeleted=1",
                    m_trace.load(), static_cast<const void *>(job), row, job->status());
}

// Settles a card that failed. The steps are those of PrintDataSuccess without the edit check, and
// the temporary files are kept.
void PrintProcess::PrintDataError(VantaPrintJob *job)
{
    const int32_t row = job->row();
    job->SetStatus(int32_t(PrintJobStatus::ERROR));
    if (m_printWindow)
        Send_PrintResult(job, PrintMessage::RESULT_ERROR);
    nameAtRunsEndIfLast();
    Utils::WriteLog(tagOf(u"PrintDataError"), u"[PrintQueue][Trace=%I64u] JOB ERROR END :: job=%p, row=%d, status=%d",
                    m_trace.load(), static_cast<const void *>(job), row, job->status());
}

// Reports a card's result to the manager. A null job or row -1 has no record to report on, so it
// is logged and dropped. The job's reference goes along, which ties the result to the card even if
// its row changes.
void PrintProcess::Send_PrintResult(VantaPrintJob *job, int32_t code)
{
    const int32_t row = job ? job->row() : -1;
    if (row == -1) {
        Utils::WriteLog(tagOf(u"Send_PrintResult"),
                        u"[PrintQueue][Trace=%I64u] SEND RESULT SKIP :: unsupported row, status=%d", m_trace.load(), code);
        return;
    }
    if (m_ports.manager)
        m_ports.manager->printResult({row, code, m_pid}, job->ref());
}

// Hands a plug-in's output to the manager, name by name. If the counts differ this is logged and
// the common part is used: with three names and two results, the first two are stored and the
// third name gets nothing.
void PrintProcess::Send_UpdateItem(VantaPrintJob *job, const QStringList &outputNames, const QStringList &results)
{
    if (outputNames.size() != results.size())
        Utils::WriteLog(tagOf(u"Send_UpdateItem"), u"OUTPUT COUNT MISMATCH: EXPECTED=%d ACTUAL=%d",
                        int(outputNames.size()), int(results.size()));
    const qsizetype count = std::min(outputNames.size(), results.size());
    for (qsizetype i = 0; i < count && m_ports.manager; ++i)
        m_ports.manager->addItem(job->recordIndex(), job->row(), outputNames[i],
                                 results[i].left(ProtocolRecords::ValueTextLimit));
}

// Tells the operator of a failed SDK call, in one of two ways. In a spooling run the request is
// posted and this returns at once; showErrorPop does the rest on the GUI thread. Otherwise the box
// opens right here and the calling thread waits for its answer. The job may be null, when the
// failure belongs to no card.
void PrintProcess::SendErrorResult(VantaPrintJob *job, SdkResult result)
{
    const QString tag = tagOf(u"SendErrorResult");
    Utils::WriteLog(tag,
                    u"[PrintQueue][Trace=%I64u] ERROR RESULT START :: result=%08x, job=%p, row=%d, index=%d, "
                    u"asyncPopup=%d, TID=%lu",
                    job ? job->trace() : m_trace.load(), uint32_t(result), static_cast<const void *>(job),
                    job ? job->row() : -1, job ? job->index() : -1, int(m_asyncPopup.load()), threadNumber());
    if (m_asyncPopup.load()) {
        // Failed at once: until its box is shown the card must not count as one the
        // printer still holds.
        if (job)
            job->SetStatus(int32_t(PrintJobStatus::ERROR));
        // Counted before the post, as the GUI thread may show the box and count it down before the
        // post returns. If the post fails, no one will answer, so the count is taken back.
        ++m_errorPopsWaiting;
        if (!PrintMessage::postErrorPop(this, std::make_unique<PrintMessage::ErrorPopRequest>(
                                                  PrintMessage::ErrorPopRequest{job ? job->ref() : PrintJobRef(), result})))
            --m_errorPopsWaiting;
    } else {
        Utils::WriteLog(tag, u"nResult => %08x", uint32_t(result));
        Utils::WriteLog(tag, u"vantaData = %s", job ? QStringLiteral("Not NULL") : QStringLiteral("NULL"));
        if (job) {
            job->SetStatus(int32_t(PrintJobStatus::ERROR));
            if (m_printWindow)
                Send_PrintResult(job, PrintMessage::RESULT_ERROR);
        }
        const PrinterStatusWords words = m_sequences ? m_sequences->statusWords() : PrinterStatusWords();
        const bool retry = PrtUtils::ShowErrorBox(m_device.deviceType, result, &words, false, m_device.printerName)
                           == PrtUtils::IDOK;
        Utils::WriteLog(tag, u"isRetry => %d", int(retry));
        // Retry puts the card back to READY for the worker to pick up again. Without a job there
        // is nothing to retry, so the run ends whatever the answer was.
        if (retry && job)
            job->SetStatus(int32_t(PrintJobStatus::READY));
        else
            endRunAtBox(0);
    }
    Utils::WriteLog(tag, u"[PrintQueue][Trace=%I64u] ERROR RESULT END :: result=%08x, job=%p", m_trace.load(),
                    uint32_t(result), static_cast<const void *>(job));
}

// Entry point for messages from the worker and the manager, handled in the thread this object
// lives in. An error request has to be taken out of its message here, since the post left it
// without another owner.
bool PrintProcess::event(QEvent *event)
{
    if (WindowMessage *message = WindowMessage::from(event)) {
        if (message->id() == PrintMessage::UM_SHOWERRORPOP) {
            showErrorPop(PrintMessage::takeErrorPop(*message));
            return true;
        }
        if (message->id() == PrintMessage::UM_STOPPRINT) {
            OnStopPrint(SdkResult(uint32_t(message->wParam())));
            return true;
        }
        if (PrintMessage::recordId(*message) >= 0) {
            OnCopyData(*message);
            return true;
        }
    }
    return QObject::event(event);
}

// Dispatches the manager's records: the design, the run's fields, one row of values, and the
// encoding set-ups. Each is read and checked in full before it changes anything in the engine.
void PrintProcess::OnCopyData(const WindowMessage &message)
{
    const QString tag = tagOf(u"OnCopyData");
    // A record that does not read is logged and changes nothing.
    auto refuse = [&](const QString &why) { Utils::WriteLogForced(tag, u"record %d refused: %s", int(PrintMessage::recordId(message)), why); };
    switch (PrintMessage::recordId(message)) {
    case PrintMessage::MID_SETDOCINFO:
        if (const Result<QString> path = ProtocolRecords::readDocInfo(message.payload()); path.ok())
            SetDocInfo(path.value());
        else
            refuse(path.message());
        break;
    case PrintMessage::MID_FIELDINFO:
        if (const Result<QList<ProtocolRecords::RunField>> fields = ProtocolRecords::readFieldInfo(message.payload());
            fields.ok())
            SetFieldInfo(fields.value());
        else
            refuse(fields.message());
        break;
    case PrintMessage::MID_FIELDDATA:
        if (const Result<ProtocolRecords::FieldData> row = ProtocolRecords::readFieldData(message.payload()); row.ok())
            SetFieldData(row.value());
        else
            refuse(row.message());
        break;
    case PrintMessage::MID_SETENCINFO_IC:
    case PrintMessage::MID_SETENCINFO_RF: {
        const bool ic = PrintMessage::recordId(message) == PrintMessage::MID_SETENCINFO_IC;
        Utils::WriteLog(tag, u"%s", ic ? QStringLiteral("MID_SETENCINFO_IC") : QStringLiteral("MID_SETENCINFO_RF"));
        const QString setTag = tagOf(ic ? u"SetICInfo" : u"SetRFInfo");
        Utils::WriteLog(setTag, u"size = %d", int(message.payload().size()));
        Utils::WriteLog(setTag, u"sizeof(ENC_INFO) = %d", EncodingRecords::EncInfoSize);
        const Result<EncInfo> info = EncodingRecords::readEncInfo(message.payload());
        if (!info.ok()) {
            refuse(info.message());
            break;
        }
        // The record says who encodes the chip: a user set-up means the plug-in, otherwise the
        // built-in encoder. Both flags of the kind are written, so a later record switches cleanly
        // from one to the other.
        const bool user = info.value().isUser != 0;
        (ic ? m_icInfo : m_rfInfo) = info.value();
        (ic ? m_encoding.icPlugin : m_encoding.rfPlugin) = user;
        (ic ? m_encoding.icBuiltIn : m_encoding.rfBuiltIn) = !user;
        Utils::WriteLog(setTag, u"is User = %s", yesNo(user));
        break;
    }
    case PrintMessage::MID_SETENCINFO_MS: {
        Utils::WriteLog(tag, u"MID_SETENCINFO_MS");
        const QString setTag = tagOf(u"SetMSInfo");
        Utils::WriteLog(setTag, u"size = %d", int(message.payload().size()));
        Utils::WriteLog(setTag, u"sizeof(MS_INFO) = %d", EncodingRecords::MsInfoSize);
        const Result<MsInfo> info = EncodingRecords::readMsInfo(message.payload());
        if (!info.ok()) {
            refuse(info.message());
            break;
        }
        m_msInfo = info.value();
        m_encoding.magnetic = true;
        break;
    }
    default:
        refuse(QStringLiteral("not handled by the engine"));
        break;
    }
}

// Shows a posted error box on the GUI thread and acts on the answer: retry makes the card READY
// again, refusal ends the run. If the card has left the queue, a retry changes nothing.
void PrintProcess::showErrorPop(std::unique_ptr<PrintMessage::ErrorPopRequest> request)
{
    if (!request)
        return;
    // The worker waits for the operator's answer before it goes on.
    struct Answered
    {
        std::atomic<int> &waiting;
        // Counted down in a destructor, so it happens on each way out and not before the answer
        // has been acted on. watchPrinter takes the box for open until then.
        ~Answered() { --waiting; }
    } answered{m_errorPopsWaiting};
    const QString tag = tagOf(u"OnShowErrorPop");
    // The job may have left the queue since the worker posted the request: the box
    // still shows, the job is not touched.
    VantaPrintJob *job = nullptr;
    // Comparing addresses is enough, because the request's reference keeps the job's memory in use
    // and no newer job can have the same address.
    for (VantaPrintJob *queued : jobs()) {
        if (queued == request->job.get())
            job = queued;
    }
    Utils::WriteLog(tag, u"[PrintQueue][Trace=%I64u] ERROR POP START :: result=%08x, job=%p, row=%d, index=%d, TID=%lu",
                    m_trace.load(), uint32_t(request->result), static_cast<const void *>(job), job ? job->row() : -1,
                    job ? job->index() : -1, threadNumber());
    if (job) {
        job->SetStatus(int32_t(PrintJobStatus::ERROR));
        if (m_printWindow)
            Send_PrintResult(job, PrintMessage::RESULT_ERROR);
    }
    const PrinterStatusWords words = m_sequences ? m_sequences->statusWords() : PrinterStatusWords();
    const bool retry = PrtUtils::ShowErrorBox(m_device.deviceType, request->result, &words, true, m_device.printerName)
                       == PrtUtils::IDOK;
    Utils::WriteLog(tag, u"isRetry => %d", int(retry));
    if (retry && job)
        job->SetStatus(int32_t(PrintJobStatus::READY));
    else if (!retry)
        endRunAtBox(1);
    // The worker that posted the box has ended meanwhile: the retried card gets a new one.
    if (retry && job && !m_workerRunning.load() && !m_destroying)
        PrintProcessCreate(0);
    Utils::WriteLog(tag, u"[PrintQueue][Trace=%I64u] ERROR POP END :: retry=%d, job=%p", m_trace.load(), int(retry),
                    static_cast<const void *>(job));
}

// Ends the run after a refused box and names the cards that were still waiting.
void PrintProcess::endRunAtBox(int resetMode)
{
    // The cards the run had yet to print leave the queue: named, so the operator knows to
    // send them again.
    QStringList unprinted;
    // The names are collected before the reset, which takes the cards away. Mode 0 clears the
    // queue through the window alone, so without a window no card leaves and none must be named.
    if (m_printWindow && (resetMode == 1 || m_ports.window)) {
        for (const VantaPrintJob *queued : jobs()) {
            if (queued->status() == int32_t(PrintJobStatus::READY) && queued->row() != -1)
                unprinted.append(queued->cardLine());
        }
    }
    ResetDataStatus(resetMode);
    if (!unprinted.isEmpty())
        Prompts::show(PromptKind::Error, QStringLiteral("PRINT_CARDS_NOT_PRINTED_AT_BOX"),
                      {m_device.printerName, unprinted.join(u'\n')});
}

// Mode 0 has the window clear the queue if a job is SPOOL or PRINTING, or READY in an engine with
// a print window. Any other mode takes out just the READY jobs that have a row. With READY row 3,
// SPOOL row 4 and READY row -1, mode 1 removes the first and leaves the other two.
void PrintProcess::ResetDataStatus(int mode)
{
    const QString tag = tagOf(u"ResetDataStatus");
    if (mode == 0) {
        Utils::WriteLog(tag, u"Reset ALL Data");
        bool clear = (m_printWindow && GetReadyJob()) || GetSpoolJob();
        if (!clear) {
            clear = GetPrintingJob() != nullptr;
            Utils::WriteLog(tagOf(u"HasPrintingPrintData"), u"%s", yesNo(clear));
        }
        if (clear && m_ports.window)
            m_ports.window->ClearQueue();
        return;
    }
    Utils::WriteLog(tag, u"Reset Only Ready Data");
    if (!m_printWindow || !GetReadyJob())
        return;
    // A job the worker is filling in leaves the queue but lives until the worker lets
    // it go; it finds the job no longer READY and does not print it.
    std::vector<PrintJobRef> taken;
    // Declared after the list of taken jobs, so the lock is released first and the jobs are let go
    // after it.
    std::lock_guard lock(queueLock());
    m_device.clock->sleepMs(22);
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        VantaPrintJob &job = **it;
        if (job.status() == int32_t(PrintJobStatus::READY) && job.row() != -1) {
            job.SetStatus(int32_t(PrintJobStatus::NONE)); // paints the record's row white
            taken.push_back(std::move(*it));
            it = m_queue.erase(it);
        } else {
            ++it;
        }
        m_device.clock->sleepMs(22);
    }
}

// Builds the log lines for one result. The old form is a single line, such as "P PRINTED (A,B)"
// for a printer P and the values A and B; the new form is a block with each field, the encoding
// kinds and the result.
QStringList PrintProcess::PrintLogEntry(const ProtocolRecords::PrintResult &result, const VantaPrintJob &job) const
{
    const std::vector<JobFieldItem *> items = job.GetFieldItems();
    if (Utils::GetSetting(Utils::SettingKey::OldPrintLog).compare(u"TRUE", Qt::CaseInsensitive) == 0) {
        QStringList values;
        for (const JobFieldItem *item : items)
            values.append(item->value());
        return {m_device.printerName + QStringLiteral(" PRINTED (") + values.join(u',') + u')'};
    }
    QStringList lines = {QString(), QStringLiteral("===================== PRINT DATA ====================="),
                         QStringLiteral("PRINTER >> ") + m_device.printerName};
    for (const JobFieldItem *item : items) {
        lines.append(QStringLiteral("[Field] ") + item->name());
        lines.append(QStringLiteral("[Value] ") + item->value());
    }
    const QString rule = QStringLiteral("------------------------------------------");
    lines.append(rule);
    // One entry per kind, whether built-in or plug-in: IC by plug-in together with magnetic gives
    // "ENCODING >> TRUE" and "TYPE >> IC & MS". With none the TYPE line is left out.
    QStringList kinds;
    if (m_encoding.icBuiltIn || m_encoding.icPlugin)
        kinds.append(QStringLiteral("IC"));
    if (m_encoding.rfBuiltIn || m_encoding.rfPlugin)
        kinds.append(QStringLiteral("RF"));
    if (m_encoding.magnetic)
        kinds.append(QStringLiteral("MS"));
    lines.append(QStringLiteral("ENCODING >> ") + yesNo(!kinds.isEmpty()));
    if (!kinds.isEmpty())
        lines.append(QStringLiteral("TYPE >> ") + kinds.join(QStringLiteral(" & ")));
    lines.append(rule);
    // The program's log readers look for these words as they have always been written.
    lines.append(QStringLiteral("RESULT >> ") +
                 (result.status == PrintMessage::RESULT_ERROR ? QStringLiteral("FAIL") : QStringLiteral("SUCCECSS")));
    lines.append(QStringLiteral("======================== END ========================="));
    return lines;
}

// Makes this engine the one that hears of the laser job's end. It is recorded before the callback
// is handed to the SDK, so a callback that comes at once already finds it, and the two locks are
// taken one after the other.
SdkResult PrintProcess::SetLaserJobCallback()
{
    {
        std::lock_guard lock(s_laserMutex);
        s_laserEngine = this;
    }
    std::lock_guard lock(m_device.sdkMutex);
    return m_comm60.callDevice(m_comm60.m_pfnSetJobCallback, &PrintProcess::PrintEndCallback);
}

// One flag for all engines. OnStopPrint raises it when a laser run ends with result 0 and leaves
// it alone after an error.
std::atomic<bool> &PrintProcess::printFinished()
{
    static std::atomic<bool> finished{false};
    return finished;
}

// Called by the SDK when a laser job ends. The send is synchronous, so the SDK's thread goes on
// once the engine has handled the message.
void PrintProcess::PrintEndCallback(void *jobInfo)
{
    // Zeroed first, so a null pointer from the SDK reads as result 0, the same as a good end.
    SdkJobInfo info{};
    if (jobInfo)
        std::memcpy(&info, jobInfo, sizeof info);
    std::lock_guard lock(s_laserMutex);
    // The engine that ran the job handles its end; the Print & Continue dialog has no
    // handler for it.
    if (s_laserEngine)
        WindowMessage::send(s_laserEngine, PrintMessage::UM_STOPPRINT, WPARAM(uint32_t(info.result)));
}

// Handles the end of a laser job. An error is told without a card, because the callback does not
// say which one it was about, so SendErrorResult marks none.
void PrintProcess::OnStopPrint(SdkResult result)
{
    if (result != 0)
        SendErrorResult(nullptr, result);
    else
        printFinished() = true;
    // The worker is inside the SDK waiting for this message: it releases the printer
    // when it ends, never this thread under its feet.
    StopPrinting();
}

// Asks the family's sequences whether the printer is fit to go on. Without sequences the answer is
// 0, which callers read as good.
SdkResult PrintProcess::CheckPrinterState(bool isPrinting)
{
    const QString tag = tagOf(u"CheckPrinterState");
    Utils::WriteLog(tag, u"DeviceType = %d", m_device.deviceType);
    const SdkResult result = m_sequences ? m_sequences->stateOK(isPrinting) : 0;
    // Going through uint32_t keeps a negative code to its own 32 bits: -1 is logged as
    // 00000000FFFFFFFF and not as sixteen F.
    Utils::WriteLog(tag, u"nResult = %016I64X", uint64_t(uint32_t(result)));
    return result;
}

// Tells whether the design prints on the back, and refuses if the printer cannot turn the card. A
// failed SDK call reports no back side and returns its code. If a back side is found without a
// flip unit, a box shows and -1 is returned.
SdkResult PrintProcess::CheckBackSide(bool &backSide)
{
    int32_t enabled = 0;
    SdkResult result = -1;
    {
        // The hold ends with this block, because the flip check and the box that follow must not
        // run under the SDK lock.
        std::lock_guard lock(m_device.sdkMutex);
        result = IsVanta60Family() ? m_comm60.callDevice(m_comm60.m_pfnIsBackEnable, &enabled)
                                   : m_comm2.callDevice(m_comm2.m_pfnIsBackEnable, &enabled);
    }
    backSide = result == 0 && enabled != 0;
    if (backSide && !HasFlipUnit()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0005"));
        return -1;
    }
    return result;
}

bool PrintProcess::HasFlipUnit()
{
    return m_sequences && m_sequences->hasFlipUnit();
}

// Turns the card over. The VANTA60 family passes it to the flipper module and, if that worked,
// moves it to the module in modules.card; other printers need one Rotate call. The box for a
// failure opens after the lock is released.
SdkResult PrintProcess::TurnCard()
{
    SdkResult result = -1;
    {
        std::lock_guard lock(m_device.sdkMutex);
        if (IsVanta60Family()) {
            int32_t out = 0;
            result = m_comm60.callDevice(m_comm60.m_pfnCardPass, int32_t(m_device.modules.flipper), 4, 1, &out);
            if (result == 0)
                m_comm60.callDevice(m_comm60.m_pfnCardMoveQuick, int32_t(m_device.modules.card), 1, 0, &out);
        } else {
            result = m_comm2.callDevice(m_comm2.m_pfnRotate);
        }
    }
    if (result != 0)
        Prompts::show(PromptKind::Error, QStringLiteral("F0019"));
    return result;
}

// Kinds 0 to 2 pick a message key, so kind 1 gives M0077; any other number, such as -1 or 3, gives
// an empty string.
QString PrintProcess::encodingErrorKey(int kind)
{
    static const char16_t *const keys[] = {u"M0002", u"M0077", u"M0083"};
    return kind >= 0 && kind < 3 ? QString::fromUtf16(keys[kind]) : QString();
}

// Writes one card into the open document, in two passes: plain values first, then the image
// settings held in configuration fields. The order matters, as the second pass reads each image's
// unit as it stands after the new picture was set. Each plain value waits 50 ms before and after
// its call, so 12 fields take at least 1.2 seconds.
void PrintProcess::SetRowData(VantaPrintJob *job)
{
    const QString configSuffix = QString::fromUtf16(ProtocolRecords::ConfigSuffix);
    auto unitOf = [&](const QString &name) -> const SdkImageUnit * {
        for (const Field &field : m_fields) {
            if (field.name == name)
                return &field.unit;
        }
        return nullptr;
    };
    // Values first, each over its field's unit as the design has it, so that an earlier
    // job's image settings are undone.
    for (JobFieldItem *item : job->GetFieldItems()) {
        const QString name = item->name();
        if (name.contains(configSuffix))
            continue;
        if (const SdkImageUnit *unit = unitOf(name)) {
            // The SDK gets a copy, so the table keeps the unit as the design has it for the next
            // card.
            SdkImageUnit copy = *unit;
            setUnit(copy);
        }
        m_device.clock->sleepMs(50);
        const std::u16string field = name.toStdU16String();
        const std::u16string value = item->value().toStdU16String();
        {
            std::lock_guard lock(m_device.sdkMutex);
            if (IsVanta60Family())
                m_comm60.callDevice(m_comm60.m_pfnSetFieldValue, field.c_str(), value.c_str());
            else
                m_comm2.callDevice(m_comm2.m_pfnSetFieldValue, field.c_str(), value.c_str());
        }
        m_device.clock->sleepMs(50);
    }
    // Then each image's settings text onto its image's unit.
    for (JobFieldItem *item : job->GetFieldItems()) {
        const QString imageField = ImageUnitSettings::imageFieldOf(item->name());
        if (imageField.isEmpty())
            continue;
        SdkImageUnit unit{};
        linkedUnit(imageField, unit);
        m_device.clock->sleepMs(50);
        const QString text = item->value();
        if (!text.isEmpty()) {
            // The unit just read supplies the defaults that the parser starts from.
            const ImageEditSettings settings = ImageSettingsText::parse(text, ImageUnitSettings::defaultsFor(unit));
            int32_t base = unit.scaleX;
            if (ImageUnitSettings::turnsAQuarter(settings)) {
                // The SDK sizes a turned image anew: its scale is the base of the zoom.
                SdkImageUnit turned = unit;
                // Kept within one turn: a unit at 270 degrees turned by another 90 comes to 360
                // and is stored as 0.
                turned.rotation = (unit.rotation + settings.rotation) % 360;
                setUnit(turned);
                std::lock_guard lock(m_device.sdkMutex);
                if (IsVanta60Family())
                    m_comm60.callDevice(m_comm60.m_pfnGetUnitInfo2Direct, static_cast<void *>(&turned));
                else
                    m_comm2.callDevice(m_comm2.m_pfnGetUnitInfo2Direct, static_cast<void *>(&turned));
                // The turned copy was written and read back just to learn this scale. The settings
                // are then applied to the unit as first read, not to the copy.
                base = turned.scaleX;
            }
            ImageUnitSettings::apply(unit, settings, base);
        }
        // Also reached when the settings text is empty; the unit is then written back as it was
        // read.
        setUnit(unit);
    }
}

// Used after a failure: gives the printer a second to show its state, then settles the cards it
// still holds. Unlike settleCardsAtPrinter it may also open a box for cards still waiting.
void PrintProcess::ErrorProcess()
{
    m_device.clock->sleepMs(1000);
    watchPrinter(true);
}

// Polls the printer until no card is left at it, settling one card per pass from what the status
// shows. The cases are tried in order: stop asked, no answer, printing, data waiting, idle with a
// card, error with a card. Cards whose outcome cannot be known are gathered and named in one box
// at the end.
void PrintProcess::watchPrinter(bool afterFailure)
{
    const QString tag = tagOf(u"ErrorProcess");
    const PrinterFamily family = m_device.family();
    constexpr int kSilentReads = 20;
    int silentReads = 0;
    std::vector<PrintJobRef> untold;
    for (;;) {
        // Counts both boxes on the screen and those posted but not answered yet, so the loop does
        // not give up while the operator still has something to decide.
        const bool errorBoxOpen = PrtUtils::m_errorDlg.load() > 0 || m_errorPopsWaiting.load() > 0;
        PrintJobRef atPrinter = GetPrintingJob();
        if (!atPrinter)
            atPrinter = GetSpoolJob();
        if (m_device.stopRequested()) {
            failCardsAtPrinter(untold);
            break;
        }
        const SdkResult read = m_sequences ? m_sequences->loadStatus() : SdkResult(-1);
        if (read != 0) {
            // The printer does not answer: while a box is open the operator may bring it
            // back; a printer that stays silent is given up after a second of reads.
            Utils::WriteLog(tag, u"status not read: %08x", uint32_t(read));
            // While a box is open the count does not move, as the condition is settled before it.
            // Otherwise the first 19 silent reads in a row wait 50 ms each and the 20th gives up.
            // Without sequences it gives up as soon as no box is open.
            if (errorBoxOpen || (m_sequences && ++silentReads < kSilentReads)) {
                m_device.clock->sleepMs(50);
                continue;
            }
            failCardsAtPrinter(untold);
            break;
        }
        // Any answer starts the count again, so just an unbroken silence ends the watch.
        silentReads = 0;
        const PrinterStatusRules::SpoolFlags flags =
            PrinterStatusRules::spoolFlags(family, m_device.status, GetSpoolJob() != nullptr);
        Utils::WriteLog(tag, u"isAvailable = %s", yesNo(flags.available));
        Utils::WriteLog(tag, u"isPrinting = %s", yesNo(flags.printing));
        Utils::WriteLog(tag, u"hasData = %s", yesNo(flags.dataWaiting));
        if (flags.printing) {
            if (!atPrinter) {
                // A card already settled still goes through: it is waited for while the
                // operator has a box to answer, no longer.
                if (!errorBoxOpen)
                    break;
                m_device.clock->sleepMs(50);
                continue;
            }
            // The card in the printer is the one that started, else the first spooled.
            if (atPrinter->status() == int32_t(PrintJobStatus::SPOOL))
                PrintDataPrinting(atPrinter.get());
            // Blocks until the card is through. The printer's state is checked after a good wait
            // alone, so an error from the wait itself is the one that decides.
            SdkResult result = m_sequences ? m_sequences->waitPrinting() : 0;
            if (result == 0)
                result = CheckPrinterState(family != PrinterFamily::Vanta);
            if (result == 0) {
                PrintDataSuccess(atPrinter.get());
            } else {
                PrintDataError(atPrinter.get());
                // A wait cut short or a printer that stopped answering tells nothing.
                if (m_device.stopRequested() || result == SdkCode::WaitTimeout || m_sequences->loadStatus() != 0)
                    untold.push_back(atPrinter);
            }
            continue;
        }
        if (flags.dataWaiting) {
            Utils::WriteLog(tag, u"(g_VantaDB.m_errorDlg != NULL) = %s", yesNo(errorBoxOpen));
            // Data waits but nothing prints. An available printer will start on it soon and an
            // open box may clear the cause, so both are waited for; in the remaining case the
            // operator is asked whether to go on waiting.
            if (errorBoxOpen || flags.available) {
                m_device.clock->sleepMs(50);
                continue;
            }
            const bool yes = Prompts::show(PromptKind::Question, QStringLiteral("M0136")) == PromptButton::Ok;
            Utils::WriteLog(tag, u"(res == IDYES) = %s", yesNo(yes));
            if (yes)
                continue;
            // Comes before the reset: the references in untold keep these cards alive, so they can
            // still be named after the queue is cleared.
            failCardsAtPrinter(untold);
            ResetDataStatus(0);
            break;
        }
        if (flags.available && atPrinter) {
            // Idle and well: the card it printed is done; a spooled card it no longer
            // holds cannot be told from one it dropped.
            if (atPrinter->status() == int32_t(PrintJobStatus::PRINTING)) {
                PrintDataSuccess(atPrinter.get());
            } else {
                // A spooled card that vanished is counted as failed, yet it may have come out, so
                // it is also named for the operator to check.
                untold.push_back(atPrinter);
                PrintDataError(atPrinter.get());
            }
            continue;
        }
        if (!flags.available && atPrinter) {
            // An error shows and nothing prints: the card at the printer stopped there.
            PrintDataError(atPrinter.get());
            continue;
        }
        if (errorBoxOpen) {
            m_device.clock->sleepMs(50);
            continue;
        }
        // Nothing is at the printer and no box is open, but an error shows and cards still wait.
        // The box tells it from the status words, with result 0 since no call failed, and the
        // waiting run is dropped whatever the answer.
        if (afterFailure && !flags.available && GetReadyJob()) {
            const PrinterStatusWords words = m_sequences ? m_sequences->statusWords() : PrinterStatusWords();
            PrtUtils::ShowErrorBox(m_device.deviceType, 0, &words, false, m_device.printerName);
            ResetDataStatus(0);
        }
        break;
    }
    nameUntoldCards(untold);
    Utils::WriteLog(tag, u"END!");
}

// Does nothing when no card is PRINTING or SPOOL, so it can be called without checking first.
void PrintProcess::settleCardsAtPrinter()
{
    if (GetPrintingJob() || GetSpoolJob())
        watchPrinter(false);
}

// Fails each card at the printer, the printing ones before the spooled ones, and adds it to the
// caller's list. The loop ends because PrintDataError turns a card to ERROR, so the next lookup
// finds another: one PRINTING and two SPOOL cards take three passes.
void PrintProcess::failCardsAtPrinter(std::vector<PrintJobRef> &untold)
{
    for (;;) {
        PrintJobRef job = GetPrintingJob();
        if (!job)
            job = GetSpoolJob();
        if (!job)
            return;
        PrintDataError(job.get());
        untold.push_back(std::move(job));
    }
}

// Names a single card under its own message, through the same path as the list.
void PrintProcess::nameChargedCard(const PrintJobRef &job)
{
    nameUntoldCards({job}, QStringLiteral("PRINT_CARDS_UNTOLD_AFTER_ERROR"));
}

// Logs and shows the cards in one box, and does nothing for an empty list. It works from
// references, so cards that have left the queue meanwhile can still be read.
void PrintProcess::nameUntoldCards(const std::vector<PrintJobRef> &untold, const QString &key)
{
    if (untold.empty())
        return;
    QStringList cards;
    for (const PrintJobRef &job : untold) {
        cards.append(job->cardText());
        Utils::WriteLogForced(tagOf(u"ErrorProcess"), u"[PrintQueue][Trace=%I64u] JOB UNTOLD :: row=%d, values=%s",
                              m_trace.load(), job->row(), cards.constLast());
    }
    Prompts::show(PromptKind::Error, key, {m_device.printerName, cards.join(u'\n')});
}
