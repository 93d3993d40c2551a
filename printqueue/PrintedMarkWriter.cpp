#include "PrintedMarkWriter.h"

#include "HandedCards.h"

#include "database/CardStates.h"
#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/sqlite/SQLiteWrapper.h"

#include <algorithm>
#include <utility>

namespace {

const QString kTag = QStringLiteral("PrintedMarkWriter");
const QString kPrintedMarkColumn = QStringLiteral("PRTMARK");

// A failure of a card whose record was marked by hand meanwhile: the mark stays.
bool leavesHandMark(const PrintedMarkWriter::Entry &entry)
{
    return entry.mark.isEmpty() && entry.markedByHand;
}

} // namespace

PrintedMarkWriter::PrintedMarkWriter(SQLiteWrapper &cardDatabase)
    : m_database(cardDatabase), m_thread([this] { run(); })
{
}

PrintedMarkWriter::~PrintedMarkWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void PrintedMarkWriter::add(Entry entry)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(entry));
        ++m_added;
    }
    m_wake.notify_one();
}

void PrintedMarkWriter::waitUntilWritten()
{
    quint64 target = 0;
    {
        std::lock_guard lock(m_mutex);
        target = m_added;
    }
    // A commit can wait long for a busy disk: the window keeps painting meanwhile, and the
    // printers' results that come in wait with the operator's input.
    RunOffGuiThread([&] {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_finished >= target; });
    });
}

bool PrintedMarkWriter::written() const
{
    std::lock_guard lock(m_mutex);
    return m_finished == m_added;
}

void PrintedMarkWriter::refuseWaiting(const QString &reason)
{
    std::lock_guard lock(m_mutex);
    if (!m_committing)
        return;
    m_refusedThrough = m_added;
    m_refusal = reason;
}

QList<PrintedMarkWriter::Outcome> PrintedMarkWriter::takeOutcomes()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_outcomes, {});
}

void PrintedMarkWriter::setBeforeCommitHook(std::function<void(const Entry &)> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeCommit = std::move(hook);
}

void PrintedMarkWriter::setAfterMarkHook(std::function<void(const Entry &)> hook)
{
    std::lock_guard lock(m_mutex);
    m_afterMark = std::move(hook);
}

void PrintedMarkWriter::setAfterEntryHook(std::function<void(const Entry &)> hook)
{
    std::lock_guard lock(m_mutex);
    m_afterEntry = std::move(hook);
}

void PrintedMarkWriter::setOutcomesReady(std::function<void()> notice)
{
    std::lock_guard lock(m_mutex);
    m_outcomesReady = std::move(notice);
}

