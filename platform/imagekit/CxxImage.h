#pragma once

// The picture class of the image kit: a decoded picture (palette or true colour) with
// an optional alpha channel kept beside the colours, and the operations the picture
// element needs — decode by file type, grey, mirror, flip, quarter-turn rotation,
// resampling, brightness and contrast, pixel and alpha access, and drawing with alpha.
// Pixel coordinates run left to right and top to bottom.

#include "platform/imagekit/ImageFileType.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

class QPainter;

class CxxImage
{
public:
    // Largest picture accepted, width x height.
    static constexpr qint64 MaxPixels = 25000000;

    CxxImage() = default;
    // Takes a picture as Qt holds it (palette pictures stay palette pictures).
    explicit CxxImage(const QImage &image);

    // Decodes a picture file's bytes. Unknown lets the kit detect the format. On failure
    // the picture is left empty and errorString() says why. With a long side given, a
    // picture whose header tells a larger size is decoded straight at the size
    // fitLongSide gives (a JPEG skips most of its pixels' work).
    bool decode(QByteArrayView bytes, ImageFileType type, int longSide = 0);
    // The size a picture of this size takes when its long side is cut to the given one:
    // the other side shrinks in proportion, cut to whole pixels; an empty size when the
    // picture fits or a side would be cut to nothing.
    static QSize fitLongSide(QSize size, int longSide);
    QString errorString() const { return m_error; }

    bool isValid() const { return !m_image.isNull(); }
    void clear();
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // 1 or 8 for palette pictures, 24 for true colour (the alpha channel is separate).
    int bitsPerPixel() const;
    bool isPalette() const { return m_image.format() == QImage::Format_Indexed8; }

    // Palette pictures: the colour table and each entry's alpha as decoded.
    int paletteSize() const { return int(m_image.colorCount()); }
    int paletteAlpha(int index) const;
    bool paletteHasAlpha() const;
    // The one fully transparent entry of a palette whose other entries are opaque; -1 if none.
    int transparentIndex() const;
    int pixelIndex(int x, int y) const;

    // Colour of a pixel (alpha left out), and setting it; a palette picture is turned
    // into true colour before its first pixel is set.
    QRgb pixel(int x, int y) const;
    void setPixel(int x, int y, QRgb colour);

    // The alpha channel: one byte per pixel, separate from the colours.
    bool hasAlpha() const { return !m_alpha.isNull(); }
    void alphaCreate(); // all 255
    void alphaDelete() { m_alpha = QImage(); }
    int alpha(int x, int y) const;
    void setAlpha(int x, int y, int value);
    // The channel as a Grayscale8 picture of the same size; a picture of another size is
    // refused.
    const QImage &alphaChannel() const { return m_alpha; }
    bool setAlphaChannel(const QImage &alpha);

    // Palette entries, or every pixel, become grey (R x 306 + G x 601 + B x 117) >> 10.
    void greyScale();
    void mirror(); // left to right
    void flip();   // top to bottom
    // Clockwise by a multiple of 90 degrees (negative angles turn the other way); any
    // other angle is refused.
    bool rotate(int degrees);
    // To width x height; fast takes the nearest pixel, else the picture is smoothed.
    bool resample(int newWidth, int newHeight, bool fast);
    // Every channel value v becomes clamp(brightness + 128 + (v - 128) x (100 + contrast) / 100).
    void light(int brightness, int contrast);
    // A palette picture becomes true colour with the same look.
    void increaseBpp24();

    // Bottom-up rows of 24-bit pixels (blue, green, red), each padded to 4 bytes.
    QByteArray dibRows24() const;
    static int dibRowSize(int width, int bits) { return (width * bits + 31) / 32 * 4; }

    // Colours and alpha together, non-premultiplied.
    QImage toImage() const;
    // Draws the picture stretched into target (painter units), smoothed or not.
    void draw(QPainter &painter, const QRectF &target, bool smooth) const;
    // The same cut to a clip (painter units; a clip already on the painter cuts it
    // too). On a picture device the stretched picture is kept between paints at the
    // device pixels it covered, and drawn again from there while the picture, target,
    // clip, mapping, device size and pixel ratio stay: the same pixels without
    // stretching again.
    void drawClipped(QPainter &painter, const QRectF &target, const QPainterPath &clip, bool smooth) const;

    void setDotsPerInch(int dpi);

private:
    bool adopt(QImage image);

    QImage m_image; // Format_Indexed8, or Format_RGB32 for true colour
    QImage m_alpha; // Format_Grayscale8 or null
    int m_paletteBits = 8;
    QString m_error;
    // What draw() last painted from, premultiplied for the raster engine. A card side is
    // drawn on every paint while its pictures rarely change; the cache keys of the two
    // images change with any write to them, so a stale copy is never used.
    mutable QImage m_drawable;
    mutable qint64 m_drawableImageKey = 0;
    mutable qint64 m_drawableAlphaKey = 0;
    // What drawClipped() last stretched, premultiplied, with what it depends on.
    struct Placed {
        QImage pixels;
        QPoint at;
        qint64 drawableKey = 0;
        QRectF target;
        QPainterPath clip;
        QTransform transform;
        QSize deviceSize;
        qreal ratio = 1.0;
        bool smooth = false;
        QPainter::RenderHints hints;
    };
    mutable Placed m_placed;
    void prepareDrawable() const;
};
