/*
 * Passes the grid's state through live, holding no copy, and leaves record numbers to a callback.
 */
#include "RecordGridSelection.h"

#include "platform/ui/CVSFlexGrid.h"

RecordGridSelection::RecordGridSelection(const CVSFlexGrid &grid, RecordIndex recordIndex)
    : m_grid(grid)
    , m_recordIndex(std::move(recordIndex))
{
}

int RecordGridSelection::currentRow() const
{
    return m_grid.row();
}

int RecordGridSelection::rowCount() const
{
    return m_grid.rows();
}

QList<int> RecordGridSelection::selectedRows() const
{
    return m_grid.selectedRowList();
}

std::optional<qint64> RecordGridSelection::recordIndex(int row) const
{
    // Calling an empty std::function would throw, so a missing mapping gives no index instead.
    return m_recordIndex ? m_recordIndex(row) : std::nullopt;
}
