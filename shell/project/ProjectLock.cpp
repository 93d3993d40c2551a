#include "ProjectLock.h"

#include "foundation/LockFileCalls.h"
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
// Changed: a regular file other than the one looked at took its place meanwhile.
enum class Place { Missing, Regular, Folder, Link, Special, Changed, Unknown };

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
    // An answer of the file system the look did not expect (its errno): whether the lock
    // is held cannot be told.
    int error = 0;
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
        // No lock can be there (a name too long, a folder not searched): made, it fails too.
        look.place = errno == ENOENT || errno == ENOTDIR ? Place::Missing : Place::Unknown;
        return look;
    }
    look.place = placeOfMode(st.st_mode);
    if (look.place != Place::Regular)
        return look;
    if (beforeOpenHook())
        beforeOpenHook()(lockPath);
    const LockFileCalls::Opened opened = LockFileCalls::openForLocking(name, st.st_dev, st.st_ino);
    if (opened.changed) {
        // Something else put in its place since: a FIFO opened so does not wait.
        look.place = S_ISREG(opened.mode) ? Place::Changed : placeOfMode(opened.mode);
        return look;
    }
    if (opened.fd < 0) {
        // A link put in its place since: never followed.
        look.place = opened.error == ELOOP ? Place::Link : opened.error == ENOENT ? Place::Missing : Place::Unknown;
        look.error = look.place == Place::Unknown ? opened.error : 0;
        return look;
    }
    const int fd = opened.fd;
    look.device = st.st_dev;
    look.inode = st.st_ino;
    // The holder of a lock keeps the file itself locked as well, which a lock copied with
    // its folder, or left by a copy that has ended, never is. Shared, so that two copies
    // looking at once do not take each other for a holder.
    if (LockFileCalls::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            look.held = true;
        else
            look.error = errno;
    }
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

void tellNotALockFile(const QString &path, const QString &lockPath, Place place)
{
    const char *what = place == Place::Folder ? "LOCK_PLACE_FOLDER" : place == Place::Link ? "LOCK_PLACE_LINK" : "LOCK_PLACE_SPECIAL";
    Utils::WriteLog(kTag, u"NOT A LOCK FILE IN THE LOCK'S PLACE (%s): %s", QString::fromLatin1(what), lockPath);
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_LOCK_NOT_A_FILE"),
                  {native(path), native(lockPath), Utils::GetMsgString(what)});
}

QString whatItSays(const Look &look)
{
    return look.said ? Utils::PromptText({PromptKind::Question, QStringLiteral("LOCK_SAYS_HOLDER"),
                                          {look.host, look.program, QString::number(look.pid)}})
                     : Utils::GetMsgString(u"LOCK_SAYS_NOTHING");
}

// A lock held now: the project is open in a running copy, which the box names; it is
// closed there, never removed here.
void tellHeld(const Look &look, const QString &path, const QString &lockPath)
{
    BusyState::instance().end();
    if (ofThisComputer(look)) {
        Utils::WriteLog(kTag, u"OPEN IN ANOTHER WINDOW OF THE PROGRAM: %s (process %s)", path, QString::number(look.pid));
        Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_OPEN_ELSEWHERE"),
                      {native(path), QString::number(look.pid)});
        return;
    }
    const QString says = whatItSays(look);
    Utils::WriteLog(kTag, u"LOCK HELD BY A RUNNING COPY: %s (%s)", lockPath, says);
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_HELD_ELSEWHERE"),
                  {native(path), native(lockPath), says});
}

void tellNotTaken(const QString &path, const QString &lockPath, int error)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    Utils::WriteLog(kTag, u"LOCK NOT TAKEN OVER: %s (%s)", lockPath, reason);
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_LOCK_NOT_TAKEN"), {native(path), native(lockPath), reason});
}

// The file system answered the lock's call in a way the program does not expect: whether
// another copy holds the file cannot be told, so it is left as it is and the reason given.
void tellNotJudged(const QString &path, const QString &lockPath, int error)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    Utils::WriteLog(kTag, u"LOCK NOT JUDGED: %s (%s)", lockPath, reason);
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_LOCK_NOT_JUDGED"), {native(path), native(lockPath), reason});
}

// Another copy is taking the lock over this moment (it holds the removal guard), or the
// lock kept changing while this copy took it: it was being opened a moment ago.
void tellBeingOpened(const QString &path, const QString &lockPath)
{
    Utils::WriteLog(kTag, u"LOCK BEING TAKEN BY ANOTHER COPY: %s", lockPath);
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_BEING_OPENED"), {native(path), native(lockPath)});
}

enum class Verdict { Free, Refused, TakeOver };

