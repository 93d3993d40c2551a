#include "BesideProjectJson.h"

#include "ProjectFileCopy.h"

#include "platform/win/NoLinkFile.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>

namespace BesideProjectJson {

QString pathFor(const QString &projectFolder, const QString &projectName, const QString &suffix)
{
    QString folder = projectFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + u'.' + projectName + u'.' + suffix;
}

namespace {

// A failure to replace or remove the file that its folder, not the file, makes: another
// account's, in a folder with the sticky bit.
bool refusedByFolder(const QString &path, int error)
{
    return (error == EPERM || error == EACCES) && QFileInfo(path).isFile() && !NoLinkFile::mayRemove(path);
}

Status failed(const QString &path, int error)
{
    return Status::failure(ProjectFileCopy::failureText(path, error ? error : EIO));
}

} // namespace

Status write(const QString &projectFolder, const QString &path, const QJsonObject &object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (NoLinkFile::replace(projectFolder, path, bytes))
        return Status::success();
    const int error = errno;
    if (!refusedByFolder(path, error))
        return failed(path, error);
    if (!NoLinkFile::mayWrite(path) || !NoLinkFile::overwrite(projectFolder, path, bytes))
        return failed(path, errno);
    return Status::success();
}

Status remove(const QString &projectFolder, const QString &path)
{
    if (NoLinkFile::remove(projectFolder, path) || errno == ENOENT)
        return Status::success();
    const int error = errno;
    if (!refusedByFolder(path, error))
        return failed(path, error);
    if (!NoLinkFile::mayWrite(path) || !NoLinkFile::overwrite(projectFolder, path, QByteArray()))
        return failed(path, errno);
    return Status::success();
}

bool keptFromAccount(const QString &path)
{
    return QFileInfo(path).isFile() && !NoLinkFile::mayRemove(path) && !NoLinkFile::mayWrite(path);
}

std::optional<QByteArray> readBytes(const QString &projectFolder, const QString &path, qint64 largest, QString *reason)
{
    const auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (reason)
        reason->clear();
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return std::nullopt;
    QFile file;
    if (!NoLinkFile::openRead(file, projectFolder, path))
        return fail(ProjectFileCopy::failureText(path, errno ? errno : EIO));
    if (file.size() > largest)
        return fail(ProjectFileCopy::failureText(path, EFBIG));
    if (file.size() == 0)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(ProjectFileCopy::failureText(path, EIO));
    return bytes;
}

std::optional<QJsonObject> read(const QString &projectFolder, const QString &path, qint64 largest, QString *reason)
{
    const std::optional<QByteArray> bytes = readBytes(projectFolder, path, largest, reason);
    if (!bytes)
        return std::nullopt;
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject()) {
        if (reason)
            *reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), parsed.errorString());
        return std::nullopt;
    }
    return document.object();
}

QString setAside(const QString &projectFolder, const QString &path, const QString &why)
{
    // Only a file of ours is moved: a folder or a link in its place is left to the operator.
    const QFileInfo file(path);
    if (!file.isFile() || file.isSymLink())
        return QString();
    const QString stem = QStringLiteral("%1.%2-%3")
                             .arg(path, why, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    for (int n = 1; n < 1000; ++n) {
        const QString aside = n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n);
        const QFileInfo there(aside);
        if (there.exists() || there.isSymLink())
            continue;
        return NoLinkFile::rename(projectFolder, path, aside) ? aside : QString();
    }
    return QString();
}

} // namespace BesideProjectJson
