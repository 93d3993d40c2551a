#pragma once

// Builds picture files byte by byte for formats Qt cannot write (GIF, TGA) and for
// damaged PCX headers.

#include <QByteArray>
#include <QList>
#include <QRgb>

#include <cstdint>

namespace PictureBytes {

inline void putWord(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// A GIF89a of at most four colours. The LZW stream clears its table every two codes,
// so every code stays three bits wide. transparent < 0: no transparency block.
inline QByteArray gif(int width, int height, const QList<QRgb> &palette,
                      const QList<int> &indices, int transparent = -1)
{
    QByteArray bytes("GIF89a");
    putWord(bytes, width);
    putWord(bytes, height);
    bytes.append(char(0x81)); // global colour table of 4 entries
    bytes.append(char(0));
    bytes.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        bytes.append(char(qRed(c)));
        bytes.append(char(qGreen(c)));
        bytes.append(char(qBlue(c)));
    }
    if (transparent >= 0) {
        bytes.append("\x21\xF9\x04\x01\x00\x00", 6);
        bytes.append(char(transparent));
        bytes.append(char(0));
    }
    bytes.append(char(0x2C));
    putWord(bytes, 0);
    putWord(bytes, 0);
    putWord(bytes, width);
    putWord(bytes, height);
    bytes.append(char(0));
    bytes.append(char(2)); // minimum code size

    QList<int> codes;
    for (int i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            codes.append(4); // clear
        codes.append(indices[i]);
    }
    codes.append(5); // end
    QByteArray packed;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (int code : codes) {
        buffer |= std::uint32_t(code) << bits;
        bits += 3;
        while (bits >= 8) {
            packed.append(char(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        packed.append(char(buffer & 0xFF));
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        bytes.append(char(block.size()));
        bytes.append(block);
    }
    bytes.append(char(0));
    bytes.append(char(0x3B));
    return bytes;
}

// An uncompressed true-colour TGA; pixels are given top row first.
inline QByteArray tga(int width, int height, const QList<QRgb> &pixels, bool withAlpha,
                      bool topDown)
{
    QByteArray bytes;
    bytes.append(char(0));
    bytes.append(char(0));
    bytes.append(char(2));
    bytes.append(QByteArray(5, '\0'));
    putWord(bytes, 0);
    putWord(bytes, 0);
    putWord(bytes, width);
    putWord(bytes, height);
    bytes.append(char(withAlpha ? 32 : 24));
    bytes.append(char((topDown ? 0x20 : 0) | (withAlpha ? 8 : 0)));
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixels[y * width + x];
            bytes.append(char(qBlue(c)));
            bytes.append(char(qGreen(c)));
            bytes.append(char(qRed(c)));
            if (withAlpha)
                bytes.append(char(qAlpha(c)));
        }
    }
    // Version 2 footer: no extension or developer area, then the signature.
    bytes.append(QByteArray(8, '\0'));
    bytes.append("TRUEVISION-XFILE.", 17);
    bytes.append(char(0));
    return bytes;
}

struct PcxHeader {
    int bitsPerPixel = 8;
    int planes = 1;
    int width = 2;
    int height = 2;
    int bytesPerLine = 2;
    int encoding = 1;
};

inline QByteArray pcxHeader(const PcxHeader &h)
{
    QByteArray bytes(128, '\0');
    bytes[0] = char(0x0A);
    bytes[1] = char(5);
    bytes[2] = char(h.encoding);
    bytes[3] = char(h.bitsPerPixel);
    auto word = [&bytes](int at, int value) {
        bytes[at] = char(value & 0xFF);
        bytes[at + 1] = char((value >> 8) & 0xFF);
    };
    word(4, 0);
    word(6, 0);
    word(8, h.width - 1);
    word(10, h.height - 1);
    bytes[65] = char(h.planes);
    word(66, h.bytesPerLine);
    return bytes;
}

} // namespace PictureBytes
