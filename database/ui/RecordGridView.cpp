#include "RecordGridView.h"

#include "database/CVantaDB.h"
#include "database/DatabaseConstants.h"
#include "database/RecordThumbnails.h"

#include "foundation/controls/ui/SpreadList.h"

namespace {

constexpr int kHeaderRowTwips = 300;
constexpr int kRecordRowTwips = 1200; // room for the 80-pixel thumbnails
constexpr int kNumberColumnTwips = 700;
constexpr int kDefaultColumnTwips = 2000;

QString sortMark(int sortState)
{
    if (sortState == 1)
        return QStringLiteral(" \u25B2");
    return sortState == 2 ? QStringLiteral(" \u25BC") : QString();
}

} // namespace

RecordGridView::RecordGridView(SpreadList &grid, CVantaDB &db, QObject *parent)
    : QObject(parent), m_grid(grid), m_db(db)
{
    m_model.setPictureLookup([this](qint64 index, const QString &column) {
        return m_db.thumbnails().thumbnail(m_db.m_tableName, column, index, m_db.recordGeneration());
    });
    m_grid.setGridModel(&m_model);
    m_modelPaging = connect(&m_model, &RecordGridModel::windowWanted, this, [this] {
        if (m_model.rowCount() > RecordGridModel::kHeaderRows)
            m_db.requestWindow(m_grid.topRow());
    });
    InitGridHeader();
}

RecordGridView::~RecordGridView()
{
    m_grid.setGridModel(nullptr);
}

void RecordGridView::InitGridHeader()
{
    m_model.setColumns({{QStringLiteral("VDZ"), {}, QStringLiteral("DB"), 10, false, kNumberColumnTwips},
                        {{}, QStringLiteral("PRTMARK"), QStringLiteral("PRTMARK"), 10, true, kDefaultColumnTwips},
                        {{}, QStringLiteral("PRTINFO"), QStringLiteral("PRTINFO"), 10, true, kDefaultColumnTwips}});
    m_model.setRecords({}, RecordGridModel::kHeaderRows);
    m_grid.setFixedRows(RecordGridModel::kHeaderRows);
    m_grid.setFixedCols(1);
    m_grid.setRowHeight(-1, kRecordRowTwips);
    m_grid.setRowHeight(0, kHeaderRowTwips);
    m_grid.setRowHeight(1, kHeaderRowTwips);
    applyColumnLook();
}

void RecordGridView::ShowBindingInGrid(const QList<BindingEntry> &bindings, const QStringList &hiddenColumns)
{
    QList<RecordGridColumn> columns = m_model.columns().mid(0, 3);
    for (const BindingEntry &binding : bindings) {
        const int width = binding.columnWidth > 0 ? binding.columnWidth * 20 : kDefaultColumnTwips;
        columns.append({binding.designField, binding.tableField, binding.tableField + sortMark(binding.sortState),
                        binding.kind, false, width});
    }
    for (const QString &name : hiddenColumns)
        columns.append({name, name, name, 10, true, kDefaultColumnTwips});
    m_model.setColumns(columns);
    applyColumnLook();
}

void RecordGridView::setHeaders(const QList<BindingEntry> &bindings, const QStringList &hiddenColumns)
{
    ShowBindingInGrid(bindings, hiddenColumns);
}

void RecordGridView::applyColumnLook()
{
    // Every load lays the columns out again (a page move too): only what differs from
    // the grid is set, as each width or hiding lays the header out anew.
    const QList<RecordGridColumn> &columns = m_model.columns();
    for (int col = 0; col < columns.size(); ++col) {
        if (col > 0 && m_grid.colWidth(col) != columns[col].widthTwips)
            m_grid.setColWidth(col, columns[col].widthTwips);
        if (m_grid.colHidden(col) != columns[col].hidden)
            m_grid.setColHidden(col, columns[col].hidden);
        if (m_grid.colAlignment(col) != FlexGrid::AlignCenterCenter)
            m_grid.setColAlignment(col, FlexGrid::AlignCenterCenter);
        if (m_grid.colDataType(col) != FlexGrid::DataString)
            m_grid.setColDataType(col, FlexGrid::DataString);
    }
    fitNumberColumn();
}

