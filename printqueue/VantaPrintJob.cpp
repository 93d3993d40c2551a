/*
 * Holds one card's print job: its field items, numbers and status, guarded by m_lock because
 * several threads use them. SetStatus is the centre: it stores the status, reports the card's
 * place to CardStates, then posts the repainting to the GUI thread. The printer, record index and
 * trace come from the constructor and are read without the lock. Calls to CardStates, the log, the
 * delete hook and the disk are made with m_lock released.
 */
#include "VantaPrintJob.h"

#include "JobStatusTarget.h"
#include "PrintQueueState.h"

#include "database/CardStates.h"
#include "database/HandedCardsFile.h"
#include "database/RecordRowColours.h"
#include "foundation/ProgramLog.h"
#include "foundation/TempImages.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <unistd.h>

JobFieldItem::JobFieldItem(QString name, QString value, uint64_t trace)
    : m_name(std::move(name))
    , m_value(std::move(value))
    , m_trace(trace)
{
}

// An item has its own lock because GetFieldItems hands out pointers that are used after the job's
// lock is let go.
QString JobFieldItem::name() const
{
    std::lock_guard lock(m_lock);
    return m_name;
}

QString JobFieldItem::value() const
{
    std::lock_guard lock(m_lock);
    return m_value;
}

void JobFieldItem::setValue(const QString &value)
{
    std::lock_guard lock(m_lock);
    m_value = value;
}

VantaPrintJob::VantaPrintJob(QString printer, int64_t recordIndex, uint64_t trace)
    : m_printer(std::move(printer))
    , m_recordIndex(recordIndex)
    , m_trace(trace)
{
}

VantaPrintJob::~VantaPrintJob()
{
    // CardStates knows the job by its address, so it is told before that address can belong to
    // another object.
    leftQueue();
    // Needs the items for their paths and takes m_lock itself, so it runs before the lock and the
    // clear below.
    DeleteTempFiles();
    std::lock_guard lock(m_lock);
    m_items.clear();
}

namespace {

CardStates::Place placeOf(int32_t status)
{
    switch (PrintJobStatus(status)) {
    case PrintJobStatus::READY:
        return CardStates::Place::Queued;
    case PrintJobStatus::SPOOL:
    case PrintJobStatus::PRINTING:
    case PrintJobStatus::PAUSE:
        return CardStates::Place::AtPrinter;
    case PrintJobStatus::SUCCESS:
        return CardStates::Place::CameOut;
    case PrintJobStatus::ERROR:
        return CardStates::Place::Failed;
    // Statuses not named above, unknown numbers included, count as done.
    default:
        return CardStates::Place::Done;
    }
}

} // namespace

// Takes m_lock through cardValues, so it must not be called with the lock held.
QString VantaPrintJob::cardLine() const
{
    HandedCardsFile::Card card;
    card.recordIndex = m_recordIndex;
    card.printer = m_printer;
    card.values = cardValues();
    return HandedCardsFile::line(card);
}

// Reports the job at once with its present status, so CardStates need not wait for the next
// change. The pointer is read elsewhere without the lock; set it before other threads use the job.
void VantaPrintJob::setCardStates(std::shared_ptr<CardStates> states)
{
    m_cardStates = std::move(states);
    if (m_cardStates)
        m_deletionsWhenQueued = m_cardStates->deletions();
    if (m_cardStates)
        m_cardStates->jobAt(this, m_recordIndex, m_printer, cardLine(), placeOf(status()), cardFields());
}

bool VantaPrintJob::printedSinceQueued() const
{
    return m_cardStates && m_cardStates->printedSinceQueued(this);
}

bool VantaPrintJob::editedSinceQueued() const
{
    return m_cardStates && m_cardStates->editedSinceQueued(this);
}

void VantaPrintJob::leftQueue()
{
    if (m_cardStates)
        m_cardStates->jobGone(this);
}

QString VantaPrintJob::printer() const
{
    return m_printer; // fixed at creation
}

int64_t VantaPrintJob::recordIndex() const
{
    return m_recordIndex; // fixed at creation
}

