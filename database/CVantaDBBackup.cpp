// The backup copies of a project's three files in its Backup folder.

#include "CVantaDB.h"

#include "platform/win/IniFile.h"
#include "platform/win/NoLinkFile.h"

#include "FileDigests.h"
#include "ProjectFileCopy.h"
#include "RecordWindowLoader.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/sqlite/DbLock.h"
#include "foundation/sqlite/SqlText.h"

#include "DatabaseConstants.h"
#include "MarksThroughRestore.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <map>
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

bool CVantaDB::withCardDatabaseClosed(const std::function<bool()> &action, AfterClose after)
{
    bool result = false;
    bool reopenFailed = false;
    // The program's writes wait until the database is open again (marks a run hands
    // over meanwhile are written after the reopen): the turn is taken first, the window
    // served while a commit ends.
    const WriterTurn::Held turn(m_cardDatabase->writerTurn());
    // The paged loader and the picture reads use this connection: they finish first.
    stopReaders();
    const bool reopen = after == AfterClose::Reopen || m_cardDatabase->isOpen();
    {
        // No statement of another thread may run between the close and the reopen.
        DbLock lock;
        if (!m_cardDatabase->Close())
            return false;
        result = action();
        // A missing database is not created here: the project's database check does that.
        if (reopen && QFileInfo::exists(m_databasePath))
            reopenFailed = !m_cardDatabase->Open(m_databasePath, m_tableName);
    }
    if (reopenFailed)
        Prompts::show(PromptKind::Error, kMsgOpenDatabaseFailed, {m_databasePath});
    return result;
}

// The backup's long file work (reads, digests, copies) takes no lock and shows no box.
void CVantaDB::offGuiThread(const std::function<void()> &work)
{
    const bool wasBusy = BusyState::instance().isBusy();
    BusyState::instance().begin();
    RunOffGuiThread(work);
    if (!wasBusy)
        BusyState::instance().end();
}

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
    }, AfterClose::AsBefore);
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

