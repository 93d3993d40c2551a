/*
 * Measures the distance to an ellipse filling the element's rectangle, builds its outline from
 * Bezier curves and leaves drawing to ShapePainter.
 */
#include "CGOval.h"

#include "CDistance.h"
#include "ShapePainter.h"

#include <algorithm>
#include <cmath>

namespace {
// Half the circle constant 0.5522847498 of a quarter-circle Bezier.
constexpr double HalfKappa = 0.2761423749154;
} // namespace

int CGOval::GetDistance(int px, int py) const
{
    if (isFarAway(px, py))
        return 1000;
    // For an odd size the radius takes the larger half: width 101 gives a centre at x + 50 and a
    // radius of 51.
    const EllipseFrame e{x + width / 2, y + height / 2, width - width / 2, height - height / 2};
    if (fill && EllipseContains(e, px, py))
        return 0;
    // Half the line width belongs to the stroke, so distance 5 with line width 4 gives 3, and a
    // point on the stroke gives 0.
    return std::max(EllipseDistance(e, px, py) - (lineWidth >> 1), 0);
}

void CGOval::Draw(QPainter &painter, const DesignState &state) const
{
    ShapePainter::drawOval(painter, *this, state);
}

int CGOval::GetOutline(Outline &out) const
{
    const RECT b = rect();
    const int kw = int(std::trunc(width * HalfKappa));
    const int kh = int(std::trunc(height * HalfKappa));
    const int cx = (b.left + b.right) / 2;
    const int cy = (b.top + b.bottom) / 2;
    out = Outline{};
    // One start point and four curves of three points each, from the left middle over the top and
    // back.
    out.add(b.left, cy, PolyDrawType::MoveTo);
    out.add(b.left, cy - kh, PolyDrawType::BezierTo);
    out.add(cx - kw, b.top, PolyDrawType::BezierTo);
    out.add(cx, b.top, PolyDrawType::BezierTo);
    out.add(cx + kw, b.top, PolyDrawType::BezierTo);
    out.add(b.right, cy - kh, PolyDrawType::BezierTo);
    out.add(b.right, cy, PolyDrawType::BezierTo);
    out.add(b.right, cy + kh, PolyDrawType::BezierTo);
    out.add(cx + kw, b.bottom, PolyDrawType::BezierTo);
    out.add(cx, b.bottom, PolyDrawType::BezierTo);
    out.add(cx - kw, b.bottom, PolyDrawType::BezierTo);
    out.add(b.left, cy + kh, PolyDrawType::BezierTo);
    out.add(b.left, cy, PolyDrawType::BezierTo);
    out.close(PolyDrawType::BezierTo | PolyDrawType::CloseFigure);
    out.buildRegions(lineWidth);
    return out.count;
}