// Each call locks on its own, so reading a value and then setting it is not one atomic step.
#define JOB_FIELD_ACCESS(Type, getter, setter, member) \
    Type VantaPrintJob::getter() const                 \
    {                                                  \
        std::lock_guard lock(m_lock);                  \
        return member;                                 \
    }                                                  \
    void VantaPrintJob::setter(Type value)             \
    {                                                  \
        std::lock_guard lock(m_lock);                  \
        member = value;                                \
    }
JOB_FIELD_ACCESS(int32_t, row, setRow, m_row)
JOB_FIELD_ACCESS(int32_t, owner, setOwner, m_owner)
JOB_FIELD_ACCESS(int32_t, sdkJobNumber, setSdkJobNumber, m_sdkJobNumber)
JOB_FIELD_ACCESS(int32_t, index, setIndex, m_index)
#undef JOB_FIELD_ACCESS

int32_t VantaPrintJob::status() const
{
    std::lock_guard lock(m_lock);
    return m_status;
}

void VantaPrintJob::SetStatus(int32_t requested)
{
    // The dialog's state first: the print manager's lock is never taken under ours.
    QPointer<QObject> guiContext;
    JobStatusTarget *target = nullptr;
    PrintQueueState::instance().statusTarget(guiContext, target);
    const QString shownPrinter = target ? target->shownQueuePrinter() : QString();

    int32_t before = 0;
    int32_t applied = 0;
    int32_t row = -1;
    int32_t index = -1;
    {
        std::lock_guard lock(m_lock);
        before = m_status;
        // An unknown status is not stored, but the call goes on: applied equals before, and the
        // current status is reported and painted again.
        if (PrintJobStatuses::isKnown(requested))
            m_status = requested;
        applied = m_status;
        row = m_row;
        index = m_index;
    }
    // A job whose row is still -1 does not report its change to CardStates.
    if (m_cardStates && row != -1) {
        // Asked before the owner forgets the card at its result.
        const CardStates::Place place = placeOf(applied);
        const bool leftPrinter = place != CardStates::Place::Queued && place != CardStates::Place::AtPrinter;
        if (leftPrinter && m_cardStates->markedByHandSinceQueued(this))
            m_markedByHand = true;
        m_cardStates->jobAt(this, m_recordIndex, m_printer, cardLine(), place, cardFields());
    }
    // Written after the lock is let go: a log line waits for the disk.
    Utils::WriteLog(u"VantaPrintJob::SetStatus",
                    u"[PrintQueue][Trace=%I64u] STATUS :: job=%p, row=%d, index=%d, before=%d, requested=%d, "
                    u"applied=%d, TID=%lu",
                    m_trace, static_cast<const void *>(this), row, index, before, requested, applied,
                    uint32_t(::gettid()));

    if (!target || !guiContext)
        return;
    // The queue list shows one printer at a time, so a job of another printer must not write into
    // its rows.
    const bool updateQueue = !shownPrinter.isEmpty() && shownPrinter == m_printer;
    const int32_t success = int32_t(PrintJobStatus::SUCCESS);
    // Success never paints from here, whether requested or already stored; the queue text is still
    // updated for it.
    const bool paint = row != -1 && applied != success && requested != success;
    if (!updateQueue && !paint)
        return;
    const QString text = PrintJobStatuses::textOf(applied);
    COLORREF colour = PrintJobStatuses::infoOf(applied).rowColour;
    // The grid's rule: a record its owner takes as printed (marked by hand while its card
    // waited, held, its card out) shows printed, green while a card prints; its card left
    // out of the queue does not paint it cancelled.
    if (paint && m_cardStates && m_cardStates->shownPrinted(m_recordIndex, false))
        colour = applied == int32_t(PrintJobStatus::PRINTING) ? RecordRowColours::kPrinting : RecordRowColours::kPrinted;
    // Copied out because the posted lambda must not touch the job, which may be deleted before it
    // runs.
    const int64_t record = m_recordIndex;
    // Posted: the GUI thread may be busy or waiting; this thread never waits for it.
    QMetaObject::invokeMethod(
        guiContext.data(),
        [guiContext, updateQueue, paint, index, text, record, colour]() {
            JobStatusTarget *current = nullptr;
            QPointer<QObject> context;
            PrintQueueState::instance().statusTarget(context, current);
            if (!current || context != guiContext)
                return; // the target went away while the update waited
            if (updateQueue)
                current->updateQueueRow(index, text);
            if (paint)
                current->paintRecordRow(record, colour);
        },
        Qt::QueuedConnection);
}

