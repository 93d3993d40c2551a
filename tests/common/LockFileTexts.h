#pragma once

// Lock files as copies of the program leave them beside a project: the lines a copy
// writes (with the holder's process, computer and machine id put in), a holder that keeps
// one locked, and a file system whose lock calls answer as a test says.

#include "foundation/LockFileCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QString>
#include <QSet>
#include <QSysInfo>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace LockFileTexts {

inline QString lockOf(const QString &project)
{
    const QFileInfo info(project);
    return info.path() + QStringLiteral("/.") + info.completeBaseName() + QStringLiteral(".lock");
}

inline QString guardOf(const QString &project)
{
    return lockOf(project) + QStringLiteral(".rmlock");
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process number that no process has: a child that has ended and was waited for.
inline qint64 endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        std::_Exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// The lines a copy of the program writes into its lock, with the process, computer and
// (when given) machine id put in; empty when none could be made.
inline QByteArray lockText(qint64 pid, const QString &host, const QByteArray &machine = {})
{
    const QString path = QDir::tempPath() + QStringLiteral("/probe-") + QString::number(::getpid()) + QStringLiteral(".lock");
    QLockFile real(path);
    if (!real.tryLock(0))
        return {};
    QList<QByteArray> lines = bytesOf(path).split('\n');
    real.unlock();
    if (lines.size() < 3)
        return {};
    lines[0] = QByteArray::number(pid);
    lines[2] = host.toUtf8();
    if (!machine.isEmpty() && lines.size() > 3)
        lines[3] = machine;
    return lines.join('\n');
}

// The lock a copy on this computer left when it crashed.
inline QByteArray crashedCopysLock()
{
    return lockText(endedProcess(), QSysInfo::machineHostName());
}

// A running copy's hold on a lock file: the file locked as that copy keeps it.
class Holder
{
public:
    explicit Holder(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Holder() { release(); }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
    bool holds() const { return m_fd >= 0; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// The lock calls answered by the fake while the object lives.
class FakedLockCalls
{
public:
    explicit FakedLockCalls(std::function<int(int fd, int operation)> fake)
    {
        LockFileCalls::setFlockForTests(std::move(fake));
    }
    ~FakedLockCalls() { LockFileCalls::setFlockForTests({}); }
    FakedLockCalls(const FakedLockCalls &) = delete;
    FakedLockCalls &operator=(const FakedLockCalls &) = delete;
};

// Files another user made, as this user meets them where it is not root (a test running as
// root would never meet the refusals): opened for writing only when their mode lets the
// group write them, and removed only from a folder without the sticky bit. Owned by
// another account as well where this process may give them away.
class OtherUsersFiles
{
public:
    OtherUsersFiles()
    {
        LockFileCalls::RightsCalls calls;
        calls.open = [this](const QByteArray &path, int flags) {
            struct stat st {};
            if ((flags & O_ACCMODE) != O_RDONLY && marked(path, &st) && !(st.st_mode & S_IWGRP)) {
                errno = EACCES;
                return -1;
            }
            return ::open(path.constData(), flags);
        };
        calls.unlink = [this](const QByteArray &path) {
            if (marked(path) && stickyFolder(path)) {
                errno = EPERM;
                return -1;
            }
            return ::unlink(path.constData());
        };
        calls.mayRemove = [this](const QByteArray &path) { return !(marked(path) && stickyFolder(path)); };
        LockFileCalls::setRightsCallsForTests(std::move(calls));
    }
    ~OtherUsersFiles() { LockFileCalls::setRightsCallsForTests({}); }
    OtherUsersFiles(const OtherUsersFiles &) = delete;
    OtherUsersFiles &operator=(const OtherUsersFiles &) = delete;

    // The file at path, as it is now, is another user's, made with the mode.
    bool mark(const QString &path, mode_t mode)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::chmod(name.constData(), mode) != 0 || ::lstat(name.constData(), &st) != 0)
            return false;
        if (::geteuid() == 0) {
            [[maybe_unused]] const int given = ::lchown(name.constData(), kOtherUser, kOtherUser);
        }
        m_files.insert({st.st_dev, st.st_ino});
        return true;
    }

    static constexpr uid_t kOtherUser = 65534;

private:
    bool marked(const QByteArray &path, struct stat *st = nullptr) const
    {
        struct stat own {};
        struct stat &seen = st ? *st : own;
        return ::lstat(path.constData(), &seen) == 0 && m_files.contains({seen.st_dev, seen.st_ino});
    }
    static bool stickyFolder(const QByteArray &path)
    {
        struct stat folder {};
        const QByteArray name = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
        return ::stat(name.constData(), &folder) == 0 && (folder.st_mode & S_ISVTX);
    }

    QSet<std::pair<dev_t, ino_t>> m_files;
};

// The user who owns the file, by name where the system knows one.
inline QString ownerOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const struct passwd *entry = ::getpwuid(st.st_uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(st.st_uid);
}

// A network share's answer: an exclusive lock needs a descriptor open for writing.
inline int networkShareFlock(int fd, int operation)
{
    if ((operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

// A file system without locks: every lock call refused with the error.
inline std::function<int(int, int)> everyLockRefused(int error, bool exclusiveOnly = false)
{
    return [error, exclusiveOnly](int fd, int operation) {
        if (exclusiveOnly && !(operation & LOCK_EX))
            return ::flock(fd, operation);
        errno = error;
        return -1;
    };
}

} // namespace LockFileTexts
