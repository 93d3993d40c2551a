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
#include <QSysInfo>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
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