QString VantaPrintJob::GetStatusText() const
{
    std::lock_guard lock(m_lock);
    return PrintJobStatuses::textOf(m_status);
}

QString VantaPrintJob::GetOwnerText() const
{
    std::lock_guard lock(m_lock);
    return m_owner == -1 ? QStringLiteral("Server") : QString::number(m_owner);
}

void VantaPrintJob::addFieldItem(std::unique_ptr<JobFieldItem> item)
{
    std::lock_guard lock(m_lock);
    m_items.push_back(std::move(item));
}

// The list is a snapshot, but the items still belong to the job. Adding further items does not
// move them; the pointers end with the job.
std::vector<JobFieldItem *> VantaPrintJob::GetFieldItems() const
{
    std::lock_guard lock(m_lock);
    std::vector<JobFieldItem *> items;
    items.reserve(m_items.size());
    for (const auto &item : m_items)
        items.push_back(item.get());
    return items;
}

// Unlike cardValues, this keeps empty values together with their names.
QList<std::pair<QString, QString>> VantaPrintJob::cardFields() const
{
    QList<std::pair<QString, QString>> fields;
    for (const JobFieldItem *item : GetFieldItems()) {
        const QString value = item->value();
        // Skips a field such as Photo_CONFIG and any value whose file name starts with
        // PRT_img_temp_. The prefix ignores case, the suffix does not.
        if (item->name().endsWith(QLatin1String("_CONFIG"))
            || QFileInfo(value).fileName().startsWith(QLatin1String("PRT_img_temp_"), Qt::CaseInsensitive))
            continue;
        fields.append({item->name(), value});
    }
    return fields;
}

QStringList VantaPrintJob::cardValues() const
{
    std::vector<std::pair<QString, QString>> fields;
    for (const JobFieldItem *item : GetFieldItems())
        fields.emplace_back(item->name(), item->value());
    return cardValues(fields);
}

// Works on plain pairs, so no job is needed. Name "Ann", City "" and Photo_CONFIG "x" give just
// "Ann".
QStringList VantaPrintJob::cardValues(const std::vector<std::pair<QString, QString>> &fields)
{
    QStringList texts;
    for (const auto &[name, value] : fields) {
        if (value.isEmpty() || name.endsWith(QLatin1String("_CONFIG"))
            || QFileInfo(value).fileName().startsWith(QLatin1String("PRT_img_temp_"), Qt::CaseInsensitive))
            continue;
        texts.append(value);
    }
    return texts;
}

namespace {

// One hook serves all jobs, hence a mutex of its own beside the jobs' locks.
std::mutex g_deleteHookMutex;
std::function<void(const QString &)> g_deleteHook;

} // namespace

void VantaPrintJob::setTempFileDeleteHook(std::function<void(const QString &)> hook)
{
    std::lock_guard lock(g_deleteHookMutex);
    g_deleteHook = std::move(hook);
}

// Passes on every non-empty value, a plain text such as "Ann" included; nothing here sorts out
// which ones are temporary images.
void VantaPrintJob::DeleteTempFiles() const
{
    // The paths under the lock, the unlinks after it: an unlink can wait long on a busy
    // disk, and the window reads the job's fields when it records the card's result.
    QStringList paths;
    {
        std::lock_guard lock(m_lock);
        for (const auto &item : m_items) {
            QString value = item->value();
            if (!value.isEmpty())
                paths.append(std::move(value));
        }
    }
    // Copied so that the hook runs with no lock held and may even replace itself.
    std::function<void(const QString &)> hook;
    {
        std::lock_guard lock(g_deleteHookMutex);
        hook = g_deleteHook;
    }
    for (const QString &path : std::as_const(paths)) {
        // Called before the delete, once for each path.
        if (hook)
            hook(path);
        Utils::DeletePrintTempImageFile(path);
    }
}
