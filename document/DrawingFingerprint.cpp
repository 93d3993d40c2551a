/*
 * A paint device that produces no pixels: its engine feeds state changes and drawing calls into a
 * 64-bit hash and gathers the device area they may touch. updateState also keeps the transform and
 * pen width, because the drawing calls that follow need them to work out their reach. Hash and
 * reach pile up over several painters until takeValue and takeReach hand them out, and each of
 * these restarts only its own part. Images count by cache key, not by pixels.
 */
#include "DrawingFingerprint.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <cmath>
#include <cstring>

namespace {

// A 64-bit hash fed eight bytes at a time (a barcode's modules alone bring thousands
// of values per paint). Each step is one-to-one in the value so far and in the word fed,
// so two feeds that differ in a single word always differ.
class Hash
{
public:
    void bytes(const void *data, std::size_t size)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (; size >= 8; p += 8, size -= 8) {
            std::uint64_t word;
            // Copying the word out avoids any demand on the alignment of the data.
            std::memcpy(&word, p, 8);
            mix(word);
        }
        // Empty input leaves no trace in the hash, so callers with data of varying length feed the
        // length first.
        if (size == 0)
            return;
        // The last bytes with their count in the top byte, so shorter tails stay apart.
        std::uint64_t tail = std::uint64_t(size) << 56;
        // At most seven bytes are copied. On a little-endian machine the count survives in the top
        // byte: 01 02 03 becomes 0x0300000000030201.
        std::memcpy(&tail, p, size);
        mix(tail);
    }
    template <typename T>
    void value(const T &v)
    {
        // The object's raw bytes are hashed, so a type with padding would bring in undefined
        // bytes. Floating-point values count by their bits, which makes 0.0 and -0.0 differ.
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void text(const QString &s)
    {
        // The length keeps neighbouring texts apart: "ab" then "c" does not feed the same words as
        // "a" then "bc".
        value(s.size());
        bytes(s.constData(), std::size_t(s.size()) * sizeof(QChar));
    }
    void rect(const QRectF &r)
    {
        value(r.x());
        value(r.y());
        value(r.width());
        value(r.height());
    }
    void transform(const QTransform &t)
    {
        for (qreal v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
            value(v);
    }
    void path(const QPainterPath &path)
    {
        value(int(path.fillRule()));
        // The count marks where the path ends, so its elements cannot run into whatever is fed
        // next.
        value(path.elementCount());
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            value(int(e.type));
            value(e.x);
            value(e.y);
        }
    }
    void brush(const QBrush &brush)
    {
        value(int(brush.style()));
        value(brush.color().rgba64());
        transform(brush.transform());
        if (brush.style() == Qt::TexturePattern) {
            // A cache key stands for the pixels without reading them. Two separately built images
            // with equal pixels have different keys and therefore count as different.
            value(brush.textureImage().cacheKey());
            value(brush.texture().cacheKey());
        } else if (brush.gradient()) {
            // Gradients are small: their stream form holds every stop and coordinate.
            QByteArray stream;
            QDataStream out(&stream, QIODevice::WriteOnly);
            out << brush;
            bytes(stream.constData(), std::size_t(stream.size()));
        }
    }
    void pen(const QPen &pen)
    {
        value(int(pen.style()));
        value(pen.widthF());
        value(int(pen.capStyle()));
        value(int(pen.joinStyle()));
        value(pen.miterLimit());
        value(pen.dashOffset());
        value(pen.isCosmetic());
        // Only a custom style needs its dashes listed; the built-in styles are already told apart
        // by the style number.
        const QList<qreal> dashes = pen.style() == Qt::CustomDashLine ? pen.dashPattern() : QList<qreal>();
        value(dashes.size());
        for (qreal d : dashes)
            value(d);
        brush(pen.brush());
    }
    std::uint64_t result() const { return m_value; }
    void restart() { m_value = kStart; }

private:
    void mix(std::uint64_t word)
    {
        // The multiplier has to stay odd: only then can the product be undone modulo 2^64, so that
        // no two values fall together. The shift below brings high bits down, since a
        // multiplication carries changes upwards only.
        m_value = (m_value ^ word) * 0x9E3779B97F4A7C15ULL;
        m_value ^= m_value >> 29;
    }
    static constexpr std::uint64_t kStart = 0xcbf29ce484222325ULL;
    std::uint64_t m_value = kStart;
};

} // namespace

