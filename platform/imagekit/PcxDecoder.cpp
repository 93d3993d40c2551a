/*
 * Turns PCX bytes into a QImage, or into a null image with a message. The header is checked first,
 * then a palette is taken from the header or from the end of the data, and then the runs are
 * expanded into one buffer of scan lines, each holding its planes one after another. Pictures with
 * 8 bits in several planes become RGB images, the others indexed ones. The pixel loops at the end
 * index without checks of their own and rely on the earlier ones.
 */
#include "platform/imagekit/PcxDecoder.h"

#include <QtEndian>

#include <array>
#include <vector>

namespace {

struct PcxLayout {
    int bitsPerPixel;
    int planes;
};

// The plane layouts we decode.
constexpr std::array<PcxLayout, 7> supportedLayouts{{
    {1, 1}, {2, 1}, {4, 1}, {8, 1}, {1, 4}, {8, 3}, {8, 4},
}};

// Colours of a 1-bit picture with no usable header palette, and of the 2-bit CGA case.
constexpr std::array<QRgb, 16> egaDefault{{
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
}};

PcxDecodeResult failure(const char *why)
{
    return {QImage(), QString::fromLatin1(why)};
}

quint16 word(const uchar *header, int offset)
{
    return qFromLittleEndian<quint16>(header + offset);
}

// Expands the run-length data into exactly `wanted` bytes. Runs may cross scan lines,
// as some writers emit them; a run longer than what is left is cut.
bool expandRuns(const uchar *data, qsizetype size, bool encoded, std::vector<uchar> &out,
                size_t wanted)
{
    out.resize(wanted);
    size_t written = 0;
    qsizetype at = 0;
    if (!encoded) {
        if (size_t(size) < wanted)
            return false;
        std::copy(data, data + wanted, out.begin());
        return true;
    }
    // A byte with both top bits set starts a run: its low six bits are the count and the next byte
    // is the value, so 0xC5 0x07 gives five bytes of 7. Other bytes stand for themselves. A count
    // of zero writes nothing but still consumes its two bytes, so the loop ends on any input.
    while (written < wanted) {
        if (at >= size)
            return false;
        uchar value = data[at++];
        size_t count = 1;
        if ((value & 0xC0) == 0xC0) {
            count = value & 0x3F;
            if (at >= size)
                return false;
            value = data[at++];
        }
        count = std::min(count, wanted - written);
        std::fill_n(out.begin() + qsizetype(written), count, value);
        written += count;
    }
    return true;
}

} // namespace

