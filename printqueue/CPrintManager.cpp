#include "CPrintManager.h"

#include "JobStatusTarget.h"
#include "PrintJobStatus.h"
#include "PrintMessages.h"
#include "PrintProcess.h"
#include "PrintQueueState.h"
#include "VantaPrintJob.h"

#include "HandedCards.h"

#include "database/CVantaDB.h"
#include "encoding/CPluginManager.h"
#include "encoding/EncodingRecords.h"
#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/TextLookup.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <iterator>

namespace {

const QString kTag = QStringLiteral("CPrintManager::");

constexpr COLORREF kErrorColour = 0x0000FF;
constexpr COLORREF kSuccessColour = 0xC0F4FA;
constexpr COLORREF kNotPrintedColour = 0xFFFFFF;
constexpr int32_t kTerminated = 3;
constexpr COLORREF kQueuedColour = 0xF0F0F0;

// Spool mode is for runs without encoding: an encoded card must be done before the next.
bool spoolWanted()
{
    PluginProject *project = thePluginManager.project();
    return !(project && project->switches().anyOn());
}

QString tagOf(const char16_t *operation)
{
    return kTag + QString::fromUtf16(operation);
}

} // namespace

CPrintManager::CPrintManager(SQLiteWrapper &cardDatabase, QObject *mainWindow, QObject *parent)
    : QObject(parent), m_database(cardDatabase), m_mainWindow(mainWindow),
      m_recorder(cardDatabase, [this](int32_t pid) { return engineOf(pid); })
{
    // A result's mark and a plug-in's value are written once an open or save that has
    // the card database closed is over: written meanwhile they would be lost.
    OffGuiThread::holdBackMessage(this, PrintMessage::UM_PRINTRESULT);
    m_recorder.setHeldHook([this](int64_t recordIndex) { paintRecord(recordIndex, kSuccessColour); });
}

CPrintManager::~CPrintManager()
{
    RemoveAllPrintDlg();
}

std::pair<QString, QString> CPrintManager::handedCardsList() const
{
    // A project made in this session has its kind set only when it is opened again: its
    // file and folder say it is one.
    if (theVantaDB.projectKind() == 1 || theVantaDB.projectFolder().isEmpty() || theVantaDB.m_projectFilePath.isEmpty())
        return {};
    return {theVantaDB.projectFolder(), theVantaDB.handedCardsPath()};
}

std::shared_ptr<CardStates> CPrintManager::cardStates() const
{
    // As the list of cards at a printer: a card of no project has no one to answer for it.
    if (handedCardsList().first.isEmpty())
        return {};
    return theVantaDB.cardStates();
}

int CPrintManager::FindPrintWindow(const QString &printerName) const
{
    std::lock_guard lock(m_lock);
    for (size_t i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i]->printerName() == printerName)
            return int(i);
    }
    return -1;
}

PrintWindow *CPrintManager::printWindow(int index) const
{
    std::lock_guard lock(m_lock);
    return index >= 0 && index < int(m_windows.size()) ? m_windows[size_t(index)].get() : nullptr;
}

int CPrintManager::printWindowCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_windows.size());
}

