/*
 * Serves a grid's texts from a read-only source with a sparse layer of edits on top, so only
 * edited cells are stored here. A lookup goes through FlexTextTable::text, which tries the edits,
 * then the row numbers of column 0, then the source. The grid's size and the part of the source
 * still shown are kept apart: a shrink can reduce both, but growing enlarges only the grid. A copy
 * of the table is a snapshot, because QHash is implicitly shared and detaches when the model next
 * changes it.
 */
#include "FlexTextModel.h"

#include "FlexGridTypes.h"

#include <algorithm>
#include <iterator>

QString FlexTextTable::text(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return QString();
    if (!m_edits.isEmpty()) {
        const auto edited = m_edits.constFind(key(row, column));
        // An edit wins even when its text is empty, and it also covers a row number in column 0.
        if (edited != m_edits.cend())
            return *edited;
    }
    // With 1 as the first numbered row, row 0 reads empty and row 3 reads 3.
    if (column == 0 && m_firstNumberedRow >= 0)
        return row >= m_firstNumberedRow ? QString::number(row - m_firstNumberedRow + 1) : QString();
    return m_source && row < m_sourceRows && column < m_sourceColumns ? m_source->text(row, column) : QString();
}

FlexTextModel::FlexTextModel(QObject *parent) : FlexGridModel(parent) {}

// Row numbering set earlier stays in force, since only the source, edits and sizes are replaced.
void FlexTextModel::setSource(std::shared_ptr<const FlexTextSource> source, int rows, int columns)
{
    beginResetModel();
    m_table.m_source = std::move(source);
    m_table.m_edits.clear();
    m_table.m_rows = std::max(0, rows);
    m_table.m_columns = std::max(0, columns);
    m_table.m_sourceRows = m_table.m_rows;
    m_table.m_sourceColumns = m_table.m_columns;
    endResetModel();
}

void FlexTextModel::setFirstNumberedRow(int row)
{
    m_table.m_firstNumberedRow = std::max(-1, row);
    if (m_table.m_rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_table.m_rows - 1, 0), {Qt::DisplayRole});
}

int FlexTextModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.m_rows;
}

int FlexTextModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.m_columns;
}

QVariant FlexTextModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_table.text(index.row(), index.column());
    case FlexGrid::CheckRole:
        return int(FlexGrid::NoCheckBox);
    case FlexGrid::PictureAlignmentRole:
        return int(FlexGrid::AlignCenterCenter);
    default:
        return {};
    }
}

bool FlexTextModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_table.m_edits.insert(FlexTextTable::key(index.row(), index.column()), value.toString());
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags FlexTextModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}

bool FlexTextModel::resizeGrid(int rows, int columns)
{
    return changeSize(m_table.m_rows, m_table.m_columns, rows, columns, [this] { dropEditsOutside(); });
}

void FlexTextModel::dropEditsOutside()
{
    FlexTextTable &t = m_table;
    // What a shrink cuts off stays gone when the grid grows again.
    t.m_sourceRows = std::min(t.m_sourceRows, t.m_rows);
    t.m_sourceColumns = std::min(t.m_sourceColumns, t.m_columns);
    for (auto edit = t.m_edits.begin(); edit != t.m_edits.end();) {
        // The key holds the row in its upper 32 bits and the column in its lower: row 2, column 5
        // is 0x0000000200000005.
        const bool outside = int(edit.key() >> 32) >= t.m_rows || int(edit.key() & 0xFFFFFFFFu) >= t.m_columns;
        // erase already returns the following edit, so the loop must not step again.
        edit = outside ? t.m_edits.erase(edit) : std::next(edit);
    }
}

void FlexTextModel::clearCells()
{
    takeSource();
}

std::shared_ptr<const FlexTextSource> FlexTextModel::takeSource()
{
    std::shared_ptr<const FlexTextSource> source = std::move(m_table.m_source);
    m_table.m_source.reset();
    m_table.m_edits.clear();
    // The source and edits are gone before the views hear of it, so what they read again is empty,
    // apart from row numbers in column 0.
    if (m_table.m_rows > 0 && m_table.m_columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_table.m_rows - 1, m_table.m_columns - 1));
    return source;
}
