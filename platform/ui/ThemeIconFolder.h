#pragma once

// Icons of a freedesktop icon theme read straight from the theme's folder by name, so
// every machine shows the same pictures whatever theme its desktop has chosen. The
// folder is indexed once; an icon is drawn from the file whose design size is
// closest to the size asked (the exact one, else the next larger, else the largest)
// and rendered for the device pixel ratio, so SVG icons stay sharp when scaled.

#include <QPixmap>
#include <QString>

#include <map>
#include <vector>

class ThemeIconFolder
{
public:
    // The folder of the icon theme the program ships with.
    static QString defaultFolder();

    explicit ThemeIconFolder(const QString &folder = defaultFolder());
    // The default folder, indexed once for the whole program.
    static const ThemeIconFolder &standard();

    QString folder() const { return m_folder; }
    // False when the folder holds no icons (theme not installed).
    bool isAvailable() const { return !m_files.empty(); }
    bool contains(const QString &name) const;
    // The file drawn for the name at that size; empty when the theme has no such icon.
    QString filePath(const QString &name, int size) const;
    // size x size device-independent pixels at the ratio; a null pixmap when missing
    // or unreadable.
    QPixmap pixmap(const QString &name, int size, qreal devicePixelRatio = 1.0) const;

private:
    struct File
    {
        int size;
        QString path;
    };
    QString m_folder;
    std::map<QString, std::vector<File>> m_files; // name -> files by design size
};
