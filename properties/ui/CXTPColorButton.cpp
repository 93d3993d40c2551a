/*
 * Paints one colour cell from its colour, gap flags and two highlight states; the setters only
 * store a state and ask for a repaint when it really changes.
 */
#include "CXTPColorButton.h"

#include "document/ShapePainter.h"

#include <QPainter>

CXTPColorButton::CXTPColorButton(COLORREF color, const QString &tooltip, bool topGap, bool bottomGap,
                                 QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_topGap(topGap)
    , m_bottomGap(bottomGap)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // Mouse events pass through to the parent, so the cell never sees hover or clicks itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CXTPColorButton::setCurrent(bool current)
{
    if (m_current != current) {
        m_current = current;
        update();
    }
}

void CXTPColorButton::setPushed(bool pushed)
{
    if (m_pushed != pushed) {
        m_pushed = pushed;
        update();
    }
}

void CXTPColorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The sides keep a 2 pixel margin, but above and below only where a gap is asked for, so other
    // cells of a column join without a break.
    QRect swatch = rect().adjusted(2, m_topGap ? 2 : 0, -2, m_bottomGap ? -2 : 0);
    painter.fillRect(swatch, ShapePainter::toQColor(m_color));
    // When both states are set, the current colour of the frame wins.
    if (m_current || m_pushed) {
        // The current cell in orange, the cell under the mouse in red-orange.
        painter.setPen(m_current ? QColor(242, 148, 54) : QColor(239, 72, 16));
        // drawRect with a one pixel pen reaches one pixel beyond the rectangle's size, hence the
        // -1.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.setPen(QColor(255, 226, 148));
        painter.drawRect(swatch.adjusted(1, 1, -2, -2));
        return;
    }
    painter.setPen(QColor(197, 197, 197));
    painter.drawLine(swatch.topLeft(), swatch.bottomLeft());
    painter.drawLine(swatch.topRight(), swatch.bottomRight());
    if (m_topGap)
        painter.drawLine(swatch.topLeft(), swatch.topRight());
    if (m_bottomGap)
        painter.drawLine(swatch.bottomLeft(), swatch.bottomRight());
}
