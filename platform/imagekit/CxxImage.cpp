/*
 * Decodes picture bytes into one of two forms, a palette picture with 8-bit indices or an RGB32
 * one, with an optional alpha plane beside it, and edits and paints that form. decode picks the
 * PCX decoder or Qt's reader and hands the result to adopt, which sets up the form that the row
 * casts elsewhere count on. Mirroring, turning and resampling treat the alpha plane along with the
 * colours. Painting goes through two caches, the merged drawable and a stretched, clipped copy;
 * both compare image cache keys, so an edit needs no explicit reset.
 */
#include "platform/imagekit/CxxImage.h"

#include "platform/imagekit/PcxDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct QtFormatEntry {
    ImageFileType type;
    const char *format;
};

// The formats Qt decodes, by our file type.
constexpr std::array<QtFormatEntry, 7> qtFormats{{
    {ImageFileType::Bmp, "bmp"},
    {ImageFileType::Gif, "gif"},
    {ImageFileType::Jpg, "jpeg"},
    {ImageFileType::Png, "png"},
    {ImageFileType::Ico, "ico"},
    {ImageFileType::Tga, "tga"},
    {ImageFileType::Wbmp, "wbmp"},
}};

// A type without an entry, such as Unknown, gives an empty name, and QImageReader then detects the
// format from the content.
QByteArray qtFormatName(ImageFileType type)
{
    for (const QtFormatEntry &entry : qtFormats) {
        if (entry.type == type)
            return QByteArray(entry.format);
    }
    return QByteArray();
}

int greyOf(QRgb colour)
{
    // The weights add up to 1024, so the shift by 10 divides by their sum: white stays 255, and
    // pure red gives 255 * 306 = 78030, which becomes 76.
    return (qRed(colour) * 306 + qGreen(colour) * 601 + qBlue(colour) * 117) >> 10;
}

int lightChannel(int value, int brightness, int contrast)
{
    // Contrast stretches the distance from the middle value 128, brightness shifts the result, and
    // the clamp keeps it within a byte. Value 200 with brightness 10 and contrast 50 gives 138 +
    // 72 * 150 / 100 = 246; contrast -100 flattens every value to brightness + 128.
    return std::clamp(brightness + 128 + (value - 128) * (100 + contrast) / 100, 0, 255);
}

// The sides are 64-bit because 60000 x 60000 would overflow an int product. Exactly MaxPixels,
// such as 5000 x 5000, is still accepted.
bool tooLarge(qint64 width, qint64 height)
{
    return width * height > CxxImage::MaxPixels;
}

} // namespace

CxxImage::CxxImage(const QImage &image)
{
    adopt(image);
}

void CxxImage::clear()
{
    m_image = QImage();
    m_alpha = QImage();
    m_paletteBits = 8;
}

QSize CxxImage::fitLongSide(QSize size, int longSide)
{
    const qint64 w = size.width(), h = size.height();
    QSize fitted;
    if (w > longSide)
        fitted = QSize(longSide, int(h * longSide / w));
    else if (h > longSide)
        fitted = QSize(int(w * longSide / h), longSide);
    // A very flat picture can lose its short side: 4000 x 3 cut to 1000 gives a height of 3 * 1000
    // / 4000 = 0. The empty size makes decode read it unscaled.
    return fitted.width() > 0 && fitted.height() > 0 ? fitted : QSize();
}

