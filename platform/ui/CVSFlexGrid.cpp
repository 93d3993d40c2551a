/*
 * Shows a cell grid whose text and per-cell settings live in a replaceable model, while the grid
 * keeps column settings, row heights, merge sets and button pictures itself. Fixed rows and
 * columns are hidden in the table view, and their geometry is worked out here from sizes kept in
 * twips. Changes to size or columns end in one layout step, which is held back while redraw is
 * off. An edit passes through edit(), which asks the owner by signals, and ends in commitEdit()
 * and editorClosed(). Mouse positions are turned into cells before the mouse signals go out, so a
 * handler can ask which cell was hit.
 */
#include "CVSFlexGrid.h"

#include "FlexCellDelegate.h"
#include "FlexCellStore.h"
#include "FlexHeaderView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// Gives one bit per button: left 1, right 2, middle 4. Any other button gives 0, and mouseUp is
// still emitted with that code.
int mouseButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

} // namespace

// The order matters: the headers and the delegate must exist before a model is attached, because
// attaching lays out both headers, and the grid needs its size before the fixed counts are set.
CVSFlexGrid::CVSFlexGrid(QWidget *parent) : QTableView(parent)
{
    m_store = new FlexCellStore(this);
    m_topHeader = new FlexHeaderView(Qt::Horizontal, this);
    m_leftHeader = new FlexHeaderView(Qt::Vertical, this);
    setHorizontalHeader(m_topHeader);
    setVerticalHeader(m_leftHeader);
    m_topHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_leftHeader->setSectionResizeMode(QHeaderView::Fixed);
    m_delegate = new FlexCellDelegate(this);
    setItemDelegate(m_delegate);
    setCornerButtonEnabled(false);
    // QTableView gives no access to its corner button, so it is looked up as a direct child. The
    // later uses of m_corner allow for none being found.
    for (QAbstractButton *button : findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        m_corner = button;
    if (m_corner)
        m_corner->installEventFilter(this);
    // A header is a scroll area too, so its mouse events arrive at its viewport and the filter has
    // to sit there.
    m_topHeader->viewport()->installEventFilter(this);
    m_leftHeader->viewport()->installEventFilter(this);
    // Without a minimum of 0 the headers would widen very small sections, and a width or height of
    // 0 twips could not be shown.
    m_topHeader->setMinimumSectionSize(0);
    m_leftHeader->setMinimumSectionSize(0);
    m_topHeader->setDefaultSectionSize(toPixels(m_defaultColTwips));
    m_leftHeader->setDefaultSectionSize(toPixels(m_defaultRowTwips));
    // The signal also fires when applyColumn() resizes a section. m_userResized is true just
    // between a press and a release on a header or the corner, so the stored twips are not
    // overwritten by a value rounded through pixels.
    connect(m_topHeader, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (m_userResized) {
            m_columns[col].widthTwips = toTwips(size);
            m_resizedCol = col;
        }
    });
    setSelectionMode(FlexGrid::SelectionFree);
    setEditable(FlexGrid::EditNone);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    attachModel(m_store);
    // A new grid has the control's default shape: 50 rows, 10 columns, one fixed of each.
    m_store->resizeGrid(kDefaultRows, kDefaultCols);
    // setFixedRows() and setFixedCols() refuse a count above the grid's size, so these calls would
    // fail before resizeGrid().
    setFixedRows(1);
    setFixedCols(1);
}

CVSFlexGrid::~CVSFlexGrid()
{
    // An open editor is deleted with the viewport, after this grid's part is gone.
    disconnect(m_editorWatch);
}

// Null goes back to the grid's own store. Column settings belong to the grid, so they carry over
// from one model to the next.
void CVSFlexGrid::setGridModel(FlexGridModel *model)
{
    attachModel(model ? model : m_store);
}

// Qt runs slots in the order they were connected. The view and its headers connect inside
// setModel(), so connecting applySections() afterwards lets it run once the headers know their new
// sections.
void CVSFlexGrid::attachModel(FlexGridModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    QTableView::setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &CVSFlexGrid::applySections);
    connect(model, &QAbstractItemModel::columnsInserted, this, &CVSFlexGrid::applySections);
    // Rows added below the fixed part leave it as it is, so appending needs no new layout. With
    // one fixed row, an insert at 5 is skipped, while an insert at 0 puts a new row there that has
    // to be hidden.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first) {
        if (first < m_fixedRows)
            applySections();
    });
    // Fewer rows or columns than fixed ones leave only as many fixed.
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CVSFlexGrid::applySections);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &CVSFlexGrid::applySections);
    applySections();
}

// ---- size, fixed part, geometry ------------------------------------------------------

int CVSFlexGrid::toPixels(int twips) const
{
    // Widths are converted with the vertical resolution as well, and toTwips() does the same, so
    // both directions use one scale.
    return FlexGrid::twipsToPixels(twips, logicalDpiY());
}

int CVSFlexGrid::toTwips(int pixels) const
{
    return FlexGrid::pixelsToTwips(pixels, logicalDpiY());
}

int CVSFlexGrid::rows() const
{
    return m_model->rowCount();
}

int CVSFlexGrid::cols() const
{
    return m_model->columnCount();
}

// The picture keys are ordered by row, then column, so the dropped rows form the tail of the map.
// For 5 rows the erase starts at {5, 0} and {4, 9} stays.
bool CVSFlexGrid::setRows(int rows)
{
    if (rows < 0)
        return false;
    if (rows < this->rows())
        m_buttonPictures.erase(m_buttonPictures.lower_bound({rows, 0}), m_buttonPictures.end());
    return m_model->resizeGrid(rows, cols());
}

bool CVSFlexGrid::setCols(int cols)
{
    if (cols < 0)
        return false;
    // With the row first in the key, the entries of a dropped column are scattered through the
    // map, so each one is checked.
    std::erase_if(m_buttonPictures, [cols](const auto &entry) { return entry.first.second >= cols; });
    return m_model->resizeGrid(rows(), cols);
}

