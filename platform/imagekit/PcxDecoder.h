#pragma once

// Decoder for ZSoft PCX pictures, which Qt does not read: 1, 2, 4 and 8 bits per
// pixel in one plane, 1 bit in 4 planes (16 colours), 8 bits in 3 planes (RGB) or
// 4 planes (RGBA). Every size in the header is checked against the data before use.

#include <QByteArrayView>
#include <QImage>
#include <QString>

struct PcxDecodeResult {
    QImage image;  // null on failure
    QString error; // why the bytes were refused
};

class PcxDecoder
{
public:
    static constexpr int HeaderSize = 128;

    // maxPixels bounds width x height before any pixel memory is taken.
    static PcxDecodeResult decode(QByteArrayView bytes, qint64 maxPixels);
};
