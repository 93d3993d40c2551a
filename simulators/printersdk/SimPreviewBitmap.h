#pragma once

// A rendered side as the SDK hands it out: a 40-byte device-independent bitmap header
// followed directly by 24-bit pixel rows, bottom-up, each padded to four bytes.

#include <QByteArray>
#include <QImage>

namespace SimPreviewBitmap {

// An empty array for a null image.
QByteArray fromImage(const QImage &image);

} // namespace SimPreviewBitmap