// Fixed rows are hidden in the view because the top header stands in for them. A count equal to
// the number of rows is allowed and leaves nothing to scroll.
bool CVSFlexGrid::setFixedRows(int rows)
{
    if (rows < 0 || rows > this->rows())
        return false;
    // Covers the old and the new fixed rows, so that rows leaving the fixed part are shown again.
    // Going from 3 to 1 touches rows 0 to 2: row 0 stays hidden, rows 1 and 2 appear.
    const int touched = std::max(rows, m_fixedRows);
    m_fixedRows = rows;
    for (int row = 0; row < touched && row < this->rows(); ++row)
        setRowHidden(row, row < m_fixedRows);
    updateHeaderSizes();
    // Takes the new first row as the starting point, so the next scroll is compared with it and
    // not with a row from before the change.
    rememberScrollPosition();
    return true;
}

bool CVSFlexGrid::setFixedCols(int cols)
{
    if (cols < 0 || cols > this->cols())
        return false;
    m_fixedCols = cols;
    // A column leaving the fixed part must come back only if it is not hidden in its own right,
    // which applyColumn() works out from both conditions.
    for (int col = 0; col < this->cols(); ++col)
        applyColumn(col);
    updateHeaderSizes();
    return true;
}

// Brings the view back in line after the model has changed its shape, since new or shifted
// sections do not carry the right hidden state.
void CVSFlexGrid::applySections()
{
    for (int row = 0; row < m_fixedRows && row < rows(); ++row)
        setRowHidden(row, true);
    // The count is lowered for good: a grid with one fixed row whose model drops to 0 rows has no
    // fixed row when rows are added again, until setFixedRows() is called.
    m_fixedRows = std::min(m_fixedRows, rows());
    m_fixedCols = std::min(m_fixedCols, cols());
    for (int col = 0; col < cols(); ++col)
        applyColumn(col);
    updateHeaderSizes();
    rememberScrollPosition();
}

void CVSFlexGrid::rememberScrollPosition()
{
    // The first row in view is asked of the row header, which after a change walks every
    // row to place them: on a grid of millions of rows, once for each change. While
    // redraw is off it is asked once, when the grid is laid out again (every change that
    // comes here has left that layout pending).
    if (!m_redraw) {
        m_scrollPositionPending = true;
        return;
    }
    m_scrollPositionPending = false;
    m_lastTopRow = topRow();
    m_lastLeftCol = leftCol();
}

// The one place where the stored settings of a column reach the header. A fixed column is hidden
// in the view whatever its own flag says, and a negative width stands for the default.
void CVSFlexGrid::applyColumn(int col)
{
    const Column c = column(col);
    setColumnHidden(col, col < m_fixedCols || c.hidden);
    // Must follow the unhiding above, as a section still hidden would not take the size on screen.
    // A hidden column keeps its width in m_columns until it is shown.
    if (col >= m_fixedCols && !c.hidden)
        m_topHeader->resizeSection(col, toPixels(c.widthTwips >= 0 ? c.widthTwips : m_defaultColTwips));
}

// Also called by clientWidth() while redraw is off. The scroll position then stays pending,
// because rememberScrollPosition() puts it off again.
void CVSFlexGrid::layOutHeaders()
{
    m_layoutPending = false;
    m_topHeader->setVisible(m_fixedRows > 0);
    m_leftHeader->setVisible(m_fixedCols > 0);
    // Positions the headers and viewport and renews the scroll bar ranges, so the first row in
    // view may be asked for only after this.
    updateGeometries();
    if (m_scrollPositionPending)
        rememberScrollPosition();
}

void CVSFlexGrid::updateHeaderSizes()
{
    // While redraw is off the grid is laid out once, when it is switched on: laying it
    // out after every row height set would make filling many rows grow with their square.
    if (!m_redraw) {
        m_layoutPending = true;
        return;
    }
    // The headers, the corner and the body are separate widgets, and repainting one does not
    // repaint the others.
    layOutHeaders();
    m_topHeader->viewport()->update();
    m_leftHeader->viewport()->update();
    if (m_corner)
        m_corner->update();
    viewport()->update();
}

// Looks the column up without inserting, so reading the settings of an untouched column adds no
// entry. It returns a copy: changes have to go through m_columns.
CVSFlexGrid::Column CVSFlexGrid::column(int col) const
{
    const auto found = m_columns.find(col);
    return found == m_columns.end() ? Column{} : found->second;
}

bool CVSFlexGrid::validCell(int row, int col) const
{
    return validRow(row) && validCol(col);
}

QModelIndex CVSFlexGrid::cell(int row, int col) const
{
    return m_model->index(row, col);
}

// The result is in the grid's own coordinates, not the viewport's. A body cell scrolled out of
// view still gets a rectangle, which then lies outside the viewport.
QRect CVSFlexGrid::cellRect(int row, int col) const
{
    if (!validCell(row, col))
        return {};
    int x = 0;
    int width = 0;
    if (col < m_fixedCols) {
        int offset = 0;
        // The view reports no position for fixed columns, as they are hidden there, so the offset
        // is the sum of the widths before this one. A hidden column adds 0.
        for (int c = 0; c < col; ++c)
            offset += colHidden(c) ? 0 : toPixels(colWidth(c));
        width = colHidden(col) ? 0 : toPixels(colWidth(col));
        // The header class places the column, so that this rectangle agrees with its own layout of
        // the fixed columns.
        x = FlexHeaderView::fixedColumnRect(*this, m_leftHeader->geometry(), offset, width, 0, 0).x();
    } else {
        x = viewport()->geometry().x() + columnViewportPosition(col);
        width = columnWidth(col);
    }
    int y = 0;
    int height = 0;
    if (row < m_fixedRows) {
        y = m_topHeader->geometry().y();
        for (int r = 0; r < row; ++r)
            y += toPixels(rowHeight(r));
        height = toPixels(rowHeight(row));
    } else {
        y = viewport()->geometry().y() + rowViewportPosition(row);
        height = m_leftHeader->sectionSize(row);
    }
    return {x, y, width, height};
}