bool CxxImage::decode(QByteArrayView bytes, ImageFileType type, int longSide)
{
    clear();
    m_error.clear();
    if (bytes.isEmpty()) {
        m_error = QStringLiteral("The picture holds no data.");
        return false;
    }
    if (ImageFileTypes::isMetafile(bytes)) {
        m_error = QStringLiteral("Windows metafile (WMF) pictures cannot be loaded; "
                                 "save the picture as PNG, JPEG or BMP.");
        return false;
    }

    // The caller's bytes are wrapped, not copied, so they have to stay valid until decode is done
    // reading them.
    const QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QImage decoded;
    // Qt's table has no PCX entry, so with an unknown type the first byte decides. front() needs
    // the empty check above.
    const bool pcx = type == ImageFileType::Pcx
        || (type == ImageFileType::Unknown && uchar(bytes.front()) == 0x0A);
    if (pcx) {
        PcxDecodeResult result = PcxDecoder::decode(bytes, MaxPixels);
        if (result.image.isNull()) {
            m_error = result.error;
            return false;
        }
        decoded = result.image;
    } else {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, qtFormatName(type));
        // The size is refused before any pixel memory is taken where the format tells it.
        const QSize announced = reader.size();
        if (announced.isValid() && tooLarge(announced.width(), announced.height())) {
            m_error = QStringLiteral("The picture is larger than 25,000,000 pixels.");
            return false;
        }
        if (longSide > 0 && announced.isValid()) {
            const QSize reduced = fitLongSide(announced, longSide);
            if (!reduced.isEmpty())
                reader.setScaledSize(reduced);
        }
        if (!reader.read(&decoded)) {
            m_error = QStringLiteral("The picture cannot be decoded: %1").arg(reader.errorString());
            return false;
        }
    }
    if (decoded.isNull() || decoded.width() <= 0 || decoded.height() <= 0) {
        m_error = QStringLiteral("The picture has no size.");
        return false;
    }
    // Checked again for pictures whose size was not known before decoding: the reader's announced
    // size may have been invalid.
    if (tooLarge(decoded.width(), decoded.height())) {
        m_error = QStringLiteral("The picture is larger than 25,000,000 pixels.");
        return false;
    }
    if (!adopt(decoded)) {
        m_error = QStringLiteral("Not enough memory for the picture.");
        return false;
    }
    return true;
}

// Brings any Qt format into the forms the other methods rely on: Indexed8 for palettes, RGB32 with
// the alpha split off for the rest. clear() must run first, since it sets m_paletteBits back to 8
// and the one-bit case then overrides that.
bool CxxImage::adopt(QImage image)
{
    clear();
    if (image.isNull())
        return false;
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        m_paletteBits = 1;
        m_image = image.convertToFormat(QImage::Format_Indexed8);
        break;
    case QImage::Format_Indexed8:
        m_image = image;
        break;
    default:
        if (image.hasAlphaChannel()) {
            // ARGB32 holds unpremultiplied colours, so alpha can be split off without darkening
            // what is kept in RGB32; toImage joins the two again.
            const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
            m_alpha = QImage(argb.size(), QImage::Format_Grayscale8);
            if (m_alpha.isNull())
                return false;
            bool opaque = true;
            for (int y = 0; y < argb.height(); ++y) {
                const auto *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
                uchar *out = m_alpha.scanLine(y);
                for (int x = 0; x < argb.width(); ++x) {
                    out[x] = uchar(qAlpha(in[x]));
                    opaque = opaque && out[x] == 255;
                }
            }
            // Some readers hand out an alpha channel for pictures that have none (24-bit
            // TGA); an all-opaque channel says nothing and is dropped.
            if (opaque)
                m_alpha = QImage();
            m_image = argb.convertToFormat(QImage::Format_RGB32);
        } else {
            m_image = image.convertToFormat(QImage::Format_RGB32);
        }
        break;
    }
    if (m_image.isNull()) {
        clear();
        return false;
    }
    return true;
}

int CxxImage::bitsPerPixel() const
{
    if (m_image.isNull())
        return 0;
    return isPalette() ? m_paletteBits : 24;
}

int CxxImage::paletteAlpha(int index) const
{
    if (!isPalette() || index < 0 || index >= m_image.colorCount())
        return 255;
    return qAlpha(m_image.color(index));
}

bool CxxImage::paletteHasAlpha() const
{
    if (!isPalette())
        return false;
    const QList<QRgb> table = m_image.colorTable();
    return std::any_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) != 255; });
}

// One pass accepts a single entry of alpha 0 among entries of 255. Alphas 255, 0, 255 give 1; a
// second 0 or a partial value such as 128 ends the search with -1.
int CxxImage::transparentIndex() const
{
    if (!isPalette())
        return -1;
    const QList<QRgb> table = m_image.colorTable();
    int found = -1;
    for (int i = 0; i < table.size(); ++i) {
        const int a = qAlpha(table[i]);
        if (a == 0 && found < 0)
            found = i;
        else if (a != 255)
            return -1;
    }
    return found;
}

int CxxImage::pixelIndex(int x, int y) const
{
    if (!isPalette() || !m_image.valid(x, y))
        return 0;
    return m_image.pixelIndex(x, y);
}

QRgb CxxImage::pixel(int x, int y) const
{
    if (!m_image.valid(x, y))
        return qRgb(0, 0, 0);
    return m_image.pixel(x, y) | 0xFF000000u;
}

void CxxImage::setPixel(int x, int y, QRgb colour)
{
    if (!m_image.valid(x, y))
        return;
    // The write below casts the row to QRgb, which fits RGB32 but not one-byte indices, so
    // conversion comes first.
    if (isPalette())
        increaseBpp24();
    reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = colour | 0xFF000000u;
}

