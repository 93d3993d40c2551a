#pragma once

// Pictures on their way into the card database: a checked, size-limited copy for
// storage, the 80-pixel-high thumbnails the record grids show, and the 24-bit
// device-independent bitmaps other code hands to the printer SDK.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace Utils {

// Limits of a stored picture.
constexpr qint64 kMaxImageFileBytes = 31457280; // 30 MiB
constexpr quint64 kMaxImagePixels = 25000000;
constexpr int kStandardImageSize = 2080;
constexpr int kThumbnailHeight = 80;
constexpr int kThumbnailMaxWidth = 800;

// A temporary copy of the picture in the project's ImageTmp folder, shrunk to fit
// 2080 x 2080 and re-encoded; empty on any failure (the copy is then removed). A
// non-zero trace id adds "[AddCard][AddAndClose][Trace=...]" lines to the log.
QString ImageResize(const QString &sourcePath, std::uint64_t traceId = 0);

// The 80-pixel-high thumbnail on opaque white, RGB888, at most 800 pixels wide (a
// wider picture is squeezed); a null image when a side is 0 or the thumbnail would be
// narrower than one pixel.
QImage MakeThumbnail(const QImage &source);
// The picture of a file fitted into box, its proportions kept and never enlarged,
// decoded at that size (a JPEG is decoded scaled, not decoded whole and shrunk); a
// null image when the file cannot be read or the box is empty.
QImage MakeThumbnailToFit(const QString &path, QSize box);
// The size a picture of that size takes in box: proportions kept, never enlarged.
QSize FitThumbnailSize(QSize picture, QSize box);
// Writes the thumbnail of the picture to the target: PNG for ".png", else JPEG at 90.
bool BitmapResize(const QString &targetPath, const QImage &source);
// The picture of a file composed on opaque white; null on failure.
QImage GetDispatch(const QString &imagePath);
// The thumbnail a grid cell shows for an image file or an encoded picture.
QImage GetImageDispatch(const QString &imagePath);
QImage GetBlobDispatch(const QByteArray &encodedPicture);
// An encoded picture decoded for a thumbnail: at about twice the thumbnail's size when
// it is larger (a JPEG is decoded scaled, not whole), else whole; null when the bytes
// are no picture.
QImage DecodeForThumbnail(const QByteArray &encodedPicture);

// Writes a copy of a picture file with its long side cut to longSide, when its header
// tells a size more than twice that: decoded at the reduced size (a JPEG is decoded
// scaled, not whole) and written as BMP, quick to write and to read again. False when
// the picture is not that large or cannot be read or written (no copy is left).
bool WriteShrunkPicture(const QString &sourcePath, const QString &targetPath, int longSide);

// The first bytes of an encoded picture that tell its size (a JPEG's size follows its
// Exif block, up to 64 KB, and any other leading blocks).
constexpr qint64 kPictureHeadBytes = 256 * 1024;
// A picture of more pixels than this is decoded on a worker, never on the GUI thread:
// its decode (a 12-megapixel photo in under 1 MB) keeps the window from its events.
constexpr quint64 kWorkerPicturePixels = 1000000;
// The pixel count the header of an encoded picture gives, read without decoding it;
// std::nullopt when the bytes (from their beginning) do not tell it.
std::optional<quint64> EncodedPicturePixels(const QByteArray &head);

// A 24-bit bottom-up device-independent bitmap: the 40-byte information header
// followed by 4 zero bytes (44 bytes), and the pixel rows, each padded to 4 bytes,
// the last row of the picture first, blue-green-red.
struct Dib24 {
    int width = 0;
    int height = 0;
    QByteArray header; // 44 bytes
    QByteArray bits;   // stride() * height bytes, zeroed

    int stride() const { return ((width * 3) + 3) & ~3; }
    uchar *row(int y) { return reinterpret_cast<uchar *>(bits.data()) + qsizetype(height - 1 - y) * stride(); }
    QImage toImage() const;
};

// std::nullopt when a side is not positive or the pixels cannot be allocated.
std::optional<Dib24> CreateDIB24(int width, int height);
// The same bitmap; kept as its own call for the callers that ask for the header.
std::optional<Dib24> CreateDIB24Ex(int width, int height);

} // namespace Utils
