/*
 * Packs a stage, the list of printed cards and its owner into one JSON object and unpacks them
 * again, while BesideProjectJson does the file work. read hands over to readWhole, which accepts
 * the stage first, then the list, then the owner if it is complete. Content reaches the caller
 * only when both stage and list were accepted, so a half-read list never gets out.
 */
#include "PendingMarksFile.h"

#include "BesideProjectJson.h"
#include "ProjectFileCopy.h"

#include "platform/win/NoLinkFile.h"

#include <QDir>
#include <QJsonObject>

#include <cerrno>
#include <new>

namespace PendingMarksFile {

namespace {

// Far above any list of printed cards; a larger file is not ours.
constexpr qint64 kLargestFile = 256LL * 1024 * 1024;

// These strings are the file's format, shared by write and readWhole: a changed one makes lists
// already on disk unreadable or ownerless.
const QString kStageKey = QStringLiteral("stage");
const QString kRestoring = QStringLiteral("restoring");
const QString kMarksWaiting = QStringLiteral("marks");
const QString kPrintedKey = QStringLiteral("printed");
const QString kProjectKey = QStringLiteral("project");
const QString kDatabaseKey = QStringLiteral("database");
const QString kBackupKey = QStringLiteral("backup");

std::optional<Content> readWhole(const QString &projectFolder, const QString &path, QString *reason);

} // namespace

QString pathFor(const QString &projectFolder, const QString &projectName)
{
    return BesideProjectJson::pathFor(projectFolder, projectName, QStringLiteral("marks"));
}

Status write(const QString &projectFolder, const QString &path, Stage stage, const PrintedSinceBackup &printed,
             const Owner &owner)
{
    const QJsonObject object{{kStageKey, stage == Stage::Restoring ? kRestoring : kMarksWaiting},
                             {kProjectKey, owner.project},
                             {kDatabaseKey, owner.database},
                             {kBackupKey, owner.backupSet},
                             {kPrintedKey, printed.toJson()}};
    return BesideProjectJson::write(projectFolder, path, object);
}

std::optional<Content> read(const QString &projectFolder, const QString &path, QString *reason)
{
    // A list the memory cannot hold is told as a damaged one is: the open goes on.
    try {
        return readWhole(projectFolder, path, reason);
    } catch (const std::bad_alloc &) {
        if (reason)
            *reason = ProjectFileCopy::failureText(path, ENOMEM);
        return std::nullopt;
    }
}

namespace {

std::optional<Content> readWhole(const QString &projectFolder, const QString &path, QString *reason)
{
    const auto fail = [&](const QString &why) -> std::optional<Content> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // The caller's reason goes straight through, so what the reader says stays apart from the
    // failures worded here.
    const std::optional<QJsonObject> read = BesideProjectJson::read(projectFolder, path, kLargestFile, reason);
    if (!read)
        return std::nullopt;
    const QJsonObject &object = *read;
    Content content;
    // A missing or non-string stage turns into an empty text, matches neither word and is refused;
    // "marks" needs no assignment because Content starts with that stage.
    const QString stage = object.value(kStageKey).toString();
    if (stage == kRestoring)
        content.stage = Stage::Restoring;
    else if (stage != kMarksWaiting)
        return fail(QStringLiteral("%1: no stage").arg(QDir::toNativeSeparators(path)));
    QString why;
    // A missing list becomes an empty object, which fromJson refuses for want of its count, so it
    // is not taken for a list without cards.
    std::optional<PrintedSinceBackup> printed = PrintedSinceBackup::fromJson(object.value(kPrintedKey).toObject(), &why);
    if (!printed)
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why));
    content.printed = std::move(*printed);
    // All three names or none: with one of them missing or not a string the list is still
    // returned, but owner stays nullopt.
    if (object.value(kProjectKey).isString() && object.value(kDatabaseKey).isString() &&
        object.value(kBackupKey).isString())
        content.owner = Owner{object.value(kProjectKey).toString(), object.value(kDatabaseKey).toString(),
                              object.value(kBackupKey).toString()};
    return content;
}

} // namespace

bool remove(const QString &projectFolder, const QString &path)
{
    return bool(BesideProjectJson::remove(projectFolder, path));
}

QString setAside(const QString &projectFolder, const QString &path)
{
    return BesideProjectJson::setAside(projectFolder, path, QStringLiteral("set-aside"));
}

} // namespace PendingMarksFile
