#pragma once

// The bytes of a small one-colour PNG file: pictures that decode, so processing keeps
// them (header only).

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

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