void PrintedMarkWriter::run()
{
    for (;;) {
        std::deque<Entry> batch;
        std::function<void(const Entry &)> beforeCommit;
        std::function<void(const Entry &)> afterMark;
        std::function<void(const Entry &)> afterEntry;
        qsizetype refusedCount = 0;
        QString refusal;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty())
                return;
            batch.swap(m_waiting);
            m_committing = true;
            // The entries before m_finished are written; this batch follows them.
            if (m_refusedThrough > m_finished) {
                refusedCount = qsizetype(std::min<quint64>(m_refusedThrough - m_finished, batch.size()));
                refusal = m_refusal;
            }
            beforeCommit = m_beforeCommit;
            afterMark = m_afterMark;
            afterEntry = m_afterEntry;
        }
        // A failed card is noted as failed on its list before its mark is cleared: killed
        // between, the next open clears the mark it got when it started printing, and
        // names it nowhere as one that may have come out.
        for (const Entry &entry : batch) {
            if (entry.settledJob && entry.mark.isEmpty() && !entry.markedByHand)
                HandedCards::failed(*entry.settledJob);
            if (beforeCommit)
                beforeCommit(entry);
        }
        QList<bool> gone;
        const QStringList refused = commitMarks(batch, refusedCount, refusal, gone);
        // Before anything else: a card whose mark was refused must not be printable for
        // a moment, whatever the print queue shows; nor one whose clear was refused, which
        // stays marked and listed until Clear Printed Mark lets it go.
        QList<bool> heldBefore(batch.size(), false);
        for (qsizetype i = 0; i < qsizetype(batch.size()); ++i) {
            const Entry &entry = batch[size_t(i)];
            if (!entry.cardStates)
                continue;
            // A deleted record's card, or a failure of one marked by hand, changes no mark.
            const bool changesMark = !gone[i] && !leavesHandMark(entry);
            if (changesMark && refused[i].isEmpty()) {
                entry.cardStates->markWritten(entry.recordIndex, !entry.mark.isEmpty(), entry.job);
            } else if (changesMark && (!entry.mark.isEmpty() || entry.settledJob)) {
                heldBefore[i] = entry.cardStates->held().contains(entry.recordIndex);
                entry.cardStates->hold(entry.recordIndex, entry.job);
            }
            // A result's card is answered for by its mark (or its hold) from now on; so
            // too when no mark was written for it, or it would answer as out for ever.
            if (entry.settledJob)
                entry.cardStates->resultWritten(entry.job, !entry.mark.isEmpty());
        }
        QList<Outcome> outcomes;
        for (qsizetype i = 0; i < qsizetype(batch.size()); ++i) {
            const Entry &entry = batch[size_t(i)];
            const bool marked = refused[i].isEmpty();
            if (afterMark)
                afterMark(entry);
            Outcome outcome{entry.card, marked, !entry.mark.isEmpty(), refused[i], heldBefore[i], Status::success()};
            outcome.recordIndex = entry.recordIndex;
            // With its mark written the card leaves the list of cards at a printer before
            // its entry is appended: a card the log names is never named again at the
            // open. A printed card whose mark was refused stays listed until the next
            // open writes it; a failed one whose clear was refused stays listed as
            // failed, until the next open clears it.
            if (gone[i]) {
                // Nobody's card now: it leaves the list, so no open marks the key's newcomer.
                Utils::WriteLogForced(kTag, u"INDEX_ %I64d deleted after its card was queued, no mark written: %s",
                                      entry.recordIndex, entry.card);
                // Named once, at its result.
                outcome.recordDeleted = entry.settledJob != nullptr;
                if (entry.settledJob)
                    HandedCards::settled(*entry.settledJob);
            } else if (entry.settledJob && !entry.mark.isEmpty()) {
                if (marked)
                    HandedCards::settled(*entry.settledJob);
                else
                    HandedCards::keptPrinted(*entry.settledJob);
            } else if (entry.settledJob && marked) {
                HandedCards::settled(*entry.settledJob);
            } else if (entry.settledJob && !HandedCards::keptFailed(*entry.settledJob)) {
                Utils::WriteLogForced(kTag, u"INDEX_ %I64d stays marked and could not be listed as failed: %s",
                                      entry.recordIndex, entry.card);
            }
            if (!entry.logEntry.isEmpty())
                outcome.logged = Utils::PrintLogBlock(entry.logEntry);
            outcomes.append(std::move(outcome));
            if (afterEntry)
                afterEntry(entry);
        }
        std::function<void()> ready;
        {
            std::lock_guard lock(m_mutex);
            m_outcomes.append(outcomes);
            m_finished += batch.size();
            m_committing = false;
            ready = m_outcomesReady;
        }
        m_done.notify_all();
        if (ready)
            ready();
    }
}

QStringList PrintedMarkWriter::commitMarks(const std::deque<Entry> &batch, qsizetype refusedCount,
                                           const QString &refusal, QList<bool> &gone)
{
    gone = QList<bool>(qsizetype(batch.size()), false);
    QStringList refused;
    for (qsizetype i = 0; i < refusedCount; ++i) {
        Utils::WriteLogForced(kTag, u"printed mark of INDEX_ %I64d not written: %s", batch[size_t(i)].recordIndex,
                              refusal);
        refused.append(refusal);
    }
    QList<qsizetype> toWrite;
    for (qsizetype i = refusedCount; i < qsizetype(batch.size()); ++i)
        toWrite.append(i);
    if (toWrite.isEmpty())
        return refused;
    // On the card database's connection of the writer's own: a commit waiting for the
    // disk holds up none of the window's reads. Asked inside the writer's turn, which a
    // delete holds until the card states are told: a key deleted and taken again by a
    // newcomer is never marked for the deleted person's card.
    const auto write = [&](const QList<qsizetype> &entries, QString *error) {
        return m_database.writeOnOwnConnection(
            [&](SQLiteWrapper &own) {
                QList<std::pair<qint64, QString>> texts;
                for (const qsizetype i : entries) {
                    const Entry &entry = batch[size_t(i)];
                    gone[i] = entry.cardStates
                              && entry.cardStates->deletedSince(entry.recordIndex, entry.deletionsWhenQueued);
                    if (!gone[i] && !leavesHandMark(entry))
                        texts.append({entry.recordIndex, entry.mark});
                }
                return texts.isEmpty() || own.WriteTextsQuietly(kPrintedMarkColumn, texts, error);
            },
            error);
    };
    if (toWrite.size() > 1 && write(toWrite, nullptr))
        return refused + QStringList(toWrite.size());
    // A single mark, or a batch of which nothing was kept: each mark alone, so a refused
    // one costs no other.
    for (const qsizetype i : std::as_const(toWrite)) {
        QString error;
        if (write({i}, &error)) {
            refused.append(QString());
            continue;
        }
        const qint64 record = batch[size_t(i)].recordIndex;
        Utils::WriteLogForced(kTag, u"printed mark of INDEX_ %I64d not written: %s", record, error);
        // The write names its reason; the box gives the database's own words.
        refused.append(error.isEmpty() ? QStringLiteral("SQLITE_ERROR") : error);
    }
    return refused;
}
