#include "ProjectLock.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Taking a lock writes its file and syncs it to the disk: on a disk busy with other
// writes that took 70 ms and more, which the window does not wait out.
bool tryLockOffGuiThread(QLockFile &lock)
{
    bool locked = false;
    RunOffGuiThread([&lock, &locked] { locked = lock.tryLock(0); });
    return locked;
}

constexpr QStringView kTag = u"CMainFrame::OpenProject";

// What lies in the lock's place, looked at without following a link or opening it.
enum class Place { Missing, Regular, Folder, Link, Special, Unknown };

Place placeOf(const QString &lockPath)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(lockPath).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Place::Missing : Place::Unknown;
    if (S_ISREG(st.st_mode))
        return Place::Regular;
    if (S_ISDIR(st.st_mode))
        return Place::Folder;
    if (S_ISLNK(st.st_mode))
        return Place::Link;
    return Place::Special;
}

bool notALockFile(Place place)
{
    return place == Place::Folder || place == Place::Link || place == Place::Special;
}

// Whether a running program keeps the lock file open under its lock: the holder of a
// lock locks the file itself as well, which a lock file copied with its folder, or left
// by a copy that has ended, never is. Opened without blocking and without following a
// link; NotRegular when something else took the file's place.
enum class Hold { Held, Free, Unknown, NotRegular };

Hold holdOf(const QString &lockPath)
{
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? Hold::NotRegular : Hold::Unknown;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Hold::NotRegular;
    }
    Hold hold = Hold::Free;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        hold = errno == EWOULDBLOCK ? Hold::Held : Hold::Unknown;
    ::close(fd);
    return hold;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The refusal's arguments, with the line that says the program ends after OK when it does.
QStringList refusal(QStringList arguments, ProjectLock::AfterRefusal after)
{
    if (after == ProjectLock::AfterRefusal::ProgramEnds)
        arguments << Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK");
    return arguments;
}

void tellNotALockFile(const QString &path, const QString &lockPath, Place place, ProjectLock::AfterRefusal after)
{
    const char *what = place == Place::Folder ? "LOCK_PLACE_FOLDER" : place == Place::Link ? "LOCK_PLACE_LINK" : "LOCK_PLACE_SPECIAL";
    Utils::WriteLog(kTag, u"NOT A LOCK FILE IN THE LOCK'S PLACE (%s): %s", QString::fromLatin1(what), lockPath);
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_LOCK_NOT_A_FILE"),
                  refusal({native(path), native(lockPath), Utils::GetMsgString(what)}, after));
}

// What lies in the lock's place; false (the operator told) when it is not a lock file.
bool lockFileOrNothing(const QString &path, const QString &lockPath, ProjectLock::AfterRefusal after, Place *found = nullptr)
{
    const Place place = placeOf(lockPath);
    if (found)
        *found = place;
    if (!notALockFile(place))
        return true;
    tellNotALockFile(path, lockPath, place, after);
    return false;
}

} // namespace

ProjectLock::ProjectLock() = default;
ProjectLock::~ProjectLock() = default;

QString ProjectLock::lockPathOf(const QString &path)
{
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.completeBaseName() + QStringLiteral(".lock");
}

bool ProjectLock::holds(const QString &path) const
{
    return m_lock && m_lock->fileName() == lockPathOf(path);
}

void ProjectLock::release()
{
    m_lock.reset();
}

