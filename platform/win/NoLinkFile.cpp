/*
 * Opens, replaces, renames and removes files below a root folder without following links beneath
 * that root. A path is first reduced to its components below the root; the folders are then opened
 * one by one by descriptor, and the last step works on a name relative to the folder held open, so
 * a folder swapped on the way cannot redirect it. Failures are reported through errno, which is
 * why descriptors are mostly closed by helpers that preserve it. Replacement builds a new file
 * beside the old one and must be taken through open, write and commit in that order. Fakes and the
 * sync observer are process-wide state.
 */
#include "NoLinkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks at the entry itself, not at what it points to; a missing entry counts as no link.
bool isLink(int folder, const QByteArray &name)
{
    struct stat st {};
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The components of `path` below `root` (none for root itself); false when the path lies
// outside root.
bool relativeParts(const QString &root, const QString &path, QStringList *parts)
{
    if (root.isEmpty() || path.isEmpty() || root.contains(QChar(0)) || path.contains(QChar(0)))
        return false;
    // Both paths are made absolute and cleaned as text, a relative path being taken from root.
    // With root /a/b, the path /a/b/c/../d gives the one part "d", while /a/x gives "../x" and is
    // refused.
    const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
    const QString cleanPath = QDir::cleanPath(QDir(root).absoluteFilePath(path));
    const QString relative = QDir(cleanRoot).relativeFilePath(cleanPath);
    if (relative == u".." || relative.startsWith(u"../") || QDir::isAbsolutePath(relative))
        return false;
    *parts = relative == u"." ? QStringList() : relative.split(u'/', Qt::SkipEmptyParts);
    return true;
}

// The components of `path` below `root`; empty when the path is root itself or lies outside it.
QStringList componentsBelow(const QString &root, const QString &path)
{
    QStringList parts;
    return relativeParts(root, path, &parts) ? parts : QStringList();
}

// A close may overwrite errno, and callers report the error of the step before it.
void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// Lets a caller release its folder and return its result in one statement, with errno still that
// of the operation.
bool finishFolder(int folder, bool ok)
{
    closeKeepingErrno(folder);
    return ok;
}

// Walks from the open folder through the names, each opened without following a link
// (and made first when `create`, shared as its folder is); the folder descriptor is
// taken over. -1 with errno.
int descend(int folder, const QStringList &names, bool create)
{
    for (const QString &part : names) {
        const QByteArray name = QFile::encodeName(part);
        bool made = false;
        if (create) {
            // EEXIST is no failure: the name may be a folder already, and the openat below finds
            // out whether it is one.
            made = ::mkdirat(folder, name.constData(), 0777) == 0;
            if (!made && errno != EEXIST) {
                closeKeepingErrno(folder);
                return -1;
            }
        }
        const int next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // Opening a link with O_DIRECTORY and O_NOFOLLOW can fail with ENOTDIR, so the entry
            // is looked at again to report a link as ELOOP.
            const int error = isLink(folder, name) ? ELOOP : errno;
            ::close(folder);
            errno = error;
            return -1;
        }
        // Only a folder made in this call gets its bits widened; one that was there keeps its own.
        if (made && !NoLinkFile::shareAsFolder(folder, next)) {
            closeKeepingErrno(next);
            closeKeepingErrno(folder);
            return -1;
        }
        ::close(folder);
        folder = next;
    }
    return folder;
}

// Held in a function-local static, so it exists whenever it is first asked for; an empty function
// means the real check is used.
std::function<int(const QByteArray &)> &fakeAccess()
{
    static std::function<int(const QByteArray &)> fake;
    return fake;
}

std::function<int(const QByteArray &)> &fakeRemoval()
{
    static std::function<int(const QByteArray &)> fake;
    return fake;
}

// The fake's refusal of removing or replacing path, errno set; false while it lets it.
bool removalRefused(const QString &path)
{
    if (!fakeRemoval())
        return false;
    // The fake gets the cleaned, encoded path, so a test compares one spelling whatever the caller
    // passed.
    const QByteArray name = QFile::encodeName(QDir::cleanPath(path));
    return fakeRemoval()(name) != 0;
}

// Shared by the Replacements of the whole process, so two of them open on one file at once get
// different temporary names.
std::atomic<unsigned> &tempCounter()
{
    static std::atomic<unsigned> counter{0};
    return counter;
}

