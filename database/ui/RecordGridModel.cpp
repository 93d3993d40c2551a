/*
 * Feeds the grid from a small window of loaded records, so the number of rows can far exceed the
 * texts held. The snapshot lists record keys in display order and decides which record a row
 * stands for; the window carries the texts of one stretch of those rows. Painting a row outside it
 * gives an empty cell and starts a timer, whose signal asks for records that come back through
 * showWindow. New records empty the window, so showWindow has to follow setRecords before texts
 * appear.
 */
#include "RecordGridModel.h"

#include "foundation/DropOffGuiThread.h"
#include "platform/ui/FlexGridTypes.h"

#include <algorithm>
#include <utility>

RecordGridModel::RecordGridModel(QObject *parent) : FlexGridModel(parent)
{
    // Every start begins the 200 ms again, so a fast scroll over many uncovered cells ends in one
    // signal, after the last of them was painted.
    m_pause.setSingleShot(true);
    m_pause.setInterval(200);
    connect(&m_pause, &QTimer::timeout, this, &RecordGridModel::windowWanted);
}

int RecordGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int RecordGridModel::windowPosition(int row) const
{
    // The window counts records from 0, the grid counts its header rows first: with two header
    // rows and a window beginning at 100, row 105 is position 3.
    const int position = row - kHeaderRows - m_window.begin;
    return position >= 0 && position < m_window.rows.size() ? position : -1;
}

bool RecordGridModel::windowHolds(int row) const
{
    return row >= kHeaderRows && row < m_rows && windowPosition(row) >= 0;
}

std::optional<QString> RecordGridModel::heldValue(int row, qint64 key, const QString &column) const
{
    const int position = windowHolds(row) ? windowPosition(row) : -1;
    const qsizetype source = m_window.columns.indexOf(column);
    // The key must match as well as the row, since after a sort the same row can stand for another
    // record. No value means not held, which differs from a held empty text.
    if (position < 0 || source < 0 || m_window.keys.value(position, -1) != key)
        return std::nullopt;
    return m_window.rows[position].value(source);
}

