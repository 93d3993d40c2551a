// The backup copies of a project's three files in its Backup folder.

#include "CVantaDB.h"

#include "platform/win/NoLinkFile.h"

#include "FileDigests.h"
#include "ProjectFileCopy.h"
#include "RecordWindowLoader.h"

#include "foundation/OffGuiThread.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/sqlite/DbLock.h"

#include "DatabaseConstants.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <optional>

using namespace DatabaseConstants;

QString CVantaDB::workingPath(ProjectFileKind kind) const
{
    switch (kind) {
    case ProjectFileKind::Design:
        return m_vdz_path;
    case ProjectFileKind::ProjectFile:
        return m_projectFilePath;
    case ProjectFileKind::Database:
        return m_databasePath;
    }
    return QString();
}

QString CVantaDB::backupPath(ProjectFileKind kind) const
{
    switch (kind) {
    case ProjectFileKind::Design:
        return m_backupDesignPath;
    case ProjectFileKind::ProjectFile:
        return m_backupProjectFilePath;
    case ProjectFileKind::Database:
        return m_backupDatabasePath;
    }
    return QString();
}

FileDigests &CVantaDB::digests()
{
    if (!m_digests)
        m_digests = std::make_unique<FileDigests>();
    return *m_digests;
}

bool CVantaDB::withCardDatabaseClosed(const std::function<bool()> &action)
{
    bool result = false;
    bool reopenFailed = false;
    // The paged loader and the picture reads use this connection: they finish first.
    stopReaders();
    {
        // No statement of another thread may run between the close and the reopen.
        DbLock lock;
        if (!m_cardDatabase->Close())
            return false;
        result = action();
        // A missing database is not created here: the project's database check does that.
        if (QFileInfo::exists(m_databasePath))
            reopenFailed = !m_cardDatabase->Open(m_databasePath, m_tableName);
    }
    if (reopenFailed)
        Prompts::show(PromptKind::Error, kMsgOpenDatabaseFailed, {m_databasePath});
    return result;
}

namespace {

// The backup's long file work (reads, digests, copies) runs on a worker while the window
// keeps painting and the operator's input waits; the busy state is on meanwhile. The
// worker takes no lock and shows no box.
void offGuiThread(const std::function<void()> &work)
{
    const bool wasBusy = BusyState::instance().isBusy();
    BusyState::instance().begin();
    RunOffGuiThread(work);
    if (!wasBusy)
        BusyState::instance().end();
}

} // namespace

bool CVantaDB::isChanged(ProjectFileKind kind)
{
    const QString working = workingPath(kind);
    const QString backup = backupPath(kind);
    bool changed = false;
    if (kind != ProjectFileKind::Database) {
        offGuiThread([&] { changed = digests().differ(working, backup); });
        return changed;
    }
    // The working database is read with its connection closed, its copy after the reopen.
    std::optional<QByteArray> workingDigest;
    withCardDatabaseClosed([&] {
        offGuiThread([&] {
            if (!ProjectFileCopy::differWithoutDigests(working, backup))
                workingDigest = digests().digest(working);
        });
        return true;
    });
    offGuiThread([&] {
        changed = ProjectFileCopy::differ(working, backup, [&](const QString &path) {
            return path == working && workingDigest ? *workingDigest : digests().digest(path);
        });
    });
    return changed;
}

bool CVantaDB::IsVDZChanged()
{
    return isChanged(ProjectFileKind::Design);
}

bool CVantaDB::IsVDQChanged()
{
    return isChanged(ProjectFileKind::ProjectFile);
}

bool CVantaDB::IsDBChanged()
{
    return isChanged(ProjectFileKind::Database);
}

Status CVantaDB::copyToTemporary(ProjectFileKind kind, PendingCopies &copies)
{
    auto copy = std::make_unique<ProjectFileCopy::PendingCopy>(workingPath(kind), backupPath(kind), m_projectFolder);
    // Stays a failure when the database could not be closed for the copy.
    Status written = Status::failure(ProjectFileCopy::failureText(workingPath(kind), EBUSY));
    const auto write = [&] {
        offGuiThread([&] { written = copy->write(); });
        return bool(written);
    };
    if (kind == ProjectFileKind::Database)
        withCardDatabaseClosed(write);
    else
        write();
    if (written)
        copies.push_back(std::move(copy));
    return written;
}

