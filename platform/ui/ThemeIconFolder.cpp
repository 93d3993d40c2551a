/*
 * Builds an index from icon name to picture files by walking the theme folder in the constructor,
 * then answers lookups from that index alone. filePath() relies on the order the constructor sorts
 * each list into, and pixmap() draws the file that filePath() picks.
 */
#include "platform/ui/ThemeIconFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace {

// "32", "22@2x" -> 32, 22; anything else (symbolic, scalable) -> 0.
int designSize(const QString &folderName)
{
    if (folderName.contains(u'@'))
        return 0; // the same drawing again for high-density screens; SVG scales anyway
    bool ok = false;
    // The whole name has to be a number: "32" gives 32, "scalable" gives 0, and the constructor
    // skips folders of size 0.
    const int size = folderName.toInt(&ok);
    return ok ? size : 0;
}

} // namespace

QString ThemeIconFolder::defaultFolder()
{
    return QStringLiteral("/usr/share/icons/breeze");
}

ThemeIconFolder::ThemeIconFolder(const QString &folder) : m_folder(folder)
{
    // Laid out as <context>/<size>/<name>.svg; links between sizes are followed.
    const QDir root(folder);
    const QStringList pictures{QStringLiteral("*.svg"), QStringLiteral("*.png")};
    // A folder that does not exist lists nothing, which leaves the index empty.
    for (const QString &context : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir contextDir(root.filePath(context));
        for (const QString &sizeName : contextDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const int size = designSize(sizeName);
            if (size <= 0)
                continue;
            const QDir sizeDir(contextDir.filePath(sizeName));
            for (const QString &file : sizeDir.entryList(pictures, QDir::Files))
                m_files[QFileInfo(file).completeBaseName()].push_back({size, sizeDir.filePath(file)});
        }
    }
    // One name can occur in several contexts or as both SVG and PNG. The path breaks ties in size,
    // so the choice does not depend on listing order.
    for (auto &entry : m_files)
        std::sort(entry.second.begin(), entry.second.end(),
                  [](const File &a, const File &b) { return a.size < b.size || (a.size == b.size && a.path < b.path); });
}

const ThemeIconFolder &ThemeIconFolder::standard()
{
    static const ThemeIconFolder theme;
    return theme;
}

bool ThemeIconFolder::contains(const QString &name) const
{
    return m_files.count(name) != 0;
}

QString ThemeIconFolder::filePath(const QString &name, int size) const
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return {};
    // With sizes 16, 22 and 32, asking for 22 gives 22, 24 gives 32 and 64 falls through to the
    // last, 32. A list in the index has at least one file, so back() is valid.
    for (const File &file : it->second)
        if (file.size >= size)
            return file.path;
    return it->second.back().path;
}

QPixmap ThemeIconFolder::pixmap(const QString &name, int size, qreal devicePixelRatio) const
{
    const QString path = filePath(name, size);
    if (path.isEmpty() || size <= 0)
        return {};
    // Size 16 at ratio 1.5 gives 24 pixels, though the file was chosen for size 16.
    const int pixels = qRound(size * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (path.endsWith(QStringLiteral(".svg"))) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return {};
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    } else {
        QImageReader reader(path);
        reader.setScaledSize(QSize(pixels, pixels));
        image = reader.read();
        if (image.isNull())
            return {};
    }
    QPixmap result = QPixmap::fromImage(image);
    // Marks the 24 pixels as 16 units wide, so the icon keeps its size in the layout.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
