#include "ImportSnapshot.h"

ImportSnapshot::Rows ImportSnapshot::copy(const ImportGridText *grid)
{
    Rows rows;
    if (!grid)
        return rows;
    const int rowCount = grid->rowCount();
    const int columnCount = grid->columnCount();
    rows.resize(size_t(std::max(0, rowCount)));
    for (int r = 0; r < rowCount; ++r) {
        rows[size_t(r)].reserve(size_t(std::max(0, columnCount)));
        for (int c = 0; c < columnCount; ++c)
            rows[size_t(r)].push_back(grid->text(r, c));
    }
    return rows;
}

QString ImportSnapshot::cell(const Rows &rows, int row, int column)
{
    if (row < 0 || column < 0 || size_t(row) >= rows.size() || size_t(column) >= rows[size_t(row)].size())
        return QString();
    return rows[size_t(row)][size_t(column)];
}

bool ImportSnapshot::CaptureImportSnapshot()
{
    m_match = copy(m_matchGrid);
    m_source = copy(m_sourceGrid);
    m_sourceColumns = m_sourceGrid ? m_sourceGrid->columnCount() : 0;
    m_valid = true;
    return true;
}

void ImportSnapshot::ClearImportSnapshot()
{
    m_match.clear();
    m_source.clear();
    m_sourceColumns = 0;
    m_valid = false;
}

QString ImportSnapshot::GetMatchCellText(int row, int column) const
{
    if (m_valid)
        return cell(m_match, row, column);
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
        return int(m_match.size());
    return m_matchGrid ? m_matchGrid->rowCount() : 0;
}

int ImportSnapshot::sourceRowCount() const
{
    if (m_valid)
        return int(m_source.size());
    return m_sourceGrid ? m_sourceGrid->rowCount() : 0;
}

int ImportSnapshot::sourceColumnCount() const
{
    if (m_valid)
        return m_sourceColumns;
    return m_sourceGrid ? m_sourceGrid->columnCount() : 0;
}

bool CheckMatchedFields(const ImportGridText &matchGrid)
{
    for (int r = 1; r < matchGrid.rowCount(); ++r) {
        if (!matchGrid.text(r, 3).isEmpty())
            return true;
    }
    return false;
}

int FindSourceColumn(const ImportGridText &source, const QString &name)
{
    for (int c = 1; c < source.columnCount(); ++c) {
        if (source.text(0, c) == name)
            return c;
    }
    return -1;
}
