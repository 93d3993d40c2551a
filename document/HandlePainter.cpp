/*
 * Draws a selection handle at a constant pixel size whatever the zoom, by mapping only its centre
 * through the painter's transform. The handle's index picks the shape: below 8 a square, 8 a
 * circle, above 8 a diamond.
 */
#include "HandlePainter.h"

#include "CGBase.h"
#include "CGTrack.h"
#include "CGTrackOwner.h"
#include "ModelCodes.h"
#include "ShapePainter.h"

#include <QPainter>
#include <QPolygon>

COLORREF HandlePainter::primaryHandleColor(int panel)
{
    switch (panel) {
    case Panel::Colour:
        return 0xFF3232;
    case Panel::Black:
        return 0x000000;
    case Panel::Overlay:
        return 0x909090;
    default:
        return 0xFFFFFF;
    }
}

void HandlePainter::drawHandle(QPainter &painter, const CGTrackBar &handle)
{
    if (!handle.shown || handle.look == HandleLook::Disabled)
        return;
    // Must come before resetTransform, which discards the mapping from card to device.
    const QPoint c = painter.transform().map(QPointF(handle.x, handle.y)).toPoint();
    painter.save();
    painter.resetTransform();
    const bool special = handle.index >= 9;
    // Both corners are inclusive: the box spans 9 pixels a side from -4 to +4, or 8 for a special
    // handle.
    const QRect box(QPoint(c.x() - (special ? 3 : 4), c.y() - (special ? 3 : 4)), QPoint(c.x() + 4, c.y() + 4));
    if (handle.index < 8) {
        COLORREF fill = 0xFFFFFF;
        if (handle.look == HandleLook::Primary) {
            // Any link of this chain may be null; the colour is then that of panel 0.
            const CGTrackOwner *owner = handle.owner ? handle.owner->owner() : nullptr;
            const CGBase *e = owner ? owner->trackElement() : nullptr;
            fill = primaryHandleColor(e ? e->panel : 0);
        }
        painter.fillRect(box, ShapePainter::toQColor(fill));
        painter.setBrush(Qt::NoBrush);
        // The outline uses the caller's pen, as this branch sets none.
        painter.drawRect(box);
    } else if (handle.index == 8) {
        painter.setPen(QPen(Qt::black));
        painter.setBrush(QColor(255, 255, 0));
        painter.drawEllipse(box);
    } else {
        const QPoint m = box.center();
        painter.setPen(QPen(Qt::black));
        painter.setBrush(QColor(255, 255, 0));
        painter.drawPolygon(QPolygon({QPoint(m.x(), m.y() - 4), QPoint(m.x() + 4, m.y()), QPoint(m.x(), m.y() + 4),
                                      QPoint(m.x() - 4, m.y())}));
    }
    painter.restore();
}
