/*
 * Keeps the grid's cells in a sparse map, so a cell that holds nothing but defaults needs no
 * entry. Reads of a missing entry answer with those defaults, and writes and clearing remove
 * entries that have fallen back to them. The views follow through dataChanged, while a change of
 * size goes through the base class's changeSize() and discards the cells left outside.
 */
#include "FlexCellStore.h"

#include <iterator>

FlexCellStore::FlexCellStore(QObject *parent) : FlexGridModel(parent) {}

int FlexCellStore::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent, which is a cell, must give 0.
    return parent.isValid() ? 0 : m_rows;
}

int FlexCellStore::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant FlexCellStore::data(const QModelIndex &index, int role) const
{
    // Also rejects indexes of another model and those beyond the current size.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const auto found = m_cells.find(key(index.row(), index.column()));
    if (found == m_cells.end())
        return role == FlexGrid::PictureAlignmentRole ? QVariant(int(FlexGrid::AlignCenterCenter)) : QVariant();
    const Cell &cell = found->second;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell.text;
    case Qt::DecorationRole:
        return cell.picture.isNull() ? QVariant() : QVariant(cell.picture);
    case FlexGrid::BackColorRole:
        // The optional keeps "no colour set" apart from colour 0; the delegate relies on the
        // invalid variant to fall back to the grid's colour.
        return cell.backColor ? QVariant(uint(*cell.backColor)) : QVariant();
    case FlexGrid::CheckRole:
        return cell.check;
    case FlexGrid::PictureAlignmentRole:
        return cell.pictureAlignment;
    default:
        return {};
    }
}

bool FlexCellStore::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const std::uint64_t k = key(index.row(), index.column());
    Cell &cell = m_cells[k];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        cell.text = value.toString();
        break;
    case Qt::DecorationRole:
        cell.picture = value.value<QImage>();
        break;
    case FlexGrid::BackColorRole:
        cell.backColor = value.isValid() ? std::optional<COLORREF>(value.toUInt()) : std::nullopt;
        break;
    case FlexGrid::CheckRole:
        cell.check = value.toInt();
        break;
    case FlexGrid::PictureAlignmentRole:
        cell.pictureAlignment = value.toInt();
        break;
    default:
        return false;
    }
    // The alignment is tested as well, because data() reports a missing cell as centred and would
    // lose another setting. The reference `cell` is dead after the erase, so nothing below may use
    // it.
    if (cell.empty() && cell.pictureAlignment == FlexGrid::AlignCenterCenter)
        m_cells.erase(k);
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags FlexCellStore::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}

bool FlexCellStore::resizeGrid(int rows, int columns)
{
    // The callback reads the size members when it runs, not when it is created.
    return changeSize(m_rows, m_columns, rows, columns, [this] { dropCellsOutside(m_rows, m_columns); });
}

void FlexCellStore::dropCellsOutside(int rows, int columns)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        // The row is in the upper 32 bits of the key and the column in the lower: 0x200000003 is
        // row 2, column 3.
        const int row = int(it->first >> 32);
        const int column = int(it->first & 0xFFFFFFFFu);
        it = (row >= rows || column >= columns) ? m_cells.erase(it) : std::next(it);
    }
}

void FlexCellStore::clearCells()
{
    // The colours stay: clearing the contents keeps the formatting, as the control does.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        Cell &cell = it->second;
        cell.text.clear();
        cell.picture = {};
        cell.check = 0;
        // The picture alignment survives too, so a cell with a colour or an alignment of its own
        // keeps its entry.
        it = cell.empty() && cell.pictureAlignment == FlexGrid::AlignCenterCenter ? m_cells.erase(it) : std::next(it);
    }
    // An empty grid has no corner cells to name. Without a role list the signal means that any
    // role may have changed.
    if (m_rows > 0 && m_columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}