Status CVantaDB::commitCopies(PendingCopies &copies)
{
    // The renames wait for the folder to be written out: a worker's work too.
    Status committed = Status::success();
    offGuiThread([&] {
        for (const std::unique_ptr<ProjectFileCopy::PendingCopy> &copy : copies) {
            committed = copy->commit();
            if (!committed)
                return;
            digests().copied(copy->source(), copy->target());
        }
    });
    return committed;
}

void CVantaDB::removeLeftTemporaries(std::span<const ProjectFileKind> kinds)
{
    for (const ProjectFileKind kind : kinds)
        NoLinkFile::removeLeftTemporaries(m_projectFolder, backupPath(kind));
}

namespace {

Status missing(const QString &path)
{
    return Status::failure(ProjectFileCopy::failureText(path, ENOENT));
}

Status folderNotMade(const QString &path)
{
    return Status::failure(ProjectFileCopy::failureText(path, errno ? errno : EIO));
}

} // namespace

Status CVantaDB::BackupProjectFiles()
{
    static constexpr ProjectFileKind kOrder[] = {ProjectFileKind::ProjectFile, ProjectFileKind::Design,
                                                 ProjectFileKind::Database};
    // Dropped uncommitted on every way out, the copies take their temporaries along.
    PendingCopies copies;
    if (!QFileInfo(m_backupFolder).isDir()) {
        if (!NoLinkFile::makeFolders(m_projectFolder, m_backupFolder))
            return folderNotMade(m_backupFolder);
        for (const ProjectFileKind kind : kOrder) {
            if (!QFileInfo::exists(workingPath(kind)))
                continue;
            if (const Status written = copyToTemporary(kind, copies); !written)
                return written;
        }
        return commitCopies(copies);
    }
    removeLeftTemporaries(kOrder);
    for (const ProjectFileKind kind : kOrder) {
        if (!QFileInfo::exists(workingPath(kind)))
            return missing(workingPath(kind));
        if (QFileInfo::exists(backupPath(kind)) && !isChanged(kind))
            continue;
        if (kind == ProjectFileKind::Database && m_tableName.isEmpty())
            return Status::failure(QString());
        if (const Status written = copyToTemporary(kind, copies); !written)
            return written;
    }
    return commitCopies(copies);
}

Status CVantaDB::BackupVDZFile()
{
    PendingCopies copies;
    if (!QFileInfo(m_backupFolder).isDir()) {
        if (!NoLinkFile::makeFolders(m_projectFolder, m_backupFolder))
            return folderNotMade(m_backupFolder);
    } else {
        static constexpr ProjectFileKind kDesign[] = {ProjectFileKind::Design};
        removeLeftTemporaries(kDesign);
        const bool designExists = QFileInfo::exists(m_vdz_path);
        if (designExists && QFileInfo::exists(m_backupDesignPath) && !IsVDZChanged())
            return Status::success();
        if (!designExists)
            return missing(m_vdz_path);
    }
    if (const Status written = copyToTemporary(ProjectFileKind::Design, copies); !written)
        return written;
    return commitCopies(copies);
}

bool CVantaDB::restoreFromBackup(ProjectFileKind kind)
{
    const QString working = workingPath(kind);
    const QString backup = backupPath(kind);
    bool restored = false;
    const auto copy = [&] {
        bool copied = false;
        offGuiThread([&] { copied = ProjectFileCopy::copyReplacing(backup, working, m_projectFolder); });
        if (!copied)
            return false;
        digests().copied(backup, working);
        return true;
    };
    restored = kind == ProjectFileKind::Database ? withCardDatabaseClosed(copy) : copy();
    if (restored && kind == ProjectFileKind::ProjectFile)
        m_projectFileRestored = true;
    return restored;
}