// A lock file found in the place: Free when a copy on this computer left it and has
// ended, Refused (the operator told) when it is held now, and otherwise TakeOver once the
// operator agrees (unless they agreed already).
Verdict judge(const Look &look, const QString &path, const QString &lockPath, QString &agreed, ProjectLock::AfterRefusal after)
{
    if (look.error != 0) {
        tellNotJudged(path, lockPath, look.error);
        return Verdict::Refused;
    }
    if (look.held) {
        tellHeld(look, path, lockPath);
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

bool removeIfSame(const QString &path, dev_t device, ino_t inode)
{
    return LockFileCalls::removeIfSame(encoded(path), device, inode);
}

// What this copy writes as its lock: the lines earlier builds wrote.
QByteArray lockContents()
{
    const qint64 pid = QCoreApplication::applicationPid();
    const QString program = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
           + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// How making a lock file went: made (the descriptor), there already (or taken from under
// this copy before it was locked), not made at all (the folder takes no file), or made
// but not lockable (an answer of the file system not expected).
struct Made
{
    enum Outcome { Held, Exists, NotMade, NotLocked } outcome = NotMade;
    int fd = -1;
    int error = 0;
};

// Makes the lock file, which must not be there yet (never through a link), locks it and
// writes this copy's lines into it, synced to the disk when asked.
Made makeLock(const QString &lockPath, bool sync)
{
    const int fd = ::open(encoded(lockPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return {errno == EEXIST ? Made::Exists : Made::NotMade, -1, errno};
    // Locked before a byte is written. Another copy taking over the new file holds it for
    // a moment only, and removes it: then it is another's place (below).
    int tries = 0;
    int lockError = 0;
    while (LockFileCalls::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lockError = errno;
        if (lockError != EWOULDBLOCK || ++tries >= 200)
            break;
        lockError = 0;
        QThread::msleep(5);
    }
    struct stat own {};
    struct stat there {};
    const bool stat = ::fstat(fd, &own) == 0;
    if (lockError != 0) {
        // A file this copy cannot lock tells nobody it is held: it goes again.
        if (stat)
            removeIfSame(lockPath, own.st_dev, own.st_ino);
        ::close(fd);
        return {lockError == EWOULDBLOCK ? Made::Exists : Made::NotLocked, -1, lockError};
    }
    // A copy that judged this file before it was locked may have removed it: it is
    // another's place then.
    if (!stat || ::lstat(encoded(lockPath).constData(), &there) != 0 || own.st_dev != there.st_dev
        || own.st_ino != there.st_ino) {
        ::close(fd);
        return {Made::Exists, -1, EEXIST};
    }
    const QByteArray text = lockContents();
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    if (!written || (sync && ::fsync(fd) != 0)) {
        const int error = errno ? errno : EIO;
        removeIfSame(lockPath, own.st_dev, own.st_ino);
        ::close(fd);
        return {Made::NotMade, -1, error};
    }
    return {Made::Held, fd, 0};
}

// Taking a lock writes its file and syncs it to the disk: on a disk busy with other
// writes that took 70 ms and more, which the window does not wait out.
Made makeLockOffGuiThread(const QString &lockPath)
{
    Made made;
    RunOffGuiThread([&] { made = makeLock(lockPath, true); });
    return made;
}

QString guardOf(const QString &lockPath)
{
    return lockPath + QStringLiteral(".rmlock");
}

// The removal's guard (".rmlock") as another copy may have left it: nothing, or a file
// nobody holds (left by a copy killed while it took a lock over, whatever time it carries),
// lets the removal go on; what is not a lock file, a guard held now (another copy takes
// the lock over this moment) or an answer not expected refuses, the operator told.
bool guardAllows(const QString &path, const QString &guardPath, Look *seen = nullptr)
{
    const Look guard = lookAt(guardPath);
    if (seen)
        *seen = guard;
    if (notALockFile(guard.place)) {
        tellNotALockFile(path, guardPath, guard.place);
        return false;
    }
    if (guard.error != 0) {
        tellNotJudged(path, guardPath, guard.error);
        return false;
    }
    if (guard.held) {
        tellBeingOpened(path, guardPath);
        return false;
    }
    return true;
}

// Whether the judged lock can be locked by this copy to be removed, asked before the open
// closes anything: the lock is opened and locked as its removal will, and let go at once.
bool lockable(const Look &look, const QString &path, const QString &lockPath)
{
    const LockFileCalls::Opened opened = LockFileCalls::openForLocking(encoded(lockPath), look.device, look.inode);
    if (opened.fd < 0) {
        if (opened.changed || opened.error == ENOENT || opened.error == ELOOP)
            return true; // looked at again when it is taken
        tellNotJudged(path, lockPath, opened.error);
        return false;
    }
    const int locked = LockFileCalls::flock(opened.fd, LOCK_EX | LOCK_NB);
    const int error = locked != 0 ? errno : 0;
    ::close(opened.fd);
    if (error == EWOULDBLOCK) {
        tellBeingOpened(path, lockPath);
        return false;
    }
    if (error != 0) {
        tellNotJudged(path, lockPath, error);
        return false;
    }
    return true;
}

enum class Removal { Removed, Refused, ReadOnly, Changed };

// Removes the judged lock while holding its ".rmlock", as every copy of the program
// guards the removal of a lock: two copies judging one lock at once never remove the
// lock the first of them has taken since. A guard nobody holds is taken over the same
// way, locked before it is removed; one held now refuses.
Removal removeJudged(const Look &look, const QString &path, const QString &lockPath)
{
    const QString guardPath = guardOf(lockPath);
    Made guard = makeLock(guardPath, false);
    if (guard.outcome == Made::Exists) {
        Look left;
        if (!guardAllows(path, guardPath, &left))
            return Removal::Refused;
        if (left.place == Place::Regular && !left.held && left.error == 0) {
            const LockFileCalls::TakeOver taken = LockFileCalls::removeUnheld(encoded(guardPath), left.device, left.inode);
            if (taken.taken == LockFileCalls::Taken::Held) {
                tellBeingOpened(path, guardPath);
                return Removal::Refused;
            }
            if (taken.taken == LockFileCalls::Taken::Failed && taken.error != EROFS) {
                tellNotJudged(path, guardPath, taken.error);
                return Removal::Refused;
            }
            Utils::WriteLog(kTag, u"REMOVAL GUARD NOBODY HELD TAKEN OVER: %s", guardPath);
        }
        guard = makeLock(guardPath, false);
    }
    if (guard.outcome == Made::Exists)
        return Removal::Changed;
    if (guard.outcome == Made::NotLocked) {
        tellNotJudged(path, guardPath, guard.error);
        return Removal::Refused;
    }
    if (guard.outcome == Made::NotMade) {
        if (guard.error == EROFS)
            return Removal::ReadOnly;
        tellNotTaken(path, lockPath, guard.error);
        return Removal::Refused;
    }
    // Nobody may hold the lock between the look and the removal.
    const LockFileCalls::TakeOver taken = LockFileCalls::removeUnheld(encoded(lockPath), look.device, look.inode);
    struct stat own {};
    if (::fstat(guard.fd, &own) == 0)
        removeIfSame(guardPath, own.st_dev, own.st_ino);
    ::close(guard.fd);
    switch (taken.taken) {
    case LockFileCalls::Taken::Removed:
    case LockFileCalls::Taken::Missing:
        return Removal::Removed;
    case LockFileCalls::Taken::Held:
    case LockFileCalls::Taken::Replaced:
        return Removal::Changed;
    case LockFileCalls::Taken::Failed:
        break;
    }
    if (taken.error == EROFS)
        return Removal::ReadOnly;
    tellNotJudged(path, lockPath, taken.error);
    return Removal::Refused;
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
    if (m_fd < 0)
        return false;
    // The same file, whatever path reached it (a link to the project's folder).
    struct stat own {};
    struct stat there {};
    return ::fstat(m_fd, &own) == 0 && ::lstat(encoded(lockPathOf(path)).constData(), &there) == 0
           && own.st_dev == there.st_dev && own.st_ino == there.st_ino;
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
        tellNotALockFile(path, lockPath, look.place);
        return false;
    }
    if (look.place != Place::Regular && look.error == 0)
        return true; // looked at again when it is taken
    if (judge(look, path, lockPath, m_agreed, after) == Verdict::Refused)
        return false;
    // The lock is taken over once the open project is closed: what would refuse that is
    // judged now, while it is still open.
    if (guardAllows(path, guardOf(lockPath)) && lockable(look, path, lockPath))
        return true;
    m_agreed.clear();
    return false;
}

bool ProjectLock::take(const QString &path, AfterRefusal after)
{
    if (holds(path))
        return true;
    release();
    const QString lockPath = lockPathOf(path);
    const auto refused = [this] {
        m_agreed.clear();
        return false;
    };
    // A lock another copy takes or removes meanwhile is looked at again, a few times.
    for (int round = 0; round < 3; ++round) {
        const Look look = lookAt(lockPath);
        if (notALockFile(look.place)) {
            tellNotALockFile(path, lockPath, look.place);
            return refused();
        }
        if (look.place == Place::Changed)
            continue;
        if (look.place == Place::Regular || look.error != 0) {
            if (judge(look, path, lockPath, m_agreed, after) == Verdict::Refused)
                return refused();
            const Removal removal = removeJudged(look, path, lockPath);
            if (removal == Removal::Refused)
                return refused();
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
        const Made made = makeLockOffGuiThread(lockPath);
        if (made.outcome == Made::Held) {
            m_agreed.clear();
            m_fd = made.fd;
            m_lockPath = lockPath;
            return true;
        }
        if (made.outcome == Made::NotLocked) {
            tellNotJudged(path, lockPath, made.error);
            return refused();
        }
        if (made.outcome == Made::NotMade) {
            // A folder that takes no lock file (read-only media) still opens.
            m_agreed.clear();
            Utils::WriteLog(kTag, u"NO LOCK FILE: %s (%s)", lockPath, QString::fromLocal8Bit(std::strerror(made.error)));
            return true;
        }
    }
    const Look look = lookAt(lockPath);
    if (look.held)
        tellHeld(look, path, lockPath);
    else
        tellBeingOpened(path, lockPath);
    return refused();
}
