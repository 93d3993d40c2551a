#pragma once

// Reads a pixel of a preview bitmap as the printer SDK hands it out: a 40-byte header,
// then 24-bit rows bottom-up, blue first, each padded to four bytes.

#include "simulators/printersdk/SdkTypes.h"

#include <QColor>

inline QRgb previewPixel(const SdkBitmapHeader *header, int x, int y)
{
    const int stride = (header->width * 3 + 3) / 4 * 4;
    const auto *pixels = reinterpret_cast<const uchar *>(header) + header->size;
    const uchar *p = pixels + (header->height - 1 - y) * stride + x * 3;
    return qRgb(p[2], p[1], p[0]);
}