bool CVantaDB::recordsNeverBackedUp()
{
    const QFileInfo working(m_databasePath);
    if (!working.isFile() || QFileInfo::exists(m_backupDatabasePath))
        return false;
    // A closed database is judged by its file: one with anything in it is kept.
    if (!m_cardDatabase->isOpen() || m_tableName.isEmpty())
        return working.size() > 0;
    bool any = false;
    DbLock lock;
    const bool read = m_cardDatabase->SelectRows(
        QStringLiteral("SELECT 1 FROM %1 LIMIT 1;").arg(SqlText::quoteIdentifier(m_tableName)), {},
        [&](const QVariantList &) { any = true; });
    return any || !read;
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
        withCardDatabaseClosed(write, AfterClose::AsBefore);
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

SQLiteWrapper::FileCheck CVantaDB::checkDatabase(const QString &path)
{
    SQLiteWrapper::FileCheck check = SQLiteWrapper::QuickCheck(path);
    if (!check.sound)
        Utils::WriteLogForced(u"CVantaDB::checkDatabase", u"CARD DATABASE NOT SOUND: %s :: %s", path, check.answer);
    return check;
}

bool CVantaDB::databaseChecksSound(const QString &path)
{
    return checkDatabase(path).sound;
}

Status CVantaDB::BackupProjectFiles(const std::function<bool()> &databaseSound)
{
    static constexpr ProjectFileKind kOrder[] = {ProjectFileKind::ProjectFile, ProjectFileKind::Design,
                                                 ProjectFileKind::Database};
    // A damaged card database never goes over its last good copy.
    const auto keptBack = [&](ProjectFileKind kind) {
        if (kind != ProjectFileKind::Database || !databaseSound || databaseSound())
            return false;
        Utils::WriteLogForced(u"CVantaDB::BackupProjectFiles", u"BACKUP COPY KEPT: %s", m_backupDatabasePath);
        return true;
    };
    // Dropped uncommitted on every way out, the copies take their temporaries along.
    PendingCopies copies;
    if (!QFileInfo(m_backupFolder).isDir()) {
        if (!NoLinkFile::makeFolders(m_projectFolder, m_backupFolder))
            return folderNotMade(m_backupFolder);
        for (const ProjectFileKind kind : kOrder) {
            if (!QFileInfo::exists(workingPath(kind)) || keptBack(kind))
                continue;
            if (const Status written = copyToTemporary(kind, copies); !written)
                return written;
        }
        return commitCopies(copies);
    }
    removeLeftTemporaries(kOrder);
    for (const ProjectFileKind kind : kOrder) {
        // Asked first: a card database that failed its check may be missing or no database.
        if (keptBack(kind))
            continue;
        if (!QFileInfo::exists(workingPath(kind)))
            return missing(workingPath(kind));
        if (QFileInfo::exists(backupPath(kind)) && !isChanged(kind))
            continue;
        if (kind == ProjectFileKind::Database && m_tableName.isEmpty())
            return Status::failure(QString());
        if (const Status written = copyToTemporary(kind, copies); !written)
            return written;
    }
    const Status committed = commitCopies(copies);
    if (committed)
        discardStep(DiscardStep::BackupRefreshed);
    // The list of marks not set yet names the Backup set it stands against: the new one.
    if (committed && m_marksPending)
        keepPendingMarks(PendingMarksFile::Stage::MarksWaiting);
    return committed;
}

bool CVantaDB::renameCardTable(const QString &existing, const QString &expected)
{
    // Copies older than the working files stay as they are: they are not this set.
    const bool backupCurrent = QFileInfo::exists(m_backupDatabasePath) && !IsDBChanged();
    if (!m_cardDatabase->RenameTable(existing, expected))
        return false;
    if (!backupCurrent)
        return true;
    const quint64 printedBefore = m_printedSinceBackup.position();
    if (const Status backedUp = BackupProjectFiles(); !backedUp) {
        Utils::WriteLogForced(u"CVantaDB::renameCardTable", u"BACKUP NOT BROUGHT TO %s: %s", expected, backedUp.message());
        m_cardDatabase->RenameTable(expected, existing);
        return false;
    }
    backupCopyMade(printedBefore);
    return true;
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

Status CVantaDB::restoreFromBackup(ProjectFileKind kind)
{
    const QString working = workingPath(kind);
    const QString backup = backupPath(kind);
    Status restored = Status::failure(ProjectFileCopy::failureText(working, EBUSY));
    const auto copy = [&] {
        offGuiThread([&] {
            ProjectFileCopy::PendingCopy copy(backup, working, m_projectFolder);
            restored = copy.write();
            if (restored)
                restored = copy.commit();
        });
        if (!restored)
            return false;
        digests().copied(backup, working);
        return true;
    };
    if (kind == ProjectFileKind::Database) {
        // The records marked as printed, read before the copy goes over them, and outside
        // the close: every connection's statements take the lock the close holds, so a
        // worker reading under it would wait on the window thread that waits on it.
        std::optional<Result<MarksThroughRestore::Marked>> printed;
        offGuiThread([&] { printed = MarksThroughRestore::read(working, m_tableName, QStringLiteral("PRTMARK")); });
        withCardDatabaseClosed(copy);
        // Whatever was read of the records before is not what the file holds now.
        recordsChanged();
        m_cardStates->databaseReplaced();
        if (restored)
            keepMarksThroughRestore(*printed);
    } else {
        copy();
    }
    if (restored && kind == ProjectFileKind::ProjectFile)
        m_projectFileRestored = true;
    return restored;
}

namespace {

// The project file's bytes with its backup state set as given; empty when it cannot be
// read or changed.
QByteArray withBackupState(const QString &path, bool done)
{
    IniFile file(path);
    if (!file.hold() || !file.writeString(kSectionBackup, kKeyBackup, done ? kTrue : kFalse))
        return QByteArray();
    return file.heldBytes();
}

} // namespace

Status CVantaDB::restoreProjectFiles()
{
    // The order of the renames: the project file, which says whether the set is whole,
    // goes last.
    static constexpr ProjectFileKind kOrder[] = {ProjectFileKind::Design, ProjectFileKind::Database,
                                                 ProjectFileKind::ProjectFile};
    if (!QFileInfo(m_backupFolder).isDir())
        return missing(m_backupFolder);
    for (const ProjectFileKind kind : kOrder) {
        if (!QFileInfo(backupPath(kind)).isFile())
            return missing(backupPath(kind));
        // What a restore killed before its renames left beside the working files.
        NoLinkFile::removeLeftTemporaries(m_projectFolder, workingPath(kind));
    }
    // The printed cards go into the file beside the project before anything is changed:
    // a restore cut short is finished at the next open, and the cards get their marks
    // then, whatever ends the program.
    if (const Status kept = keepPendingMarks(PendingMarksFile::Stage::Restoring); !kept)
        return kept;
    discardStep(DiscardStep::ListKept);
    const bool marksWaitedBefore = m_marksPending;
    m_marksPending = true;
    // Nothing was changed: the file says what it said before.
    const auto untouched = [&](const Status &failure) {
        m_marksPending = marksWaitedBefore;
        if (marksWaitedBefore)
            keepPendingMarks(PendingMarksFile::Stage::MarksWaiting);
        else
            dropPendingMarks();
        return failure;
    };
    // The restored project file says "not ended cleanly" until the caller is done.
    const QByteArray projectFile = withBackupState(m_backupProjectFilePath, false);
    if (projectFile.isEmpty())
        return untouched(Status::failure(ProjectFileCopy::failureText(m_backupProjectFilePath, errno ? errno : EIO)));

    // Every temporary written whole first; dropped uncommitted on every way out, the
    // copies take their temporaries along.
    std::map<ProjectFileKind, std::unique_ptr<ProjectFileCopy::PendingCopy>> copies;
    for (const ProjectFileKind kind : {ProjectFileKind::ProjectFile, ProjectFileKind::Design, ProjectFileKind::Database}) {
        auto copy = std::make_unique<ProjectFileCopy::PendingCopy>(backupPath(kind), workingPath(kind), m_projectFolder);
        Status written = Status::success();
        offGuiThread([&] { written = kind == ProjectFileKind::ProjectFile ? copy->write(projectFile) : copy->write(); });
        if (!written)
            return untouched(written);
        copies[kind] = std::move(copy);
    }
    // The working project file says the same before the first rename: a project saved
    // in this session says it ended cleanly.
    {
        int error = 0;
        const bool written = writeProjectFile([&](IniFile &working) {
            if (working.hold() && working.writeString(kSectionBackup, kKeyBackup, kFalse)
                && working.commit(m_projectFolder))
                return true;
            error = errno ? errno : EIO;
            return false;
        });
        if (!written)
            return untouched(Status::failure(ProjectFileCopy::failureText(m_projectFilePath, error)));
    }

    Status renamed = Status::failure(ProjectFileCopy::failureText(m_databasePath, EBUSY));
    int renames = 0;
    withCardDatabaseClosed([&] {
        offGuiThread([&] {
            for (const ProjectFileKind kind : kOrder) {
                renamed = copies[kind]->commit();
                if (!renamed)
                    return;
                ++renames;
                if (m_restoreRenameHook && !m_restoreRenameHook(kind)) {
                    renamed = Status::failure(QStringLiteral("stopped after the rename of %1").arg(workingPath(kind)));
                    return;
                }
            }
        });
        return bool(renamed);
    });
    // Whatever was read of the records before is not what the file holds now, also
    // after a rename that stopped half way.
    recordsChanged();
    // After a rename the working files may be a mix of the two sets: the file keeps
    // saying the restore is under way, and the next open finishes it.
    if (!renamed)
        return renames == 0 ? untouched(renamed) : renamed;
    // The set is whole; only the marks wait.
    keepPendingMarks(PendingMarksFile::Stage::MarksWaiting);
    digests().copied(m_backupDesignPath, m_vdz_path);
    digests().copied(m_backupDatabasePath, m_databasePath);
    m_projectFileRestored = true;
    m_printedSinceBackup.forgetDeleted();
    readProjectKeys();
    // A Backup copy made before the open gave a hand-named card table the project's name
    // still holds the old one: the restored table is given the project's, as the open
    // gives it, so that the marks and the records reach it.
    if (m_cardDatabase->isOpen() && !m_tableName.isEmpty() && checkTableName(m_tableName) == TableCheck::NotRenamed) {
        Utils::WriteLogForced(u"CVantaDB::restoreProjectFiles", u"RESTORED CARD TABLE NOT RENAMED TO %s", m_tableName);
        Prompts::show(PromptKind::Error, QStringLiteral("M0127"));
    }
    return Status::success();
}