// Takes grid coordinates and sorts the point into body, top header, left header or corner. Each
// part finds its row and column differently, because fixed cells are unknown to the view.
std::pair<int, int> CVSFlexGrid::cellAt(const QPoint &pos) const
{
    const auto fixedRowAt = [this](int y) {
        // Takes heights off until the rest turns negative. With two rows of 20 pixels, y = 25
        // leaves 5 and then -15, so row 1; y = 20 leaves 0 and then -20, also row 1.
        for (int row = 0; row < m_fixedRows; ++row) {
            y -= toPixels(rowHeight(row));
            if (y < 0)
                return row;
        }
        return -1;
    };
    const auto fixedColAt = [this](int x) {
        for (int col = 0; col < m_fixedCols; ++col) {
            // A hidden column takes off 0, so it cannot be the one that turns x negative and is
            // never hit.
            x -= colHidden(col) ? 0 : toPixels(colWidth(col));
            if (x < 0)
                return col;
        }
        return -1;
    };
    const QRect body = viewport()->geometry();
    // A header out of sight counts as an empty rectangle, since its last geometry could still
    // contain the point.
    const QRect top = m_topHeader->isVisible() ? m_topHeader->geometry() : QRect();
    const QRect left = m_leftHeader->isVisible() ? m_leftHeader->geometry() : QRect();
    // Fixed columns count from the leading edge: the right one when right to left.
    const auto leading = [&](int x) { return isRightToLeft() ? left.right() - x : x - left.x(); };
    int row = -1;
    int col = -1;
    if (body.contains(pos)) {
        const QPoint at = pos - body.topLeft();
        row = rowAt(at.y());
        col = columnAt(at.x());
    } else if (top.contains(pos)) {
        row = fixedRowAt(pos.y() - top.y());
        col = m_topHeader->logicalIndexAt(pos.x() - top.x());
    } else if (left.contains(pos)) {
        row = m_leftHeader->logicalIndexAt(pos.y() - left.y());
        // The logical index is the model row, so the hidden fixed rows need no correction here.
        col = fixedColAt(leading(pos.x()));
    } else if (pos.x() >= left.left() && pos.x() <= left.right() && pos.y() >= top.y() && pos.y() < body.y()) {
        row = fixedRowAt(pos.y() - top.y());
        col = fixedColAt(leading(pos.x()));
    }
    // Half a hit counts as none: below the last row the column may be known, yet both come back as
    // -1.
    if (row < 0 || col < 0)
        return {-1, -1};
    return {row, col};
}

// Must run before a mouse signal is emitted, so that handlers see the cell of this event. Outside
// the cells both values are -1.
void CVSFlexGrid::trackMouse(const QPoint &gridPos)
{
    const auto [row, col] = cellAt(gridPos);
    m_mouseRow = row;
    m_mouseCol = col;
}

// ---- scrolling -------------------------------------------------------------------------

int CVSFlexGrid::topRow() const
{
    // rowAt() gives -1 when no row is in view. The fallback may then equal rows(), so the result
    // need not be an existing row.
    const int row = rowAt(0);
    return row < 0 ? m_fixedRows : row;
}

// Fixed rows cannot be scrolled to, so they are refused.
bool CVSFlexGrid::setTopRow(int row)
{
    if (!validRow(row) || row < m_fixedRows)
        return false;
    // The scroll bar cuts a value to its range, and that range may still belong to the size before
    // the last change.
    updateGeometries();
    // The view scrolls by row and leaves hidden rows out of the count: row 5 with 2 fixed rows is
    // value 3. Near the end the bar stops earlier, so the row may end up lower in the view.
    verticalScrollBar()->setValue(row - m_fixedRows);
    return true;
}

int CVSFlexGrid::leftCol() const
{
    const int col = columnAt(0);
    return col < 0 ? m_fixedCols : col;
}

void CVSFlexGrid::scrollContentsBy(int dx, int dy)
{
    // The base class moves the contents first; topRow() and leftCol() would otherwise still give
    // the old position.
    QTableView::scrollContentsBy(dx, dy);
    emitScrollIfMoved();
}

void CVSFlexGrid::emitScrollIfMoved()
{
    const int top = topRow();
    const int left = leftCol();
    // Columns scroll by pixel, so a small horizontal move can leave the same first column, and
    // then nothing is reported.
    if (top == m_lastTopRow && left == m_lastLeftCol)
        return;
    const int oldTop = m_lastTopRow;
    const int oldLeft = m_lastLeftCol;
    // Stored before the signal, so a handler that scrolls again is compared with the position just
    // reached.
    m_lastTopRow = top;
    m_lastLeftCol = left;
    Q_EMIT afterScroll(oldTop, oldLeft, top, left);
}

// ---- current cell and text ----------------------------------------------------------------

int CVSFlexGrid::row() const
{
    // With no current cell the first row below the fixed part stands in for it, and -1 means there
    // is no such row. col() works the same way.
    return currentIndex().isValid() ? currentIndex().row() : m_fixedRows < rows() ? m_fixedRows : -1;
}

int CVSFlexGrid::col() const
{
    return currentIndex().isValid() ? currentIndex().column() : m_fixedCols < cols() ? m_fixedCols : -1;
}

// Moves the current cell and leaves the selection alone. Fixed cells are accepted too.
bool CVSFlexGrid::setCurrentCell(int row, int col)
{
    if (!validCell(row, col))
        return false;
    selectionModel()->setCurrentIndex(cell(row, col), QItemSelectionModel::NoUpdate);
    return true;
}

bool CVSFlexGrid::setRow(int row)
{
    // col() is -1 when there is no column to fall back on; 0 is tried then, and setCurrentCell()
    // refuses it if the grid has no columns.
    return setCurrentCell(row, std::max(col(), 0));
}

bool CVSFlexGrid::setCol(int col)
{
    return setCurrentCell(std::max(row(), 0), col);
}

QString CVSFlexGrid::text() const
{
    return textMatrix(row(), col());
}

void CVSFlexGrid::setText(const QString &text)
{
    setTextMatrix(row(), col(), text);
}