void CxxImage::alphaCreate()
{
    if (m_image.isNull() || hasAlpha())
        return;
    m_alpha = QImage(m_image.size(), QImage::Format_Grayscale8);
    m_alpha.fill(255);
}

int CxxImage::alpha(int x, int y) const
{
    if (!m_alpha.valid(x, y))
        return 255;
    return m_alpha.constScanLine(y)[x];
}

void CxxImage::setAlpha(int x, int y, int value)
{
    // Without a channel no coordinate is valid and nothing is stored: call alphaCreate or
    // setAlphaChannel first.
    if (!m_alpha.valid(x, y))
        return;
    m_alpha.scanLine(y)[x] = uchar(std::clamp(value, 0, 255));
}

bool CxxImage::setAlphaChannel(const QImage &alpha)
{
    // The sizes must match because toImage walks the channel using the picture's own width and
    // height.
    if (alpha.size() != m_image.size() || m_image.isNull())
        return false;
    m_alpha = alpha.convertToFormat(QImage::Format_Grayscale8);
    return true;
}

void CxxImage::greyScale()
{
    if (m_image.isNull())
        return;
    if (isPalette()) {
        QList<QRgb> table = m_image.colorTable();
        for (QRgb &entry : table) {
            const int g = greyOf(entry);
            entry = qRgba(g, g, g, qAlpha(entry));
        }
        m_image.setColorTable(table);
        return;
    }
    for (int y = 0; y < m_image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = 0; x < m_image.width(); ++x) {
            const int g = greyOf(line[x]);
            line[x] = qRgb(g, g, g);
        }
    }
}

void CxxImage::mirror()
{
    m_image = m_image.mirrored(true, false);
    if (hasAlpha())
        m_alpha = m_alpha.mirrored(true, false);
}

void CxxImage::flip()
{
    m_image = m_image.mirrored(false, true);
    if (hasAlpha())
        m_alpha = m_alpha.mirrored(false, true);
}

bool CxxImage::rotate(int degrees)
{
    if (degrees % 90 != 0)
        return false;
    // The remainder of a negative number is negative in C++, hence the added 360: -90 becomes 270,
    // and 450 becomes 90.
    const int turn = ((degrees % 360) + 360) % 360;
    if (turn == 0 || m_image.isNull())
        return true;
    // Qt's y axis points down, so a positive angle turns the picture clockwise.
    const QTransform transform = QTransform().rotate(turn);
    QImage turned = m_image.transformed(transform, Qt::FastTransformation);
    if (turned.isNull())
        return false;
    // Both turned pictures must exist before either member is replaced, so a failure leaves
    // colours and alpha as they were, still matching in size.
    if (hasAlpha()) {
        QImage turnedAlpha = m_alpha.transformed(transform, Qt::FastTransformation);
        if (turnedAlpha.isNull())
            return false;
        m_alpha = turnedAlpha;
    }
    m_image = turned;
    return true;
}

bool CxxImage::resample(int newWidth, int newHeight, bool fast)
{
    if (m_image.isNull() || newWidth <= 0 || newHeight <= 0 || tooLarge(newWidth, newHeight))
        return false;
    const Qt::TransformationMode mode = fast ? Qt::FastTransformation : Qt::SmoothTransformation;
    // Smoothing mixes colours that the palette may not contain, so the picture becomes true colour
    // first; the fast mode can keep its indices.
    if (!fast && isPalette())
        increaseBpp24();
    QImage scaled = m_image.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, mode);
    if (scaled.isNull())
        return false;
    if (hasAlpha()) {
        QImage scaledAlpha = m_alpha.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, mode);
        if (scaledAlpha.isNull())
            return false;
        m_alpha = scaledAlpha;
    }
    m_image = scaled.format() == QImage::Format_Indexed8 || scaled.format() == QImage::Format_RGB32
        ? scaled
        : scaled.convertToFormat(QImage::Format_RGB32);
    return true;
}

