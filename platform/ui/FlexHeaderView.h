#pragma once

// The fixed part of a flex grid: across the top the fixed rows of every scrollable
// column, down the left the fixed columns of every scrollable row, each cell drawn
// like the grid's other cells, merged cells as one.

#include <QHeaderView>

class CVSFlexGrid;

class FlexHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    FlexHeaderView(Qt::Orientation orientation, CVSFlexGrid *grid);

    QSize sizeHint() const override;

    // Draws the fixed rows x fixed columns block (the corner) into `rect`.
    static void paintCorner(QPainter *painter, const QRect &rect, const CVSFlexGrid &grid);
    // A fixed column `offset` pixels into `area` from its leading edge.
    static QRect fixedColumnRect(const CVSFlexGrid &grid, const QRect &area, int offset, int width, int top, int height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintTop(QPainter *painter);
    void paintLeft(QPainter *painter);

    CVSFlexGrid *m_grid;
};