// Records instead of painting. Each drawing call first feeds a number of its own, so equal
// coordinates given to a rectangle and an ellipse hash differently, then its data, and passes its
// bounds to reach(). The integer and floating-point overloads have different numbers too, so the
// same shape drawn through the other one gives another hash.
class DrawingFingerprint::Engine : public QPaintEngine
{
public:
    // Claiming all features makes QPainter pass operations on as they are rather than emulate some
    // of them with other calls.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Only the copies of painter state go back to their defaults; hash and reach carry on from
    // earlier painters. Returning false would keep the painter from becoming active.
    bool begin(QPaintDevice *) override
    {
        hash.value(0xB1u); // each painter starts from its default state
        matrix = QTransform();
        penWidth = 1;
        cosmeticPen = false;
        return true;
    }
    bool end() override
    {
        hash.value(0xE1u);
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    // QPainter reports only what has changed, so only the groups flagged dirty are read. The flags
    // go in first and tell which groups follow. Since the changes themselves are hashed, paintings
    // that look alike but set their state in different steps can have different values.
    void updateState(const QPaintEngineState &state) override
    {
        const QPaintEngine::DirtyFlags dirty = state.state();
        hash.value(int(dirty));
        if (dirty & DirtyPen) {
            hash.pen(state.pen());
            const QPen pen = state.pen();
            // Without a pen the outline adds nothing to the reach. Otherwise the width counts as
            // at least 1, because a pen of width 0 still draws a line one pixel wide.
            penWidth = pen.style() == Qt::NoPen ? 0.0 : std::max<qreal>(pen.widthF(), 1.0);
            cosmeticPen = pen.isCosmetic();
        }
        if (dirty & DirtyBrush)
            hash.brush(state.brush());
        if (dirty & DirtyBrushOrigin) {
            hash.value(state.brushOrigin().x());
            hash.value(state.brushOrigin().y());
        }
        if (dirty & DirtyFont) {
            const QFont font = state.font();
            // The settings below change how glyphs come out, so they are fed one by one instead of
            // relying on the key to tell them apart.
            hash.text(font.key());
            hash.value(font.pixelSize());
            hash.value(font.pointSizeF());
            hash.value(int(font.styleStrategy()));
            hash.value(int(font.hintingPreference()));
            hash.value(font.letterSpacing());
            hash.value(font.wordSpacing());
            hash.value(font.stretch());
            hash.value(int(font.capitalization()));
            hash.value(font.kerning());
        }
        if (dirty & DirtyBackground)
            hash.brush(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            hash.value(int(state.backgroundMode()));
        if (dirty & DirtyTransform) {
            hash.transform(state.transform());
            // reach() maps with this copy, so it has to follow each transform change before the
            // next drawing call.
            matrix = state.transform();
        }
        // Clips enter the hash but do not cut down the reach, which may therefore be larger than
        // what is visible, not smaller.
        if (dirty & DirtyClipRegion) {
            hash.value(int(state.clipOperation()));
            for (const QRect &r : state.clipRegion())
                hash.rect(QRectF(r));
        }
        if (dirty & DirtyClipPath) {
            hash.value(int(state.clipOperation()));
            hash.path(state.clipPath());
        }
        if (dirty & DirtyHints)
            hash.value(int(state.renderHints()));
        if (dirty & DirtyCompositionMode)
            hash.value(int(state.compositionMode()));
        if (dirty & DirtyClipEnabled)
            hash.value(state.isClipEnabled());
        if (dirty & DirtyOpacity)
            hash.value(state.opacity());
    }

    void drawRects(const QRect *rects, int count) override
    {
        hash.value(0x10u);
        for (int i = 0; i < count; ++i) {
            hash.rect(QRectF(rects[i]));
            reach(QRectF(rects[i]));
        }
    }
    void drawRects(const QRectF *rects, int count) override
    {
        hash.value(0x11u);
        for (int i = 0; i < count; ++i) {
            hash.rect(rects[i]);
            reach(rects[i]);
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        hash.value(0x12u);
        for (int i = 0; i < count; ++i) {
            // The two end points make a rectangle whose signed size keeps the direction: a line
            // from (10, 5) to (4, 5) has width -6. The reach needs the normalized form, with left
            // before right.
            hash.rect(QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())));
            reach(QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())).normalized());
        }
    }
    void drawLines(const QLineF *lines, int count) override
    {
        hash.value(0x13u);
        for (int i = 0; i < count; ++i) {
            hash.rect(QRectF(lines[i].p1(), lines[i].p2()));
            reach(QRectF(lines[i].p1(), lines[i].p2()).normalized());
        }
    }
    void drawEllipse(const QRectF &r) override
    {
        hash.value(0x14u);
        hash.rect(r);
        reach(r.normalized());
    }
    void drawEllipse(const QRect &r) override
    {
        hash.value(0x15u);
        hash.rect(QRectF(r));
        reach(QRectF(r).normalized());
    }
    void drawPath(const QPainterPath &path) override
    {
        hash.value(0x16u);
        hash.path(path);
        // The box of the control points always encloses the curves and is cheaper to get than
        // their exact bounds.
        reach(path.controlPointRect());
    }
    void drawPoints(const QPointF *points, int count) override
    {
        hash.value(0x17u);
        // The coordinates lie one after another, so the whole array is hashed as one run.
        hash.bytes(points, std::size_t(count) * sizeof(QPointF));
        reachPoints(points, count);
    }
    void drawPoints(const QPoint *points, int count) override
    {
        hash.value(0x18u);
        hash.bytes(points, std::size_t(count) * sizeof(QPoint));
        reachPoints(points, count);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        hash.value(0x19u);
        // The mode separates polygons of the same points that are filled by another rule or drawn
        // as an open line.
        hash.value(int(mode));
        hash.bytes(points, std::size_t(count) * sizeof(QPointF));
        reachPoints(points, count);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        hash.value(0x1Au);
        hash.value(int(mode));
        hash.bytes(points, std::size_t(count) * sizeof(QPoint));
        reachPoints(points, count);
    }
    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override
    {
        hash.value(0x1Bu);
        hash.rect(r);
        reach(r.normalized());
        // The source part counts as well: another section of the same pixmap in the same place is
        // a different drawing.
        hash.rect(source);
        hash.value(pixmap.cacheKey());
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &offset) override
    {
        hash.value(0x1Cu);
        hash.rect(r);
        reach(r.normalized());
        hash.value(offset.x());
        hash.value(offset.y());
        hash.value(pixmap.cacheKey());
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        hash.value(0x1Du);
        hash.rect(r);
        reach(r.normalized());
        hash.rect(source);
        hash.value(image.cacheKey());
        hash.value(int(flags));
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        hash.value(0x1Eu);
        hash.value(p.x());
        hash.value(p.y());
        hash.text(item.text());
        hash.value(int(item.renderFlags()));
        hash.value(item.width());
        // The item carries the font its glyphs are drawn with, so that one is hashed and not the
        // painter's.
        const QFont font = item.font();
        hash.text(font.key());
        hash.value(font.pixelSize());
        hash.value(font.pointSizeF());
        // Glyphs may reach past the line's ascent, descent and width: a line's
        // height of margin on every side.
        const qreal h = std::max<qreal>(item.ascent() + item.descent(), 1.0);
        // The point lies on the baseline. At (100, 50) with ascent 12, descent 4 and width 80 the
        // margin is 16, and the rectangle starts at (84, 22) and measures 112 by 48.
        reach(QRectF(p.x() - h, p.y() - item.ascent() - h, std::abs(item.width()) + 2 * h,
                     item.ascent() + item.descent() + 2 * h));
    }

    // Takes bounds in painter coordinates and widens the gathered device area by them. What cannot
    // be bounded, a perspective transform or a coordinate that is not finite, sets unbounded
    // instead, and takeReach then reports a huge area.
    void reach(const QRectF &logical)
    {
        if (matrix.isAffine() == false || !std::isfinite(logical.left()) || !std::isfinite(logical.top())
            || !std::isfinite(logical.right()) || !std::isfinite(logical.bottom())) {
            unbounded = true;
            return;
        }
        // Half the pen on each side (the whole pen, to be safe), in device pixels, and
        // two pixels for antialiasing and rounding.
        const qreal scale = std::max(std::hypot(matrix.m11(), matrix.m12()), std::hypot(matrix.m21(), matrix.m22()));
        // The scale is the longer of the mapped x and y unit vectors, so rotation does not disturb
        // it. Scaling by 3 and 2 with a pen of width 4 gives a pad of 14. A cosmetic pen keeps its
        // width under any transform and is not scaled.
        const qreal pad = (cosmeticPen ? penWidth : penWidth * scale) + 2;
        const QRectF device = matrix.mapRect(logical).adjusted(-pad, -pad, pad, pad);
        // Finite input can still overflow while it is mapped, so the result is tested again.
        if (!std::isfinite(device.left()) || !std::isfinite(device.top()) || !std::isfinite(device.right())
            || !std::isfinite(device.bottom())) {
            unbounded = true;
            return;
        }
        // The pad is at least 2, so even a single point becomes an area of 4 by 4 and is not taken
        // for the null rectangle that means nothing was drawn.
        reached = reached.isNull() ? device : reached.united(device);
    }
    template <typename Point>
    void reachPoints(const Point *points, int count)
    {
        // The first point seeds all four bounds, so there has to be one.
        if (count <= 0)
            return;
        qreal left = points[0].x(), right = left, top = points[0].y(), bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min<qreal>(left, points[i].x());
            right = std::max<qreal>(right, points[i].x());
            top = std::min<qreal>(top, points[i].y());
            bottom = std::max<qreal>(bottom, points[i].y());
        }
        reach(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }

    Hash hash;
    QTransform matrix;
    qreal penWidth = 1;
    bool cosmeticPen = false;
    // In device pixels; null until something is drawn.
    QRectF reached;
    // Once set, it overrides the rectangle until takeReach clears it.
    bool unbounded = false;
};