QString CVSFlexGrid::textMatrix(int row, int col) const
{
    return validCell(row, col) ? cell(row, col).data().toString() : QString();
}

// False stands both for a cell outside the grid and for a write the model refuses.
bool CVSFlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    return validCell(row, col) && m_model->setData(cell(row, col), text, Qt::EditRole);
}

QImage CVSFlexGrid::cellPicture(int row, int col) const
{
    return validCell(row, col) ? cell(row, col).data(Qt::DecorationRole).value<QImage>() : QImage();
}

bool CVSFlexGrid::setCellPicture(int row, int col, const QImage &picture)
{
    return validCell(row, col) && m_model->setData(cell(row, col), picture, Qt::DecorationRole);
}

bool CVSFlexGrid::setCellPictureAlignment(int row, int col, int alignment)
{
    return validCell(row, col) && m_model->setData(cell(row, col), alignment, FlexGrid::PictureAlignmentRole);
}

void CVSFlexGrid::setBackColor(COLORREF colour)
{
    m_backColor = colour;
    viewport()->update();
}

COLORREF CVSFlexGrid::cellBackColor(int row, int col) const
{
    if (!validCell(row, col))
        return m_backColor;
    const QVariant own = cell(row, col).data(FlexGrid::BackColorRole);
    // Tests whether a colour is present, not its value, because 0 is black and a proper cell
    // colour.
    return own.isValid() ? COLORREF(own.toUInt()) : m_backColor;
}

// The corners may come in any order: (3, 2) and (1, 4) colour rows 1 to 3 of columns 2 to 4. Both
// are checked first, so a bad corner changes nothing.
bool CVSFlexGrid::setCellBackColor(int row1, int col1, int row2, int col2, COLORREF colour)
{
    if (!validCell(row1, col1) || !validCell(row2, col2))
        return false;
    for (int row = std::min(row1, row2); row <= std::max(row1, row2); ++row)
        for (int col = std::min(col1, col2); col <= std::max(col1, col2); ++col)
            m_model->setData(cell(row, col), uint(colour), FlexGrid::BackColorRole);
    return true;
}

// A cell outside the grid counts as having no check box, so callers may pass the -1, -1 of a
// missed mouse hit.
int CVSFlexGrid::cellChecked(int row, int col) const
{
    return validCell(row, col) ? cell(row, col).data(FlexGrid::CheckRole).toInt() : FlexGrid::NoCheckBox;
}

bool CVSFlexGrid::setCellChecked(int row, int col, int state)
{
    if (state < FlexGrid::NoCheckBox || state > FlexGrid::Unchecked)
        return false;
    return validCell(row, col) && m_model->setData(cell(row, col), state, FlexGrid::CheckRole);
}

// ---- modes and selection ------------------------------------------------------------------

void CVSFlexGrid::setSelectionMode(int mode)
{
    // Kept because select() talks to the selection model directly and has to widen to whole rows
    // itself.
    m_selectionMode = mode;
    switch (mode) {
    case FlexGrid::SelectionListBox:
    case FlexGrid::SelectionByRow:
        QTableView::setSelectionBehavior(SelectRows);
        // Extended selection permits separate rows to be chosen together; contiguous selection
        // holds one unbroken block.
        QTableView::setSelectionMode(mode == FlexGrid::SelectionListBox ? ExtendedSelection : ContiguousSelection);
        break;
    case FlexGrid::SelectionByColumn:
        QTableView::setSelectionBehavior(SelectColumns);
        QTableView::setSelectionMode(ContiguousSelection);
        break;
    default:
        QTableView::setSelectionBehavior(SelectItems);
        QTableView::setSelectionMode(ContiguousSelection);
        break;
    }
}

void CVSFlexGrid::setEditable(int editable)
{
    // The triggers below govern just what the user does. edit() reads this value as well, so that
    // an edit started by the program is refused under EditNone.
    m_editable = editable;
    switch (editable) {
    case FlexGrid::EditKeyboardMouse:
        // Typing, F2, a double click, or a click on the cell that is already current.
        setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
        break;
    case FlexGrid::EditKeyboard:
        setEditTriggers(EditKeyPressed | AnyKeyPressed);
        break;
    default:
        setEditTriggers(NoEditTriggers);
        break;
    }
}

bool CVSFlexGrid::select(int row1, int col1, int row2, int col2)
{
    if (!validCell(row1, col1) || !validCell(row2, col2))
        return false;
    const QItemSelection range(cell(row1, col1), cell(row2, col2));
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_selectionMode == FlexGrid::SelectionListBox || m_selectionMode == FlexGrid::SelectionByRow)
        flags |= QItemSelectionModel::Rows;
    // The current cell moves before the selection, so whoever reacts to the selection change
    // already reads the new row() and col().
    selectionModel()->setCurrentIndex(cell(row1, col1), QItemSelectionModel::NoUpdate);
    selectionModel()->select(range, flags);
    return true;
}

void CVSFlexGrid::dropSelection()
{
    selectionModel()->clearSelection();
}

// True when the row is selected across its columns. A row with one chosen cell is false here but
// still counted by selectedRows(), which goes by the ranges.
bool CVSFlexGrid::isSelected(int row) const
{
    return validRow(row) && selectionModel()->isRowSelected(row, {});
}

