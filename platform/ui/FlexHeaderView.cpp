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
    const int first = visualIndexAt(0);
    int last = visualIndexAt(viewport()->width() - 1);
    if (first < 0)
        return;
    if (last < 0)
        last = count() - 1;
    const auto textAt = [&](int row, int visual) {
        return grid.gridModel()->index(row, logicalIndex(visual)).data().toString();
    };
    const auto shown = [&](int visual) { return visual >= 0 && visual < count() && !isSectionHidden(logicalIndex(visual)); };

    int top = 0;
    for (int row = 0; row < grid.fixedRows(); ++row) {
        const int height = fixedRowPixels(grid, row);
        const bool merging = grid.mergeCells() && grid.mergeRow(row);
        for (int visual = first; visual <= last; ++visual) {
            if (!shown(visual))
                continue;
            const QString text = textAt(row, visual);
            // A merged run is drawn once, from its first visible column.
            int start = visual;
            int previous = visual - 1;
            while (merging && previous >= 0 && (!shown(previous) || textAt(row, previous) == text)) {
                if (shown(previous))
                    start = previous;
                --previous;
            }
            if (start != visual && visual != first)
                continue;
            int end = visual;
            int next = visual + 1;
            while (merging && next < count() && (!shown(next) || textAt(row, next) == text)) {
                if (shown(next))
                    end = next;
                ++next;
            }
            const int left = sectionViewportPosition(logicalIndex(start));
            const int right = sectionViewportPosition(logicalIndex(end)) + sectionSize(logicalIndex(end));
            FlexCellDelegate::paintCell(painter, QRect(left, top, right - left, height), grid, row,
                                        logicalIndex(start), true, false);
            visual = end;
        }
        top += height;
    }
}

void FlexHeaderView::paintLeft(QPainter *painter)
{
    const CVSFlexGrid &grid = *m_grid;
    const int first = visualIndexAt(0);
    int last = visualIndexAt(viewport()->height() - 1);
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
        int left = 0;
        for (int col = 0; col < grid.fixedCols(); ++col) {
            const int width = fixedColPixels(grid, col);
            if (width > 0)
                FlexCellDelegate::paintCell(painter, QRect(left, top, width, height), grid, row, col, true, false);
            left += width;
        }
    }
}

void FlexHeaderView::paintCorner(QPainter *painter, const QRect &rect, const CVSFlexGrid &grid)
{
    const auto textAt = [&](int row, int col) { return grid.gridModel()->index(row, col).data().toString(); };
    int left = rect.left();
    for (int col = 0; col < grid.fixedCols(); ++col) {
        const int width = fixedColPixels(grid, col);
        const bool merging = grid.mergeCells() && grid.mergeCol(col);
        int top = rect.top();
        for (int row = 0; row < grid.fixedRows();) {
            int height = fixedRowPixels(grid, row);
            int next = row + 1;
            while (merging && next < grid.fixedRows() && textAt(next, col) == textAt(row, col))
                height += fixedRowPixels(grid, next++);
            if (width > 0)
                FlexCellDelegate::paintCell(painter, QRect(left, top, width, height), grid, row, col, true, false);
            top += height;
            row = next;
        }
        left += width;
    }
}
