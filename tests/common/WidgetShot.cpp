/*
 * Renders a widget to an image and stores it beside the running test binary.
 */
#include "WidgetShot.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace WidgetShot {

QImage grab(QWidget *widget)
{
    widget->ensurePolished();
    // Without an alpha channel, pixels compare equal to plain opaque colours.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString folder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
}

QImage save(QWidget *widget, const QString &name)
{
    const QImage image = grab(widget);
    QDir().mkpath(folder());
    image.save(folder() + u'/' + name + QStringLiteral(".png"));
    return image;
}

} // namespace WidgetShot
