#include "foundation/LockFileCalls.h"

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

int openNoWait(const QByteArray &path, int access)
{
    return ::open(path.constData(), access | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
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

Opened openForLocking(const QByteArray &path, dev_t device, ino_t inode)
{
    Opened opened;
    int fd = openNoWait(path, O_RDWR);
    // A file this user may not write (another user's, or on read-only media) can still be
    // locked through a read-only descriptor on a local disk.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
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
    if (!S_ISREG(st.st_mode) || st.st_dev != device || st.st_ino != inode) {
        opened.changed = true;
        opened.mode = st.st_mode;
        ::close(fd);
        return opened;
    }
    opened.fd = fd;
    return opened;
}

bool removeIfSame(const QByteArray &path, dev_t device, ino_t inode)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || st.st_dev != device || st.st_ino != inode)
        return false;
    return ::unlink(path.constData()) == 0;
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
    if (flock(opened.fd, LOCK_EX | LOCK_NB) != 0) {
        result = errno == EWOULDBLOCK ? TakeOver{Taken::Held, 0} : TakeOver{Taken::Failed, errno};
    } else {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            result = errno == ENOENT ? TakeOver{Taken::Missing, 0} : TakeOver{Taken::Failed, errno};
        else if (st.st_dev != device || st.st_ino != inode)
            result = {Taken::Replaced, 0};
        else if (::unlink(path.constData()) == 0)
            result = {Taken::Removed, 0};
        else
            result = {Taken::Failed, errno};
    }
    ::close(opened.fd);
    return result;
}

} // namespace LockFileCalls
