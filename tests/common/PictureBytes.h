#pragma once

// The bytes of a small PNG file: pictures that decode, so processing keeps them.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

inline QByteArray pngBytes(int w, int h, Qt::GlobalColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