int CPrintManager::RunPrintApp(const QString &printerName, int &slotIndex)
{
    // The lock guards the lists alone. A window is set up outside it (the printer library,
    // the design file, a box the printer's check shows): every printer's worker takes it
    // to hand in a card's result, and would wait for all of that.
    const QString tag = tagOf(u"RunPrintApp");
    PrintWindow *running = nullptr;
    {
        std::lock_guard lock(m_lock);
        m_current = nullptr;
        slotIndex = -1;
        for (int i = 0; i < SlotCount && slotIndex < 0; ++i) {
            const PrintSlot &slot = m_slots[size_t(i)];
            if (slot.engine && slot.printerName.compare(printerName, Qt::CaseInsensitive) == 0)
                slotIndex = i;
        }
        if (slotIndex >= 0) {
            Utils::WriteLog(tag, u"Already Run And Have Dialog");
            running = printWindow(FindPrintWindow(printerName));
            m_current = running;
        }
    }
    if (slotIndex >= 0) {
        if (!running)
            return 0;
        running->ResetGrid();
        running->present();
        PrintProcess *engine = running->engine();
        running->setCloseEnabled(engine->threadStatus() != PrintThreadStatus::PRINTING);
        engine->setSpool(spoolWanted());
        if (engine->OpenPrinterDocument() != 0) {
            endWait();
            Prompts::show(PromptKind::Error, QStringLiteral("M0082"));
            return -1;
        }
        return 0;
    }
    slotIndex = bindSlot(printerName);
    if (slotIndex < 0)
        return -1;
    int32_t pid = 0;
    PrintWindow *existing = nullptr;
    {
        std::lock_guard lock(m_lock);
        pid = m_slots[size_t(slotIndex)].pid;
        const int index = FindPrintWindow(printerName);
        Utils::WriteLog(tag, u"prtIdx = %d", index);
        if (index >= 0) {
            existing = m_windows[size_t(index)].get();
            m_current = existing;
        }
    }
    if (existing) {
        // The window's engine serves the new slot: the run's results carry its pid.
        Utils::WriteLog(tag, u"Already Have Dialog");
        existing->engine()->setPid(pid);
        hello(pid, existing->engine());
        existing->engine()->setSpool(spoolWanted());
        existing->present();
        return 0;
    }
    if (!m_factory)
        return -1;
    Utils::WriteLog(tag, u"Create Dialog");
    std::unique_ptr<PrintWindow> window = m_factory->create(printerName, this);
    {
        std::lock_guard lock(m_lock);
        m_current = window.get();
    }
    window->present();
    window->setLanguageIndex(Utils::GetUiLanguageIndex(), false);
    PrintProcess *engine = window->engine();
    const int result = engine->SetDeviceType(printerName, pid) ? 0 : -1;
    hello(pid, engine);
    engine->setSpool(spoolWanted());
    std::lock_guard lock(m_lock);
    m_windows.push_back(std::move(window));
    return result;
}

bool CPrintManager::sendRun(int slotIndex, const RunData &run)
{
    PrintProcess *engine = nullptr;
    PrintWindow *window = nullptr;
    {
        std::lock_guard lock(m_lock);
        if (slotIndex < 0 || slotIndex >= SlotCount)
            return false;
        engine = m_slots[size_t(slotIndex)].engine.data();
        if (engine)
            window = printWindow(FindPrintWindow(m_slots[size_t(slotIndex)].printerName));
    }
    if (!engine)
        return false;
    auto send = [&](uint32_t id, const QByteArray &record) { PrintMessage::sendRecord(engine, id, 0, record); };
    engine->device().rfEncoderKind = run.rfEncoderKind;
    engine->setDesignOptions(run.flip, run.drawText);
    if (run.contact)
        send(PrintMessage::MID_SETENCINFO_IC, EncodingRecords::packEncInfo(*run.contact));
    if (run.contactless)
        send(PrintMessage::MID_SETENCINFO_RF, EncodingRecords::packEncInfo(*run.contactless));
    if (run.magnetic)
        send(PrintMessage::MID_SETENCINFO_MS, EncodingRecords::packMsInfo(*run.magnetic));
    send(PrintMessage::MID_SETDOCINFO, ProtocolRecords::packDocInfo(run.designPath));
    send(PrintMessage::MID_FIELDINFO, ProtocolRecords::packFieldInfo(run.fields));
    for (const RunData::Row &row : run.rows) {
        if (window)
            window->rememberRecord(row.row, row.recordIndex);
        send(PrintMessage::MID_FIELDDATA, ProtocolRecords::packFieldData({row.row, row.values}));
        paintRecord(row.recordIndex, kQueuedColour);
        std::lock_guard lock(m_lock);
        m_states.push_back({row.recordIndex, row.row, slotIndex});
    }
    return true;
}

bool CPrintManager::hasPrintingJob() const
{
    std::lock_guard lock(m_lock);
    for (const std::unique_ptr<PrintWindow> &window : m_windows) {
        if (window->engine() && window->engine()->GetPrintingJob())
            return true;
    }
    return false;
}