// A Replacement's temporary beside the file `name`: hidden, with the process and a count.
QByteArray temporaryName(const QByteArray &name, unsigned count)
{
    return '.' + name + '.' + QByteArray::number(::getpid()) + '.' + QByteArray::number(count) + ".tmp";
}

bool isTemporaryOf(const QByteArray &entry, const QByteArray &name)
{
    // For the name a.ini, the entry .a.ini.123.4.tmp leaves "123.4" between prefix and suffix, two
    // numbers, and matches; .a.ini.bak.tmp leaves the single part "bak" and does not, so a user's
    // file of similar name is kept.
    const QByteArray prefix = '.' + name + '.';
    if (!entry.startsWith(prefix) || !entry.endsWith(".tmp"))
        return false;
    const QList<QByteArray> numbers = entry.mid(prefix.size(), entry.size() - prefix.size() - 4).split('.');
    if (numbers.size() != 2)
        return false;
    for (const QByteArray &number : numbers) {
        if (number.isEmpty() || !std::all_of(number.cbegin(), number.cend(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
    }
    return true;
}

} // namespace

namespace NoLinkFile {

// Works out which bits a new entry needs so that those who may write in the folder can use it. A
// folder of mode 0775 gives 0060 for a file and 0070 for a folder; a mode of 0755 gives nothing.
mode_t sharedBits(mode_t folderMode, bool folder)
{
    mode_t bits = 0;
    if (folderMode & S_IWGRP)
        bits |= S_IRGRP | S_IWGRP | (folder ? S_IXGRP : 0);
    if (folderMode & S_IWOTH)
        bits |= S_IROTH | S_IWOTH | (folder ? S_IXOTH : 0);
    return bits;
}

bool shareAsFolder(int folderFd, int fd)
{
    struct stat place {};
    struct stat made {};
    if (::fstat(folderFd, &place) != 0 || ::fstat(fd, &made) != 0)
        return false;
    const mode_t mode = made.st_mode & 07777;
    // Bits are only added, never taken away: a 0644 file in a 0775 folder becomes 0664. When
    // nothing is missing no fchmod is made, so an entry owned by someone else does not fail here
    // needlessly.
    const mode_t shared = mode | sharedBits(place.st_mode, S_ISDIR(made.st_mode));
    return shared == mode || ::fchmod(fd, shared) == 0;
}

bool shareAsFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folderName = QFile::encodeName(QFileInfo(path).absolutePath());
    const int folder = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW makes it fail on a link
    // instead of changing the target's mode.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return finishFolder(folder, false);
    const bool ok = shareAsFolder(folder, fd);
    closeKeepingErrno(fd);
    return finishFolder(folder, ok);
}

namespace {

// A fake set for tests decides alone and is not told the mode. Otherwise AT_EACCESS asks for the
// effective user, the one that file operations are checked against.
bool mayAccess(const QString &path, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    if (fakeAccess())
        return fakeAccess()(name) == 0;
    return ::faccessat(AT_FDCWD, name.constData(), mode, AT_EACCESS) == 0;
}

} // namespace

// Making or removing entries in a folder takes both write and search permission.
bool mayWriteIn(const QString &path)
{
    return mayAccess(path, W_OK | X_OK);
}

bool mayWrite(const QString &path)
{
    return mayAccess(path, W_OK);
}

// An empty function brings the real check back.
void setAccessForTests(std::function<int(const QByteArray &path)> fake)
{
    fakeAccess() = std::move(fake);
}

// Removal depends on the folder's permissions, not on the file's own, so the file is only looked
// at for its existence and owner.
bool mayRemove(const QString &path)
{
    if (fakeRemoval())
        return !removalRefused(path);
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat file {};
    struct stat place {};
    // The file is examined with lstat because removing a link removes the link, while the folder
    // is followed to the place that really holds the entry.
    if (::lstat(name.constData(), &file) != 0 || ::stat(folder.constData(), &place) != 0)
        return false;
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    // In a folder with the sticky bit only the file's or the folder's owner removes it.
    const uid_t user = ::geteuid();
    if (!(place.st_mode & S_ISVTX) || user == 0 || user == file.st_uid || user == place.st_uid)
        return true;
    // No system call failed on this path, so errno is set to what unlink gives in a sticky folder.
    errno = EPERM;
    return false;
}

void setRemovalForTests(std::function<int(const QByteArray &path)> fake)
{
    fakeRemoval() = std::move(fake);
}

// Opens the folder that holds the entry, not the entry, and passes back its last component. The
// caller owns the descriptor and works on that name relative to it. Root itself has no entry name
// and is refused with EXDEV, like a path outside.
int openFolder(const QString &root, const QString &path, bool create, QString *fileName)
{
    const QStringList parts = componentsBelow(root, path);
    if (parts.isEmpty()) {
        errno = EXDEV;
        return -1;
    }
    int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    // Everything but the last part is a folder to walk; for a file directly below root the list is
    // empty and the root descriptor comes back unchanged.
    folder = descend(folder, parts.first(parts.size() - 1), create);
    if (folder >= 0 && fileName)
        *fileName = parts.back();
    return folder;
}

// Unlike openFolder, opens the path itself as a folder and accepts root, for which there are no
// parts to walk.
int openDir(const QString &root, const QString &path, bool create)
{
    QStringList parts;
    if (!relativeParts(root, path, &parts)) {
        errno = EXDEV;
        return -1;
    }
    // The root itself may be reached through links; it is made like QDir::mkpath would.
    if (create && parts.isEmpty() && !QDir().mkpath(root))
        return -1;
    const int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    return descend(folder, parts, create);
}

bool makeFolders(const QString &root, const QString &path)
{
    // The root is made first because openDir makes it only when path is root itself; deeper paths
    // need it to exist.
    if (!QDir().mkpath(root))
        return false;
    const int folder = openDir(root, path, true);
    if (folder < 0)
        return false;
    ::close(folder);
    return true;
}

namespace {

// The entry's folder and name; false with errno (EXDEV for root itself or outside it).
bool entryOf(const QString &root, const QString &path, int *folder, QByteArray *name)
{
    // On success the caller owns the folder descriptor and has to close it, mostly through
    // finishFolder.
    QString fileName;
    *folder = openFolder(root, path, false, &fileName);
    if (*folder < 0)
        return false;
    *name = QFile::encodeName(fileName);
    return true;
}

// As entryOf, for an entry that must not be a link itself (ELOOP when it is).
bool entryNotLinkOf(const QString &root, const QString &path, int *folder, QByteArray *name)
{
    if (!entryOf(root, path, folder, name))
        return false;
    if (!isLink(*folder, *name))
        return true;
    ::close(*folder);
    errno = ELOOP;
    return false;
}

// Removes depth first: a folder's entries go before the folder, since AT_REMOVEDIR works only on
// an empty one. The first failure ends the walk, with what was removed until then gone.
bool removeTreeAt(int parent, const QByteArray &name, int depth)
{
    // Deeper than any folder the program makes: a loop of bind mounts or a trap.
    if (depth > 64) {
        errno = ELOOP;
        return false;
    }
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // The entry is a file or a link, not a folder, so it is unlinked itself and a link's
        // target stays untouched.
        if (errno == ENOTDIR || errno == ELOOP)
            return ::unlinkat(parent, name.constData(), 0) == 0;
        return false;
    }
    bool ok = true;
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        // fdopendir takes the descriptor over only on success; after a failure it is still ours to
        // close.
        closeKeepingErrno(fd);
        return false;
    }
    // The names are collected before anything is removed, because a listing read while its folder
    // changes may or may not show the changed entries.
    QList<std::pair<QByteArray, bool>> entries;
    while (const dirent *e = ::readdir(listing)) {
        const QByteArray entryName(e->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        struct stat st {};
        const bool isFolder = ::fstatat(::dirfd(listing), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
                              && S_ISDIR(st.st_mode);
        entries.append({entryName, isFolder});
    }
    for (const auto &[entryName, isFolder] : std::as_const(entries)) {
        if (!(isFolder ? removeTreeAt(::dirfd(listing), entryName, depth + 1)
                       : ::unlinkat(::dirfd(listing), entryName.constData(), 0) == 0)) {
            ok = false;
            break;
        }
    }
    // closedir also closes fd and may change errno, which has to tell why an entry could not be
    // removed.
    const int saved = errno;
    ::closedir(listing);
    errno = saved;
    return ok && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

} // namespace

// Unlinks the entry itself, so a link is removed and not its target; a folder is refused by
// unlinkat without AT_REMOVEDIR.
bool remove(const QString &root, const QString &path)
{
    if (removalRefused(path))
        return false;
    int folder = -1;
    QByteArray name;
    if (!entryOf(root, path, &folder, &name))
        return false;
    return finishFolder(folder, ::unlinkat(folder, name.constData(), 0) == 0);
}

// Removes an empty folder only; one that still has entries fails in unlinkat.
bool removeFolder(const QString &root, const QString &path)
{
    int folder = -1;
    QByteArray name;
    if (!entryNotLinkOf(root, path, &folder, &name))
        return false;
    return finishFolder(folder, ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0);
}

bool removeTree(const QString &root, const QString &path)
{
    int folder = -1;
    QByteArray name;
    if (!entryNotLinkOf(root, path, &folder, &name))
        return false;
    struct stat st {};
    // A tree that is already gone counts as removed. A missing folder above it still fails,
    // earlier, in openFolder.
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return finishFolder(folder, errno == ENOENT);
    return finishFolder(folder, removeTreeAt(folder, name, 0));
}

bool rename(const QString &root, const QString &from, const QString &to)
{
    // The target is asked about only when it exists, since only then does the rename replace
    // something.
    if (removalRefused(from) || (QFileInfo::exists(to) && removalRefused(to)))
        return false;
    int fromFolder = -1;
    int toFolder = -1;
    QByteArray fromName;
    QByteArray toName;
    if (!entryOf(root, from, &fromFolder, &fromName))
        return false;
    if (!entryOf(root, to, &toFolder, &toName))
        return finishFolder(fromFolder, false);
    // Both folders are held open, so the move is one renameat between them; it fails with EXDEV
    // across file systems.
    const bool ok = ::renameat(fromFolder, fromName.constData(), toFolder, toName.constData()) == 0;
    closeKeepingErrno(toFolder);
    return finishFolder(fromFolder, ok);
}

// A constructor returns nothing, so the error is kept at once for later callers, before other
// calls change errno.
Folder::Folder(const QString &root, const QString &path, bool create)
{
    m_fd = openDir(root, path, create);
    m_error = m_fd < 0 ? errno : 0;
}

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Gives an empty list on failure as well as for an empty folder; isOpen tells whether the folder
// was opened at all.
QList<Folder::Entry> Folder::entries() const
{
    QList<Entry> list;
    if (m_fd < 0)
        return list;
    // A listing of its own, so that the held descriptor keeps its place.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!listing) {
        if (fd >= 0)
            ::close(fd);
        return list;
    }
    while (const dirent *e = ::readdir(listing)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // Links are not followed, so a link to a folder is listed as no folder, and so is an entry
        // that cannot be examined.
        const bool isFolder = ::fstatat(m_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        list.append({QFile::decodeName(name), isFolder});
    }
    ::closedir(listing);
    return list;
}

bool Folder::removeEntry(const QString &name, bool folder) const
{
    if (m_fd < 0) {
        errno = m_error ? m_error : EBADF;
        return false;
    }
    // The name has to be a single component: with a slash or ".." the removal could reach outside
    // the held folder.
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..") {
        errno = EINVAL;
        return false;
    }
    return ::unlinkat(m_fd, QFile::encodeName(name).constData(), folder ? AT_REMOVEDIR : 0) == 0;
}

bool isBelow(const QString &root, const QString &path)
{
    return !componentsBelow(root, path).isEmpty();
}

namespace {

// Opens the file in its folder without following a link; a regular file only.
int openInFolder(const QString &root, const QString &path, int flags, bool createFolders)
{
    QString name;
    const int folder = openFolder(root, path, createFolders, &name);
    if (folder < 0)
        return -1;
    const QByteArray encoded = QFile::encodeName(name);
    // O_NONBLOCK keeps an open of a FIFO from waiting for its other end, so that the type check
    // below can refuse it; O_NOCTTY keeps a terminal from becoming the controlling one.
    const int common = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Made here (not there before) it is shared as its folder is; a file there already
    // keeps its bits.
    bool made = false;
    int fd = -1;
    if (flags & O_CREAT) {
        // O_EXCL tells a file made here from one that was there. On EEXIST the second open drops
        // O_CREAT, so a file that vanishes in between gives ENOENT.
        fd = ::openat(folder, encoded.constData(), flags | O_EXCL | common, 0666);
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = ::openat(folder, encoded.constData(), (flags & ~O_CREAT) | common);
    } else {
        fd = ::openat(folder, encoded.constData(), flags | common);
    }
    const int error = fd < 0 ? (isLink(folder, encoded) ? ELOOP : errno) : 0;
    if (fd < 0) {
        ::close(folder);
        errno = error;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        ::close(folder);
        errno = EINVAL;
        return -1;
    }
    if (made && !shareAsFolder(folder, fd)) {
        closeKeepingErrno(fd);
        closeKeepingErrno(folder);
        return -1;
    }
    ::close(folder);
    return fd;
}

// Takes the descriptor over in either case: the QFile closes it with AutoCloseHandle, or it is
// closed here when open fails.
bool wrap(QFile &file, int fd, QIODevice::OpenMode mode)
{
    if (fd < 0)
        return false;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return false;
    }
    return true;
}

} // namespace

bool openRead(QFile &file, const QString &root, const QString &path)
{
    return wrap(file, openInFolder(root, path, O_RDONLY, false), QIODevice::ReadOnly);
}

bool openTruncated(QFile &file, const QString &root, const QString &path)
{
    return wrap(file, openInFolder(root, path, O_WRONLY | O_CREAT | O_TRUNC, true), QIODevice::WriteOnly);
}

bool openAppend(QFile &file, const QString &root, const QString &path)
{
    return wrap(file, openInFolder(root, path, O_WRONLY | O_APPEND | O_CREAT, true),
                QIODevice::WriteOnly | QIODevice::Append);
}

// Makes neither the file nor its folders; a missing one is a failure with ENOENT.
bool openAppendExisting(QFile &file, const QString &root, const QString &path)
{
    return wrap(file, openInFolder(root, path, O_WRONLY | O_APPEND, false), QIODevice::WriteOnly | QIODevice::Append);
}

namespace {

std::mutex &syncObserverLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void(const QString &)> &syncObserver()
{
    static std::function<void(const QString &)> observer;
    return observer;
}

void tellSynced(const QString &path)
{
    std::function<void(const QString &)> observer;
    {
        // The observer is copied under the lock and called without it, so it may itself call
        // setSyncObserver without a deadlock.
        std::lock_guard lock(syncObserverLock());
        observer = syncObserver();
    }
    if (observer)
        observer(path);
}

} // namespace

void setSyncObserver(std::function<void(const QString &path)> observer)
{
    std::lock_guard lock(syncObserverLock());
    syncObserver() = std::move(observer);
}

Replacement::Replacement(QString root, QString path) : m_root(std::move(root)), m_path(std::move(path)) {}

// A Replacement dropped before commit leaves no temporary behind, and the old file stays as it
// was.
Replacement::~Replacement()
{
    cancel();
}

bool Replacement::fail(int error)
{
    // The first error is kept: later calls on a failed Replacement report it again, and cancel may
    // change errno before it is restored.
    if (m_error == 0)
        m_error = error ? error : EIO;
    cancel();
    errno = m_error;
    return false;
}

bool Replacement::open(bool createFolders)
{
    // An object may be opened again; whatever an earlier round left is dropped first.
    cancel();
    m_error = 0;
    m_written = 0;
    QString name;
    m_folder = openFolder(m_root, m_path, createFolders, &name);
    if (m_folder < 0)
        return fail(errno);
    m_name = QFile::encodeName(name);
    struct stat target {};
    // A new file takes the process's umask as any file made does; a replaced one keeps
    // the old file's permissions.
    bool existed = false;
    // The target is only examined here, not opened; a missing one is fine, while a link or
    // anything but a regular file is refused before a temporary is made.
    if (::fstatat(m_folder, m_name.constData(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(target.st_mode))
            return fail(ELOOP);
        if (!S_ISREG(target.st_mode))
            return fail(EINVAL);
        existed = true;
    } else if (errno != ENOENT) {
        return fail(errno);
    }
    // A name may be left over from an earlier process with the same id, so EEXIST moves on to the
    // next count; any other error would repeat and ends the loop.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_tempName = temporaryName(m_name, tempCounter().fetch_add(1));
        m_fd = ::openat(m_folder, m_tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        // No temporary was made under this name, so cancel must not unlink a file that belongs to
        // someone else.
        m_tempName.clear();
        return fail(errno);
    }
    // A file written anew is shared as its folder is, whoever made the one it replaces.
    if (existed && ::fchmod(m_fd, target.st_mode & 07777) != 0)
        return fail(errno);
    if (!shareAsFolder(m_folder, m_fd))
        return fail(errno);
    return true;
}

bool Replacement::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    // One write may take only part of the data, so the loop goes on from where it stopped; a size
    // of 0 writes nothing and succeeds.
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        data += n;
        size -= n;
        m_written += n;
    }
    return true;
}

