/*
 * Carries out record commands on the card database and has the host show the outcome. The handlers
 * test their preconditions first, then change the manager's filter, row window or current row, and
 * only then call LoadDBData. Grid rows of records start at 2, which the window and the row
 * arithmetic rely on.
 */
#include "DatabaseCommands.h"

#include "database/CVantaDB.h"
#include "database/RecordCellView.h"

#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "shell/core/CommandRouter.h"

#include <algorithm>

// The handlers capture this, so the object must outlive their use in the command map.
void DatabaseCommands::registerCommands(CommandMap &commands)
{
    commands.add(ShowAll, [this] { OnShowRecords(0); });
    commands.add(ShowPrinted, [this] { OnShowRecords(1); });
    commands.add(ShowUnprinted, [this] { OnShowRecords(2); });
    commands.add(SetPrintedMark, [this] { OnPrintedMark(1); });
    commands.add(ClearPrintedMark, [this] { OnPrintedMark(0); });
    commands.add(DeleteCard, [this] { OnDeleteCard(); });
    commands.add(NotOffered, [] { Prompts::show(PromptKind::Error, QStringLiteral("M0053")); });
}

int DatabaseCommands::recordCount()
{
    int count = 0;
    const SqlStatement counting = m_db.BuildIndexQuery(QStringLiteral("COUNT(*)"));
    // A failed query may have left something in count, so it is set back to 0.
    if (!m_db.cardDatabase().isOpen() || !m_db.cardDatabase().PrepareQueryGetInt(counting.sql, count, counting.values))
        count = 0;
    return count;
}

void DatabaseCommands::OnShowRecords(int printFilter)
{
    if (!m_db.CheckVDZFieldInfo()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0034"));
        return;
    }
    // Set only after the field check, so a refusal leaves the filter and its buttons as they were.
    m_db.m_printFilter = printFilter;
    m_host.setFilterChecks(printFilter);
    m_db.m_record_begin_index = 2;
    m_db.m_record_end_index = 52;
    m_db.LoadDBData();
}

void DatabaseCommands::OnPrintedMark(int mark)
{
    if (Prompts::show(PromptKind::Question, mark == 1 ? QStringLiteral("M0049") : QStringLiteral("M0048"))
        == PromptButton::Ok)
        m_db.MarkSelectedRecords(mark);
}

int DatabaseCommands::rowAfterDelete(int currentRow, int records)
{
    // Records fill rows 2 to records + 1. With 3 left, row 5 gives 4, row 9 is held to 4 and row 2
    // stays 2. Zero records are handled apart because std::clamp needs its lower bound not above
    // its upper.
    return records <= 0 ? 2 : std::clamp(currentRow - 1, 2, records + 1);
}

void DatabaseCommands::OnDeleteCard()
{
    // Each return below needs its own end(); where a message follows, the busy state ends before
    // it is shown.
    BusyState::instance().begin();
    // The current row before the delete moves anything.
    const int current = m_db.m_currentRow;
    const RecordCellView *cells = m_db.recordCells();
    // Without a cell view the selection counts as empty and the printing test does not refuse.
    const QList<int> selected = cells ? cells->selectedRows() : QList<int>();
    // Any selected card in print, not only the current one, keeps every record.
    const bool printing = cells && std::any_of(selected.cbegin(), selected.cend(),
                                               [&](int row) { return cells->rowColour(row) == kPrintingColour; });
    if (printing) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0046"));
        return;
    }
    if (!m_db.CheckVDZFieldInfo()) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0034"));
        return;
    }
    if (m_db.DeleteSelectedRecords() != 1) {
        BusyState::instance().end();
        return;
    }
    const int records = recordCount();
    // Set before the reload, and used afterwards for the row to show.
    m_db.m_currentRow = rowAfterDelete(current, records);
    if (m_db.LoadDBData())
        m_host.showRecord(m_db.m_currentRow, 0);
    if (records <= 0) {
        m_host.loadAllPreview();
        m_db.ClearFieldGrid();
    }
    BusyState::instance().end();
}