bool CPrintManager::hasCardInRun() const
{
    std::lock_guard lock(m_lock);
    for (const std::unique_ptr<PrintWindow> &window : m_windows) {
        const PrintProcess *engine = window->engine();
        if (!engine)
            continue;
        // A queued card counts while the worker runs (it takes the next one at once);
        // one left behind by a stopped run prints only after another Print.
        if (engine->GetPrintingJob() || engine->GetSpoolJob() || (engine->workerRunning() && engine->GetReadyJob()))
            return true;
    }
    return false;
}

bool CPrintManager::hasRunningWorker() const
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_windows.cbegin(), m_windows.cend(), [](const std::unique_ptr<PrintWindow> &window) {
        return window->engine() && window->engine()->workerRunning();
    });
}

void CPrintManager::recordQueuedResults()
{
    // Each call takes the oldest result; the messages posted for them find none left.
    while (pendingResults() > 0)
        OnPrintResult();
}

void CPrintManager::cardDatabaseClosing()
{
    recordQueuedResults();
    // A close does not wait out a disk that keeps the marks of a whole run: what waits
    // behind a commit under way is kept for the next open, which writes it.
    m_recorder.finishOrHold(QStringLiteral("the card database was closed before they were written"));
    if (const std::shared_ptr<CardStates> states = cardStates())
        states->databaseReplaced();
}

void CPrintManager::projectClosing(const QString &projectName)
{
    recordQueuedResults();
    // The files may be copied or closed next: every mark is in them first.
    m_recorder.waitUntilWritten();
    std::lock_guard lock(m_lock);
    m_closedProjects[m_project.fetch_add(1)] = projectName;
    Utils::WriteLog(tagOf(u"projectClosing"), u"results of the closed project's cards are dropped from now on");
    m_states.clear();
    // Rows of the closed project's records: printed after the close they would reach
    // another project's records.
    for (const std::unique_ptr<PrintWindow> &window : m_windows)
        window->ResetGrid();
}

QList<std::pair<qint64, QString>> CPrintManager::dropLeftCards()
{
    // The jobs taken out are freed once the locks are let go.
    std::vector<PrintJobRef> taken;
    std::lock_guard lock(m_lock);
    const QString tag = tagOf(u"dropLeftCards");
    Utils::WriteLog(tag, u"the cards left in the print windows go with the discarded changes");
    QList<std::pair<qint64, QString>> dropped;
    for (const std::unique_ptr<PrintWindow> &window : m_windows) {
        PrintProcess *engine = window->engine();
        if (engine && !engine->workerRunning()) {
            std::lock_guard jobs(window->jobLock());
            std::vector<PrintJobRef> removed = engine->removeJobs([&dropped](VantaPrintJob &job) {
                if (job.status() != int32_t(PrintJobStatus::READY))
                    return false;
                job.SetStatus(int32_t(PrintJobStatus::NONE)); // paints the record's row white
                dropped.append({job.recordIndex(), job.cardText()});
                return true;
            });
            std::move(removed.begin(), removed.end(), std::back_inserter(taken));
        }
        for (const PrintWindow::ListedCard &card : window->cardsNotSent())
            dropped.append({card.recordIndex, VantaPrintJob::cardValues(card.fields).join(QStringLiteral(", "))});
        window->ResetGrid();
    }
    // Every one in the program log: the operator's report may show only the first.
    for (const auto &[index, text] : std::as_const(dropped))
        Utils::WriteLogForced(tag, u"card of INDEX_ %s taken out of its print window, not printed: [%s]",
                              QString::number(index), text);
    return dropped;
}

PrintJobRef CPrintManager::latestJobOf(int64_t recordIndex) const
{
    std::lock_guard lock(m_lock);
    PrintJobRef latest;
    for (const std::unique_ptr<PrintWindow> &window : m_windows) {
        PrintJobRef job = window->engine() ? window->engine()->latestJobOf(recordIndex) : PrintJobRef();
        // Trace ids grow with every Print press.
        if (job && (!latest || job->trace() > latest->trace()))
            latest = std::move(job);
    }
    return latest;
}