bool Replacement::finish()
{
    // May be called ahead of commit to do the slow syncing early; the call inside commit then
    // returns at once.
    if (m_finished)
        return true;
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    // The data has to be on disk before the rename, or a crash could leave the new name on a file
    // without its contents.
    if (::fsync(m_fd) != 0)
        return fail(errno);
    struct stat written {};
    if (::fstat(m_fd, &written) != 0)
        return fail(errno);
    if (written.st_size != m_written)
        return fail(EIO);
    tellSynced(m_path);
    const int fd = m_fd;
    // Cleared before the close, because the descriptor is gone even when close fails and cancel
    // would otherwise close it twice.
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    m_finished = true;
    return true;
}

bool Replacement::commit()
{
    if (!finish())
        return false;
    // A link put in the file's place since open() is refused, never replaced.
    if (isLink(m_folder, m_name))
        return fail(ELOOP);
    if (removalRefused(m_path))
        return fail(errno);
    if (::renameat(m_folder, m_tempName.constData(), m_folder, m_name.constData()) != 0)
        return fail(errno);
    // After the rename the temporary's name no longer exists, so it is forgotten before cancel
    // would unlink it. Syncing the folder makes the rename itself last; its result is not checked,
    // as the file is already replaced.
    m_tempName.clear();
    ::fsync(m_folder);
    // Closes the folder and resets the state, so a second commit without a new open fails with
    // EBADF.
    cancel();
    return true;
}

