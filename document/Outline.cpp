/*
 * Finishes a point-and-type outline and turns it into painter paths. close must follow the last
 * defined point, because toPath takes the final entry for the trailing one and drops it.
 * buildRegions stores the closed figure, and widenedRegion later derives its wider path from that.
 */
#include "Outline.h"

#include <QPainterPathStroker>

#include <algorithm>

void Outline::close(std::uint8_t type)
{
    if (count > 0) {
        bounds = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
        for (int i = 1; i < count; ++i) {
            bounds.left = std::min(bounds.left, points[size_t(i)].x);
            bounds.top = std::min(bounds.top, points[size_t(i)].y);
            bounds.right = std::max(bounds.right, points[size_t(i)].x);
            bounds.bottom = std::max(bounds.bottom, points[size_t(i)].y);
        }
    }
    // Added after the loop so that its (0, 0) point cannot stretch the bounds.
    add(0, 0, type);
}

QPainterPath Outline::toPath() const
{
    QPainterPath path;
    const int defined = count - 1;
    for (int i = 0; i < defined; ++i) {
        const POINT &p = points[size_t(i)];
        switch (types[size_t(i)]) {
        case PolyDrawType::MoveTo:
            path.moveTo(p.x, p.y);
            break;
        case PolyDrawType::LineTo:
            path.lineTo(p.x, p.y);
            break;
        case PolyDrawType::BezierTo:
            if (i + 2 < defined) {
                const POINT &c2 = points[size_t(i) + 1];
                const POINT &e = points[size_t(i) + 2];
                path.cubicTo(p.x, p.y, c2.x, c2.y, e.x, e.y);
            }
            // A curve takes three entries, two controls and the end: from i = 1 it reads 1, 2 and
            // 3, and the loop goes on at 4.
            i += 2;
            break;
        default:
            break;
        }
    }
    path.closeSubpath();
    return path;
}

void Outline::buildRegions(int lineWidth)
{
    fillRegion = toPath();
    m_regionLineWidth = lineWidth;
    // Drops the cached widened path, which belongs to the former figure and width.
    m_widened = false;
    hasRegions = true;
}

QPainterPath Outline::widenedRegion() const
{
    if (!hasRegions)
        return {};
    if (!m_widened) {
        QPainterPathStroker stroker;
        // The stroke is centred on the outline, so line width 2 gives 6, or 3 units to either
        // side.
        stroker.setWidth(m_regionLineWidth + 4);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        m_widenedRegion = stroker.createStroke(fillRegion).united(fillRegion);
        m_widened = true;
    }
    return m_widenedRegion;
}