// Row -1 with false clears the whole selection. For a valid row the range spans all columns in
// every selection mode, and other selected rows stay as they are.
bool CVSFlexGrid::SetIsSelected(int row, bool selected)
{
    if (row == -1 && !selected) {
        dropSelection();
        return true;
    }
    if (!validRow(row) || cols() == 0)
        return false;
    selectionModel()->select(QItemSelection(cell(row, 0), cell(row, cols() - 1)),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    return true;
}

QList<int> CVSFlexGrid::selectedRowList() const
{
    // Counts how often the full list is built, the costly way to read a large selection.
    ++m_selectionListings;
    QList<int> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // Ranges may share rows, for example when they lie in different columns. Rows 2 to 4 and 3 to
    // 5 give 2, 3, 4, 5, each once and in ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CVSFlexGrid::selectedRows() const
{
    // Counted from the ranges, so a million selected rows cost no list of them.
    QList<std::pair<int, int>> spans;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        spans.append({range.top(), range.bottom()});
    // The count below relies on ascending first rows, so that coveredTo is enough to know what was
    // already counted.
    std::sort(spans.begin(), spans.end());
    int count = 0;
    int coveredTo = -1;
    for (const auto &[top, bottom] : spans) {
        if (bottom > coveredTo) {
            // Adds just the rows beyond those covered. For 2 to 4 and 3 to 5 the first span adds 3
            // and the second 5 - max(3, 5) + 1 = 1, together 4.
            count += bottom - std::max(top, coveredTo + 1) + 1;
            coveredTo = bottom;
        }
    }
    return count;
}

// Builds and sorts the full list on each call. To walk through a selection, take selectedRowList()
// once instead of calling this for each index.
int CVSFlexGrid::selectedRow(int index) const
{
    const QList<int> rows = selectedRowList();
    return index >= 0 && index < rows.size() ? rows[index] : -1;
}

// ---- columns and rows ---------------------------------------------------------------------

int CVSFlexGrid::colWidth(int col) const
{
    if (!validCol(col))
        return -1;
    const Column c = column(col);
    // The stored width is returned for a hidden column too; cellRect() and cellAt() therefore test
    // colHidden() themselves.
    return c.widthTwips >= 0 ? c.widthTwips : m_defaultColTwips;
}

// Column -1 sets the default and drops the widths given to single columns, including those the
// user dragged. A width of 0 is accepted and differs from hiding, as colHidden() stays false.
bool CVSFlexGrid::setColWidth(int col, int twips)
{
    if (twips < 0)
        return false;
    if (col == -1) {
        m_defaultColTwips = twips;
        m_topHeader->setDefaultSectionSize(toPixels(twips));
        for (auto &entry : m_columns)
            entry.second.widthTwips = -1;
        for (int c = 0; c < cols(); ++c)
            applyColumn(c);
    } else if (validCol(col)) {
        // Only this column changes: applying every column for each one set would make a
        // wide grid's set-up grow with the square of its columns.
        m_columns[col].widthTwips = twips;
        applyColumn(col);
    } else {
        return false;
    }
    updateHeaderSizes();
    return true;
}

bool CVSFlexGrid::colHidden(int col) const
{
    return validCol(col) && column(col).hidden;
}

bool CVSFlexGrid::setColHidden(int col, bool hidden)
{
    if (!validCol(col))
        return false;
    // Kept apart from being fixed, so a hidden column stays hidden when it moves into or out of
    // the fixed part.
    m_columns[col].hidden = hidden;
    applyColumn(col);
    updateHeaderSizes();
    return true;
}

int CVSFlexGrid::colAlignment(int col) const
{
    return column(col).alignment;
}

bool CVSFlexGrid::setColAlignment(int col, int alignment)
{
    if (!validCol(col) || alignment < 0 || alignment > FlexGrid::AlignGeneral)
        return false;
    m_columns[col].alignment = alignment;
    viewport()->update();
    return true;
}

int CVSFlexGrid::colDataType(int col) const
{
    return validCol(col) ? column(col).dataType : 0;
}

bool CVSFlexGrid::setColDataType(int col, int type)
{
    if (!validCol(col))
        return false;
    m_columns[col].dataType = type;
    return true;
}

QString CVSFlexGrid::GetColComboList(int col) const
{
    return validCol(col) ? column(col).comboList : QString();
}

// The text decides what the cells offer: "..." gives a button that raises cellButtonClick, other
// text gives a drop-down arrow, and an empty text gives neither.
bool CVSFlexGrid::setColComboList(int col, const QString &list)
{
    if (!validCol(col))
        return false;
    m_columns[col].comboList = list;
    viewport()->update();
    return true;
}

// Reads the text and the picture of every row, fixed rows included, so the cost grows with the
// rows of the grid.
bool CVSFlexGrid::autoSize(int col1, int col2)
{
    if (!validCol(col1) || !validCol(col2))
        return false;
    const QFontMetrics metrics(font());
    for (int col = std::min(col1, col2); col <= std::max(col1, col2); ++col) {
        int widest = 0;
        for (int row = 0; row < rows(); ++row) {
            const QModelIndex index = cell(row, col);
            widest = std::max(widest, metrics.horizontalAdvance(index.data().toString()));
            widest = std::max(widest, index.data(Qt::DecorationRole).value<QImage>().width());
        }
        // The wider of text and picture counts, not their sum, plus 8 pixels of room: a 60 pixel
        // text and a 90 pixel picture give 98. The result replaces a width set earlier.
        m_columns[col].widthTwips = toTwips(widest + 8);
        applyColumn(col);
    }
    updateHeaderSizes();
    return true;
}

int CVSFlexGrid::clientWidth() const
{
    // The viewport's width follows the layout a redraw-off stretch has held back.
    if (m_layoutPending)
        const_cast<CVSFlexGrid *>(this)->layOutHeaders();
    // Fixed columns are drawn in the left header, outside the viewport, so their width is added
    // back.
    const int fixedWidth = m_leftHeader->isVisible() ? m_leftHeader->width() : 0;
    return toTwips(viewport()->width() + fixedWidth);
}

int CVSFlexGrid::rowHeight(int row) const
{
    if (!validRow(row))
        return -1;
    // Fixed rows are hidden in the view, and a hidden section has size 0, so their heights are
    // kept in twips here.
    if (row < m_fixedRows) {
        const auto found = m_fixedRowTwips.find(row);
        return found == m_fixedRowTwips.end() ? m_defaultRowTwips : found->second;
    }
    // Other rows have their height in pixels alone, so the value returned can differ by rounding
    // from the one set.
    return toTwips(m_leftHeader->sectionSize(row));
}

bool CVSFlexGrid::setRowHeight(int row, int twips)
{
    if (twips < 0)
        return false;
    if (row == -1) {
        m_defaultRowTwips = twips;
        m_leftHeader->setDefaultSectionSize(toPixels(twips));
        // Fixed rows must remain hidden in the view after the change. One that was given its own
        // height keeps it, as m_fixedRowTwips is not touched.
        for (int r = 0; r < m_fixedRows; ++r)
            setRowHidden(r, true);
    } else if (!validRow(row)) {
        return false;
    } else if (row < m_fixedRows) {
        m_fixedRowTwips[row] = twips;
    } else {
        m_leftHeader->resizeSection(row, toPixels(twips));
    }
    updateHeaderSizes();
    return true;
}

// ---- merging, clearing, redraw, buttons ------------------------------------------------------

void CVSFlexGrid::setMergeCells(bool on)
{
    m_mergeCells = on;
    updateHeaderSizes();
}

bool CVSFlexGrid::setMergeRow(int row, bool on)
{
    if (!validRow(row))
        return false;
    // insert and erase return different types; the casts to void let both stand in one conditional
    // expression.
    on ? void(m_mergedRows.insert(row)) : void(m_mergedRows.erase(row));
    updateHeaderSizes();
    return true;
}

bool CVSFlexGrid::setMergeCol(int col, bool on)
{
    if (!validCol(col))
        return false;
    on ? void(m_mergedCols.insert(col)) : void(m_mergedCols.erase(col));
    updateHeaderSizes();
    return true;
}

// Goes to the model alone: column settings, merge sets and button pictures are held by the grid
// and stay.
void CVSFlexGrid::clear()
{
    m_model->clearCells();
}

// The calls are not counted, so one call with true ends any number of calls with false. The flag
// must be set before updateHeaderSizes(), which would otherwise put the layout off again.
void CVSFlexGrid::setRedraw(bool on)
{
    m_redraw = on;
    setUpdatesEnabled(on);
    if (on)
        updateHeaderSizes();
}

bool CVSFlexGrid::setCellButtonPicture(int row, int col, const QPixmap &picture)
{
    if (!validCell(row, col))
        return false;
    // A null picture removes the entry instead of being stored, because hasCellButton() goes by
    // the entry being there.
    if (picture.isNull())
        m_buttonPictures.erase({row, col});
    else
        m_buttonPictures[{row, col}] = picture;
    viewport()->update();
    return true;
}

QPixmap CVSFlexGrid::cellButtonPicture(int row, int col) const
{
    const auto found = m_buttonPictures.find({row, col});
    return found == m_buttonPictures.end() ? QPixmap() : found->second;
}

// A column of "..." shows its button just on the current cell and on cells with a picture of their
// own. An open editor whose own list is "..." has a button even where the column has none.
bool CVSFlexGrid::hasCellButton(int row, int col) const
{
    if (!validCell(row, col) || row < m_fixedRows || col < m_fixedCols)
        return false;
    const bool columnHasButtons = column(col).comboList == u"...";
    const bool editorHasButton = m_editor && m_editRow == row && m_editCol == col && m_editComboList == u"...";
    if (!columnHasButtons && !editorHasButton)
        return false;
    return editorHasButton || m_buttonPictures.count({row, col}) > 0 || (row == this->row() && col == this->col());
}

// Needs mouse editing to be on, since the arrow is there to be clicked. Check box cells are left
// out because a click toggles them.
bool CVSFlexGrid::hasComboArrow(int row, int col) const
{
    if (m_editable != FlexGrid::EditKeyboardMouse || !validCell(row, col) || row < m_fixedRows || col < m_fixedCols
        || cellChecked(row, col) != FlexGrid::NoCheckBox)
        return false;
    // Binding to a member of the returned copy keeps that whole copy alive until the function
    // ends.
    const QString &list = column(col).comboList;
    return !list.isEmpty() && list != u"...";
}

QRect CVSFlexGrid::buttonRect(const QRect &cellRect) const
{
    constexpr int kButtonWidth = 18;
    // QRect::right() is the last pixel inside the cell. For a cell at x 0 and 100 wide it is 99,
    // so the button covers 81 to 98 and leaves the last pixel free.
    return {cellRect.right() - kButtonWidth, cellRect.top(), kButtonWidth, cellRect.height()};
}

// ---- editing ------------------------------------------------------------------------------

bool CVSFlexGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (m_inViewTimer && trigger == AllEditTriggers) {
        // The view's deferred edit of a click on the current cell, once the double-click
        // time is out: it opens on whatever cell is current by then. The program may have
        // moved on meanwhile (a print run drops the row selection), and an editor over a
        // row no longer chosen would swallow the operator's next click on that row.
        const QPersistentModelIndex clicked = std::exchange(m_clickedForEdit, {});
        // The exchange has used up the remembered click, so it can open one editor at most, and
        // only on the same cell while that is still selected.
        if (!clicked.isValid() || clicked != index || !selectionModel()->isSelected(index))
            return false;
    }
    // A click on a row of several chosen chooses that row alone, as in a list box; the
    // view keeps the selection of an edit it starts, so no editor may open on this click.
    if (trigger == SelectedClicked && otherRowsChosen(index.row()))
        return false;
    // The view calls this for many events, including ones whose trigger is switched off. The owner
    // may be asked only when an editor would really open; the rest goes to the base class unasked.
    const bool wouldEdit = trigger == AllEditTriggers || (trigger != NoEditTriggers && (editTriggers() & trigger));
    if (!wouldEdit || m_editor)
        return QTableView::edit(index, trigger, event);
    if (m_editable == FlexGrid::EditNone || !index.isValid() || index.row() < m_fixedRows
        || index.column() < m_fixedCols || cellChecked(index.row(), index.column()) != FlexGrid::NoCheckBox)
        return false;
    bool cancel = false;
    // A click on the current cell asks the owner twice: now, and again when the deferred edit runs
    // from the timer. Handlers must cope with being asked without an editor following.
    Q_EMIT beforeEdit(index.row(), index.column(), &cancel);
    if (!cancel)
        Q_EMIT startEdit(index.row(), index.column(), &cancel);
    if (cancel) {
        // A list set for this one edit must not carry over to the next.
        m_editComboList.clear();
        return false;
    }
    const bool started = QTableView::edit(index, trigger, event);
    // For this trigger a true result means the view has started its timer, not that an editor is
    // open. The cell is remembered for the check made when the timer fires.
    if (started && trigger == SelectedClicked)
        m_clickedForEdit = index;
    return started;
}

bool CVSFlexGrid::otherRowsChosen(int row) const
{
    // By the selection's ranges: a thousand rows chosen are not read cell by cell.
    const QItemSelection chosen = selectionModel()->selection();
    // A range of row 4 alone leaves row 4 free to edit, and a range of rows 4 to 5 does not.
    // Several ranges within the same row are fine, and so is an empty selection.
    return std::any_of(chosen.cbegin(), chosen.cend(),
                       [row](const QItemSelectionRange &range) { return range.top() != row || range.bottom() != row; });
}

bool CVSFlexGrid::editCell()
{
    return edit(currentIndex(), AllEditTriggers, nullptr);
}

// editCell() uses the same trigger as the view's deferred edit, so edit() needs this flag to tell
// them apart. It is restored on leaving, whichever way that happens.
void CVSFlexGrid::timerEvent(QTimerEvent *event)
{
    // The deferred edit of a click runs from the view's timer.
    const QScopedValueRollback inTimer(m_inViewTimer, true);
    QTableView::timerEvent(event);
}

void CVSFlexGrid::editorOpened(QWidget *editor, int row, int col)
{
    m_editor = editor;
    m_editRow = row;
    m_editCol = col;
    // Text and selection are read through one pointer, whether the editor is a line edit or an
    // editable combo box. A combo box that cannot be typed into has no line edit and leaves it
    // null.
    m_lineEditor = qobject_cast<QLineEdit *>(editor);
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        m_lineEditor = combo->lineEdit();
    disconnect(m_editorWatch);
    // An editor destroyed without closing: by now only its QObject part is left, so
    // there is no text to read back.
    m_editorWatch = connect(editor, &QObject::destroyed, this, [this, editor] {
        if (m_editor == editor)
            editorClosed(false);
    });
}

void CVSFlexGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Runs before the base class, while the text can still be read. The base may also open the
    // next cell's editor from the hint, and edit() would skip asking the owner if m_editor were
    // still set.
    if (editor == m_editor)
        editorClosed(true);
    QTableView::closeEditor(editor, hint);
}