ProjectLock::Verdict ProjectLock::judgeTaken(QLockFile &lock, const QString &path, AfterRefusal after)
{
    const QString lockPath = lock.fileName();
    const Place place = placeOf(lockPath);
    const Hold hold = notALockFile(place) ? Hold::NotRegular : holdOf(lockPath);
    if (hold == Hold::NotRegular) {
        tellNotALockFile(path, lockPath, place == Place::Regular ? Place::Special : place, after);
        return Verdict::Refused;
    }
    // Read only once it is known to be a regular file: nothing here waits for a writer.
    qint64 pid = 0;
    QString host;
    QString program;
    const bool said = lock.getLockInfo(&pid, &host, &program);
    if (hold == Hold::Held && said && (host.isEmpty() || host == QSysInfo::machineHostName())) {
        Utils::WriteLog(kTag, u"OPEN IN ANOTHER WINDOW OF THE PROGRAM: %s (process %s)", path, QString::number(pid));
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_OPEN_ELSEWHERE"),
                      refusal({native(path), QString::number(pid)}, after));
        return Verdict::Refused;
    }
    if (m_agreed == lockPath)
        return Verdict::TakeOver;
    const QString says = said ? Utils::PromptText({PromptKind::Question, QStringLiteral("LOCK_SAYS_HOLDER"),
                                                   {host, program, QString::number(pid)}})
                              : Utils::GetMsgString(u"LOCK_SAYS_NOTHING");
    Utils::WriteLog(kTag, u"LOCK NOT KNOWN TO BE HELD FOR THE PROJECT, ASKED: %s (%s)", lockPath, says);
    QStringList arguments{native(path), native(lockPath), says};
    if (after == AfterRefusal::ProgramEnds)
        arguments << Utils::GetMsgString(u"PROGRAM_ENDS_ON_CANCEL");
    BusyState::instance().end();
    if (Prompts::show(PromptKind::Question, QStringLiteral("PROJECT_LOCK_UNSURE"), arguments) != PromptButton::Ok) {
        Utils::WriteLog(kTag, u"LOCK LEFT AS IT IS: %s", lockPath);
        return Verdict::Refused;
    }
    BusyState::instance().begin();
    m_agreed = lockPath;
    return Verdict::TakeOver;
}

bool ProjectLock::mayOpen(const QString &path, AfterRefusal after)
{
    if (holds(path))
        return true;
    m_agreed.clear();
    const QString lockPath = lockPathOf(path);
    Place place = Place::Unknown;
    if (!lockFileOrNothing(path, lockPath, after, &place))
        return false;
    if (place != Place::Regular)
        return true;
    QLockFile probe(lockPath);
    // Only a copy on this computer that has ended leaves a lock taken over unasked.
    probe.setStaleLockTime(0);
    if (tryLockOffGuiThread(probe)) {
        probe.unlock();
        return true;
    }
    if (probe.error() != QLockFile::LockFailedError)
        return true;
    return judgeTaken(probe, path, after) != Verdict::Refused;
}

bool ProjectLock::take(const QString &path, AfterRefusal after)
{
    if (holds(path))
        return true;
    m_lock.reset();
    const QString lockPath = lockPathOf(path);
    if (!lockFileOrNothing(path, lockPath, after)) {
        m_agreed.clear();
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0);
    Verdict verdict = Verdict::Free;
    if (!tryLockOffGuiThread(*lock)) {
        if (lock->error() != QLockFile::LockFailedError) {
            // A folder that takes no lock file (read-only media) still opens.
            m_agreed.clear();
            Utils::WriteLog(kTag, u"NO LOCK FILE: %s", lockPath);
            return true;
        }
        verdict = judgeTaken(*lock, path, after);
    }
    m_agreed.clear();
    if (verdict == Verdict::Refused)
        return false;
    if (verdict == Verdict::TakeOver) {
        errno = 0;
        const bool removed = lock->removeStaleLockFile();
        const int error = errno ? errno : EIO;
        if (!removed && error == EROFS) {
            // Nobody writes a lock there either.
            Utils::WriteLog(kTag, u"LOCK ON READ-ONLY MEDIA, OPENED WITHOUT A LOCK: %s", lockPath);
            return true;
        }
        if (!removed || !tryLockOffGuiThread(*lock)) {
            const QString reason = holdOf(lockPath) == Hold::Held ? Utils::GetMsgString(u"LOCK_IN_USE")
                                                                  : QString::fromLocal8Bit(std::strerror(error));
            Utils::WriteLog(kTag, u"LOCK NOT TAKEN OVER: %s (%s)", lockPath, reason);
            BusyState::instance().end();
            Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_LOCK_NOT_TAKEN"),
                          refusal({native(path), native(lockPath), reason}, after));
            return false;
        }
        Utils::WriteLog(kTag, u"LOCK TAKEN OVER: %s", lockPath);
    }
    m_lock = std::move(lock);
    return true;
}
