#include "ProjectLock.h"

#include "foundation/LockFileCalls.h"
#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/SystemReason.h"
#include "foundation/texts/TextLookup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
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

std::function<void(const QString &)> &beforeTakeOverHook()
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
    // The file system gives no locks (a share without a lock service): the lock is judged
    // by what it says.
    bool noLocks = false;
    bool writable = false; // this user may open it for writing
    bool fileThere = false; // a regular file was found in the place
    uid_t owner = 0;
    qint64 changedAt = 0; // its change time, seconds since the epoch
    qint64 changedNs = 0; // the same in nanoseconds
    QByteArray text;      // its bytes, when no more than a lock's size
    qint64 size = -1;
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
    look.fileThere = true;
    look.owner = st.st_uid;
    look.changedAt = qint64(st.st_ctim.tv_sec);
    look.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    look.size = qint64(st.st_size);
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
    look.writable = opened.writable;
    // The holder of a lock keeps the file itself locked as well, which a lock copied with
    // its folder, or left by a copy that has ended, never is. Shared, so that two copies
    // looking at once do not take each other for a holder.
    if (LockFileCalls::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            look.held = true;
        else if (errno == ENOLCK)
            look.noLocks = true;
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
        look.text = text;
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
    // A copy killed a moment ago and not yet reaped by its parent still answers the
    // signal, but has ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(look.pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.read(512);
        const qsizetype after = line.lastIndexOf(')');
        if (after >= 0 && after + 2 < line.size() && (line.at(after + 2) == 'Z' || line.at(after + 2) == 'X'))
            return false;
    }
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

// Whose a lock file is, as far as it and the folder tell: what it says, the user who
// made it and when it last changed.
QString whoseItIs(const Look &look)
{
    const QString changed = QLocale().toString(QDateTime::fromSecsSinceEpoch(look.changedAt), QLocale::ShortFormat);
    return Utils::PromptText({PromptKind::Error, QStringLiteral("LOCK_FILE_WHOSE"), {whatItSays(look), Utils::AccountName(look.owner), changed}});
}

void tellNotTaken(const QString &path, const QString &lockPath, int error)
{
    const QString reason = Utils::SystemReason(error);
    Utils::WriteLog(kTag, u"LOCK NOT TAKEN OVER: %s (%s)", lockPath, QString::fromLocal8Bit(std::strerror(error)));
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_LOCK_NOT_TAKEN"), {native(path), native(lockPath), reason});
}

// The file system answered the lock's call in a way the program does not expect: whether
// another copy holds the file cannot be told, so it is left as it is and the reason given,
// with whose the file is when one was there.
void tellNotJudged(const QString &path, const QString &lockPath, int error, const Look *found = nullptr)
{
    Utils::WriteLog(kTag, u"LOCK NOT JUDGED: %s (%s)", lockPath, QString::fromLocal8Bit(std::strerror(error)));
    QStringList arguments{native(path), native(lockPath), Utils::SystemReason(error)};
    if (found && found->fileThere)
        arguments << whoseItIs(*found) << Utils::GetMsgString(u"LOCK_LEFT_AS_IT_IS");
    arguments << Utils::GetMsgString(u"LOCK_NOT_JUDGED_WHAT_TO_DO");
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_LOCK_NOT_JUDGED"), arguments);
}

// A lock (or its guard) nobody holds that this user may neither write nor remove: another
// user's file in a folder that keeps each user's files to their owner. Only that user or an
// administrator can free the project.
void tellOtherUsers(const QString &path, const QString &lockPath, const Look &found)
{
    const QString owner = Utils::AccountName(found.owner);
    Utils::WriteLog(kTag, u"LOCK OF ANOTHER USER NOT TAKEN OVER: %s (%s)", lockPath, owner);
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_LOCK_OTHER_USERS"),
                  {native(path), native(lockPath), owner, whatItSays(found)});
}