void RecordGridView::setRowCount(int rows)
{
    if (m_db.m_bindings.isEmpty()) {
        // No binding: the header rows and the three fixed columns only.
        ShowBindingInGrid({}, {});
        m_model.setRecords({}, RecordGridModel::kHeaderRows);
        return;
    }
    connect(&m_db.thumbnails(), &RecordThumbnails::thumbnailReady, &m_model, &RecordGridModel::pictureArrived,
            Qt::UniqueConnection);
    m_model.setRecords(m_db.indexSnapshot(), rows);
    fitNumberColumn();
}

void RecordGridView::fitNumberColumn()
{
    // 700 twips held five digits in the original's small font: a longer record number
    // widens the column rather than being cut.
    const int last = std::max(m_model.rowCount() - RecordGridModel::kHeaderRows, 1);
    const int pixels = m_grid.fontMetrics().horizontalAdvance(QString::number(last)) + 8;
    const int twips = std::max(kNumberColumnTwips, m_grid.toTwips(pixels));
    if (m_grid.colWidth(0) != twips)
        m_grid.setColWidth(0, twips);
}

void RecordGridView::showWindow(const RecordWindowData &window, const QList<std::optional<std::uint32_t>> &colours)
{
    // Colours go to the rows directly: a paged load must not disturb the selection.
    m_model.showWindow(window, colours);
}

std::optional<QString> RecordGridView::heldValue(int row, qint64 key, const QString &column) const
{
    return m_model.heldValue(row, key, column);
}

void RecordGridView::setTopRow(int row)
{
    m_grid.setTopRow(row);
}

void RecordGridView::saveSelection()
{
    // The current row stays the manager's: a load has just placed the window around it
    // (a search's jump among them), and the grid's old row must not replace it.
    m_db.m_selectedRows = m_grid.GetSelectedRows();
}

void RecordGridView::restoreSelection()
{
    const int rows = m_grid.rows();
    if (rows <= RecordGridModel::kHeaderRows)
        return;
    if (m_db.m_currentRow >= rows)
        m_db.m_currentRow = rows - 1;
    QList<int> saved = m_db.m_selectedRows;
    while (!saved.isEmpty() && saved.last() >= rows)
        saved.removeLast();
    if (saved.isEmpty())
        saved.append(m_db.m_currentRow);
    m_grid.setRow(m_db.m_currentRow);
    m_grid.RestoreSelectedRows(saved);
}

void RecordGridView::SelectRow(int row)
{
    m_grid.SetIsSelected(-1, false);
    m_grid.setRow(row);
    m_grid.SelectRow(row);
}

void RecordGridView::clearSelection()
{
    // An edit in place ends with its text kept, as leaving the cell keeps it: its editor
    // over a row no longer chosen would take the operator's next click on that row.
    if (m_grid.isEditing())
        m_grid.finishEditing(true);
    m_db.m_selectedRows.clear();
    m_grid.SetIsSelected(-1, false);
}

bool RecordGridView::allRowsSelected() const
{
    const int records = m_grid.rows() - RecordGridModel::kHeaderRows;
    return records > 0 && m_grid.selectedRows() == records;
}

int RecordGridView::rowCount() const
{
    return m_grid.rows();
}

QList<int> RecordGridView::selectedRows() const
{
    return m_grid.GetSelectedRows();
}

void RecordGridView::setCurrentRow(int row)
{
    m_grid.setRow(row);
}

void RecordGridView::setRowColour(int row, std::uint32_t colour)
{
    // Through the model: the selection stays as the operator left it.
    m_model.setData(m_model.index(row, 0), colour, FlexGrid::BackColorRole);
}

void RecordGridView::setRowHeight(int row, int twips)
{
    m_grid.setRowHeight(row, twips);
}

void RecordGridView::setCellText(int row, int column, const QString &text)
{
    m_grid.setTextMatrix(row, column, text);
}

void RecordGridView::setCellPicture(int row, int column, const QImage &)
{
    if (column >= 0 && column < m_model.columns().size())
        m_model.pictureArrived(m_model.recordIndex(row), m_model.columns()[column].columnName, QImage());
}