void CxxImage::light(int brightness, int contrast)
{
    if (m_image.isNull())
        return;
    // The formula runs once for each of the 256 channel values; pixels or palette entries then
    // only look up their result and keep their alpha.
    std::array<uchar, 256> map{};
    for (int v = 0; v < 256; ++v)
        map[size_t(v)] = uchar(lightChannel(v, brightness, contrast));
    auto mapped = [&map](QRgb c) {
        return qRgba(map[size_t(qRed(c))], map[size_t(qGreen(c))], map[size_t(qBlue(c))], qAlpha(c));
    };
    if (isPalette()) {
        QList<QRgb> table = m_image.colorTable();
        for (QRgb &entry : table)
            entry = mapped(entry);
        m_image.setColorTable(table);
        return;
    }
    for (int y = 0; y < m_image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = 0; x < m_image.width(); ++x)
            line[x] = mapped(line[x]);
    }
}

void CxxImage::increaseBpp24()
{
    if (!isPalette())
        return;
    // The alpha of palette entries is dropped here, and an index past the end of the table becomes
    // black. The separate alpha plane still fits, because the size does not change.
    QImage rgb(m_image.size(), QImage::Format_RGB32);
    const QList<QRgb> table = m_image.colorTable();
    for (int y = 0; y < m_image.height(); ++y) {
        const uchar *in = m_image.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(rgb.scanLine(y));
        for (int x = 0; x < m_image.width(); ++x)
            out[x] = in[x] < table.size() ? (table[in[x]] | 0xFF000000u) : 0xFF000000u;
    }
    m_image = rgb;
}

QByteArray CxxImage::dibRows24() const
{
    if (m_image.isNull())
        return QByteArray();
    const int w = m_image.width(), h = m_image.height();
    // At a width of 5 the 15 colour bytes take (120 + 31) / 32 * 4 = 16; the array starts as
    // zeros, so padding needs no write.
    const int rowSize = dibRowSize(w, 24);
    QByteArray rows(qsizetype(rowSize) * h, '\0');
    for (int y = 0; y < h; ++y) {
        auto *out = reinterpret_cast<uchar *>(rows.data()) + qsizetype(h - 1 - y) * rowSize;
        for (int x = 0; x < w; ++x) {
            const QRgb c = pixel(x, y);
            out[x * 3] = uchar(qBlue(c));
            out[x * 3 + 1] = uchar(qGreen(c));
            out[x * 3 + 2] = uchar(qRed(c));
        }
    }
    return rows;
}

QImage CxxImage::toImage() const
{
    if (m_image.isNull())
        return QImage();
    if (!hasAlpha())
        return isPalette() ? m_image.convertToFormat(QImage::Format_ARGB32) : m_image;
    // With a channel present, its values replace the alpha of palette entries; without one, the
    // conversion above carries the entries' alpha over.
    QImage out = m_image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uchar *a = m_alpha.constScanLine(y);
        for (int x = 0; x < out.width(); ++x)
            line[x] = (line[x] & 0x00FFFFFFu) | (QRgb(a[x]) << 24);
    }
    return out;
}

