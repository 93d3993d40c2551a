/*
 * Joins the UTF-16 logs of a folder that match a name pattern into one text, reading each through
 * utf16LogText; a file that cannot be read adds nothing.
 */
#include "DatedLogs.h"

#include <QDir>
#include <QFile>

namespace {

// QDir::Time alone puts the newest file first, hence Reversed.
QString logsText(const QString &folder, const QString &pattern)
{
    QString text;
    // Written one after another, so their times give their order.
    for (const QFileInfo &file : QDir(folder).entryInfoList({pattern}, QDir::Files, QDir::Time | QDir::Reversed))
        text += utf16LogText(file.filePath());
    return text;
}

} // namespace

QString utf16LogText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The rest is taken in the machine's byte order, and the halving drops an odd last byte.
    const QByteArray bytes = file.readAll().mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

QString programLogText(const QString &folder)
{
    return logsText(folder, QStringLiteral("vantaproc_*.log"));
}

QString printLogText(const QString &projectFolder)
{
    return logsText(projectFolder + QStringLiteral("/PrintLog"), QStringLiteral("Print-*.log"));
}
