#include "ProjectLock.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QStringView kTag = u"CMainFrame::OpenProject";

// Five short lines: a lock file is never near this size, and a larger one is not read.
constexpr qint64 kMaxLockBytes = 4096;

std::function<void(const QString &)> &beforeOpenHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// What lies in the lock's place, looked at without following a link or opening it.
enum class Place { Missing, Regular, Folder, Link, Special, Unknown };

Place placeOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Place::Regular;
    if (S_ISDIR(mode))
        return Place::Folder;
    if (S_ISLNK(mode))
        return Place::Link;
    return Place::Special;
}

bool notALockFile(Place place)
{
    return place == Place::Folder || place == Place::Link || place == Place::Special;
}

// A lock file as found: what is there, whether a running program holds it, and what it
// says of its holder.
struct Look
{
    Place place = Place::Unknown;
    bool held = false;
    bool said = false; // pid, program and computer read
    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machine;
    dev_t device = 0;
    ino_t inode = 0;
};

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The lines a lock says its holder in, as every build of the program writes them.
void readLines(const QByteArray &text, Look &look)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3)
        return;
    bool ok = false;
    look.pid = lines.at(0).toLongLong(&ok);
    if (!ok || look.pid <= 0)
        return;
    look.program = QString::fromUtf8(lines.at(1));
    look.host = QString::fromUtf8(lines.at(2));
    if (lines.size() > 3)
        look.machine = lines.at(3).trimmed();
    look.said = true;
}

// Looked at, then opened without blocking and without following a link; the descriptor
// tells what was opened, whether it is held, and its bytes up to a lock's size. Nothing
// here waits for a writer or reads more than a lock can hold.
Look lookAt(const QString &lockPath)
{
    Look look;
    const QByteArray name = encoded(lockPath);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        look.place = errno == ENOENT || errno == ENOTDIR ? Place::Missing : Place::Unknown;
        return look;
    }
    look.place = placeOfMode(st.st_mode);
    if (look.place != Place::Regular)
        return look;
    if (beforeOpenHook())
        beforeOpenHook()(lockPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A link put in its place since: never followed.
        look.place = errno == ELOOP ? Place::Link : errno == ENOENT ? Place::Missing : Place::Unknown;
        return look;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Something else put in its place since: a FIFO opened so does not wait.
        look.place = S_ISREG(st.st_mode) ? Place::Unknown : placeOfMode(st.st_mode);
        ::close(fd);
        return look;
    }
    look.device = st.st_dev;
    look.inode = st.st_ino;
    // The holder of a lock keeps the file itself locked as well, which a lock copied with
    // its folder, or left by a copy that has ended, never is.
    look.held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (st.st_size <= kMaxLockBytes) {
        QByteArray text(kMaxLockBytes, Qt::Uninitialized);
        qint64 got = 0;
        for (;;) {
            const ssize_t n = ::pread(fd, text.data() + got, size_t(text.size() - got), off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
            if (got == text.size())
                break;
        }
        text.truncate(got);
        readLines(text, look);
    }
    ::close(fd);
    return look;
}

// This computer only when the lock names both its computer name and its machine id:
// computers installed from one disk image share the id, and names repeat.
bool ofThisComputer(const Look &look)
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    return look.said && look.host == QSysInfo::machineHostName() && !machine.isEmpty() && look.machine == machine;
}

// Whether the process the lock names still runs as this program (a number taken again by
// another program is not it).
bool stillRunning(const Look &look)
{
    if (::kill(pid_t(look.pid), 0) != 0 && errno != EPERM)
        return false;
    if (look.program.isEmpty())
        return true;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(look.pid)).symLinkTarget();
    return exe.isEmpty() || QFileInfo(exe).fileName() == look.program;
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

QString whatItSays(const Look &look)
{
    return look.said ? Utils::PromptText({PromptKind::Question, QStringLiteral("LOCK_SAYS_HOLDER"),
                                          {look.host, look.program, QString::number(look.pid)}})
                     : Utils::GetMsgString(u"LOCK_SAYS_NOTHING");
}

// A lock held now: the project is open in a running copy, which the box names; it is
// closed there, never removed here.
void tellHeld(const Look &look, const QString &path, const QString &lockPath, ProjectLock::AfterRefusal after)
{
    BusyState::instance().end();
    if (ofThisComputer(look)) {
        Utils::WriteLog(kTag, u"OPEN IN ANOTHER WINDOW OF THE PROGRAM: %s (process %s)", path, QString::number(look.pid));
        Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_OPEN_ELSEWHERE"),
                      refusal({native(path), QString::number(look.pid)}, after));
        return;
    }
    const QString says = whatItSays(look);
    Utils::WriteLog(kTag, u"LOCK HELD BY A RUNNING COPY: %s (%s)", lockPath, says);
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_HELD_ELSEWHERE"),
                  refusal({native(path), native(lockPath), says}, after));
}

