/*
 * Names, opens, copies and removes the files the program keeps in the open project, above all the
 * pictures in ImageTmp. Paths below the project folder go through NoLinkFile, which refuses links
 * on the way; other paths use the plain Qt calls. The two picture deletions share one course:
 * resolve the path, check that it lies directly in ImageTmp, check the name's prefix, then remove
 * it and log a failure. The Make...Path functions only build names and create nothing on disk.
 */
#include "TempImages.h"

#include "ProgramLog.h"
#include "ProjectPaths.h"

#include "platform/win/NoLinkFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <span>
#include <unistd.h>

namespace {

// Atomic, so two threads never draw the same number. Each kind of name counts on its own.
std::atomic<std::int32_t> g_tempImageCounter{0};
std::atomic<std::int32_t> g_resizeImageCounter{0};

quint32 threadId()
{
    return quint32(::gettid());
}

quint32 processId()
{
    return quint32(::getpid());
}

// Compared without regard to case, so names from MakeResizeImagePath ("resizeImg_") match the
// first prefix. Names from MakeTempImagePath match none of these and stay until DeleteTempFile.
constexpr const char16_t *kAutoTempPrefixes[] = {
    u"resizeimg_", u"replace_record_temp.", u"import_db_temp_", u"preview_img_temp", u"preview_pane_img_temp_",
};

// The canonical form of a file that lies directly in the ImageTmp folder, or empty.
QString fileInsideImageTmp(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || Utils::GetProjectFolder().isEmpty())
        return QString();
    // ImageTmp must be a real folder of the project: were it a link, its target's
    // files would be deleted.
    const QString project = QFileInfo(Utils::GetProjectFolder()).canonicalFilePath();
    const QString folder = QFileInfo(Utils::GetImageTmpFolder()).canonicalFilePath();
    // With the project at /home/u/Card only /home/u/Card/ImageTmp passes. A link to /data/pics
    // resolves to that path and is refused, and a missing ImageTmp resolves to an empty string and
    // is refused too.
    if (project.isEmpty() || folder != project + QStringLiteral("/ImageTmp"))
        return QString();
    QString local = trimmed;
    // Paths written with backslashes are accepted; they must be turned before the file system is
    // asked.
    local.replace(u'\\', u'/');
    const QFileInfo file(local);
    if (folder.isEmpty() || !file.exists())
        return QString();
    const QString canonical = file.canonicalFilePath();
    // The parent of the resolved file is compared, so ImageTmp/sub/a.png, a path leading out
    // through ".." and a link to a file elsewhere all fail. The later prefix check sees the
    // resolved name, not the link's.
    if (canonical.isEmpty() || QFileInfo(canonical).absolutePath() != folder || !QFileInfo(canonical).isFile())
        return QString();
    return canonical;
}

bool removeLogged(const QString &canonical, const QString &path, QStringView tag, QStringView failLine)
{
    // Removed through the project's real folders: a link swapped in since the check is refused.
    const QString project = QFileInfo(Utils::GetProjectFolder()).canonicalFilePath();
    if (NoLinkFile::remove(project, canonical))
        return true;
    // The error number is logged first, because the logging itself may change errno.
    Utils::WriteLog(tag, failLine, errno);
    Utils::WriteLog(tag, u"FILE PATH = %s", path);
    return false;
}

