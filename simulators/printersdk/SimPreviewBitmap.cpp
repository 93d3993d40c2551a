/*
 * Converts an image to 24-bit pixels and packs them behind a bitmap header in one byte array,
 * flipping the row order and swapping red with blue on the way.
 */
#include "SimPreviewBitmap.h"

#include "SdkTypes.h"

#include <cstring>

namespace SimPreviewBitmap {

QByteArray fromImage(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    // Rounds the row up to a multiple of four: a width of 5 needs 15 bytes and gets 16.
    const int stride = (width * 3 + 3) / 4 * 4;

    SdkBitmapHeader header{};
    header.size = sizeof(SdkBitmapHeader);
    header.width = width;
    header.height = height; // positive: rows bottom-up
    header.planes = 1;
    header.bitCount = 24;
    header.sizeImage = static_cast<uint32_t>(stride) * static_cast<uint32_t>(height);
    // 300 dots per inch divided by 0.0254 metres is about 11811.
    header.xPelsPerMeter = 11811; // 300 dots per inch
    header.yPelsPerMeter = 11811;

    // Zero-filled, so the padding bytes at the row ends, which the loop does not write, are 0.
    QByteArray bitmap(static_cast<qsizetype>(sizeof(header)) + header.sizeImage, '\0');
    std::memcpy(bitmap.data(), &header, sizeof(header));
    uchar *pixels = reinterpret_cast<uchar *>(bitmap.data()) + sizeof(header);
    for (int y = 0; y < height; ++y) {
        const uchar *source = rgb.constScanLine(y);
        // With a height of 3, source row 0 goes to row 2 of the bitmap and source row 2 to row 0.
        uchar *row = pixels + static_cast<qsizetype>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            // Device-independent bitmaps keep blue, green, red.
            row[x * 3] = source[x * 3 + 2];
            row[x * 3 + 1] = source[x * 3 + 1];
            row[x * 3 + 2] = source[x * 3];
        }
    }
    return bitmap;
}

} // namespace SimPreviewBitmap
