/*
 * Resolves names inside one temporary folder and writes test files there.
 */
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempFolder::TempFolder()
{
    // Unset or empty means the folder is removed at the end; any other value, even 0, keeps it.
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("KALVIO_KEEP_TEST_FILES"));
}

QString TempFolder::file(const QString &relative) const
{
    return m_dir.path() + u'/' + relative;
}

QString TempFolder::write(const QString &relative, const QByteArray &bytes) const
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}
