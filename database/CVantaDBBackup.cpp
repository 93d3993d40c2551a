// The backup copies of a project's three files in its Backup folder.

#include "CVantaDB.h"

#include "platform/win/NoLinkFile.h"

#include "FileDigests.h"
#include "ProjectFileCopy.h"
#include "RecordWindowLoader.h"

#include "foundation/PromptService.h"
#include "foundation/sqlite/DbLock.h"

#include "DatabaseConstants.h"

#include <QDir>
#include <QFileInfo>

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

bool CVantaDB::isChanged(ProjectFileKind kind)
{
    const QString working = workingPath(kind);
    const QString backup = backupPath(kind);
    if (kind != ProjectFileKind::Database)
        return digests().differ(working, backup);
    bool changed = false;
    withCardDatabaseClosed([&] {
        changed = digests().differ(working, backup);
        return true;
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

bool CVantaDB::backupOne(ProjectFileKind kind)
{
    const QString working = workingPath(kind);
    const QString backup = backupPath(kind);
    const auto copy = [&] {
        if (!ProjectFileCopy::copyReplacing(working, backup, m_projectFolder))
            return false;
        digests().copied(working, backup);
        return true;
    };
    if (kind != ProjectFileKind::Database)
        return copy();
    return withCardDatabaseClosed(copy);
}

bool CVantaDB::BackupProjectFiles()
{
    static constexpr ProjectFileKind kOrder[] = {ProjectFileKind::ProjectFile, ProjectFileKind::Design,
                                                 ProjectFileKind::Database};
    if (!QFileInfo(m_backupFolder).isDir()) {
        if (!NoLinkFile::makeFolders(m_projectFolder, m_backupFolder))
            return false;
        bool ok = true;
        for (const ProjectFileKind kind : kOrder) {
            if (QFileInfo::exists(workingPath(kind)))
                ok = backupOne(kind) && ok;
        }
        return ok;
    }
    bool ok = true;
    for (const ProjectFileKind kind : kOrder) {
        if (!QFileInfo::exists(workingPath(kind)))
            return false;
        if (QFileInfo::exists(backupPath(kind)) && !isChanged(kind))
            continue;
        if (kind == ProjectFileKind::Database && m_tableName.isEmpty())
            return false;
        ok = backupOne(kind) && ok;
    }
    return ok;
}

bool CVantaDB::BackupVDZFile()
{
    if (!QFileInfo(m_backupFolder).isDir()) {
        if (!NoLinkFile::makeFolders(m_projectFolder, m_backupFolder))
            return false;
        return backupOne(ProjectFileKind::Design);
    }
    const bool designExists = QFileInfo::exists(m_vdz_path);
    if (designExists && QFileInfo::exists(m_backupDesignPath) && !IsVDZChanged())
        return true;
    if (!designExists)
        return false;
    return backupOne(ProjectFileKind::Design);
}

bool CVantaDB::restoreFromBackup(ProjectFileKind kind)
{
    const QString working = workingPath(kind);
    const QString backup = backupPath(kind);
    bool restored = false;
    const auto copy = [&] {
        if (!ProjectFileCopy::copyReplacing(backup, working, m_projectFolder))
            return false;
        digests().copied(backup, working);
        return true;
    };
    restored = kind == ProjectFileKind::Database ? withCardDatabaseClosed(copy) : copy();
    if (restored && kind == ProjectFileKind::ProjectFile)
        m_projectFileRestored = true;
    return restored;
}