void Replacement::cancel()
{
    // Can be called in any state and more than once; m_error is left alone so that later calls
    // still report it.
    m_finished = false;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_folder >= 0) {
        if (!m_tempName.isEmpty())
            ::unlinkat(m_folder, m_tempName.constData(), 0);
        ::close(m_folder);
        m_folder = -1;
    }
    m_tempName.clear();
}

// Clears temporaries of one file that a process left when it ended before commit or cancel. The
// names of any process match, so no Replacement of that file should be open meanwhile.
bool removeLeftTemporaries(const QString &root, const QString &path)
{
    const QFileInfo info(path);
    const Folder folder(root, info.path());
    if (!folder.isOpen()) {
        errno = folder.error();
        return false;
    }
    const QByteArray name = QFile::encodeName(info.fileName());
    bool ok = true;
    for (const Folder::Entry &entry : folder.entries()) {
        // The removal stands before "&& ok", so one failure does not keep the remaining entries
        // from being tried; ENOENT means that another got there first.
        if (!entry.folder && isTemporaryOf(QFile::encodeName(entry.name), name))
            ok = (folder.removeEntry(entry.name) || errno == ENOENT) && ok;
    }
    return ok;
}

// Writes into the existing file instead of replacing it, so its inode, owner and permissions stay;
// a missing file is not made. A failure midway leaves part of the new bytes in place.
bool overwrite(const QString &root, const QString &path, const QByteArray &bytes)
{
    const int fd = openInFolder(root, path, O_WRONLY, false);
    if (fd < 0)
        return false;
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            ok = false;
            break;
        }
        data += n;
        left -= n;
    }
    // The file is cut only after the write: 4 bytes over an old 10 leave 6 stale ones, which
    // ftruncate removes.
    ok = ok && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
    closeKeepingErrno(fd);
    return ok;
}

bool replace(const QString &root, const QString &path, const QByteArray &bytes, bool createFolders)
{
    // When a step fails the later ones are skipped, and the temporary is already removed by fail.
    Replacement file(root, path);
    return file.open(createFolders) && file.write(bytes) && file.commit();
}

} // namespace NoLinkFile
