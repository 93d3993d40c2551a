/*
 * Opens, judges and removes lock files without ever waiting for a holder. A file is identified by
 * the device and inode the caller saw earlier, so one put in its place under the same path is left
 * alone. Removal of an unheld file goes through opening, a non-blocking lock, a second look at the
 * path and then the unlink. Several system calls go through replaceable functions shared by the
 * whole process, which tests can set.
 */
#include "foundation/LockFileCalls.h"

#include "platform/win/NoLinkFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LockFileCalls {

namespace {

std::function<int(int, int)> &fakeFlock()
{
    static std::function<int(int, int)> fake;
    return fake;
}

RightsCalls &fakeRights()
{
    static RightsCalls fake;
    return fake;
}

int openNoWait(const QByteArray &path, int access)
{
    // O_NONBLOCK keeps a FIFO from stalling the open, and O_NOFOLLOW turns a symbolic link into
    // ELOOP, which removeUnheld reports as Replaced. O_CLOEXEC keeps the descriptor, and with it a
    // lock, from passing to a program started later.
    const int flags = access | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    if (fakeRights().open)
        return fakeRights().open(path, flags);
    return ::open(path.constData(), flags);
}

} // namespace

int flock(int fd, int operation)
{
    if (fakeFlock())
        return fakeFlock()(fd, operation);
    return ::flock(fd, operation);
}

void setFlockForTests(std::function<int(int fd, int operation)> fake)
{
    fakeFlock() = std::move(fake);
}

void setRightsCallsForTests(RightsCalls fake)
{
    fakeRights() = std::move(fake);
}

int unlinkFile(const QByteArray &path)
{
    if (fakeRights().unlink)
        return fakeRights().unlink(path);
    return ::unlink(path.constData());
}

bool mayRemove(const QByteArray &path)
{
    if (fakeRights().mayRemove)
        return fakeRights().mayRemove(path);
    return NoLinkFile::mayRemove(QFile::decodeName(path));
}

// Keeps only permission and special bits of the mode made, so 0100644 becomes 0644, and adds the
// sharing bits derived from the folder's mode. If the folder cannot be examined, nothing is added.
mode_t lockFileModeIn(const QByteArray &folder, mode_t made)
{
    struct stat place {};
    if (::stat(folder.constData(), &place) != 0)
        return made & 07777;
    return (made & 07777) | NoLinkFile::sharedBits(place.st_mode, false);
}

Opened openForLocking(const QByteArray &path, dev_t device, ino_t inode)
{
    Opened opened;
    int fd = openNoWait(path, O_RDWR);
    // Records the first attempt only; lockToJudge relies on it to recognise a read-only
    // descriptor.
    opened.writable = fd >= 0;
    // A file this user may not write (another user's, or on read-only media) can still be
    // judged through a read-only descriptor.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = openNoWait(path, O_RDONLY);
    if (fd < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    // Checked on the descriptor, not the path, so the answer holds for the very file that will be
    // locked.
    if (!S_ISREG(st.st_mode) || st.st_dev != device || st.st_ino != inode) {
        opened.changed = true;
        opened.mode = st.st_mode;
        ::close(fd);
        return opened;
    }
    opened.fd = fd;
    return opened;
}

int lockToJudge(const Opened &opened)
{
    if (flock(opened.fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    // Some file systems refuse an exclusive lock on a read-only descriptor with EBADF. A shared
    // lock still fails while another holds an exclusive one, so it can serve for judging.
    if (errno != EBADF || opened.writable)
        return -1;
    return flock(opened.fd, LOCK_SH | LOCK_NB);
}

// Does not ask whether the file is locked, unlike removeUnheld. False covers a missing, replaced
// or unremovable file alike.
bool removeIfSame(const QByteArray &path, dev_t device, ino_t inode)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || st.st_dev != device || st.st_ino != inode)
        return false;
    return unlinkFile(path) == 0;
}

TakeOver removeUnheld(const QByteArray &path, dev_t device, ino_t inode)
{
    const Opened opened = openForLocking(path, device, inode);
    if (opened.fd < 0) {
        if (opened.changed)
            return {Taken::Replaced, 0};
        if (opened.error == ENOENT)
            return {Taken::Missing, 0};
        if (opened.error == ELOOP)
            return {Taken::Replaced, 0};
        return {Taken::Failed, opened.error};
    }
    TakeOver result;
    if (lockToJudge(opened) != 0) {
        // EWOULDBLOCK means somebody else holds a conflicting lock; other errors say nothing about
        // a holder. errno goes into the result before close can change it.
        result = errno == EWOULDBLOCK ? TakeOver{Taken::Held, 0} : TakeOver{Taken::Failed, errno};
    } else {
        // The path may have changed between the open and the lock, so it is compared again while
        // the lock is held; otherwise the unlink could take a newer file.
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            result = errno == ENOENT ? TakeOver{Taken::Missing, 0} : TakeOver{Taken::Failed, errno};
        else if (st.st_dev != device || st.st_ino != inode)
            result = {Taken::Replaced, 0};
        else if (unlinkFile(path) == 0)
            result = {Taken::Removed, 0};
        else
            result = {Taken::Failed, errno};
    }
    ::close(opened.fd);
    return result;
}

} // namespace LockFileCalls
