/*
 * Draws the built-in SVG afresh at each requested size, so small icons are not scaled down from a
 * large one.
 */
#include "ProgramIcon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace ProgramIcon {

QPixmap pixmap(int size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(QStringLiteral(":/icons/kalvio-id-design.svg"));
    // Size 32 at ratio 1.5 gives 48 real pixels.
    const int pixels = qRound(size * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; cleared, it stays transparent if the SVG fails to load.
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon()
{
    QIcon result;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        result.addPixmap(pixmap(size));
    return result;
}

} // namespace ProgramIcon
