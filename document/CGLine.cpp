/*
 * Measures how far a point lies from a line element and leaves drawing to ShapePainter. Both ends
 * come from the rectangle and the flips.
 */
#include "CGLine.h"

#include "CDistanceLine.h"
#include "ShapePainter.h"

POINT CGLine::startPoint() const
{
    const RECT r = rect();
    return POINT{flipX ? r.right : r.left, flipY ? r.bottom : r.top};
}

POINT CGLine::endPoint() const
{
    const RECT r = rect();
    return POINT{flipX ? r.left : r.right, flipY ? r.top : r.bottom};
}

int CGLine::GetDistance(int px, int py) const
{
    // A point that is far away gets 1000 without the exact calculation.
    if (isFarAway(px, py))
        return 1000;
    const POINT a = startPoint();
    const POINT b = endPoint();
    return CDistanceLine(a.x, a.y, b.x, b.y, lineWidth).GetDistance(px, py);
}

void CGLine::Draw(QPainter &painter, const DesignState &state) const
{
    ShapePainter::drawLine(painter, *this, state);
}
