/*
 * Replaces files whole through a temporary file and a rename, and opens files for appending; both
 * make missing folders first. replace reports failure as text, openAppend through errno.
 */
#include "UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace UserFile {

bool replace(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("the folder cannot be made"));
    // The save file writes beside what a link names and renames over it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The reason is read before cancelWriting, which may change the file's error state.
        // Cancelling discards the temporary file, so the old file stays as it was.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool openAppend(QFile &file, const QString &path)
{
    // Cleared so that a leftover value from an earlier call is not taken for this failure's cause.
    errno = 0;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (errno == 0)
            errno = EACCES;
        return false;
    }
    file.setFileName(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    if (errno == 0)
        errno = EIO;
    return false;
}

} // namespace UserFile
