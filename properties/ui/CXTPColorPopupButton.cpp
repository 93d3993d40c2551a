/*
 * Paints a push button and, on top of it, a colour swatch or checkerboard and a drop-down arrow;
 * setColor supplies what is shown and triggers the repaint.
 */
#include "CXTPColorPopupButton.h"

#include "document/ShapePainter.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace {
// Width kept free at the right for the arrow.
constexpr int DropDownWidth = 24;
constexpr int Square = 8;
} // namespace

CXTPColorPopupButton::CXTPColorPopupButton(QWidget *parent)
    : QPushButton(parent)
{
}

void CXTPColorPopupButton::setColor(COLORREF color, bool hasColor)
{
    m_color = color;
    m_hasColor = hasColor;
    update();
}

QSize CXTPColorPopupButton::sizeHint() const
{
    return {123, 24};
}

void CXTPColorPopupButton::paintEvent(QPaintEvent *event)
{
    // The base class draws the button face first; painting it later would cover the swatch.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(4, 4, -DropDownWidth, -4);
    if (m_hasColor) {
        painter.fillRect(swatch, ShapePainter::toQColor(m_color));
    } else {
        // The outer squares overrun the swatch, so they are clipped and the clip is undone before
        // the frame is drawn.
        painter.save();
        painter.setClipRect(swatch);
        // Squares start 2 pixels in, so the edge shows a partial row and column.
        int row = 0;
        // With the swatch top at 4, the first row starts at -2 and shows only its last 2 pixels;
        // the next starts at 6.
        for (int y = swatch.top() + 2 - Square; y <= swatch.bottom(); y += Square, ++row) {
            int column = 0;
            for (int x = swatch.left() + 2 - Square; x <= swatch.right(); x += Square, ++column) {
                const bool light = (row + column) % 2 == 0;
                painter.fillRect(QRect(x, y, Square, Square), light ? QColor(242, 242, 242) : QColor(192, 192, 192));
            }
        }
        painter.restore();
    }
    painter.setPen(Qt::black);
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(swatch.adjusted(1, 1, -2, -2));

    QStyleOption arrow;
    arrow.initFrom(this);
    // At the hinted size of 123 by 24 the arrow box starts at x 105, y 7.
    arrow.rect = QRect(width() - DropDownWidth + 6, (height() - 10) / 2, 10, 10);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}
