/*
 * Builds an uncompressed 24-bit bitmap file in memory from a QImage, and reads the dimensions back
 * from the header of such a file. The limits are tested before the pixels are converted or the
 * file is allocated, so an oversized picture costs neither.
 */
#include "ClipPicture.h"

#include "document/RecordBytes.h"

#include <cstdint>
#include <cstdlib>

using namespace RecordBytes;

namespace ClipPicture {

Result<QByteArray> bitmapFileBytes(const QImage &image)
{
    const qint64 w = image.width();
    const qint64 h = image.height();
    if (w <= 0 || h <= 0)
        return Result<QByteArray>::failure(QStringLiteral("The clipboard holds an empty picture."));
    if (w * h > MaxPixels || image.sizeInBytes() > MaxBytes)
        return Result<QByteArray>::failure(
            QStringLiteral("The picture on the clipboard (%1 x %2) is too large to paste.").arg(w).arg(h));
    // Rounds the row up to a multiple of four: 5 pixels take 15 bytes and become 16.
    const qint64 row = (w * 3 + 3) & ~qint64(3);
    const qint64 pixels = row * h;
    const qint64 fileSize = pixels + FileHeaderSize + InfoHeaderSize;
    // Tested again because padding and headers can lift the file above the limit; it also keeps
    // the sizes within their 32-bit fields.
    if (fileSize > MaxBytes)
        return Result<QByteArray>::failure(
            QStringLiteral("The picture on the clipboard (%1 x %2) is too large to paste.").arg(w).arg(h));

    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return Result<QByteArray>::failure(QStringLiteral("The picture on the clipboard could not be converted."));
    // Zero filling supplies the row padding and the header fields not set below, among them the
    // compression field, where 0 means uncompressed.
    QByteArray file(qsizetype(fileSize), '\0');
    auto *b = reinterpret_cast<std::uint8_t *>(file.data());
    b[0] = 'B';
    b[1] = 'M';
    putI32(b + 2, std::int32_t(fileSize));
    putI32(b + 10, FileHeaderSize + InfoHeaderSize);
    std::uint8_t *info = b + FileHeaderSize;
    putI32(info, InfoHeaderSize);
    putI32(info + 4, std::int32_t(w));
    putI32(info + 8, std::int32_t(h));
    putU16(info + 12, 1);
    putU16(info + 14, 24);
    putI32(info + 20, std::int32_t(pixels));
    std::uint8_t *out = info + InfoHeaderSize;
    for (qint64 y = 0; y < h; ++y) {
        // Bottom-up: the file's first row is the picture's last.
        const uchar *src = rgb.constScanLine(int(h - 1 - y));
        std::uint8_t *dst = out + y * row;
        for (qint64 x = 0; x < w; ++x) {
            // Format_RGB888 stores red first, the file blue first, so the outer bytes change
            // places.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return file;
}

QSize bitmapFileSize(const QByteArray &file)
{
    if (file.size() < FileHeaderSize + InfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        return {};
    const auto *info = reinterpret_cast<const std::uint8_t *>(file.constData()) + FileHeaderSize;
    const auto i32 = [info](int at) {
        return std::int32_t(std::uint32_t(info[at]) | (std::uint32_t(info[at + 1]) << 8)
                            | (std::uint32_t(info[at + 2]) << 16) | (std::uint32_t(info[at + 3]) << 24));
    };
    const std::int32_t w = i32(4);
    const std::int32_t h = i32(8);
    // A top-down file states a negative height.
    if (w <= 0 || h == 0 || h == INT32_MIN)
        return {};
    return QSize(w, std::abs(h));
}

} // namespace ClipPicture
