#include "PrintResultRecorder.h"

#include "PrintMessages.h"
#include "PrintProcess.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/MessageBoxes.h"

#include <QMetaObject>

#include <utility>

namespace {

const QString kTag = QStringLiteral("CPrintManager::OnPrintResult");

const char16_t *statusText(int32_t status)
{
    switch (status) {
    case PrintMessage::RESULT_ERROR:
        return u"RESULT_ERROR";
    case PrintMessage::RESULT_PRINTSUCCESS:
        return u"RESULT_PRINTSUCCESS";
    case PrintMessage::RESULT_NOTPRINTED:
        return u"RESULT_NOTPRINTED";
    case PrintMessage::RESULT_PRINTING:
        return u"RESULT_PRINTING";
    default:
        return u"UNKNOWN";
    }
}

} // namespace

PrintResultRecorder::PrintResultRecorder(SQLiteWrapper &cardDatabase, EngineLookup engines)
    : m_engines(std::move(engines)), m_writer(cardDatabase)
{
    m_writer.setOutcomesReady([this] {
        QMetaObject::invokeMethod(&m_receiver, [this] { takeOutcomes(); }, Qt::QueuedConnection);
    });
}

void PrintResultRecorder::record(const ProtocolRecords::PrintResult &result, const PrintJobRef &job)
{
    Utils::WriteLog(kTag, u"rowid = %d, stat = %d", result.row, result.status);
    Utils::WriteLog(kTag, u"PRINT STATUS = %s", QString::fromUtf16(statusText(result.status)));
    if (result.row <= 0 || !job) {
        // The engine never sends such a row; kept, it would hold up every later result.
        Utils::WriteLogForced(kTag, u"result for row %d dropped", result.row);
        return;
    }
    const qint64 index = job->recordIndex();
    PrintedMarkWriter::Entry entry{index, QString(), {}, nullptr, job->cardLine(), job->cardStates(), job.get(),
                                   job->deletionsWhenQueued()};
    switch (result.status) {
    case PrintMessage::RESULT_ERROR:
    case PrintMessage::RESULT_NOTPRINTED:
        Utils::WriteLog(kTag, u"AddPrintState(), pid = %d, rowid = %d", result.pid, result.row);
        // Marked by hand while the printer had it: the failure leaves the mark.
        entry.markedByHand = job->markedByHand();
        if (m_markHook && !entry.markedByHand)
            m_markHook(index, false, *job);
        break;
    case PrintMessage::RESULT_PRINTSUCCESS:
    case PrintMessage::RESULT_PRINTING:
        entry.mark = QStringLiteral("*");
        if (m_markHook)
            m_markHook(index, true, *job);
        break;
    default:
        return;
    }
    if (result.status == PrintMessage::RESULT_ERROR || result.status == PrintMessage::RESULT_PRINTSUCCESS) {
        if (const PrintProcess *engine = m_engines ? m_engines(result.pid) : nullptr)
            entry.logEntry = engine->PrintLogEntry(result, *job);
        else
            Utils::WriteLogForced(kTag, u"print log entry of INDEX_ %I64d not written: its printer is gone", index);
        entry.settledJob = job;
    }
    m_writer.add(std::move(entry));
}

void PrintResultRecorder::waitUntilWritten()
{
    m_writer.waitUntilWritten();
    takeOutcomes();
}

void PrintResultRecorder::finishOrHold(const QString &reason)
{
    m_writer.refuseWaiting(reason);
    waitUntilWritten();
}

void PrintResultRecorder::takeOutcomes()
{
    const QList<PrintedMarkWriter::Outcome> outcomes = m_writer.takeOutcomes();
    for (const PrintedMarkWriter::Outcome &outcome : outcomes) {
        // The run goes on; the operator learns that the month's log misses the entry.
        if (!outcome.logged)
            Prompts::show(PromptKind::Error, QString(), {outcome.logged.message()});
        // A card is told once: its printed result's refusal after its start's is not.
        if (outcome.recordDeleted || (!outcome.marked && !outcome.heldBefore))
            m_refused.append(outcome);
        // A failed card's row was painted failed at its result; its record stays marked.
        if (!outcome.recordDeleted && !outcome.marked && !outcome.printed && m_held)
            m_held(outcome.recordIndex);
    }
    // The rows show what the marks are before a box tells of the refused ones.
    if (!outcomes.isEmpty() && m_marksWritten)
        m_marksWritten();
    showRefusedMarks();
}

namespace {

// The database's words end their sentence: "…: database is locked."
QString reasonOf(const QList<PrintedMarkWriter::Outcome> &refused)
{
    QStringList reasons;
    for (const PrintedMarkWriter::Outcome &outcome : refused) {
        QString reason = outcome.reason.trimmed();
        while (reason.endsWith(u'.'))
            reason.chop(1);
        if (!reasons.contains(reason))
            reasons.append(reason);
    }
    return reasons.join(QStringLiteral("; "));
}

QString cardsOf(const QList<PrintedMarkWriter::Outcome> &refused)
{
    QStringList cards;
    for (const PrintedMarkWriter::Outcome &outcome : refused) {
        if (!cards.contains(outcome.card))
            cards.append(outcome.card);
    }
    return cards.join(u'\n');
}

} // namespace

void PrintResultRecorder::showRefusedMarks()
{
    // The marks refused while a box is open are told in the next, once it is answered.
    if (m_telling)
        return;
    m_telling = true;
    while (!m_refused.isEmpty()) {
        QList<PrintedMarkWriter::Outcome> printed;
        QList<PrintedMarkWriter::Outcome> failed;
        QList<PrintedMarkWriter::Outcome> deleted;
        for (const PrintedMarkWriter::Outcome &outcome : std::exchange(m_refused, {}))
            (outcome.recordDeleted ? deleted : outcome.printed ? printed : failed).append(outcome);
        QList<PromptRequest> sections;
        if (!deleted.isEmpty())
            sections.append({PromptKind::Error, QStringLiteral("PRINT_CARDS_RECORD_DELETED"), {cardsOf(deleted)}});
        if (!printed.isEmpty())
            sections.append({PromptKind::Error, QStringLiteral("PRINT_MARK_NOT_SAVED"), {reasonOf(printed), cardsOf(printed)}});
        if (!failed.isEmpty())
            sections.append({PromptKind::Error, QStringLiteral("PRINT_MARK_NOT_CLEARED"), {reasonOf(failed), cardsOf(failed)}});
        // Both in one box: the first by its own key, the other after it.
        Prompts::show(*Utils::OneBox(sections));
    }
    m_telling = false;
}