// Another copy is taking the lock over this moment (it holds the removal guard), or the
// lock kept changing while this copy took it: it was being opened a moment ago.
void tellBeingOpened(const QString &path, const QString &lockPath)
{
    Utils::WriteLog(kTag, u"LOCK BEING TAKEN BY ANOTHER COPY: %s", lockPath);
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_BEING_OPENED"), {native(path), native(lockPath)});
}

// Locks this copy took over in place and could not remove when it let them go (another
// user's file in a folder with the sticky bit): they name this running copy, yet hold
// nothing.
QSet<std::pair<dev_t, ino_t>> &leftByThisCopy()
{
    static QSet<std::pair<dev_t, ino_t>> files;
    return files;
}

bool leftHere(const Look &look)
{
    return look.pid == QCoreApplication::applicationPid() && leftByThisCopy().contains({look.device, look.inode});
}

enum class Verdict { Free, Refused, TakeOver };

using Agreed = ProjectLock::Agreed;

// The operator's OK holds for the very lock it was given to: the same lines in the same
// file, unchanged since (a file system hands a removed file's device and inode out again).
bool agreedTo(const Agreed &agreed, const QString &lockPath, const Look &look)
{
    return !agreed.lockPath.isEmpty() && agreed.lockPath == lockPath && agreed.text == look.text
           && agreed.device == quint64(look.device) && agreed.inode == quint64(look.inode)
           && agreed.changedNs == look.changedNs;
}

