/*
 * Lists and deletes the matching files of this instance's private temporary folder. The folder is
 * resolved first, so a failure there returns before the hook runs or a file is touched.
 */
#include "DocTempFiles.h"

#include "platform/win/NoLinkFile.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

#include <QDir>
#include <QFile>

namespace DocTempFiles {

namespace {

std::function<void()> &cleaningHook()
{
    // A function-local static is built on first use and stays empty until a hook is set.
    static std::function<void()> hook;
    return hook;
}

} // namespace

void setCleaningHookForTests(std::function<void()> hook)
{
    cleaningHook() = std::move(hook);
}

Result<QString> folder()
{
    return Places::tempFolder();
}

Status DeleteDocTempFiles()
{
    const Result<QString> path = folder();
    if (!path) {
        Utils::WriteLog(u"DocTempFiles::DeleteDocTempFiles", u"NO PRIVATE TEMPORARY FOLDER :: %s", path.message());
        return path.status();
    }
    if (cleaningHook())
        cleaningHook()();
    const QDir dir(*path);
    const QStringList names = dir.entryList({QStringLiteral("vdz*.tmp")}, QDir::Files | QDir::Hidden);
    // No outcome is read back here, so success is returned even when a file stays.
    for (const QString &name : names)
        NoLinkFile::remove(*path, dir.filePath(name));
    return Status::success();
}

} // namespace DocTempFiles