// Keeps the last text and selection, so that editText() and the selection getters still answer
// once the editor is gone. When readable is false, the values from before stay.
void CVSFlexGrid::editorClosed(bool readable)
{
    if (readable && m_lineEditor) {
        m_lastEditText = m_lineEditor->text();
        m_lastSelStart = m_lineEditor->selectionStart();
        m_lastSelLength = int(m_lineEditor->selectedText().size());
    } else if (auto *combo = readable ? qobject_cast<QComboBox *>(m_editor) : nullptr) {
        m_lastEditText = combo->currentText();
    }
    disconnect(m_editorWatch);
    m_editor = nullptr;
    m_lineEditor = nullptr;
    m_editRow = m_editCol = -1;
    m_editComboList.clear();
    viewport()->update();
}

bool CVSFlexGrid::isEditing() const
{
    return m_editor != nullptr;
}

// The pointer is copied because closeEditor() clears m_editor. The data has to be committed first,
// while the editor is still the current one.
void CVSFlexGrid::finishEditing(bool keep)
{
    QWidget *editor = m_editor;
    if (!editor)
        return;
    if (keep)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The text is recorded before validateEdit. If a handler cancels, the cell keeps its old text and
// afterEdit is not emitted; otherwise the cell is written first, so afterEdit handlers read the
// new value.
void CVSFlexGrid::commitEdit(int row, int col, const QString &text)
{
    m_lastEditText = text;
    bool cancel = false;
    Q_EMIT validateEdit(row, col, &cancel);
    if (cancel)
        return;
    m_model->setData(cell(row, col), text, Qt::EditRole);
    Q_EMIT afterEdit(row, col);
}

QString CVSFlexGrid::editText() const
{
    // The combo box is asked first because one without a line edit has its text just there.
    if (auto *combo = qobject_cast<QComboBox *>(m_editor))
        return combo->currentText();
    return m_lineEditor ? m_lineEditor->text() : m_lastEditText;
}

void CVSFlexGrid::setEditText(const QString &text)
{
    if (m_lineEditor)
        m_lineEditor->setText(text);
    m_lastEditText = text;
}

int CVSFlexGrid::editSelStart() const
{
    if (!m_lineEditor)
        return m_lastSelStart;
    // With nothing selected QLineEdit reports a selection start of -1, so the cursor position is
    // given instead.
    return m_lineEditor->hasSelectedText() ? m_lineEditor->selectionStart() : m_lineEditor->cursorPosition();
}

int CVSFlexGrid::editSelLength() const
{
    return m_lineEditor ? int(m_lineEditor->selectedText().size()) : m_lastSelLength;
}

void CVSFlexGrid::setEditSel(int start, int length)
{
    if (m_lineEditor)
        m_lineEditor->setSelection(start, length);
}

void CVSFlexGrid::setEditSelText(const QString &text)
{
    // Replaces the selected text, or inserts at the cursor when nothing is selected.
    if (m_lineEditor)
        m_lineEditor->insert(text);
}

// Goes through beforeEdit and afterEdit without startEdit or validateEdit, as no text is entered.
// Returns true when the state was switched.
bool CVSFlexGrid::toggleCheck(int row, int col)
{
    const int state = cellChecked(row, col);
    if (m_editable == FlexGrid::EditNone || state == FlexGrid::NoCheckBox || row < m_fixedRows || col < m_fixedCols)
        return false;
    bool cancel = false;
    Q_EMIT beforeEdit(row, col, &cancel);
    if (cancel)
        return false;
    setCellChecked(row, col, state == FlexGrid::Checked ? FlexGrid::Unchecked : FlexGrid::Checked);
    // No editor opened: an owner that copies the editor's text back gets the cell's own.
    m_lastEditText = textMatrix(row, col);
    Q_EMIT afterEdit(row, col);
    return true;
}

// ---- input --------------------------------------------------------------------------------

int CVSFlexGrid::shiftState(Qt::KeyboardModifiers modifiers)
{
    // The bits add up: Shift with Alt gives 1 + 4 = 5.
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) | (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0)
        | (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

void CVSFlexGrid::mousePressEvent(QMouseEvent *event)
{
    // The viewport starts beside and below the headers, while cellAt() and cellRect() work in grid
    // coordinates.
    const QPoint gridPos = viewport()->mapTo(this, event->position().toPoint());
    trackMouse(gridPos);
    m_pressOnButton = false;
    if (event->button() == Qt::LeftButton && validCell(m_mouseRow, m_mouseCol)) {
        // Copied because handlers called below may lead to the mouse being tracked anew, which
        // changes the members.
        const int row = m_mouseRow;
        const int col = m_mouseCol;
        const bool buttonHit = column(col).comboList == u"..." && buttonRect(cellRect(row, col)).contains(gridPos);
        if (buttonHit) {
            m_pressOnButton = true;
            // The cell becomes current before the signal, so a handler that reads row() and col()
            // gets the one whose button was pressed.
            setCurrentCell(row, col);
            Q_EMIT cellButtonClick(row, col);
            event->accept();
            return;
        }
        if (hasComboArrow(row, col) && buttonRect(cellRect(row, col)).contains(gridPos)) {
            // The list opens with this one click; the owner's before-edit still decides,
            // and a choice runs the validate and after-edit events as any edit does.
            m_pressOnButton = true;
            setCurrentCell(row, col);
            if (edit(cell(row, col), AllEditTriggers, nullptr))
                if (auto *combo = qobject_cast<QComboBox *>(m_editor))
                    combo->showPopup();
            event->accept();
            return;
        }
        QTableView::mousePressEvent(event);
        // The whole cell reacts, not just the box. The base class has already handled the press,
        // so the cell is current when the owner is asked.
        if (cellChecked(row, col) != FlexGrid::NoCheckBox)
            toggleCheck(row, col);
        return;
    }
    QTableView::mousePressEvent(event);
}

void CVSFlexGrid::mouseMoveEvent(QMouseEvent *event)
{
    trackMouse(viewport()->mapTo(this, event->position().toPoint()));
    QTableView::mouseMoveEvent(event);
}

void CVSFlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // A press on a button or arrow was kept from the base class, so its release is kept back too.
    // The owner still gets mouseUp, but no click.
    if (!m_pressOnButton)
        QTableView::mouseReleaseEvent(event);
    const QPoint gridPos = viewport()->mapTo(this, event->position().toPoint());
    trackMouse(gridPos);
    Q_EMIT mouseUp(mouseButtonCode(event->button()), shiftState(event->modifiers()), gridPos.x(), gridPos.y());
    if (event->button() == Qt::LeftButton && !m_pressOnButton)
        Q_EMIT click();
    m_pressOnButton = false;
}

// Qt sends this in place of the second press, and a release follows it, so away from the buttons
// the owner sees click, dblClick, click.
void CVSFlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    trackMouse(viewport()->mapTo(this, event->position().toPoint()));
    // The second press of a double click toggles a check box as the first did.
    if (event->button() == Qt::LeftButton && cellChecked(m_mouseRow, m_mouseCol) != FlexGrid::NoCheckBox)
        toggleCheck(m_mouseRow, m_mouseCol);
    Q_EMIT dblClick();
    QTableView::mouseDoubleClickEvent(event);
}