// Copies the metrics of the image, which is not kept. With the same size and resolution, code that
// lays out by the device, such as fonts sized in points, behaves as it would on that image.
DrawingFingerprint::DrawingFingerprint(const QImage &like) : m_engine(std::make_unique<Engine>())
{
    m_metrics[PdmWidth] = like.width();
    m_metrics[PdmHeight] = like.height();
    m_metrics[PdmWidthMM] = like.widthMM();
    m_metrics[PdmHeightMM] = like.heightMM();
    m_metrics[PdmNumColors] = like.colorCount();
    m_metrics[PdmDepth] = like.depth();
    m_metrics[PdmDpiX] = like.logicalDpiX();
    m_metrics[PdmDpiY] = like.logicalDpiY();
    m_metrics[PdmPhysicalDpiX] = like.physicalDpiX();
    m_metrics[PdmPhysicalDpiY] = like.physicalDpiY();
    m_metrics[PdmDevicePixelRatio] = int(like.devicePixelRatio());
    // The plain ratio above loses its fraction, 1.5 becoming 1; this scaled form keeps it.
    m_metrics[PdmDevicePixelRatioScaled] = int(like.devicePixelRatio() * devicePixelRatioFScale());
}

// Defined here because the owning pointer can destroy an Engine only where that class is complete.
DrawingFingerprint::~DrawingFingerprint() = default;