bool nameStartsWith(const QString &canonical, std::span<const char16_t *const> prefixes)
{
    const QString name = QFileInfo(canonical).fileName();
    for (const char16_t *prefix : prefixes)
        if (name.startsWith(QString::fromUtf16(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

namespace Utils {

QString GetFileExt(const QString &path)
{
    // Only the file name counts: "/a/my.photos/portrait" has no extension.
    const qsizetype nameStart = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    // In "/a/my.photos/portrait" the name starts at 13 and the last dot is at 5, so the result is
    // empty. Without a dot the index is -1, which is below every name start.
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < nameStart ? QString() : path.mid(dot + 1).toLower();
}

bool OpenProjectFileForWrite(QFile &file, const QString &path)
{
    const QString project = GetProjectFolder();
    if (!project.isEmpty() && NoLinkFile::isBelow(project, path))
        return NoLinkFile::openTruncated(file, project, path);
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool CopyIntoProjectFile(const QString &source, const QString &target)
{
    QFile in(source);
    // The source is opened before the target is emptied, so an unreadable source leaves an
    // existing target as it was.
    if (QFileInfo(source).isDir() || !in.open(QIODevice::ReadOnly))
        return false;
    QFile out;
    if (!OpenProjectFileForWrite(out, target))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        // An empty block is a failure only when the file reports an error; otherwise writing its 0
        // bytes counts as complete.
        if ((block.isEmpty() && in.error() != QFileDevice::NoError) || out.write(block) != block.size()) {
            out.close();
            RemoveProjectFile(target);
            return false;
        }
    }
    // QFile buffers what it writes, so a full disk may show only here.
    if (!out.flush()) {
        out.close();
        RemoveProjectFile(target);
        return false;
    }
    return true;
}

bool RemoveProjectFile(const QString &path)
{
    const QString project = GetProjectFolder();
    if (!project.isEmpty() && NoLinkFile::isBelow(project, path))
        return NoLinkFile::remove(project, path);
    return QFile::remove(path);
}

bool MakeProjectFolder(const QString &path)
{
    const QString project = GetProjectFolder();
    // The project folder itself takes the guarded way too, not only the paths below it.
    if (!project.isEmpty() && (NoLinkFile::isBelow(project, path) || QDir(project) == QDir(path)))
        return NoLinkFile::makeFolders(project, path);
    return QDir().mkpath(path);
}

void DeleteTempFile()
{
    constexpr QStringView tag = u"Utils::DeleteTempFile";
    const QString project = GetProjectFolder();
    const QString folder = GetImageTmpFolder();
    if (project.isEmpty())
        return;
    // Opened without following a link: an ImageTmp that is a link (or lies behind one)
    // is not emptied, whatever it names.
    const NoLinkFile::Folder imageTmp(project, folder);
    if (!imageTmp.isOpen()) {
        // A project without an ImageTmp folder is normal and is not logged.
        if (imageTmp.error() != ENOENT)
            WriteLog(tag, u"DELETE IMAGETMP DIR FAIL = %d", imageTmp.error());
        return;
    }
    for (const NoLinkFile::Folder::Entry &entry : imageTmp.entries()) {
        // A link goes itself, never what it names; a folder cannot be deleted as a file
        // and stops the deletion as any other file that stays.
        if (entry.folder || !imageTmp.removeEntry(entry.name)) {
            // For a folder removeEntry was never called, so errno says nothing about it and EISDIR
            // is logged instead.
            WriteLog(tag, u"DELETE FILE FAIL = %d", entry.folder ? EISDIR : errno);
            WriteLog(tag, u"FILE PATH = %s", folder + entry.name);
            break;
        }
    }
    // Reached after the break as well, so the folder's removal is tried even when an entry stayed.
    if (!NoLinkFile::removeFolder(project, folder))
        WriteLog(tag, u"DELETE IMAGETMP DIR FAIL = %d", errno);
}

QString GetImageTmpFolder()
{
    // Joined without a separator, so GetProjectFolder has to end in '/'.
    return GetProjectFolder() + QStringLiteral("ImageTmp/");
}

QString MakeTempImagePath(const QString &fileName)
{
    // Every extension but png gives jpg: "scan.bmp" gets a jpg name, "A.PNG" a png one.
    const QString ext = GetFileExt(fileName) == u"png" ? QStringLiteral("png") : QStringLiteral("jpg");
    // Process and thread numbers keep instances apart, the counter keeps calls apart. fetch_add
    // returns the old value, so the first name ends in _1.
    return winFormat(u"%stempImg_%lu_%lu_%ld.%s", GetImageTmpFolder(), processId(), threadId(),
                     g_tempImageCounter.fetch_add(1) + 1, ext);
}

QString MakeResizeImagePath(const QString &extension)
{
    QString ext = extension;
    // Leading dots are dropped because the format adds its own: ".bmp" gives "bmp", and "." alone
    // falls back to png.
    while (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (ext.isEmpty())
        ext = QStringLiteral("png");
    return winFormat(u"%sresizeImg_%lu_%lu_%ld.%s", GetImageTmpFolder(), processId(), threadId(),
                     g_resizeImageCounter.fetch_add(1) + 1, ext);
}

bool DeleteAutoTempImageFile(const QString &path)
{
    const QString canonical = fileInsideImageTmp(path);
    if (canonical.isEmpty())
        return false;
    if (!nameStartsWith(canonical, kAutoTempPrefixes))
        return false;
    return removeLogged(canonical, path, u"Utils::DeleteAutoTempImageFile", u"DELETE AUTO TEMP IMAGE FAIL = %d");
}

bool DeletePrintTempImageFile(const QString &path)
{
    const QString canonical = fileInsideImageTmp(path);
    // A separate prefix keeps each of the two deletions away from the other's files.
    static constexpr const char16_t *printPrefix[] = {u"PRT_img_temp_"};
    if (canonical.isEmpty() || !nameStartsWith(canonical, printPrefix))
        return false;
    return removeLogged(canonical, path, u"Utils::DeletePrintTempImageFile", u"DELETE PRINT TEMP IMAGE FAIL = %d");
}

} // namespace Utils
