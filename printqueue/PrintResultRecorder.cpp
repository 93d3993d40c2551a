#include "PrintResultRecorder.h"

#include "HandedCards.h"
#include "PrintMessages.h"
#include "PrintProcess.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"

#include <utility>

namespace {

const QString kTag = QStringLiteral("CPrintManager::OnPrintResult");
const QString kPrintedMarkColumn = QStringLiteral("PRTMARK");
constexpr int kTextKind = 10;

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
    : m_database(cardDatabase), m_engines(std::move(engines))
{
}

bool PrintResultRecorder::record(const ProtocolRecords::PrintResult &result, const VantaPrintJob &job)
{
    Utils::WriteLog(kTag, u"rowid = %d, stat = %d", result.row, result.status);
    Utils::WriteLog(kTag, u"PRINT STATUS = %s", QString::fromUtf16(statusText(result.status)));
    if (result.row <= 0) {
        // The engine never sends such a row; kept, it would hold up every later result.
        Utils::WriteLogForced(kTag, u"result for row %d dropped", result.row);
        return true;
    }
    const qint64 index = job.recordIndex();
    bool marked = true;
    switch (result.status) {
    case PrintMessage::RESULT_ERROR:
    case PrintMessage::RESULT_NOTPRINTED:
        Utils::WriteLog(kTag, u"AddPrintState(), pid = %d, rowid = %d", result.pid, result.row);
        marked = m_database.EditDataForIdx(kPrintedMarkColumn, kTextKind, index, QString());
        if (m_markHook)
            m_markHook(job.recordIndex(), false, job);
        break;
    case PrintMessage::RESULT_PRINTSUCCESS:
    case PrintMessage::RESULT_PRINTING:
        // A record to mark is enough: counting a large table for each result would read it whole.
        if (m_database.HasRecords())
            marked = m_database.EditDataForIdx(kPrintedMarkColumn, kTextKind, index, QStringLiteral("*"));
        else
            Utils::WriteLog(kTag, u"DaoRecord is NULL");
        if (m_markHook)
            m_markHook(job.recordIndex(), true, job);
        break;
    default:
        break;
    }
    if (m_afterMark)
        m_afterMark();
    Status logged = Status::success();
    if (result.status == PrintMessage::RESULT_ERROR || result.status == PrintMessage::RESULT_PRINTSUCCESS) {
        if (const PrintProcess *engine = m_engines ? m_engines(result.pid) : nullptr)
            logged = engine->WritePrintLog(result, job);
        else
            Utils::WriteLogForced(kTag, u"print log entry of INDEX_ %I64d not written: its printer is gone", index);
    }
    // With its result on record the card leaves the list of cards at a printer.
    if (result.status == PrintMessage::RESULT_ERROR || result.status == PrintMessage::RESULT_PRINTSUCCESS)
        HandedCards::settled(job);
    // The run goes on; the operator learns that the month's log misses the entry.
    if (!logged)
        Prompts::show(PromptKind::Error, QString(), {logged.message()});
    if (!marked) {
        // Told once for the run, with the others: a box per card would stack up.
        Utils::WriteLogForced(kTag, u"printed mark of INDEX_ %I64d not written", index);
        const QString card = QStringLiteral("INDEX_ %1: %2").arg(index).arg(job.cardText());
        if (!m_unsaved.contains(card))
            m_unsaved.append(card);
    }
    return marked;
}

void PrintResultRecorder::tellUnsavedMarks()
{
    if (m_unsaved.isEmpty())
        return;
    const QStringList cards = std::exchange(m_unsaved, {});
    Prompts::show(PromptKind::Error, QStringLiteral("PRINT_MARK_NOT_SAVED"), {cards.join(u'\n')});
}
