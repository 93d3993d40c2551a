/*
 * Serves the texts and sizes of two grids from a captured copy or from the live grids, with
 * m_valid deciding at each read. Capturing takes a grid's own frozen copy where it offers one and
 * otherwise reads every cell into a flat array. The two free functions at the end search whatever
 * grid they are given and know nothing of the snapshot.
 */
#include "ImportSnapshot.h"

#include <algorithm>
#include <vector>

namespace {

// The cells of a grid that gives no frozen copy, read one by one.
class CopiedCells : public ImportGridText
{
public:
    // Negative counts become 0, since a negative number cast to size_t would make the reserve
    // below enormous.
    explicit CopiedCells(const ImportGridText &grid)
        : m_rows(std::max(0, grid.rowCount())), m_columns(std::max(0, grid.columnCount()))
    {
        m_cells.reserve(size_t(m_rows) * size_t(m_columns));
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_columns; ++c)
                m_cells.push_back(grid.text(r, c));
    }
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    QString text(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
            return QString();
        // Cells lie row by row: with 5 columns, row 2, column 3 is at 2 * 5 + 3 = 13. Widening
        // before the multiplication keeps a large grid from overflowing int.
        return m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    }

private:
    int m_rows;
    int m_columns;
    std::vector<QString> m_cells;
};

} // namespace

std::shared_ptr<const ImportGridText> ImportSnapshot::copy(const ImportGridText *grid)
{
    if (!grid)
        return nullptr;
    if (std::shared_ptr<const ImportGridText> frozen = grid->frozenCopy())
        return frozen;
    return std::make_shared<CopiedCells>(*grid);
}

QString ImportSnapshot::cell(const std::shared_ptr<const ImportGridText> &copy, int row, int column)
{
    // The range is checked against the copy here, so a frozen copy is not asked for a cell it does
    // not have.
    if (!copy || row < 0 || column < 0 || row >= copy->rowCount() || column >= copy->columnCount())
        return QString();
    return copy->text(row, column);
}

bool ImportSnapshot::CaptureImportSnapshot()
{
    m_match = copy(m_matchGrid);
    m_source = copy(m_sourceGrid);
    // Set after both copies are in place, and also when a grid is null: that side then reads as
    // empty texts and zero counts, with no way back to the live grid.
    m_valid = true;
    return true;
}

void ImportSnapshot::ClearImportSnapshot()
{
    m_match.reset();
    m_source.reset();
    m_valid = false;
}

QString ImportSnapshot::GetMatchCellText(int row, int column) const
{
    if (m_valid)
        return cell(m_match, row, column);
    // Without a snapshot the position goes to the grid unchecked, so what an outside cell gives is
    // up to that grid.
    return m_matchGrid ? m_matchGrid->text(row, column) : QString();
}

QString ImportSnapshot::GetSourceCellText(int row, int column) const
{
    if (m_valid)
        return cell(m_source, row, column);
    return m_sourceGrid ? m_sourceGrid->text(row, column) : QString();
}

int ImportSnapshot::matchRowCount() const
{
    if (m_valid)
        return m_match ? m_match->rowCount() : 0;
    return m_matchGrid ? m_matchGrid->rowCount() : 0;
}

int ImportSnapshot::sourceRowCount() const
{
    if (m_valid)
        return m_source ? m_source->rowCount() : 0;
    return m_sourceGrid ? m_sourceGrid->rowCount() : 0;
}

int ImportSnapshot::sourceColumnCount() const
{
    if (m_valid)
        return m_source ? m_source->columnCount() : 0;
    return m_sourceGrid ? m_sourceGrid->columnCount() : 0;
}

bool CheckMatchedFields(const ImportGridText &matchGrid)
{
    for (int r = 1; r < matchGrid.rowCount(); ++r) {
        // Any text that is not empty counts as a match, even one of blanks.
        if (!matchGrid.text(r, 3).isEmpty())
            return true;
    }
    return false;
}

int FindSourceColumn(const ImportGridText &source, const QString &name)
{
    for (int c = 1; c < source.columnCount(); ++c) {
        // With equal headers the leftmost wins, and an empty name matches the first column whose
        // header is empty.
        if (source.text(0, c) == name)
            return c;
    }
    return -1;
}