QVariant RecordGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const int row = index.row();
    const int col = index.column();
    const RecordGridColumn &column = m_columns[col];
    if (role == FlexGrid::PictureAlignmentRole)
        return int(FlexGrid::AlignCenterCenter);
    if (role == FlexGrid::BackColorRole) {
        // The number column keeps the header look.
        const std::uint32_t colour = row >= kHeaderRows && col > 0 ? rowColour(row) : kNoColour;
        return colour == kNoColour ? QVariant() : QVariant(uint(colour));
    }
    if (row == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return column.fieldName;
    if (row == 1 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return column.heading;
    if (row < kHeaderRows)
        return {};
    // The number comes from the row alone, row 2 showing 1, so it is there even while the record's
    // texts are not.
    if (col == 0)
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(QString::number(row - 1)) : QVariant();

    const int position = windowPosition(row);
    if (position < 0) {
        // Empty until a window covers it; a pause in the asking wants one.
        if (role == Qt::DisplayRole)
            m_pause.start();
        return {};
    }
    // Kind 11 is a picture column. The picture is asked for by record key, and the cell stays
    // empty until pictureArrived has it painted again.
    if (column.kind == 11) {
        if (role != Qt::DecorationRole || !m_pictures)
            return {};
        const std::optional<QImage> picture = m_pictures(m_window.keys.value(position, -1), column.columnName);
        return picture && !picture->isNull() ? QVariant(*picture) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int source = m_windowColumn.value(col, -1);
    return source < 0 ? QString() : m_window.rows[position].value(source);
}

// A colour is accepted for any record row, a text only where the window covers the row and has the
// column. The text changes just the window's copy, which the next showWindow replaces.
bool RecordGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < kHeaderRows || index.row() >= m_rows || index.column() >= m_columns.size())
        return false;
    const int row = index.row();
    if (role == FlexGrid::BackColorRole) {
        // A row has one colour: painting any of its cells paints the row.
        setColour(row, value.isValid() ? value.toUInt() : kNoColour);
        Q_EMIT dataChanged(this->index(row, 0), this->index(row, int(m_columns.size()) - 1), {role});
        return true;
    }
    if (role != Qt::EditRole && role != Qt::DisplayRole)
        return false;
    const int position = windowPosition(row);
    const int source = m_windowColumn.value(index.column(), -1);
    if (position < 0 || source < 0 || m_columns[index.column()].kind == 11)
        return false;
    QStringList &values = m_window.rows[position];
    // A record may carry fewer values than the window has columns: with 2 values and source 4,
    // three empty ones are added before the write.
    while (values.size() <= source)
        values.append(QString());
    values[source] = value.toString();
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (windowHolds(index.row()) && index.column() > 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Only shrinks the grid; larger sizes are refused, as rows come from setRecords and columns from
// setColumns. The snapshot keeps its full length, which is why the lookups by row and by key also
// check the row count.
bool RecordGridModel::resizeGrid(int rows, int columns)
{
    if (rows < kHeaderRows || rows > m_rows || columns < 0 || columns > m_columns.size())
        return false;
    if (rows == m_rows && columns == m_columns.size())
        return true;
    beginResetModel();
    m_rows = rows;
    // Colours are kept by row number, so those past the new end would show again if the grid grew
    // later.
    dropColoursFrom(rows);
    m_columns.resize(columns);
    m_windowColumn.resize(columns);
    endResetModel();
    return true;
}

void RecordGridModel::clearCells()
{
    beginResetModel();
    m_window = {};
    endResetModel();
}

void RecordGridModel::setColumns(const QList<RecordGridColumn> &columns)
{
    // A paged load lays out the same columns again: the selection must survive it.
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    m_windowColumn.clear();
    // Maps each grid column to its place in the window's values, or -1 when the window lacks it,
    // which data shows as empty text.
    for (const RecordGridColumn &column : m_columns)
        m_windowColumn.append(int(m_window.columns.indexOf(column.columnName)));
    endResetModel();
}

void RecordGridModel::setRecords(const IndexSnapshot &snapshot, int rows)
{
    // The same records (a paged load): only the window changes, the selection stays.
    if (snapshot && snapshot == m_snapshot && std::max(rows, int(kHeaderRows)) == m_rows)
        return;
    // As many records in a new order (a sort): every record row shows anew, but the grid
    // keeps its rows; a reset would lay out every one of them again on the GUI thread.
    // The list given up may be the last holder of a million keys: it is freed off the
    // window thread.
    if (snapshot && rows == m_rows && m_rows > kHeaderRows && !m_columns.isEmpty()) {
        DropOffGuiThread(std::exchange(m_snapshot, snapshot));
        // These texts belong to the old order and must go before the signal, or the repaint would
        // show them against the new records.
        m_window = {};
        Q_EMIT dataChanged(index(kHeaderRows, 0), index(m_rows - 1, int(m_columns.size()) - 1));
        return;
    }
    beginResetModel();
    DropOffGuiThread(std::exchange(m_snapshot, snapshot));
    // Without records the header rows remain.
    m_rows = std::max(rows, int(kHeaderRows));
    dropColoursFrom(m_rows);
    m_window = {};
    endResetModel();
}

void RecordGridModel::showWindow(const RecordWindowData &window, const QList<std::optional<std::uint32_t>> &colours)
{
    const int oldFirst = m_window.begin + kHeaderRows;
    const int oldLast = oldFirst + int(m_window.rows.size()) - 1;
    m_window = window;
    m_windowColumn.clear();
    for (const RecordGridColumn &column : std::as_const(m_columns))
        m_windowColumn.append(int(m_window.columns.indexOf(column.columnName)));
    for (int r = 0; r < colours.size() && r < window.rows.size(); ++r) {
        const int row = window.begin + kHeaderRows + r;
        // A missing colour leaves the row's present one alone, while kNoColour removes it.
        if (colours[r] && row < m_rows)
            setColour(row, *colours[r]);
    }
    // Rows that left the window need repainting as much as those that entered. With two header
    // rows, going from records 0-49 to 100-149 repaints rows 2 to 151.
    const int first = std::min(oldFirst, window.begin + kHeaderRows);
    const int last = std::min(std::max(oldLast, window.begin + kHeaderRows + int(window.rows.size()) - 1), m_rows - 1);
    if (last >= first && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(std::max(first, int(kHeaderRows)), 0), index(last, int(m_columns.size()) - 1));
}

// The image itself is not kept: the repaint fetches it again through the picture source. A record
// outside the window is ignored.
void RecordGridModel::pictureArrived(qint64 recordIndex, const QString &column, const QImage &)
{
    const int position = int(m_window.keys.indexOf(recordIndex));
    if (position < 0)
        return;
    const int row = m_window.begin + kHeaderRows + position;
    for (int col = 0; col < m_columns.size(); ++col) {
        if (m_columns[col].kind == 11 && m_columns[col].columnName == column)
            Q_EMIT dataChanged(index(row, col), index(row, col), {Qt::DecorationRole});
    }
}

qint64 RecordGridModel::recordIndex(int row) const
{
    if (!m_snapshot || row < kHeaderRows || row >= m_rows || row - kHeaderRows >= qint64(m_snapshot->size()))
        return -1;
    return (*m_snapshot)[size_t(row - kHeaderRows)];
}

int RecordGridModel::rowOfRecord(qint64 index) const
{
    if (!m_snapshot)
        return -1;
    // Searches the snapshot from the start, so the time grows with the number of records.
    const auto found = std::find(m_snapshot->begin(), m_snapshot->end(), index);
    const int row = found == m_snapshot->end() ? -1 : int(found - m_snapshot->begin()) + kHeaderRows;
    return row < m_rows ? row : -1;
}

std::uint32_t RecordGridModel::rowColour(int row) const
{
    const auto found = m_colours.find(row);
    return found == m_colours.end() ? kNoColour : found->second;
}

void RecordGridModel::setColour(int row, std::uint32_t colour)
{
    if (colour == kNoColour)
        m_colours.erase(row);
    else
        m_colours[row] = colour;
}

void RecordGridModel::dropColoursFrom(int row)
{
    std::erase_if(m_colours, [row](const auto &entry) { return entry.first >= row; });
}

double RecordGridModel::bytesPerRow() const
{
    // A colour costs its entry and its node: only coloured rows have one.
    constexpr double kEntryBytes = sizeof(std::pair<const int, std::uint32_t>) + 2 * sizeof(void *);
    // With 8-byte pointers, 1000 coloured rows in 2000 buckets cost 1000 * 24 + 2000 * 8 = 40000
    // bytes, or 4 a row over 10000 rows.
    return m_rows > 0 ? (double(m_colours.size()) * kEntryBytes + double(m_colours.bucket_count()) * sizeof(void *)) / m_rows
                      : 0.0;
}
