/*
 * Paints a grid's fixed rows and columns inside its header views with the grid's own cell painter.
 * sizeHint makes the band as thick as the fixed rows or columns added together, and the paint
 * methods add up the same sizes again, so both must go through the same pixel helpers to line up.
 * The header supplies positions only for the scrollable sections; fixed ones are placed by running
 * offsets. The block where both bands meet is drawn by the static paintCorner, into a rectangle
 * its caller gives.
 */
#include "FlexHeaderView.h"

#include "CVSFlexGrid.h"
#include "FlexCellDelegate.h"
#include "FlexGridModel.h"

#include <QPainter>

namespace {

int fixedRowPixels(const CVSFlexGrid &grid, int row)
{
    return grid.toPixels(grid.rowHeight(row));
}

int fixedColPixels(const CVSFlexGrid &grid, int col)
{
    // A hidden column counts as 0 pixels, so it adds nothing to the sums and the paint loops skip
    // it.
    return grid.colHidden(col) ? 0 : grid.toPixels(grid.colWidth(col));
}

} // namespace

FlexHeaderView::FlexHeaderView(Qt::Orientation orientation, CVSFlexGrid *grid) : QHeaderView(orientation, grid), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize FlexHeaderView::sizeHint() const
{
    int extent = 0;
    if (orientation() == Qt::Horizontal) {
        for (int row = 0; row < m_grid->fixedRows(); ++row)
            extent += fixedRowPixels(*m_grid, row);
        return {QHeaderView::sizeHint().width(), extent};
    }
    for (int col = 0; col < m_grid->fixedCols(); ++col)
        extent += fixedColPixels(*m_grid, col);
    return {extent, QHeaderView::sizeHint().height()};
}

void FlexHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(m_grid->font());
    if (orientation() == Qt::Horizontal)
        paintTop(&painter);
    else
        paintLeft(&painter);
}

void FlexHeaderView::paintTop(QPainter *painter)
{
    const CVSFlexGrid &grid = *m_grid;
    const auto textAt = [&](int row, int logical) { return grid.gridModel()->index(row, logical).data().toString(); };
    // Columns in their visual order, hidden ones left out; rectangles come from the
    // header, so a right-to-left grid draws mirrored.
    QList<int> columns;
    for (int visual = 0; visual < count(); ++visual) {
        if (!isSectionHidden(logicalIndex(visual)))
            columns.append(logicalIndex(visual));
    }
    const QRect visible = viewport()->rect();
    int top = 0;
    for (int row = 0; row < grid.fixedRows(); ++row) {
        const int height = fixedRowPixels(grid, row);
        // Merging needs both the grid's own switch and the flag of this row.
        const bool merging = grid.mergeCells() && grid.mergeRow(row);
        for (int i = 0; i < columns.size();) {
            // A merged run of equal texts is drawn once over all its columns.
            int end = i + 1;
            // Each text is compared with the first of the run, so A, A, B gives a run of two and a
            // run of one. Without merging, end stays at i + 1.
            while (merging && end < columns.size() && textAt(row, columns[end]) == textAt(row, columns[i]))
                ++end;
            QRect cell;
            // Uniting the rectangles works in both layout directions; right to left, the first
            // column of a run is its rightmost.
            for (int j = i; j < end; ++j)
                cell |= QRect(sectionViewportPosition(columns[j]), top, sectionSize(columns[j]), height);
            // Tested on the whole run, so one that is partly scrolled away is still drawn at its
            // full width.
            if (cell.intersects(visible))
                FlexCellDelegate::paintCell(painter, cell, grid, row, columns[i], true, false);
            i = end;
        }
        top += height;
    }
}

void FlexHeaderView::paintLeft(QPainter *painter)
{
    const CVSFlexGrid &grid = *m_grid;
    const int first = visualIndexAt(0);
    int last = visualIndexAt(viewport()->height() - 1);
    // visualIndexAt gives -1 where no section lies. At the top edge that means there is nothing to
    // draw; at the bottom edge it means the rows end above it, so painting runs to the last one.
    if (first < 0)
        return;
    if (last < 0)
        last = count() - 1;
    for (int visual = first; visual <= last; ++visual) {
        const int row = logicalIndex(visual);
        if (isSectionHidden(row))
            continue;
        const int top = sectionViewportPosition(row);
        const int height = sectionSize(row);
        int offset = 0;
        for (int col = 0; col < grid.fixedCols(); ++col) {
            const int width = fixedColPixels(grid, col);
            if (width > 0)
                FlexCellDelegate::paintCell(painter, fixedColumnRect(grid, viewport()->rect(), offset, width, top, height),
                                            grid, row, col, true, false);
            offset += width;
        }
    }
}

// QRect::right() is left + width - 1, hence the + 1. In an area 100 wide from x 0, a column 30
// wide at offset 20 starts at 20, or at 50 when mirrored.
QRect FlexHeaderView::fixedColumnRect(const CVSFlexGrid &grid, const QRect &area, int offset, int width, int top,
                                      int height)
{
    // Right to left, the fixed columns run from the right edge.
    const int x = grid.isRightToLeft() ? area.right() + 1 - offset - width : area.left() + offset;
    return {x, top, width, height};
}

void FlexHeaderView::paintCorner(QPainter *painter, const QRect &rect, const CVSFlexGrid &grid)
{
    const auto textAt = [&](int row, int col) { return grid.gridModel()->index(row, col).data().toString(); };
    int offset = 0;
    for (int col = 0; col < grid.fixedCols(); ++col) {
        const int width = fixedColPixels(grid, col);
        const bool merging = grid.mergeCells() && grid.mergeCol(col);
        int top = rect.top();
        for (int row = 0; row < grid.fixedRows();) {
            int height = fixedRowPixels(grid, row);
            int next = row + 1;
            // The corner merges downwards within a column, unlike the top band, which merges along
            // a row. The height grows by each equal row, and the loop resumes at the first row
            // after the run.
            while (merging && next < grid.fixedRows() && textAt(next, col) == textAt(row, col))
                height += fixedRowPixels(grid, next++);
            if (width > 0)
                FlexCellDelegate::paintCell(painter, fixedColumnRect(grid, rect, offset, width, top, height), grid, row,
                                            col, true, false);
            top += height;
            row = next;
        }
        offset += width;
    }
}
