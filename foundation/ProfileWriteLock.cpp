#include "foundation/ProfileWriteLock.h"

#include "foundation/LockFileCalls.h"
#include "foundation/ProgramLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QStringView kTag = u"RegistryStore::writeProfile";

// A write takes milliseconds: a lock held longer than about two seconds is not let go
// by a writer, and the write is kept for the next one rather than waited on longer.
constexpr int kRounds = ProfileWriteLock::kTriesInARound;
constexpr int kPauseMs = 20;
// Lines kept while the log is off: a start refused its writes before the log switch was read.
constexpr int kKeptLines = 50;

struct KeptLog
{
    std::mutex mutex;
    QStringList lines;
};

KeptLog &keptLog()
{
    static KeptLog kept;
    return kept;
}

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

// The toolkit makes its temporary as its sync begins, moments after the note: a file of
// that name dated before the note, or long after it, is someone else's.
constexpr time_t kTemporaryMadeWithinSeconds = 60;

bool madeByTheNotedWrite(const struct stat &file, const struct stat &note)
{
    const bool notBefore = file.st_mtim.tv_sec > note.st_mtim.tv_sec
                           || (file.st_mtim.tv_sec == note.st_mtim.tv_sec && file.st_mtim.tv_nsec >= note.st_mtim.tv_nsec);
    return notBefore && file.st_mtim.tv_sec - note.st_mtim.tv_sec <= kTemporaryMadeWithinSeconds;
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
            ProfileWriteLock::log(QStringLiteral("PROFILE NOT WRITTEN: %1 (%2)").arg(lockFile, reason(errno)));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            ProfileWriteLock::log(QStringLiteral("PROFILE NOT WRITTEN: NOT A LOCK FILE IN ITS PLACE: %1").arg(lockFile));
            return false;
        }
        const LockFileCalls::TakeOver taken = LockFileCalls::removeUnheld(name, st.st_dev, st.st_ino);
        switch (taken.taken) {
        case LockFileCalls::Taken::Removed:
            ProfileWriteLock::log(QStringLiteral("LOCK A WRITE THAT ENDED LEFT REMOVED: %1").arg(lockFile));
            return true;
        case LockFileCalls::Taken::Missing:
            return true;
        case LockFileCalls::Taken::Replaced:
            continue;
        case LockFileCalls::Taken::Held:
            pause(lockFile, round);
            continue;
        case LockFileCalls::Taken::Failed:
            ProfileWriteLock::log(QStringLiteral("PROFILE NOT WRITTEN: %1 (%2)").arg(lockFile, reason(taken.error)));
            return false;
        }
    }
    ProfileWriteLock::log(QStringLiteral("PROFILE NOT WRITTEN: ANOTHER COPY KEEPS %1").arg(lockFile));
    return false;
}

} // namespace

void ProfileWriteLock::log(const QString &text)
{
    KeptLog &kept = keptLog();
    const std::lock_guard<std::mutex> hold(kept.mutex);
    // The switch is looked at under the same lock as the kept lines are written when it
    // goes on: a line is either written now or kept for that.
    if (Utils::IsLogSwitchOn()) {
        Utils::WriteLogText(kTag, text);
        return;
    }
    if (kept.lines.size() < kKeptLines)
        kept.lines << text;
}

void ProfileWriteLock::writeKeptLog()
{
    KeptLog &kept = keptLog();
    const std::lock_guard<std::mutex> hold(kept.mutex);
    if (!Utils::IsLogSwitchOn())
        return;
    for (const QString &line : std::as_const(kept.lines))
        Utils::WriteLogText(kTag, line);
    kept.lines.clear();
}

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
        ProfileWriteLock::log(QStringLiteral("PROFILE NOT WRITTEN: NO LOCK FILE %1 (%2)").arg(lockFile, reason(m_fd < 0 ? errno : EINVAL)));
        return;
    }
    for (int round = 0;; ++round) {
        if (LockFileCalls::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno != EWOULDBLOCK) {
            // A file system without locks: the toolkit's own lock still keeps two writers
            // apart; what it left is not taken away without knowing nobody holds it.
            ProfileWriteLock::log(QStringLiteral("PROFILE WRITTEN WITHOUT ITS LOCK %1 (%2)").arg(lockFile, reason(errno)));
            m_mayWrite = true;
            return;
        }
        if (round + 1 >= kRounds) {
            ProfileWriteLock::log(QStringLiteral("PROFILE NOT WRITTEN: ANOTHER COPY KEEPS %1").arg(lockFile));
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
    if (!freed(toolkitLock + QStringLiteral(".rmlock")) || !freed(toolkitLock))
        return false;
    removeToolkitTemporaries(profileFile);
    return true;
}

void ProfileWriteLock::removeToolkitTemporaries(const QString &profileFile)
{
    // The toolkit writes the profile into "<profile>.XXXXXX" and renames it: one killed
    // before the rename left it. Only the note of a write that never ended tells that one
    // was made, and only a file of that name dated with that write is its temporary.
    struct stat note {};
    if (::fstat(m_fd, &note) != 0 || note.st_size == 0)
        return;
    const QFileInfo profile(profileFile);
    const QRegularExpression temporary(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(profile.fileName())));
    const QDir folder = profile.dir();
    for (const QString &name : folder.entryList({profile.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!temporary.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || !madeByTheNotedWrite(st, note))
            continue;
        if (::unlink(path.constData()) == 0)
            log(QStringLiteral("TEMPORARY PROFILE A KILLED WRITE LEFT REMOVED: %1").arg(folder.filePath(name)));
    }
    if (::ftruncate(m_fd, 0) != 0)
        log(QStringLiteral("PROFILE WRITE NOTE NOT CLEARED (%1)").arg(reason(errno)));
}

void ProfileWriteLock::beginWrite()
{
    // The note is the lock file's content; its time is the file's own, on the clock the
    // toolkit's temporary is dated by.
    static const char kNote[] = "WRITING\n";
    if (m_fd >= 0 && m_mayWrite && (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, kNote, sizeof kNote - 1, 0) < 0))
        log(QStringLiteral("PROFILE WRITE NOT NOTED (%1)").arg(reason(errno)));
}

void ProfileWriteLock::endWrite()
{
    if (m_fd >= 0 && m_mayWrite && ::ftruncate(m_fd, 0) != 0)
        log(QStringLiteral("PROFILE WRITE NOTE NOT CLEARED (%1)").arg(reason(errno)));
}
