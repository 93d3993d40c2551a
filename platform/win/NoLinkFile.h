#pragma once

// Writing, renaming and deleting files the program names itself inside a folder others
// may have written (a project's folder and generated folders, a lone design's Backup and
// ImageTmp, the shared temporary folder): the owning folder, and anything above it, may
// be reached through links, but nothing below it may be one. The user's own folders
// follow links instead (UserFile). A link planted there by someone else would otherwise make the
// program write its bytes into, or delete, whatever the link names. Every folder on the
// way is opened without following links and the file is opened, replaced, renamed or
// removed relative to its folder's descriptor, so a link swapped in after a check is
// refused as well. A link that is itself the thing removed goes, never what it names.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include <sys/types.h>

class QFile;

namespace NoLinkFile {

// Files and folders made in a folder shared with other accounts are theirs to write
// too: the group gets read and write where the folder gives its group write, others
// where it gives others write, folders search with read. No bit is added where the
// folder gives no write, so a private folder keeps what the umask gives. These are the
// bits a new entry of a folder of that mode gets beyond the umask's.
mode_t sharedBits(mode_t folderMode, bool folder);
// Gives the file or folder open as fd, just made (or written anew) in the folder open
// as folderFd, the shared bits; false with errno when they could not be given.
bool shareAsFolder(int folderFd, int fd);
// The same for a file or folder named by path, made by a library that names it itself
// (a card database SQLite makes).
bool shareAsFolder(const QString &path);

// Whether this account may make, replace and remove entries in the folder at path (an
// existing folder of the project the program must write into); false with errno
// (EACCES, EPERM, EROFS) when not.
bool mayWriteIn(const QString &path);
// Whether this account may write the file at path; false with errno when not.
bool mayWrite(const QString &path);
// Test seam: the answer of the access checks for the path (0, or -1 with errno set),
// standing in for another account's rights; an empty function runs the real one.
void setAccessForTests(std::function<int(const QByteArray &path)> fake);

// Whether this account may remove the file at path, or put another in its place: the
// folder's write and search rights, and in a folder with the sticky bit, the file's or
// the folder's owner alone. False with errno (EACCES, EPERM, ENOENT) when not. The file's
// own write bit has no say: a file this account may write can still be another's to
// remove, and one it may not write can be its to remove.
bool mayRemove(const QString &path);
// Test seam: the answer for removing or replacing the file at path (0, or -1 with errno),
// standing in for a folder that keeps another account's file from this one (the suite
// runs as root, whom the sticky bit lets through). While set, mayRemove answers it and
// remove, rename and a Replacement's commit refuse with its errno; empty: the real rights.
void setRemovalForTests(std::function<int(const QByteArray &path)> fake);

// Writes the bytes over the existing regular file at path below root in place, cut to
// their length and synced: for a file this account may write but not replace (another
// account's, in a folder with the sticky bit). Unlike a Replacement a kill midway leaves
// a mix of both; false with errno.
bool overwrite(const QString &root, const QString &path, const QByteArray &bytes);

// Opens the folder holding `path`, which must lie below `root`, creating missing folders
// when `create` is set. The descriptor (or -1 with errno: ELOOP for a link on the way,
// EXDEV for a path outside root) and the file's own name.
int openFolder(const QString &root, const QString &path, bool create, QString *fileName);

// Whether path names something below root (not root itself).
bool isBelow(const QString &root, const QString &path);

// The folder `path` itself (root, or a folder below it) opened under the same rule,
// creating missing folders when `create` is set; -1 with errno.
int openDir(const QString &root, const QString &path, bool create);
// QDir::mkpath under the rule: false (errno ELOOP) when a link lies on the way.
bool makeFolders(const QString &root, const QString &path);

// Removes the file (or the link itself) at path; a folder is not removed.
bool remove(const QString &root, const QString &path);
// Removes the empty folder at path; a link in its place is refused (ELOOP).
bool removeFolder(const QString &root, const QString &path);
// Removes the folder at path with everything in it; links inside are removed as
// entries, never entered. A link in the folder's own place is refused (ELOOP).
bool removeTree(const QString &root, const QString &path);
// Renames a file below root to another name below root, replacing what is there.
bool rename(const QString &root, const QString &from, const QString &to);

// A folder below root held open without links on the way, for listing and removing
// its entries by name.
class Folder
{
public:
    struct Entry
    {
        QString name;
        bool folder = false; // a real folder; a link to one is not
    };

    Folder(const QString &root, const QString &path, bool create = false);
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // errno of the open (ELOOP when a link was refused).
    int error() const { return m_error; }
    // Its entries but "." and "..", in the order the file system gives them.
    QList<Entry> entries() const;
    // Removes one entry: a file or a link, or with `folder` an empty folder; false with errno.
    bool removeEntry(const QString &name, bool folder = false) const;

private:
    int m_fd = -1;
    int m_error = 0;
};

// Opens a regular file below root for reading under the same rule.
bool openRead(QFile &file, const QString &root, const QString &path);

// Opens the file for writing, emptied, creating it (and missing folders) when needed.
bool openTruncated(QFile &file, const QString &root, const QString &path);

// Opens the file for appending, creating it (and missing folders) when needed; false
// with errno set when a link lies on the way or the file cannot be opened.
bool openAppend(QFile &file, const QString &root, const QString &path);
// The same for a file that must be there already (ENOENT when it is not).
bool openAppendExisting(QFile &file, const QString &root, const QString &path);

// A file replaced whole: bytes go to a temporary file beside it, and commit() renames
// that over the file in one step, so the file is always either the old or the new one.
// A target that is a link or not a regular file is refused; the new file keeps the old
// one's permissions.
class Replacement
{
public:
    Replacement(QString root, QString path);
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    bool open(bool createFolders = false);
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Writes the temporary out to disk and closes it, still under its temporary name:
    // several replacements can be made whole first and committed together. A temporary
    // whose size on disk is not what was written fails (EIO).
    bool finish();
    // finish() when not done yet, then the rename over the file.
    bool commit();
    void cancel();
    // errno of the first failure (ELOOP when a link was refused).
    int error() const { return m_error; }

private:
    bool fail(int error);

    QString m_root;
    QString m_path;
    QByteArray m_name;
    QByteArray m_tempName;
    int m_folder = -1;
    int m_fd = -1;
    int m_error = 0;
    qint64 m_written = 0;
    bool m_finished = false;
};

// Removes the temporaries that Replacements of path left behind when the program was
// killed before their commit; false with errno when the folder could not be listed.
bool removeLeftTemporaries(const QString &root, const QString &path);

// The whole file replaced by the bytes through a Replacement; false with errno set.
bool replace(const QString &root, const QString &path, const QByteArray &bytes, bool createFolders = false);

// Test seam: told the path of each file a Replacement waits for the disk to hold (once
// per replacement, on the writing thread); an empty function stops it.
void setSyncObserver(std::function<void(const QString &path)> observer);

} // namespace NoLinkFile