bool CPrintManager::settleJobOfRecord(qint64 recordIndex, int status)
{
    const PrintJobRef job = latestJobOf(recordIndex);
    if (!job)
        return false;
    // A card the printer has goes on with its run: its result is logged, its list entry
    // settled and its mark written as any other's. A queued card whose record is marked
    // by hand stays queued: its worker leaves it out and names it, where a settled one
    // would leave the queue unseen.
    const int32_t now = job->status();
    const bool atPrinter = now == int32_t(PrintJobStatus::SPOOL) || now == int32_t(PrintJobStatus::PRINTING)
                           || now == int32_t(PrintJobStatus::PAUSE);
    if (atPrinter || (now == int32_t(PrintJobStatus::READY) && status == int32_t(PrintJobStatus::SUCCESS)))
        return true;
    job->SetStatus(status);
    return true;
}

int CPrintManager::FindPrintJobStatus(int64_t recordIndex) const
{
    const PrintJobRef job = latestJobOf(recordIndex);
    return job ? job->status() : -1;
}

int CPrintManager::RemoveAllPrintDlg()
{
    std::vector<std::unique_ptr<PrintWindow>> windows;
    {
        std::lock_guard lock(m_lock);
        windows.swap(m_windows);
        m_current = nullptr;
    }
    // Each window stops its engine's worker and frees its slot as it goes.
    windows.clear();
    return 1;
}

int CPrintManager::UpdateLanguage(int languageIndex)
{
    std::lock_guard lock(m_lock);
    for (const std::unique_ptr<PrintWindow> &window : m_windows) {
        if (window->languageIndex() != languageIndex)
            window->setLanguageIndex(languageIndex, true);
    }
    return 1;
}

int CPrintManager::bindSlot(const QString &printerName)
{
    const int index = bindSlotLocked(printerName);
    if (index < 0) {
        // Every slot serves a live engine: the request is refused, nothing is overwritten.
        Prompts::show(PromptKind::Error, QStringLiteral("PRINT_NO_FREE_SLOT"), {QString::number(SlotCount)});
    }
    return index;
}

int CPrintManager::bindSlotLocked(const QString &printerName)
{
    std::lock_guard lock(m_lock);
    const QString tag = tagOf(u"RunPrintApp");
    int index = -1;
    for (int i = 0; i < SlotCount && index < 0; ++i) {
        if (!m_slots[size_t(i)].printerName.isEmpty() &&
            m_slots[size_t(i)].printerName.compare(printerName, Qt::CaseInsensitive) == 0)
            index = i;
    }
    Utils::WriteLog(tag, u"iRunIndex = %d", index);
    if (index >= 0) {
        if (m_slots[size_t(index)].engine)
            return index; // already running, with its window
        m_slots[size_t(index)] = PrintSlot(); // its engine is gone
        index = -1;
    }
    for (int i = 0; i < SlotCount && index < 0; ++i) {
        if (m_slots[size_t(i)].printerName.isEmpty() && !m_slots[size_t(i)].engine)
            index = i;
    }
    Utils::WriteLog(tag, u"Changed iRunIndex = %d", index);
    if (index < 0)
        return -1;
    PrintSlot &slot = m_slots[size_t(index)];
    slot = PrintSlot();
    slot.printerName = printerName;
    slot.pid = index + PidBase;
    return index;
}

CPrintManager::PrintSlot CPrintManager::slot(int index) const
{
    std::lock_guard lock(m_lock);
    return index >= 0 && index < SlotCount ? m_slots[size_t(index)] : PrintSlot();
}

PrintProcess *CPrintManager::engineOf(int32_t pid) const
{
    std::lock_guard lock(m_lock);
    for (const PrintSlot &slot : m_slots) {
        if (slot.pid == pid && slot.engine)
            return slot.engine.data();
    }
    return nullptr;
}

void CPrintManager::hello(int32_t pid, PrintProcess *engine)
{
    std::lock_guard lock(m_lock);
    Utils::WriteLog(tagOf(u"OnCopyData"), u"[MID_HWNDCALEE::pid  = %d", pid);
    for (PrintSlot &slot : m_slots) {
        if (slot.pid == pid) {
            slot.engine = engine;
            break;
        }
    }
    // The results left when the worker ends are recorded at once.
    if (engine)
        connect(engine, &PrintProcess::workerFinished, this, [this] { recordQueuedResults(); });
}