PcxDecodeResult PcxDecoder::decode(QByteArrayView bytes, qint64 maxPixels)
{
    // The fields below are read at fixed offsets, so this check has to come first.
    if (bytes.size() < HeaderSize)
        return failure("PCX file shorter than its header");
    const auto *header = reinterpret_cast<const uchar *>(bytes.data());
    if (header[0] != 0x0A)
        return failure("not a PCX file");
    const int encoding = header[2];
    if (encoding != 0 && encoding != 1)
        return failure("PCX file with an unknown encoding");
    const int bitsPerPixel = header[3];
    const int planes = header[65];
    const bool layoutKnown = std::any_of(supportedLayouts.begin(), supportedLayouts.end(),
        [&](const PcxLayout &l) { return l.bitsPerPixel == bitsPerPixel && l.planes == planes; });
    if (!layoutKnown)
        return failure("PCX plane layout not supported");

    const int xMin = word(header, 4), yMin = word(header, 6);
    const int xMax = word(header, 8), yMax = word(header, 10);
    if (xMax < xMin || yMax < yMin)
        return failure("PCX picture of no size");
    // Both corners belong to the picture: 0 to 639 is 640 pixels. The 64-bit type keeps the
    // product below from overflowing.
    const qint64 width = qint64(xMax) - xMin + 1;
    const qint64 height = qint64(yMax) - yMin + 1;
    if (width * height > maxPixels)
        return failure("PCX picture too large");
    const qint64 bytesPerLine = word(header, 66);
    // The line length counts one plane. Ten 1-bit pixels need (10 + 7) / 8 = 2 bytes; with a
    // smaller value the pixel loops would read into the next plane or past the buffer.
    if (bytesPerLine < (width * bitsPerPixel + 7) / 8)
        return failure("PCX line length shorter than the picture width");

    const size_t lineBytes = size_t(bytesPerLine) * size_t(planes);
    const size_t total = lineBytes * size_t(height);
    const uchar *data = header + HeaderSize;
    qsizetype dataSize = bytes.size() - HeaderSize;

    // A 256-colour picture keeps its palette in the last 769 bytes (0x0C and 768 bytes).
    const bool trailingPalette = bitsPerPixel == 8 && planes == 1;
    std::array<QRgb, 256> palette{};
    if (trailingPalette) {
        if (dataSize < 769 || data[dataSize - 769] != 0x0C)
            return failure("PCX 256-colour palette missing");
        const uchar *p = data + dataSize - 768;
        for (int i = 0; i < 256; ++i)
            palette[size_t(i)] = qRgb(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
        // Keeps the palette out of the pixel data, where its bytes would pass for runs.
        dataSize -= 769;
    } else if (bitsPerPixel * planes <= 4) {
        const uchar *p = header + 16;
        for (int i = 0; i < 16; ++i)
            palette[size_t(i)] = qRgb(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
        // Old writers left the header palette empty for monochrome pictures.
        if (bitsPerPixel * planes == 1 && palette[0] == palette[1]) {
            palette[0] = egaDefault[0];
            palette[1] = egaDefault[15];
        }
    }

    // A run byte pair yields at most 63 bytes; anything more than that is a damaged
    // header, refused before the buffer is taken.
    const size_t reachable = encoding == 1 ? size_t(dataSize) / 2 * 63 + 1 : size_t(dataSize);
    // With 11 encoded bytes there are five pairs and one single byte, so at most 5 * 63 + 1 = 316
    // bytes can come out.
    if (total > reachable)
        return failure("PCX pixel data cut short");

    std::vector<uchar> pixels;
    if (!expandRuns(data, dataSize, encoding == 1, pixels, total))
        return failure("PCX pixel data cut short");

    const int w = int(width), h = int(height);
    if (bitsPerPixel == 8 && planes >= 3) {
        QImage image(w, h, planes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            return failure("out of memory for the PCX picture");
        for (int y = 0; y < h; ++y) {
            const uchar *line = pixels.data() + size_t(y) * lineBytes;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // The planes lie in the order red, green, blue, alpha, each bytesPerLine long, so
                // one pixel is gathered from three or four places in the line.
                const int alpha = planes == 4 ? line[3 * bytesPerLine + x] : 255;
                out[x] = qRgba(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x], alpha);
            }
        }
        return {image, QString()};
    }

    // Four planes of 1 bit give 16 colours, one plane of 8 bits gives 256. Indices are built from
    // the same number of bits, so no pixel points outside the table.
    const int colours = 1 << (bitsPerPixel * planes);
    QImage image(w, h, QImage::Format_Indexed8);
    if (image.isNull())
        return failure("out of memory for the PCX picture");
    QList<QRgb> table(colours);
    for (int i = 0; i < colours; ++i)
        table[i] = palette[size_t(i)];
    image.setColorTable(table);
    for (int y = 0; y < h; ++y) {
        const uchar *line = pixels.data() + size_t(y) * lineBytes;
        uchar *out = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            int index = 0;
            if (planes == 4) { // 1 bit per plane, plane 0 the lowest bit
                for (int plane = 0; plane < 4; ++plane) {
                    const uchar byte = line[plane * bytesPerLine + x / 8];
                    // Pixel 10 is in byte 1 of each plane, at shift 7 - 2 = 5.
                    index |= ((byte >> (7 - x % 8)) & 1) << plane;
                }
            } else {
                const int perByte = 8 / bitsPerPixel;
                const uchar byte = line[x / perByte];
                // The leftmost pixel has the highest bits: at 2 bits per pixel, x = 5 reads byte 1
                // with shift 8 - 2 * 2 = 4.
                const int shift = 8 - bitsPerPixel * (x % perByte + 1);
                index = (byte >> shift) & (colours - 1);
            }
            out[x] = uchar(index);
        }
    }
    return {image, QString()};
}
