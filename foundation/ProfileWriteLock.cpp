#include "foundation/ProfileWriteLock.h"

#include "foundation/LockFileCalls.h"
#include "foundation/ProgramLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QStringView kTag = u"RegistryStore::writeProfile";

// A write takes milliseconds: a lock held longer than about two seconds is not let go
// by a writer, and the write is not made rather than waited on without a window.
constexpr int kRounds = 100;
constexpr int kPauseMs = 20;

std::function<void(const QString &, int)> &pauseHook()
{
    static std::function<void(const QString &, int)> hook;
    return hook;
}

void pause(const QString &lockFile, int round)
{
    if (pauseHook())
        pauseHook()(lockFile, round);
    else
        QThread::msleep(kPauseMs);
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What lies in the toolkit's lock place: nothing, or a lock file nobody holds (taken
// away) leaves it free; a lock a running copy holds is waited for; anything else there
// keeps the write from being made (the toolkit would wait on it, or read a FIFO).
bool freed(const QString &lockFile)
{
    const QByteArray name = QFile::encodeName(lockFile);
    for (int round = 0; round < kRounds; ++round) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0) {
            if (errno == ENOENT)
                return true;
            Utils::WriteLog(kTag, u"PROFILE NOT WRITTEN: %s (%s)", lockFile, reason(errno));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            Utils::WriteLog(kTag, u"PROFILE NOT WRITTEN: NOT A LOCK FILE IN ITS PLACE: %s", lockFile);
            return false;
        }
        const LockFileCalls::TakeOver taken = LockFileCalls::removeUnheld(name, st.st_dev, st.st_ino);
        switch (taken.taken) {
        case LockFileCalls::Taken::Removed:
            Utils::WriteLog(kTag, u"LOCK A WRITE THAT ENDED LEFT REMOVED: %s", lockFile);
            return true;
        case LockFileCalls::Taken::Missing:
            return true;
        case LockFileCalls::Taken::Replaced:
            continue;
        case LockFileCalls::Taken::Held:
            pause(lockFile, round);
            continue;
        case LockFileCalls::Taken::Failed:
            Utils::WriteLog(kTag, u"PROFILE NOT WRITTEN: %s (%s)", lockFile, reason(taken.error));
            return false;
        }
    }
    Utils::WriteLog(kTag, u"PROFILE NOT WRITTEN: ANOTHER COPY KEEPS %s", lockFile);
    return false;
}

} // namespace

QString ProfileWriteLock::lockPathOf(const QString &profileFile)
{
    return profileFile + QStringLiteral(".flock");
}

void ProfileWriteLock::setPauseForTests(std::function<void(const QString &lockFile, int round)> hook)
{
    pauseHook() = std::move(hook);
}

ProfileWriteLock::ProfileWriteLock(const QString &profileFile)
{
    const QString lockFile = lockPathOf(profileFile);
    QDir().mkpath(QFileInfo(profileFile).path());
    // The user's own configuration folder: a link there is followed, as elsewhere in it.
    m_fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Utils::WriteLog(kTag, u"PROFILE NOT WRITTEN: NO LOCK FILE %s (%s)", lockFile, reason(m_fd < 0 ? errno : EINVAL));
        return;
    }
    for (int round = 0;; ++round) {
        if (LockFileCalls::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno != EWOULDBLOCK) {
            // A file system without locks: the toolkit's own lock still keeps two writers
            // apart; what it left is not taken away without knowing nobody holds it.
            Utils::WriteLog(kTag, u"PROFILE WRITTEN WITHOUT ITS LOCK %s (%s)", lockFile, reason(errno));
            m_mayWrite = true;
            return;
        }
        if (round + 1 >= kRounds) {
            Utils::WriteLog(kTag, u"PROFILE NOT WRITTEN: ANOTHER COPY KEEPS %s", lockFile);
            return;
        }
        pause(lockFile, round);
    }
    m_mayWrite = clearToolkitLeftovers(profileFile);
}

ProfileWriteLock::~ProfileWriteLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ProfileWriteLock::clearToolkitLeftovers(const QString &profileFile)
{
    // The guard first: the toolkit takes it only to remove a lock it judged stale.
    const QString toolkitLock = profileFile + QStringLiteral(".lock");
    return freed(toolkitLock + QStringLiteral(".rmlock")) && freed(toolkitLock);
}
