#include "PendingMarksFile.h"

#include "ProjectFileCopy.h"

#include "platform/win/NoLinkFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

namespace PendingMarksFile {

namespace {

// Far above any list of printed cards; a larger file is not ours.
constexpr qint64 kLargestFile = 256LL * 1024 * 1024;

const QString kStageKey = QStringLiteral("stage");
const QString kRestoring = QStringLiteral("restoring");
const QString kMarksWaiting = QStringLiteral("marks");
const QString kPrintedKey = QStringLiteral("printed");
const QString kProjectKey = QStringLiteral("project");
const QString kDatabaseKey = QStringLiteral("database");
const QString kBackupKey = QStringLiteral("backup");

} // namespace

QString pathFor(const QString &projectFolder, const QString &projectName)
{
    QString folder = projectFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + u'.' + projectName + QStringLiteral(".marks");
}

Status write(const QString &projectFolder, const QString &path, Stage stage, const PrintedSinceBackup &printed,
             const Owner &owner)
{
    const QJsonObject object{{kStageKey, stage == Stage::Restoring ? kRestoring : kMarksWaiting},
                             {kProjectKey, owner.project},
                             {kDatabaseKey, owner.database},
                             {kBackupKey, owner.backupSet},
                             {kPrintedKey, printed.toJson()}};
    if (!NoLinkFile::replace(projectFolder, path, QJsonDocument(object).toJson(QJsonDocument::Compact)))
        return Status::failure(ProjectFileCopy::failureText(path, errno ? errno : EIO));
    return Status::success();
}

std::optional<Content> read(const QString &projectFolder, const QString &path, QString *reason)
{
    const auto fail = [&](const QString &why) -> std::optional<Content> {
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
    if (file.size() > kLargestFile)
        return fail(ProjectFileCopy::failureText(path, EFBIG));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(ProjectFileCopy::failureText(path, EIO));
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), parsed.errorString()));
    const QJsonObject object = document.object();
    Content content;
    const QString stage = object.value(kStageKey).toString();
    if (stage == kRestoring)
        content.stage = Stage::Restoring;
    else if (stage != kMarksWaiting)
        return fail(QStringLiteral("%1: no stage").arg(QDir::toNativeSeparators(path)));
    QString why;
    std::optional<PrintedSinceBackup> printed = PrintedSinceBackup::fromJson(object.value(kPrintedKey).toObject(), &why);
    if (!printed)
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why));
    content.printed = std::move(*printed);
    if (object.value(kProjectKey).isString() && object.value(kDatabaseKey).isString() &&
        object.value(kBackupKey).isString())
        content.owner = Owner{object.value(kProjectKey).toString(), object.value(kDatabaseKey).toString(),
                              object.value(kBackupKey).toString()};
    return content;
}

bool remove(const QString &projectFolder, const QString &path)
{
    return NoLinkFile::remove(projectFolder, path) || errno == ENOENT;
}

QString setAside(const QString &projectFolder, const QString &path)
{
    const QString aside = path + QStringLiteral(".set-aside-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return NoLinkFile::rename(projectFolder, path, aside) ? aside : QString();
}

} // namespace PendingMarksFile
