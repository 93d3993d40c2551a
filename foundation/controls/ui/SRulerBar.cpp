/*
 * Paints a millimetre scale from state that is set from outside, so each paint works everything
 * out anew from zoom, resolution and scroll origin. It first finds the visible stretch in card
 * dots, then layers the white band, the ticks with their labels and last the marker, which inverts
 * what lies beneath it. Card dots become device pixels through two converters in paintEvent();
 * marker positions are device pixels already and just get the origin added. A marker move repaints
 * two thin strips, not the whole ruler.
 */
#include "SRulerBar.h"

#include "ControlIds.h"

#include "foundation/controls/RulerScale.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

// tickSpacing() measures with the same font that paintEvent() draws with, so its crowding test
// fits the labels.
QFont labelFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(9); // labels are 9 pixels high at every zoom
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

// m_horizontal starts as the opposite value so that setHorizontal() does not return early and the
// size limits get set.
SRulerBar::SRulerBar(bool horizontal, QWidget *parent, int controlId) : QWidget(parent), m_horizontal(!horizontal)
{
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setCursor(Qt::ArrowCursor);
    if (controlId)
        ControlIds::set(this, controlId);
    setHorizontal(horizontal);
    // Both corners belong to the rectangle: 21 to 999 by 0 to 20 gives 979 by 21 pixels.
    if (horizontal)
        setGeometry(QRect(QPoint(21, 0), QPoint(999, 20)));
    else
        setGeometry(QRect(QPoint(0, 21), QPoint(20, 999)));
}