void CxxImage::draw(QPainter &painter, const QRectF &target, bool smooth) const
{
    if (m_image.isNull() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    prepareDrawable();
    painter.drawImage(target, m_drawable);
    painter.restore();
}

void CxxImage::prepareDrawable() const
{
    // A rebuild also gives m_drawable a new cache key, which drawClipped relies on. The cache is
    // written from const methods, so one object must not be painted by two threads at once.
    if (m_drawable.isNull() || m_drawableImageKey != m_image.cacheKey() || m_drawableAlphaKey != m_alpha.cacheKey()) {
        m_drawable = toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_drawableImageKey = m_image.cacheKey();
        m_drawableAlphaKey = m_alpha.cacheKey();
    }
}

namespace {

// The device-sized surface pictures are stretched on before their placed part is kept:
// one per thread, made again only for another device size or pixel ratio.
QImage &stretchSurface(const QSize &deviceSize, qreal ratio)
{
    // Neither a new surface nor a reused one arrives cleared: the caller has to zero the part it
    // is going to draw on and read back.
    thread_local QImage surface;
    if (surface.size() != deviceSize || surface.devicePixelRatio() != ratio) {
        surface = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
        surface.setDevicePixelRatio(ratio);
    }
    return surface;
}

} // namespace

// On a picture device, a miss stretches the picture onto the per-thread surface, moves the covered
// part into m_placed and records everything the result depended on. A hit skips straight to the
// final step, which puts those pixels back. Other devices get a plain clipped draw without the
// second cache.
void CxxImage::drawClipped(QPainter &painter, const QRectF &target, const QPainterPath &clip, bool smooth) const
{
    const QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image) {
        painter.save();
        painter.setClipPath(clip, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        draw(painter, target, smooth);
        painter.restore();
        return;
    }
    if (m_image.isNull() || target.isEmpty())
        return;
    // Must run before the comparison below: an edited picture gets a new drawable, and its changed
    // cache key is what marks the kept pixels as outdated.
    prepareDrawable();
    const QTransform transform = painter.worldTransform();
    const QPainter::RenderHints hints = painter.renderHints();
    // The device in pixels; a high-DPI device scales the painter's units by its ratio.
    const QSize deviceSize(device->width(), device->height());
    const qreal ratio = device->devicePixelRatio();
    Placed &placed = m_placed;
    if (placed.pixels.isNull() || placed.drawableKey != m_drawable.cacheKey() || placed.target != target
        || placed.clip != clip || placed.transform != transform || placed.deviceSize != deviceSize
        || placed.ratio != ratio || placed.smooth != smooth || placed.hints != hints) {
        // The old pixels are taken out so that their memory can be used again. Resetting the
        // record before the early return below means no stale placement survives when nothing is
        // visible.
        QImage kept = std::move(placed.pixels);
        placed = Placed();
        // The visible part in device pixels, rounded outwards with one more pixel on each side for
        // edge rounding, then cut to the device. At ratio 2 with no other mapping, a 50 x 40 area
        // at (10, 10) becomes 100 x 80 at (20, 20), then 102 x 82 at (19, 19).
        const QRect bound = (transform * QTransform::fromScale(ratio, ratio))
                                .mapRect(target.intersected(clip.boundingRect()))
                                .toAlignedRect()
                                .adjusted(-1, -1, 1, 1)
                                .intersected(QRect(QPoint(0, 0), deviceSize));
        if (bound.isEmpty())
            return;
        // Stretched as the painter would, at the same mapping and clip (a shifted mapping
        // rounds some edge pixels differently), onto a transparent picture of the device's
        // size: premultiplied pixels over nothing stay as they are, so drawing the kept
        // part over the card later gives what drawing the picture there gives. The
        // surface is kept between paints (a drag stretches the picture on every one);
        // only the bound, the part read back, is cleared.
        QImage &stretched = stretchSurface(deviceSize, ratio);
        for (int y = bound.top(); y <= bound.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(stretched.scanLine(y)) + bound.left(), bound.width(), QRgb(0));
        {
            // The enclosing block ends this painter before the surface's pixels are read below.
            QPainter stretch(&stretched);
            stretch.setRenderHints(hints);
            stretch.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            stretch.setTransform(transform);
            stretch.setClipPath(clip);
            stretch.drawImage(target, m_drawable);
        }
        // The same size as the last placement (a drag): its pixels are written over.
        if (kept.size() == bound.size() && kept.format() == stretched.format() && kept.isDetached()) {
            // Row 0 of the kept picture is row bound.top() of the surface, and a pixel takes four
            // bytes. Being detached, the kept picture is overwritten in place.
            for (int y = 0; y < bound.height(); ++y)
                std::memcpy(kept.scanLine(y), stretched.constScanLine(bound.top() + y) + bound.left() * 4,
                            std::size_t(bound.width()) * 4);
            placed.pixels = std::move(kept);
        } else {
            placed.pixels = stretched.copy(bound);
        }
        placed.pixels.setDevicePixelRatio(ratio);
        placed.at = bound.topLeft();
        placed.drawableKey = m_drawable.cacheKey();
        placed.target = target;
        placed.clip = clip;
        placed.transform = transform;
        placed.deviceSize = deviceSize;
        placed.ratio = ratio;
        placed.smooth = smooth;
        placed.hints = hints;
    }
    // The kept pixels are already cut to the clip (the raster engine's clips have no
    // partial coverage, so outside it they are transparent) and are put back pixel for
    // pixel: with neither the clip nor the smoothing hint the raster engine blends them
    // in one fast pass instead of span by span (which it hands to its thread pool).
    painter.save();
    // The kept pixels already went through the mapping, so it must not apply twice. A clip set on
    // the painter earlier still holds.
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The position is in device pixels while the painter counts in units of the ratio: at ratio 2,
    // pixel 19 is drawn at 9.5 and lands on 19 again.
    painter.drawImage(QPointF(placed.at) / ratio, placed.pixels);
    painter.restore();
}

void CxxImage::setDotsPerInch(int dpi)
{
    // An inch is 0.0254 metres, so 96 dpi gives 3779.5 and is stored as 3780.
    const int perMetre = qRound(dpi / 0.0254);
    m_image.setDotsPerMeterX(perMetre);
    m_image.setDotsPerMeterY(perMetre);
}
