/*
 * Paints fills directly and outlines in two stages: an element's outline entries are walked by a
 * dash pen into a path, and that path is stroked with a solid pen. Rectangles and round rectangles
 * first shift end points of their local outline copy so that wide strokes close, while a line
 * feeds its two end points straight to the dash pen. Line style 255 means no outline. Painter
 * changes stay between save and restore, and fills come before outlines so that the stroke lies on
 * top.
 */
#include "ShapePainter.h"

#include "CGLine.h"
#include "CGOval.h"
#include "CGRRect.h"
#include "DashPen.h"

#include <QPainter>
#include <QPen>

#include <vector>

QPainterPath ShapePainter::dashedOutline(const Outline &outline, int lineWidth, int lineStyle)
{
    QPainterPath path;
    // The pen adds its dashes to path as it moves, so path has to exist before the pen.
    DashPen pen(path);
    std::vector<int> pattern;
    DashPatternForStyle(pattern, lineWidth, lineStyle);
    pen.setPattern(pattern);
    // An empty outline gives -1 here and the loop does not run.
    const int defined = outline.count - 1; // the trailing closing entry is not walked
    for (int i = 0; i < defined; ++i) {
        const POINT &p = outline.points[size_t(i)];
        switch (outline.types[size_t(i)]) {
        case PolyDrawType::MoveTo:
            pen.moveTo(p.x, p.y);
            break;
        case PolyDrawType::LineTo:
            pen.lineTo(p.x, p.y);
            break;
        case PolyDrawType::BezierTo:
            // A curve takes three entries: two control points and the end. An incomplete group at
            // the end draws nothing, yet its entries are still skipped.
            if (i + 2 < defined) {
                const POINT &c2 = outline.points[size_t(i) + 1];
                const POINT &e = outline.points[size_t(i) + 2];
                pen.bezierTo(p.x, p.y, c2.x, c2.y, e.x, e.y);
            }
            i += 2;
            break;
        default:
            break;
        }
    }
    return path;
}

void ShapePainter::strokeOutline(QPainter &painter, const QPainterPath &path, COLORREF color, int lineWidth)
{
    // The gaps are already in the path, so the pen is solid. Flat caps keep each dash at its
    // laid-out length, where square or round ones would eat into the gaps.
    QPen pen(toQColor(color), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.strokePath(path, pen);
}

void ShapePainter::drawRectangleOutline(QPainter &painter, const CGBase &e, const DesignState &state)
{
    if (e.lineStyle == 255)
        return;
    Outline outline;
    e.GetOutline(outline);
    // The closing corner of a wide outline would show a notch: start the figure a
    // little to the left and end it a little higher, so the corner is covered.
    const int c = (e.lineWidth - 1) >> 1;
    // Entry count - 2 is the last one walked. With a line width of 5, c is 2: the end rises by 2
    // and the start moves 2 to the left.
    if (outline.count >= 2) {
        outline.points[size_t(outline.count - 2)].y -= c;
        outline.points[0].x -= c;
    }
    strokeOutline(painter, dashedOutline(outline, e.lineWidth, e.lineStyle), e.GetLineColor(state), e.lineWidth);
}

void ShapePainter::drawRectangle(QPainter &painter, const CGBase &e, const DesignState &state)
{
    painter.save();
    if (e.fill)
        painter.fillRect(QRectF(e.x, e.y, e.width, e.height), toQColor(e.GetFillColor(state)));
    drawRectangleOutline(painter, e, state);
    painter.restore();
}

void ShapePainter::drawRoundRect(QPainter &painter, const CGRRect &e, const DesignState &state)
{
    painter.save();
    Outline outline;
    e.GetOutline(outline);
    if (e.fill) {
        // The inner save and restore confine the clip to the fill; left in place, it would also
        // cut off the part of the outline outside the fill region.
        painter.save();
        painter.setClipPath(outline.fillRegion, Qt::IntersectClip);
        painter.fillRect(QRectF(e.x, e.y, e.width, e.height), toQColor(e.GetFillColor(state)));
        painter.restore();
    }
    if (e.lineStyle != 255) {
        // The figure closes on the left edge; lift the closing point so a wide
        // outline meets itself.
        if (outline.count >= 2)
            outline.points[size_t(outline.count - 2)].y -= e.lineWidth / 2;
        strokeOutline(painter, dashedOutline(outline, e.lineWidth, e.lineStyle), e.GetLineColor(state), e.lineWidth);
    }
    painter.restore();
}

void ShapePainter::drawOval(QPainter &painter, const CGOval &e, const DesignState &state)
{
    painter.save();
    if (e.fill) {
        const QColor fill = toQColor(e.GetFillColor(state));
        // The one-unit pen in the fill colour widens the painted oval by half a unit all round.
        painter.setPen(QPen(fill, 1));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(e.x, e.y, e.width, e.height));
    }
    if (e.lineStyle != 255) {
        Outline outline;
        e.GetOutline(outline);
        strokeOutline(painter, dashedOutline(outline, e.lineWidth, e.lineStyle), e.GetLineColor(state), e.lineWidth);
    }
    painter.restore();
}

void ShapePainter::drawLine(QPainter &painter, const CGLine &e, const DesignState &state)
{
    // A line has no fill; with no outline it shows nothing.
    if (e.lineStyle == 255)
        return;
    // Saving only after the early return keeps save and restore paired.
    painter.save();
    QPainterPath path;
    DashPen pen(path);
    std::vector<int> pattern;
    DashPatternForStyle(pattern, e.lineWidth, e.lineStyle);
    pen.setPattern(pattern);
    const POINT a = e.startPoint();
    const POINT b = e.endPoint();
    pen.moveTo(a.x, a.y);
    pen.lineTo(b.x, b.y);
    strokeOutline(painter, path, e.GetLineColor(state), e.lineWidth);
    painter.restore();
}
