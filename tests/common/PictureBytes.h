#pragma once

// The bytes of a small one-colour PNG file: pictures that decode, so processing keeps
// them; and a phone's photo (header only).

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <algorithm>

inline QByteArray pngBytes(int w, int h, const QColor &color = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A phone's photo: 3000 x 4000 (12 megapixels) of smooth gradients in the colour's hue,
// as JPEG in under 1 MiB; empty when it does not fit.
inline QByteArray phonePhotoBytes(const QColor &color = Qt::green)
{
    QImage image(3000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int shade = y * 32 / image.height();
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(std::min(255, color.red() + shade), std::min(255, color.green() + shade),
                           std::min(255, color.blue() + shade + x * 16 / image.width()));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes.size() < 1024 * 1024 ? bytes : QByteArray();
}