// A lock file found in the place: Free when a copy on this computer left it and has
// ended, Refused (the operator told) when it is held now, and otherwise TakeOver once the
// operator agrees (unless they agreed already). On a file system without locks, whether
// it is held is told by what it says: a running copy of this computer holds it.
Verdict judge(const Look &look, const QString &path, const QString &lockPath, Agreed &agreed, ProjectLock::AfterRefusal after)
{
    if (look.error != 0) {
        tellNotJudged(path, lockPath, look.error, &look);
        return Verdict::Refused;
    }
    const bool runningHere = ofThisComputer(look) && stillRunning(look) && !leftHere(look);
    if (look.held || (look.noLocks && runningHere)) {
        tellHeld(look, path, lockPath);
        return Verdict::Refused;
    }
    // Emptied by a copy that closed cleanly and could not remove it: nobody's. Without
    // locks an empty file may be one another copy has just made, so it is asked about.
    if (look.fileThere && look.size == 0 && !look.noLocks && !look.held) {
        Utils::WriteLog(kTag, u"EMPTY LOCK NOBODY HOLDS: %s", lockPath);
        return Verdict::Free;
    }
    if (ofThisComputer(look) && !runningHere) {
        Utils::WriteLog(kTag, u"LOCK LEFT BY AN ENDED COPY: %s (process %s)", lockPath, QString::number(look.pid));
        return Verdict::Free;
    }
    if (agreedTo(agreed, lockPath, look))
        return Verdict::TakeOver;
    const QString says = whatItSays(look);
    Utils::WriteLog(kTag, u"LOCK NOT KNOWN TO BE HELD FOR THE PROJECT, ASKED: %s (%s)", lockPath, says);
    QStringList arguments{native(path), native(lockPath), says};
    if (look.noLocks)
        arguments << Utils::GetMsgString(u"LOCK_SHARE_GIVES_NO_LOCKS");
    if (after == ProjectLock::AfterRefusal::ProgramEnds)
        arguments << Utils::GetMsgString(u"PROGRAM_ENDS_ON_CANCEL");
    BusyState::instance().end();
    if (Prompts::show(PromptKind::Question, QStringLiteral("PROJECT_LOCK_UNSURE"), arguments) != PromptButton::Ok) {
        Utils::WriteLog(kTag, u"LOCK LEFT AS IT IS: %s", lockPath);
        return Verdict::Refused;
    }
    BusyState::instance().begin();
    agreed = {lockPath, look.text, quint64(look.device), quint64(look.inode), look.changedNs};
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

// Writes this copy's lines over what the locked file held; false with errno set.
bool writeOwnLines(int fd, bool sync)
{
    const QByteArray text = lockContents();
    if (::ftruncate(fd, 0) != 0)
        return false;
    if (::pwrite(fd, text.constData(), size_t(text.size()), 0) != ssize_t(text.size())) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    return !sync || ::fsync(fd) == 0;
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
// writes this copy's lines into it, synced to the disk when asked. On a file system
// without locks the file itself, made only where none was, is the lock.
Made makeLock(const QString &lockPath, bool sync)
{
    const QByteArray name = encoded(lockPath);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return {errno == EEXIST ? Made::Exists : Made::NotMade, -1, errno};
    // Whatever the umask: every account that may write the folder may lock the file for
    // writing, as a share needs to take it over after a crash. A share that refuses the
    // change keeps the file as it was made.
    if (struct stat made {}; ::fstat(fd, &made) == 0)
        ::fchmod(fd, LockFileCalls::lockFileModeIn(encoded(QFileInfo(lockPath).path()), made.st_mode));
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
    if (lockError == ENOLCK)
        lockError = 0;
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
    if (!stat || ::lstat(name.constData(), &there) != 0 || own.st_dev != there.st_dev || own.st_ino != there.st_ino) {
        ::close(fd);
        return {Made::Exists, -1, EEXIST};
    }
    if (!writeOwnLines(fd, sync)) {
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

// A lock file nobody holds, about to be taken over: whether this copy can hold it
// exclusively (Yes), another holds it now (Held), or the file system refuses (the error).
// A read-only descriptor on a share is refused an exclusive lock: then it is judged with a
// shared one, which a holder's exclusive lock refuses as well.
struct Lockable
{
    enum Answer { Yes, Held, Failed } answer = Failed;
    int error = 0;
    bool exclusive = false;
};

Lockable tryLock(const LockFileCalls::Opened &opened, bool judgeOnly)
{
    if (LockFileCalls::flock(opened.fd, LOCK_EX | LOCK_NB) == 0)
        return {Lockable::Yes, 0, true};
    const int error = errno;
    if (error == EWOULDBLOCK)
        return {Lockable::Held, 0, false};
    if (error == ENOLCK)
        return {Lockable::Yes, 0, false};
    if (error == EBADF && !opened.writable && judgeOnly) {
        if (LockFileCalls::flock(opened.fd, LOCK_SH | LOCK_NB) == 0)
            return {Lockable::Yes, 0, false};
        return {errno == EWOULDBLOCK ? Lockable::Held : Lockable::Failed, errno == EWOULDBLOCK ? 0 : errno, false};
    }
    return {Lockable::Failed, error, false};
}

// What refuses a guard found in place (another copy may have left it): what is not a lock
// file, a guard held now (another copy takes the lock over this moment), an answer not
// expected, or - on a file system without locks - a guard another running copy made. A
// guard nobody holds is taken over in place, so it must be one this copy can hold
// exclusively. True when it lets the take-over go on.
bool guardAllows(const QString &path, const QString &guardPath, Look &guard)
{
    guard = lookAt(guardPath);
    if (notALockFile(guard.place)) {
        tellNotALockFile(path, guardPath, guard.place);
        return false;
    }
    if (guard.error != 0) {
        tellNotJudged(path, guardPath, guard.error, &guard);
        return false;
    }
    if (guard.held || (guard.noLocks && !(ofThisComputer(guard) && !stillRunning(guard)))) {
        tellBeingOpened(path, guardPath);
        return false;
    }
    return true;
}

// Whether the take-over of the judged lock can be made, asked before the open closes
// anything, as the take-over will meet it: its removal guard held, and the lock held
// exclusively, then removed or written in place. Nothing is taken.
bool takeOverPossible(const Look &look, const QString &path, const QString &lockPath)
{
    const QString guardPath = guardOf(lockPath);
    Look guard;
    if (!guardAllows(path, guardPath, guard))
        return false;
    if (guard.place == Place::Regular && !guard.noLocks) {
        const LockFileCalls::Opened opened = LockFileCalls::openForLocking(encoded(guardPath), guard.device, guard.inode);
        if (opened.fd >= 0) {
            const Lockable lockable = tryLock(opened, true);
            ::close(opened.fd);
            if (lockable.answer == Lockable::Held) {
                tellBeingOpened(path, guardPath);
                return false;
            }
            if (lockable.answer == Lockable::Failed) {
                tellNotJudged(path, guardPath, lockable.error, &guard);
                return false;
            }
            // One this copy may only read is removed and made anew: the folder's rights
            // say whether it may be, not the file's own.
            if (!lockable.exclusive && !opened.writable && !LockFileCalls::mayRemove(encoded(guardPath))) {
                tellOtherUsers(path, guardPath, guard);
                return false;
            }
        } else if (!opened.changed && opened.error != ENOENT && opened.error != ELOOP) {
            tellNotJudged(path, guardPath, opened.error, &guard);
            return false;
        }
    }
    const LockFileCalls::Opened opened = LockFileCalls::openForLocking(encoded(lockPath), look.device, look.inode);
    if (opened.fd < 0) {
        if (opened.changed || opened.error == ENOENT || opened.error == ELOOP)
            return true; // looked at again when it is taken
        tellNotJudged(path, lockPath, opened.error, &look);
        return false;
    }
    const Lockable lockable = look.noLocks ? Lockable{Lockable::Yes, 0, false} : tryLock(opened, true);
    ::close(opened.fd);
    if (lockable.answer == Lockable::Held) {
        tellBeingOpened(path, lockPath);
        return false;
    }
    if (lockable.answer == Lockable::Failed) {
        tellNotJudged(path, lockPath, lockable.error, &look);
        return false;
    }
    // Neither written in place nor removed: another user's file in a folder with the
    // sticky bit, or one this user may not write in a folder it may not change.
    if (!(opened.writable && (lockable.exclusive || look.noLocks)) && !LockFileCalls::mayRemove(encoded(lockPath))) {
        tellOtherUsers(path, lockPath, look);
        return false;
    }
    return true;
}

// The removal guard held by this copy for a take-over: made here, or one nobody held taken
// over in place. Let go (and removed where this user may) when the take-over is done.
class HeldGuard
{
public:
    enum Outcome { Held, Refused, ReadOnly, Changed };

    HeldGuard(const QString &path, const QString &guardPath)
        : m_path(guardPath)
    {
        Made made = makeLock(guardPath, false);
        if (made.outcome == Made::Held) {
            m_fd = made.fd;
            m_outcome = Held;
            return;
        }
        if (made.outcome == Made::NotLocked) {
            tellNotJudged(path, guardPath, made.error);
            return;
        }
        if (made.outcome == Made::NotMade) {
            if (made.error == EROFS) {
                m_outcome = ReadOnly;
                return;
            }
            tellNotTaken(path, guardPath, made.error);
            return;
        }
        Look left;
        if (!guardAllows(path, guardPath, left))
            return;
        m_outcome = Changed;
        if (left.place != Place::Regular)
            return; // gone meanwhile: made again in the next round
        if (left.noLocks) {
            // Left by a copy of this computer that has ended: stale.
            if (LockFileCalls::mayRemove(encoded(guardPath))) {
                removeIfSame(guardPath, left.device, left.inode);
            } else {
                tellOtherUsers(path, guardPath, left);
                m_outcome = Refused;
            }
            return;
        }
        const LockFileCalls::Opened opened = LockFileCalls::openForLocking(encoded(guardPath), left.device, left.inode);
        if (opened.fd < 0)
            return;
        const Lockable lockable = tryLock(opened, true);
        struct stat there {};
        const bool same = ::lstat(encoded(guardPath).constData(), &there) == 0 && there.st_dev == left.device
                          && there.st_ino == left.inode;
        if (lockable.answer == Lockable::Yes && same && (lockable.exclusive || opened.writable)) {
            Utils::WriteLog(kTag, u"REMOVAL GUARD NOBODY HELD TAKEN OVER: %s", guardPath);
            m_fd = opened.fd;
            m_outcome = Held;
            return;
        }
        ::close(opened.fd);
        if (lockable.answer == Lockable::Yes) {
            // Nobody holds it, yet this copy may only read it (another user's, made by an
            // earlier build): removed where the folder lets this user, made anew next round.
            if (LockFileCalls::mayRemove(encoded(guardPath))) {
                if (same)
                    removeIfSame(guardPath, left.device, left.inode);
            } else {
                tellOtherUsers(path, guardPath, left);
                m_outcome = Refused;
            }
            return;
        }
        if (lockable.answer == Lockable::Held) {
            tellBeingOpened(path, guardPath);
            m_outcome = Refused;
        } else if (lockable.answer == Lockable::Failed) {
            tellNotJudged(path, guardPath, lockable.error, &left);
            m_outcome = Refused;
        }
    }
    ~HeldGuard()
    {
        if (m_fd < 0)
            return;
        struct stat own {};
        if (::fstat(m_fd, &own) == 0)
            removeIfSame(m_path, own.st_dev, own.st_ino);
        ::close(m_fd);
    }
    HeldGuard(const HeldGuard &) = delete;
    HeldGuard &operator=(const HeldGuard &) = delete;

    Outcome outcome() const { return m_outcome; }

private:
    QString m_path;
    int m_fd = -1;
    Outcome m_outcome = Refused;
};

// Whether the open lock still holds the lines it was judged by, unchanged since: a file
// system hands a removed file's device and inode out again at once, and on a share
// without locks nothing else tells another copy's new lock from the one looked at.
bool sameAsLooked(int fd, const Look &look)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec != look.changedNs
        || qint64(st.st_size) != look.size)
        return false;
    if (look.size > kMaxLockBytes)
        return true;
    QByteArray text(look.text.size(), Qt::Uninitialized);
    qint64 got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + got, size_t(text.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += n;
    }
    return text == look.text;
}

struct Removal
{
    enum Outcome { Removed, InPlace, Refused, ReadOnly, Changed } outcome = Refused;
    int fd = -1; // the lock taken over in place
};

// Takes the judged lock over while holding its ".rmlock" exclusively, as every copy of the
// program guards a take-over, and after checking that the path still names the judged
// file: two copies judging one lock at once never both take it. The lock is removed where
// this user may, or else written over in place (another user's file in a folder with the
// sticky bit that the folder's rights let this user write).
Removal takeOverJudged(const Look &look, const QString &path, const QString &lockPath)
{
    const HeldGuard guard(path, guardOf(lockPath));
    switch (guard.outcome()) {
    case HeldGuard::Held:
        break;
    case HeldGuard::Refused:
        return {Removal::Refused};
    case HeldGuard::ReadOnly:
        return {Removal::ReadOnly};
    case HeldGuard::Changed:
        return {Removal::Changed};
    }
    const QByteArray name = encoded(lockPath);
    const LockFileCalls::Opened opened = LockFileCalls::openForLocking(name, look.device, look.inode);
    if (opened.fd < 0) {
        if (opened.error == ENOENT)
            return {Removal::Removed};
        if (opened.changed || opened.error == ELOOP)
            return {Removal::Changed};
        if (opened.error == EROFS)
            return {Removal::ReadOnly};
        tellNotJudged(path, lockPath, opened.error, &look);
        return {Removal::Refused};
    }
    const auto closed = [&](Removal::Outcome outcome) {
        ::close(opened.fd);
        return Removal{outcome};
    };
    // Nobody may hold the lock between the look and the take-over.
    const Lockable lockable = look.noLocks ? Lockable{Lockable::Yes, 0, false} : tryLock(opened, true);
    if (lockable.answer == Lockable::Held)
        return closed(Removal::Changed);
    if (lockable.answer == Lockable::Failed) {
        tellNotJudged(path, lockPath, lockable.error, &look);
        return closed(Removal::Refused);
    }
    struct stat there {};
    if (::lstat(name.constData(), &there) != 0)
        return closed(errno == ENOENT ? Removal::Removed : Removal::Changed);
    if (there.st_dev != look.device || there.st_ino != look.inode || !sameAsLooked(opened.fd, look))
        return closed(Removal::Changed);
    int removeError = 0;
    if (LockFileCalls::mayRemove(name)) {
        if (LockFileCalls::unlinkFile(name) == 0)
            return closed(Removal::Removed);
        removeError = errno;
        if (removeError == EROFS)
            return closed(Removal::ReadOnly);
    }
    if (opened.writable && (lockable.exclusive || look.noLocks)) {
        bool written = false;
        RunOffGuiThread([&] { written = writeOwnLines(opened.fd, true); });
        if (written)
            return {Removal::InPlace, opened.fd};
        removeError = errno ? errno : EIO;
    }
    if (removeError == 0 || removeError == EPERM || removeError == EACCES)
        tellOtherUsers(path, lockPath, look);
    else
        tellNotTaken(path, lockPath, removeError);
    return closed(Removal::Refused);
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

void ProjectLock::setBeforeTakeOverForTests(std::function<void(const QString &lockPath)> hook)
{
    beforeTakeOverHook() = std::move(hook);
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
    // Only this copy's own file goes: one put in its place since stays. One taken over in
    // place that this copy may not remove (another user's, in a folder with the sticky
    // bit) is emptied, which every copy reads as no lock. Not synced: the close runs on the
    // window thread, and an emptying lost to a crash only brings back the takeover question.
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && !removeIfSame(m_lockPath, st.st_dev, st.st_ino)) {
        struct stat there {};
        if (::lstat(encoded(m_lockPath).constData(), &there) == 0 && there.st_dev == st.st_dev
            && there.st_ino == st.st_ino)
            (void)::ftruncate(m_fd, 0);
        leftByThisCopy().insert({st.st_dev, st.st_ino});
    }
    ::close(m_fd);
    m_fd = -1;
    m_lockPath.clear();
}

bool ProjectLock::mayOpen(const QString &path, AfterRefusal after)
{
    if (holds(path))
        return true;
    m_agreed = {};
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
    if (takeOverPossible(look, path, lockPath))
        return true;
    m_agreed = {};
    return false;
}

bool ProjectLock::take(const QString &path, AfterRefusal after)
{
    if (holds(path))
        return true;
    release();
    const QString lockPath = lockPathOf(path);
    const auto refused = [this] {
        m_agreed = {};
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
            if (beforeTakeOverHook())
                beforeTakeOverHook()(lockPath);
            const Removal removal = takeOverJudged(look, path, lockPath);
            if (removal.outcome == Removal::Refused)
                return refused();
            if (removal.outcome == Removal::InPlace) {
                Utils::WriteLog(kTag, u"LOCK TAKEN OVER IN PLACE: %s", lockPath);
                m_agreed = {};
                m_fd = removal.fd;
                m_lockPath = lockPath;
                return true;
            }
            if (removal.outcome == Removal::ReadOnly) {
                // Nobody writes a lock there either.
                m_agreed = {};
                Utils::WriteLog(kTag, u"LOCK ON READ-ONLY MEDIA, OPENED WITHOUT A LOCK: %s", lockPath);
                return true;
            }
            if (removal.outcome == Removal::Changed)
                continue;
            Utils::WriteLog(kTag, u"LOCK TAKEN OVER: %s", lockPath);
        }
        const Made made = makeLockOffGuiThread(lockPath);
        if (made.outcome == Made::Held) {
            m_agreed = {};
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
            m_agreed = {};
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