QPaintEngine *DrawingFingerprint::paintEngine() const
{
    // Every painter gets the same engine, which stays owned by the device; that is how hash and
    // reach add up across painters.
    return m_engine.get();
}

std::uint64_t DrawingFingerprint::value() const
{
    return m_engine->hash.result();
}

// Leaves the reach alone, so the two can be taken in either order.
std::uint64_t DrawingFingerprint::takeValue()
{
    const std::uint64_t value = m_engine->hash.result();
    m_engine->hash.restart();
    return value;
}

QRect DrawingFingerprint::takeReach()
{
    QRect reach;
    // The area runs from -2^28 to 2^28 on both axes, which leaves room in an int for sums and
    // offsets. If nothing was drawn the result stays a null rectangle; otherwise the bounds are
    // rounded outwards to whole pixels.
    if (m_engine->unbounded)
        reach = QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);
    else if (!m_engine->reached.isNull())
        reach = m_engine->reached.toAlignedRect();
    m_engine->reached = QRectF();
    m_engine->unbounded = false;
    return reach;
}

// Mixes a number of the caller's into the same hash; its place among the drawing calls matters, as
// the hash depends on order.
void DrawingFingerprint::add(std::uint64_t value)
{
    m_engine->hash.value(value);
}


int DrawingFingerprint::metric(PaintDeviceMetric metric) const
{
    // The metric is the index into the stored values; numbers outside the range give 0.
    return metric >= 0 && metric <= PdmDevicePixelRatioScaled ? m_metrics[metric] : 0;
}