void CPrintManager::requestTerminate(int32_t pid, int32_t stat)
{
    std::lock_guard lock(m_lock);
    const QString tag = tagOf(u"OnCopyData");
    Utils::WriteLog(tag, u"MID_REQTERMINATE::stat = %d", stat);
    int index = -1;
    for (int i = 0; i < SlotCount && index < 0; ++i) {
        if (m_slots[size_t(i)].pid == pid)
            index = i;
    }
    Utils::WriteLog(tag, u"MID_REQTERMINATE - index = %d", index);
    if (index < 0)
        return;
    m_slots[size_t(index)].lastState = stat;
    int live = -1;
    for (int i = 0; i < SlotCount && live < 0; ++i) {
        PrintSlot &slot = m_slots[size_t(i)];
        if (!slot.printerName.isEmpty() && !slot.engine) {
            slot = PrintSlot();
            continue;
        }
        if (slot.pid >= 0 && slot.engine && slot.lastState != kTerminated)
            live = i;
    }
    Utils::WriteLog(tag, u"MID_REQTERMINATE - RemoveAllState = index = %d", live);
    std::erase_if(m_states, [&](const PrintState &state) {
        if (state.slot != live)
            return false;
        paintRecord(state.recordIndex, kNotPrintedColour);
        return true;
    });
    if (stat == kTerminated)
        m_slots[size_t(index)] = PrintSlot();
}

std::vector<CPrintManager::PrintState> CPrintManager::printStates() const
{
    std::lock_guard lock(m_lock);
    return m_states;
}

int CPrintManager::pendingResults() const
{
    std::lock_guard lock(m_lock);
    return int(m_results.size());
}

void CPrintManager::printResult(const ProtocolRecords::PrintResult &result, PrintJobRef job)
{
    Utils::WriteLog(tagOf(u"OnCopyData"), u"MID_PRINTRESULT - Add PRINTRESULT");
    {
        std::lock_guard lock(m_lock);
        // A job no queue held (bound to none) belongs to the project open now.
        if (job && job->project() == 0)
            job->setProject(m_project.load());
        m_results.push_back({result, std::move(job)});
    }
    WindowMessage::post(this, PrintMessage::UM_PRINTRESULT);
}

void CPrintManager::addItem(int64_t recordIndex, int32_t row, const QString &fieldName, const QString &value)
{
    // Sent from a worker: written on the GUI thread, which owns the card database's
    // connection; the worker waits (the GUI thread never waits on a worker).
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [=, this] { addItem(recordIndex, row, fieldName, value); },
                                  Qt::BlockingQueuedConnection);
        return;
    }
    if (OffGuiThread::deferWhileWaiting([=, this] { addItem(recordIndex, row, fieldName, value); }))
        return;
    const QString tag = tagOf(u"OnCopyData");
    Utils::WriteLog(tag, u"[MSG <<<] WM_COPYDATA - MID_ADDITEM");
    // A plug-in that could not read what it reports (a tag's UID) hands back nothing:
    // the record keeps the value it has.
    if (value.isEmpty()) {
        Utils::WriteLog(tag, u"MID_ADDITEM empty value for %s of INDEX_ %I64d: not written", fieldName, recordIndex);
        return;
    }
    if (!m_database.isOpen())
        return;
    bool known = false;
    for (const RecordColumn &column : m_database.columnList())
        known = known || column.name == fieldName;
    // The record's key is never a plug-in's to change.
    if (!known || fieldName.compare(u"INDEX_", Qt::CaseInsensitive) == 0) {
        Utils::WriteLogForced(tag, u"MID_ADDITEM for no card-table column refused (row %d)", row);
        return;
    }
    // A write of its own, in the writer's turn: an import's batch open on the window's
    // connection is committed or rolled back first, so the operator's Cancel of the import
    // never takes the value with it. The commit waits for the disk off the window thread.
    QString error;
    bool written = false;
    RunOffGuiThread([&] {
        written = m_database.writeOnOwnConnection(
            [&](SQLiteWrapper &own) { return own.WriteTextsQuietly(fieldName, {{recordIndex, value}}, &error); },
            &error);
    });
    if (!written) {
        Utils::WriteLogForced(tag, u"MID_ADDITEM value of INDEX_ %I64d not written: %s", recordIndex, error);
        return;
    }
    if (m_valueWritten)
        m_valueWritten(recordIndex, fieldName, value);
}

