#pragma once

// A pasted bitmap as the bytes of a 24-bit bitmap file, within the limits a paste
// accepts, and the size such a file states.

#include "foundation/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace ClipPicture {

constexpr qint64 MaxPixels = 25000000;
constexpr qint64 MaxBytes = 0x6400000;
constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

// "BM" file header, 40-byte info header, bottom-up rows of blue, green, red padded to
// four bytes. Fails for an empty picture or one beyond the limits.
Result<QByteArray> bitmapFileBytes(const QImage &image);
// Width and height the file's info header states; invalid when it has none.
QSize bitmapFileSize(const QByteArray &file);

} // namespace ClipPicture