void SRulerBar::setHorizontal(bool horizontal)
{
    if (horizontal == m_horizontal)
        return;
    m_horizontal = horizontal;
    if (horizontal) {
        // The limits of the other orientation are released first; otherwise width and height would
        // both stay pinned to kThickness.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setFixedHeight(kThickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setFixedWidth(kThickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    update();
}

float SRulerBar::dotsPerMillimetre() const
{
    return RulerScale::dotsPerMillimetre(m_horizontal ? resolutionX : resolutionY);
}

float SRulerBar::tickSpacing() const
{
    float d = dotsPerMillimetre();
    // Where 1000 dots cover less than a label, ticks every 5 mm keep the ruler readable.
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(QStringLiteral("888")) + 2;
    // At zoom 1 the 1000 dots cover 10 pixels, at zoom 5 they cover 50.
    if (zoom >= 1 && 1000LL * zoom / 100 < labelWidth)
        d *= 5;
    return d;
}

void SRulerBar::paintEvent(QPaintEvent *)
{
    if (zoom < 1)
        return;
    QPainter painter(this);
    const QPalette &pal = palette();

    // Card dots to device pixels: dot * zoom / 100 plus the view's drawing origin.
    const int originX = m_horizontal ? scrollOriginX : 0;
    const int originY = m_horizontal ? 0 : scrollOriginY + kThickness;
    // Mirrored for right-to-left languages: the card's left edge is at the right.
    const bool mirrored = m_horizontal && layoutDirection() == Qt::RightToLeft;
    auto toDeviceX = [&](double dots) {
        // Dot 300 at zoom 50 with origin 10 lands on 150 + 10 = 160; mirrored in a ruler 500
        // pixels wide it lands on 499 - 160 = 339.
        const int x = int(std::lround(dots * zoom / 100.0)) + originX;
        return mirrored ? width() - 1 - x : x;
    };
    auto toDeviceY = [&](double dots) { return int(std::lround(dots * zoom / 100.0)) + originY; };
    auto toDots = [&](int device, int origin) { return int((long long)(device - origin) * 100 / zoom); };

    QRect client = rect();
    if (!m_horizontal)
        client.setTop(client.top() + kThickness);
    // Taken without mirroring: mirrored positions run over the same 0 to width() - 1, so the
    // visible stretch of dots is the same. The + 1 makes the right end exclusive.
    const int cLeft = toDots(client.left(), originX), cRight = toDots(client.right() + 1, originX);
    const auto band = [&](QPoint a, QPoint b) { return QRect(a, b).normalized(); };
    const int cTop = toDots(client.top(), originY), cBottom = toDots(client.bottom() + 1, originY);

    // The selection's extent as a white band.
    if (markedRange.right > markedRange.left || markedRange.bottom > markedRange.top) {
        painter.setPen(QPen(pal.color(QPalette::Dark), 0));
        painter.setBrush(Qt::white);
        // The range's far end is exclusive, so it is drawn one pixel back towards the near end,
        // which is to the right when mirrored. band() then puts the swapped corners in order.
        const int inward = mirrored ? 1 : -1;
        const QRect extent = m_horizontal
            ? band(QPoint(toDeviceX(markedRange.left), toDeviceY(cTop + 3)),
                   QPoint(toDeviceX(markedRange.right) + inward, toDeviceY(cBottom - 1) - 1))
            : band(QPoint(toDeviceX(cLeft + 3), toDeviceY(markedRange.top)),
                   QPoint(toDeviceX(cRight - 1) - 1, toDeviceY(markedRange.bottom) - 1));
        painter.drawRect(extent);
    }

    const float spacing = tickSpacing();
    // Labels stay in millimetres: with ticks every 5 mm, tick 10 reads "50".
    const int labelStep = spacing > dotsPerMillimetre() ? 5 : 1;
    // In card dots, not pixels: 21 pixels are 21 dots at zoom 100 and 42 at zoom 50, so tick
    // lengths are scaled back when drawn.
    const int thickness = m_horizontal ? cBottom - cTop : cRight - cLeft;
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(QPen(pal.color(QPalette::WindowText), 0));
    painter.setBrush(Qt::NoBrush);
    const auto ticks = m_horizontal ? RulerScale::ticks(spacing, cLeft, cRight) : RulerScale::ticks(spacing, cTop, cBottom);
    for (const RulerTick &tick : ticks) {
        const int from = tick.startAcross(thickness);
        if (m_horizontal) {
            const int x = toDeviceX(tick.position);
            painter.drawLine(x, toDeviceY(cTop + from), x, toDeviceY(cTop + thickness));
        } else {
            const int y = toDeviceY(tick.position);
            painter.drawLine(toDeviceX(cLeft + from), y, toDeviceX(cLeft + thickness), y);
        }
        if (tick.kind != RulerTick::Labelled)
            continue;
        const QString label = QString::number(tick.index * labelStep);
        const int w = metrics.horizontalAdvance(label);
        if (m_horizontal) {
            // Centred on the tick, its top 2 dots from the edge.
            painter.drawText(toDeviceX(tick.position) - w / 2, toDeviceY(2) + metrics.ascent(), label);
        } else {
            // Reads downwards, centred on the tick, 2 dots from the edge.
            painter.save();
            painter.translate(toDeviceX(2), toDeviceY(tick.position));
            painter.rotate(90);
            // After the quarter turn, negative y points right, so the baseline moves inwards by
            // the descent and the lowest strokes end at the 2-dot margin.
            painter.drawText(-w / 2, -metrics.descent(), label);
            painter.restore();
        }
    }
    // Drawn last, because it inverts the pixels already painted.
    drawMarker(painter);
}

// The one-pixel strip that the marker can touch, across the whole ruler; SetMarkerPos() uses it to
// repaint and drawMarker() to find the mirrored x.
QRect SRulerBar::markerRect(int x, int y) const
{
    if (m_horizontal && layoutDirection() == Qt::RightToLeft)
        return QRect(width() - 1 - (scrollOriginX + x), 0, 1, height());
    if (m_horizontal)
        return QRect(scrollOriginX + x, 0, 1, height());
    return QRect(0, scrollOriginY + kThickness + y, width(), 1);
}

void SRulerBar::drawMarker(QPainter &painter) const
{
    if (m_markerX == kNoMarker && m_markerY == kNoMarker)
        return;
    // Three inverted runs across the ruler, so the marker shows on ticks and band alike.
    const int t = m_horizontal ? height() : width();
    // For the 21-pixel thickness the integer divisions give the runs 3 to 7, 10 to 11 and 15 to
    // 19, with gaps between them.
    const struct { int from, length; } runs[] = {{t / 8 + 1, 2 * t / 8}, {4 * t / 8, t / 8}, {6 * t / 8, 2 * t / 8}};
    painter.save();
    // This mode inverts the destination and ignores the source, so the black passed to fillRect()
    // does not show.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const auto &run : runs) {
        if (m_horizontal)
            painter.fillRect(QRect(markerRect(m_markerX, m_markerY).left(), run.from, 1, run.length), Qt::black);
        else
            painter.fillRect(QRect(run.from, scrollOriginY + kThickness + m_markerY, run.length, 1), Qt::black);
    }
    painter.restore();
}

void SRulerBar::SetMarkerPos(int x, int y)
{
    if (!isVisible() || zoom < 1 || (x == m_markerX && y == m_markerY))
        return;
    // The old strip is worked out before the members change; without it the previous marker line
    // would stay on screen.
    const QRect old = markerRect(m_markerX, m_markerY);
    m_markerX = x;
    m_markerY = y;
    update(old);
    update(markerRect(x, y));
}
