#pragma once

// The cards printed since the Backup copy, kept in a hidden file beside the project from
// the moment a discard starts until their printed marks are set again: a discard cut
// short, or marks that could not be set, survive any end of the program and are dealt
// with at the next open. The file also tells whether the discard's restore was still
// running.

#include "PrintedSinceBackup.h"

#include "foundation/Result.h"

#include <QString>

#include <optional>

namespace PendingMarksFile {

enum class Stage {
    // The restore of the Backup copies had started and not ended: the working files may
    // be a mix of the two sets.
    Restoring,
    // The working files are whole; only the marks wait.
    MarksWaiting,
};

// What the list belongs to: the project file's and the card database's names and the
// digest of the Backup set it was written against (empty without Backup copies).
struct Owner
{
    QString project;
    QString database;
    QString backupSet;
    bool operator==(const Owner &other) const = default;
};

struct Content
{
    Stage stage = Stage::MarksWaiting;
    PrintedSinceBackup printed;
    // nullopt for a list of the earlier build, which named nothing it belonged to.
    std::optional<Owner> owner;
};

// ".<name>.marks" in the project folder.
QString pathFor(const QString &projectFolder, const QString &projectName);

// Replaces the file whole (never through a link); the file and the system's words when
// it could not be written.
Status write(const QString &projectFolder, const QString &path, Stage stage, const PrintedSinceBackup &printed,
             const Owner &owner);

// The file's content; nullopt with an empty reason when there is no file, with the
// reason when it cannot be read or is damaged.
std::optional<Content> read(const QString &projectFolder, const QString &path, QString *reason);

bool remove(const QString &projectFolder, const QString &path);

// Renames the list beside itself (".<name>.marks.set-aside-<time>") so that it is never
// applied; the new path, empty when it could not be renamed.
QString setAside(const QString &projectFolder, const QString &path);

} // namespace PendingMarksFile