void CVSFlexGrid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    // A handler swallows the key by setting it to 0. Another value affects just the space test
    // below, since the view receives the event as it came.
    Q_EMIT keyDown(&key, shiftState(event->modifiers()));
    if (key == 0) {
        event->accept();
        return;
    }
    // Space ticks a check box from the keyboard as a click does.
    if (key == Qt::Key_Space && !m_editor && cellChecked(row(), col()) != FlexGrid::NoCheckBox) {
        toggleCheck(row(), col());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Handles the corner and both header viewports, whose events do not reach the grid's own mouse
// handlers.
bool CVSFlexGrid::eventFilter(QObject *watched, QEvent *event)
{
    const bool isCorner = watched == m_corner;
    const bool isHeader = watched == m_topHeader->viewport() || watched == m_leftHeader->viewport();
    if (isCorner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        painter.setFont(font());
        FlexHeaderView::paintCorner(&painter, m_corner->rect(), *this);
        // Stops the event here, so the button does not paint itself over the grid's drawing.
        return true;
    }
    if (!isCorner && !isHeader)
        return QTableView::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        trackMouse(widget->mapTo(this, mouse->position().toPoint()));
        // From here to the release, section sizes are taken as set by the user. m_resizedCol stays
        // -1 if nothing is resized, which marks a plain click.
        m_userResized = true;
        m_resizedCol = -1;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint gridPos = widget->mapTo(this, mouse->position().toPoint());
        m_userResized = false;
        // A release that ends a resize reports afterUserResize instead of mouseUp and click, so
        // dragging a border is not taken for a click on the heading. The -1 stands in the row's
        // place, as a column was resized.
        if (m_resizedCol >= 0) {
            const int col = m_resizedCol;
            m_resizedCol = -1;
            Q_EMIT afterUserResize(-1, col);
            break;
        }
        trackMouse(gridPos);
        Q_EMIT mouseUp(mouseButtonCode(mouse->button()), shiftState(mouse->modifiers()), gridPos.x(), gridPos.y());
        if (mouse->button() == Qt::LeftButton)
            Q_EMIT click();
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        trackMouse(widget->mapTo(this, mouse->position().toPoint()));
        Q_EMIT dblClick();
        break;
    }
    default:
        break;
    }
    // Mouse events on the corner end here, so the button does not react itself. Those on the
    // headers pass on, because the headers need them for dragging borders.
    return isCorner && event->type() != QEvent::Paint && dynamic_cast<QMouseEvent *>(event) != nullptr;
}