void tellNotTaken(const QString &path, const QString &lockPath, int error, ProjectLock::AfterRefusal after)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    Utils::WriteLog(kTag, u"LOCK NOT TAKEN OVER: %s (%s)", lockPath, reason);
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_LOCK_NOT_TAKEN"), refusal({native(path), native(lockPath), reason}, after));
}

enum class Verdict { Free, Refused, TakeOver };

// A lock file found in the place: Free when a copy on this computer left it and has
// ended, Refused (the operator told) when it is held now, and otherwise TakeOver once the
// operator agrees (unless they agreed already).
Verdict judge(const Look &look, const QString &path, const QString &lockPath, QString &agreed, ProjectLock::AfterRefusal after)
{
    if (look.held) {
        tellHeld(look, path, lockPath, after);
        return Verdict::Refused;
    }
    if (ofThisComputer(look) && !stillRunning(look)) {
        Utils::WriteLog(kTag, u"LOCK LEFT BY AN ENDED COPY: %s (process %s)", lockPath, QString::number(look.pid));
        return Verdict::Free;
    }
    if (agreed == lockPath)
        return Verdict::TakeOver;
    const QString says = whatItSays(look);
    Utils::WriteLog(kTag, u"LOCK NOT KNOWN TO BE HELD FOR THE PROJECT, ASKED: %s (%s)", lockPath, says);
    QStringList arguments{native(path), native(lockPath), says};
    if (after == ProjectLock::AfterRefusal::ProgramEnds)
        arguments << Utils::GetMsgString(u"PROGRAM_ENDS_ON_CANCEL");
    BusyState::instance().end();
    if (Prompts::show(PromptKind::Question, QStringLiteral("PROJECT_LOCK_UNSURE"), arguments) != PromptButton::Ok) {
        Utils::WriteLog(kTag, u"LOCK LEFT AS IT IS: %s", lockPath);
        return Verdict::Refused;
    }
    BusyState::instance().begin();
    agreed = lockPath;
    return Verdict::TakeOver;
}

// Removes the file at path when it is still the one the descriptor or look names.
bool removeIfSame(const QString &path, dev_t device, ino_t inode)
{
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0 || st.st_dev != device || st.st_ino != inode)
        return false;
    return ::unlink(encoded(path).constData()) == 0;
}

