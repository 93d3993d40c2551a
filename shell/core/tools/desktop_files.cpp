// Lays out the program's desktop files under a share folder: the desktop entry, the
// document types, and the icon in the hicolor theme, scalable and at the usual sizes.
// desktop-files <icon.svg> <share folder>

#include "shell/core/DesktopFiles.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: desktop-files <icon.svg> <share folder>\n", stderr);
        return 2;
    }
    const QString icon = arguments.at(1);
    const QString share = arguments.at(2);
    QString error;
    DesktopFiles::writeShareTree(share, DesktopFiles::iconName(), icon, &error);
    QSvgRenderer renderer(icon);
    if (error.isEmpty() && !renderer.isValid())
        error = icon + QStringLiteral(": not a picture");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (!error.isEmpty())
            break;
        const QString folder = share + QStringLiteral("/icons/hicolor/%1x%1/apps").arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        if (!QDir().mkpath(folder) || !image.save(folder + u'/' + DesktopFiles::iconName() + QStringLiteral(".png")))
            error = folder + QStringLiteral(": cannot write the icon");
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "desktop-files: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