void CPrintManager::endWait()
{
    if (m_mainWindow)
        WindowMessage::post(m_mainWindow.data(), PrintMessage::UM_ENDWAIT);
}

bool CPrintManager::event(QEvent *event)
{
    if (WindowMessage *message = WindowMessage::from(event); message && message->id() == PrintMessage::UM_PRINTRESULT) {
        OnPrintResult();
        return true;
    }
    return QObject::event(event);
}

void CPrintManager::paintRecord(int64_t recordIndex, uint32_t colour) const
{
    QPointer<QObject> context;
    JobStatusTarget *target = nullptr;
    PrintQueueState::instance().statusTarget(context, target);
    // Any key may be a record's (0 and below too); a key no row shows paints nothing.
    if (target)
        target->paintRecordRow(recordIndex, colour);
}

void CPrintManager::OnPrintResult()
{
    ProtocolRecords::PrintResult result;
    PrintJobRef job;
    std::optional<QString> closedProject;
    {
        std::lock_guard lock(m_lock);
        if (m_results.empty())
            return;
        result = m_results.front().record;
        job = std::move(m_results.front().job);
        m_results.pop_front();
        if (result.row <= 0 || !job) {
            // Kept at the head, it would hold up every later result.
            Utils::WriteLogForced(tagOf(u"OnPrintResult"), u"result for row %d without its card dropped", result.row);
            return;
        }
        // A card of a project closed since: its record is not in the card database
        // open now, whatever its INDEX_ names there.
        if (job->project() != m_project.load()) {
            closedProject = m_closedProjects[job->project()];
            Utils::WriteLogForced(tagOf(u"OnPrintResult"),
                                  u"result of INDEX_ %I64d (%s, status %d) of the closed project \"%s\" not recorded",
                                  job->recordIndex(), job->cardText(), result.status, *closedProject);
        }
    }
    if (closedProject) {
        // Its box names the card: the list beside the closed project need not.
        if (result.status == PrintMessage::RESULT_ERROR || result.status == PrintMessage::RESULT_PRINTSUCCESS)
            HandedCards::settled(*job);
        // A printed card needs its mark by hand; the card's start and a failure need none.
        if (result.status == PrintMessage::RESULT_PRINTSUCCESS) {
            BusyState::instance().end();
            Prompts::show(PromptKind::Error, QStringLiteral("PRINTED_AFTER_PROJECT_CLOSED"),
                          {QString::number(job->recordIndex()), job->cardText(), *closedProject});
        }
        return;
    }
    {
        std::lock_guard lock(m_lock);
        // The card's own record: another may have taken its grid row since.
        const int64_t recordIndex = job->recordIndex();
        const bool finished =
            result.status == PrintMessage::RESULT_ERROR || result.status == PrintMessage::RESULT_PRINTSUCCESS;
        if (finished) {
            const COLORREF colour = result.status == PrintMessage::RESULT_ERROR ? kErrorColour : kSuccessColour;
            std::erase_if(m_states, [&](const PrintState &state) {
                if (state.recordIndex != recordIndex)
                    return false;
                paintRecord(recordIndex, colour);
                return true;
            });
        }
        if (result.status == PrintMessage::RESULT_ERROR || result.status == PrintMessage::RESULT_NOTPRINTED) {
            Utils::WriteLog(tagOf(u"OnPrintResult"), u"AddPrintState(), pid = %d, rowid = %d", result.pid, result.row);
            m_states.push_back({recordIndex, result.row, result.pid - PidBase});
            paintRecord(recordIndex, result.status == PrintMessage::RESULT_ERROR ? kErrorColour : kNotPrintedColour);
        }
    }
    // The mark and the entry, with no lock held: a refused mark is told.
    m_recorder.record(result, job);
}