// What this copy writes as its lock: the lines earlier builds wrote.
QByteArray lockContents()
{
    const qint64 pid = QCoreApplication::applicationPid();
    const QString program = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
           + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// Makes the lock file, which must not be there yet (never through a link), locks it and
// writes this copy's lines into it, synced to the disk when asked; the descriptor, or -1
// with errno.
int makeLock(const QString &lockPath, bool sync)
{
    const int fd = ::open(encoded(lockPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    // Locked before a byte is written. Another copy looking at the new file holds it
    // for a moment only.
    int tries = 0;
    bool locked = false;
    while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK && ++tries < 200)
        QThread::msleep(5);
    struct stat own {};
    struct stat there {};
    const bool stat = ::fstat(fd, &own) == 0;
    if (!locked) {
        // A file this copy cannot lock tells nobody it is held: it goes again.
        if (stat)
            removeIfSame(lockPath, own.st_dev, own.st_ino);
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    // A copy that judged an earlier lock of the same file number may have removed this
    // one before it was locked: it is another's place then.
    if (!stat || ::lstat(encoded(lockPath).constData(), &there) != 0 || own.st_dev != there.st_dev
        || own.st_ino != there.st_ino) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    const QByteArray text = lockContents();
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    if (!written || (sync && ::fsync(fd) != 0)) {
        const int error = errno ? errno : EIO;
        removeIfSame(lockPath, own.st_dev, own.st_ino);
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Taking a lock writes its file and syncs it to the disk: on a disk busy with other
// writes that took 70 ms and more, which the window does not wait out.
int makeLockOffGuiThread(const QString &lockPath, int *error)
{
    int fd = -1;
    RunOffGuiThread([&] {
        fd = makeLock(lockPath, true);
        *error = fd < 0 ? errno : 0;
    });
    return fd;
}

enum class Removal { Removed, Refused, ReadOnly, Changed };

// A removal guard nobody holds that an ended copy on this computer left, or that was
// left half a minute ago and more.
bool leftLongAgo(const QString &guardPath, const Look &left)
{
    if (ofThisComputer(left) && !stillRunning(left))
        return true;
    struct stat st {};
    return ::lstat(encoded(guardPath).constData(), &st) == 0 && ::time(nullptr) - st.st_mtime > 30;
}

// Removes the judged lock while holding its ".rmlock", as every copy of the program
// guards the removal of a lock: two copies judging one lock at once never remove the
// lock the first of them has taken since. The ".rmlock" is looked at by the same rule
// as the lock; one left by a copy that ended is removed, one held now refuses.
Removal removeJudged(const Look &look, const QString &path, const QString &lockPath, ProjectLock::AfterRefusal after)
{
    const QString guardPath = lockPath + QStringLiteral(".rmlock");
    int guard = makeLock(guardPath, false);
    if (guard < 0 && errno == EEXIST) {
        const Look left = lookAt(guardPath);
        if (notALockFile(left.place)) {
            tellNotALockFile(path, guardPath, left.place, after);
            return Removal::Refused;
        }
        // One being made this moment is not locked yet: only a guard of an ended copy, or
        // one left long ago, goes.
        if (left.held || (left.place == Place::Regular && !leftLongAgo(guardPath, left))) {
            tellHeld(left, path, guardPath, after);
            return Removal::Refused;
        }
        if (left.place == Place::Regular)
            removeIfSame(guardPath, left.device, left.inode);
        guard = makeLock(guardPath, false);
    }
    if (guard < 0) {
        const int error = errno ? errno : EIO;
        if (error == EROFS)
            return Removal::ReadOnly;
        tellNotTaken(path, lockPath, error, after);
        return Removal::Refused;
    }
    Removal removal = Removal::Changed;
    int error = 0;
    const int fd = ::open(encoded(lockPath).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == look.device && st.st_ino == look.inode) {
        // Nobody may hold it between the look and the removal.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            removal = Removal::Changed;
        else if (removeIfSame(lockPath, look.device, look.inode))
            removal = Removal::Removed;
        else
            error = errno ? errno : EIO;
    } else if (fd < 0 && errno == ENOENT) {
        removal = Removal::Removed;
    }
    if (fd >= 0)
        ::close(fd);
    struct stat own {};
    if (::fstat(guard, &own) == 0)
        removeIfSame(guardPath, own.st_dev, own.st_ino);
    ::close(guard);
    if (error == EROFS)
        return Removal::ReadOnly;
    if (error != 0) {
        tellNotTaken(path, lockPath, error, after);
        return Removal::Refused;
    }
    return removal;
}

} // namespace

ProjectLock::ProjectLock() = default;

ProjectLock::~ProjectLock()
{
    release();
}

void ProjectLock::setBeforeOpenForTests(std::function<void(const QString &lockPath)> hook)
{
    beforeOpenHook() = std::move(hook);
}

QString ProjectLock::lockPathOf(const QString &path)
{
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.completeBaseName() + QStringLiteral(".lock");
}

bool ProjectLock::holds(const QString &path) const
{
    return m_fd >= 0 && m_lockPath == lockPathOf(path);
}

void ProjectLock::release()
{
    if (m_fd < 0)
        return;
    // Only this copy's own file goes: one put in its place since stays.
    struct stat st {};
    if (::fstat(m_fd, &st) == 0)
        removeIfSame(m_lockPath, st.st_dev, st.st_ino);
    ::close(m_fd);
    m_fd = -1;
    m_lockPath.clear();
}

bool ProjectLock::mayOpen(const QString &path, AfterRefusal after)
{
    if (holds(path))
        return true;
    m_agreed.clear();
    const QString lockPath = lockPathOf(path);
    const Look look = lookAt(lockPath);
    if (notALockFile(look.place)) {
        tellNotALockFile(path, lockPath, look.place, after);
        return false;
    }
    if (look.place != Place::Regular)
        return true;
    return judge(look, path, lockPath, m_agreed, after) != Verdict::Refused;
}

bool ProjectLock::take(const QString &path, AfterRefusal after)
{
    if (holds(path))
        return true;
    release();
    const QString lockPath = lockPathOf(path);
    // A lock another copy takes or removes meanwhile is looked at again, a few times.
    for (int round = 0; round < 3; ++round) {
        const Look look = lookAt(lockPath);
        if (notALockFile(look.place)) {
            m_agreed.clear();
            tellNotALockFile(path, lockPath, look.place, after);
            return false;
        }
        if (look.place == Place::Regular) {
            if (judge(look, path, lockPath, m_agreed, after) == Verdict::Refused) {
                m_agreed.clear();
                return false;
            }
            const Removal removal = removeJudged(look, path, lockPath, after);
            if (removal == Removal::Refused) {
                m_agreed.clear();
                return false;
            }
            if (removal == Removal::ReadOnly) {
                // Nobody writes a lock there either.
                m_agreed.clear();
                Utils::WriteLog(kTag, u"LOCK ON READ-ONLY MEDIA, OPENED WITHOUT A LOCK: %s", lockPath);
                return true;
            }
            if (removal == Removal::Changed)
                continue;
            Utils::WriteLog(kTag, u"LOCK TAKEN OVER: %s", lockPath);
        }
        int error = 0;
        const int fd = makeLockOffGuiThread(lockPath, &error);
        if (fd >= 0) {
            m_agreed.clear();
            m_fd = fd;
            m_lockPath = lockPath;
            return true;
        }
        if (error != EEXIST) {
            // A folder that takes no lock file (read-only media) still opens.
            m_agreed.clear();
            Utils::WriteLog(kTag, u"NO LOCK FILE: %s (%s)", lockPath, QString::fromLocal8Bit(std::strerror(error)));
            return true;
        }
    }
    m_agreed.clear();
    const Look look = lookAt(lockPath);
    if (look.held)
        tellHeld(look, path, lockPath, after);
    else
        tellNotTaken(path, lockPath, EEXIST, after);
    return false;
}
