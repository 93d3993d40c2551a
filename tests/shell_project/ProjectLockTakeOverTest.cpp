// Taking a crashed copy's lock over: on a network share (an exclusive lock needs a
// descriptor open for writing), with lock calls that answer what the program does not
// expect, with a removal guard that a killed take-over left or another copy holds, and
// through a link to the project's folder. What refuses is told before the open project
// is closed. Each test runs alone in a child process, so an open that blocks fails it.

#include "ProjectFixture.h"

#include "ChildProcess.h"
#include "LockFileTexts.h"
#include "ProgramTexts.h"

#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/SystemReason.h"
#include "shell/project/ProjectLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cstring>
#include <optional>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

using namespace Qt::StringLiterals;
using namespace LockFileTexts;

namespace {

constexpr int kHangGuardSeconds = 30;

bool openHere(const QString &project)
{
    return theVantaDB.m_projectFilePath == project && g_docDevManager.m_open_state == CDocDevManager::Open;
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class ProjectLockTakeOver : public ProjectFixture
{
protected:
    // In the child that runs the test alone: the texts loaded, the project Staff made and
    // closed, and the project Other made and left open. False in the parent.
    bool aloneWithTwoProjects()
    {
        if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
            return false;
        m_texts.emplace(0);
        EXPECT_TRUE(m_texts->loaded());
        project = makeProject();
        other = makeProject(u"Other"_s);
        prompt.setAnswer(PromptButton::Ok);
        EXPECT_EQ(ops.OpenProject(other), 1);
        prompt.clear();
        return true;
    }

    // The box shown, with its text; the key alone when it is the only box.
    QString onlyBox(const QString &key)
    {
        EXPECT_EQ(prompt.keys(), QStringList{key});
        return prompt.requests().isEmpty() ? QString() : Utils::PromptText(prompt.requests().first());
    }

    QString project;
    QString other;

private:
    std::optional<ProgramTexts> m_texts;
};

} // namespace

// A crashed copy's lock on a network share: taken over through a descriptor open for
// writing. Lock calls the file system answers unexpectedly are told with their reason,
// never as a changed lock or "File exists", before the open project is closed; the lock
// stays as it was.
TEST_F(ProjectLockTakeOver, ACrashedCopysLockOnANetworkShareIsTakenOverAndAnUnexpectedAnswerIsToldWithItsReason)
{
    if (!aloneWithTwoProjects())
        return;
    const QString lock = lockOf(project);
    const struct
    {
        const char *what;
        std::function<int(int, int)> fake;
        bool opens;
        int reason;
    } cases[] = {
        {"a network share", networkShareFlock, true, 0},
        // Judged by what the lock says: its copy has ended.
        {"no locks on the share at all", everyLockRefused(ENOLCK), true, 0},
        {"exclusive locks refused", everyLockRefused(EBADF, true), false, EBADF},
        {"exclusive locks refused otherwise", everyLockRefused(EIO, true), false, EIO},
        {"an interrupted lock call", everyLockRefused(EINTR, true), false, EINTR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write(lock, crashedCopysLock()));
        const QByteArray before = bytesOf(lock);
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        {
            const FakedLockCalls faked(c.fake);
            EXPECT_EQ(ops.OpenProject(project) != 0, c.opens) << prompt.keys().join(u',').toStdString();
        }
        if (c.opens) {
            EXPECT_TRUE(openHere(project));
            for (const QString &key : prompt.keys())
                EXPECT_FALSE(key.contains(u"LOCK"_s) || key.contains(u"ELSEWHERE"_s)) << key.toStdString();
            EXPECT_NE(bytesOf(lock), before) << "the crashed copy's lock was not taken over";
            ops.CloseProject();
            ASSERT_EQ(ops.OpenProject(other), 1);
            continue;
        }
        const QString text = onlyBox(u"PROJECT_LOCK_NOT_JUDGED"_s);
        EXPECT_TRUE(text.contains(Utils::SystemReason(c.reason))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(c.reason)))) << "the system's own English words";
        EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(EEXIST)))) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(lock))) << text.toStdString();
        // Whose the lock is: what it says, its owner; and that it was left as it is.
        EXPECT_TRUE(text.contains(QSysInfo::machineHostName())) << text.toStdString();
        EXPECT_TRUE(text.contains(ownerOf(lock))) << text.toStdString();
        EXPECT_TRUE(text.contains(u"The lock file was left as it is"_s)) << text.toStdString();
        // Refused before anything was saved or closed.
        EXPECT_TRUE(openHere(other));
        EXPECT_EQ(bytesOf(lock), before);
        EXPECT_FALSE(QFileInfo::exists(lock + u".rmlock"_s));
        ASSERT_TRUE(QFile::remove(lock));
    }
    // With no lock there at all, a lock that cannot be locked is never said to be left as
    // it is.
    prompt.clear();
    {
        const FakedLockCalls faked(everyLockRefused(EIO, true));
        EXPECT_EQ(ops.OpenProject(project), 0);
    }
    ASSERT_FALSE(prompt.keys().isEmpty());
    EXPECT_EQ(prompt.keys().last(), u"PROJECT_LOCK_NOT_JUDGED"_s);
    const QString text = Utils::PromptText(prompt.requests().last());
    EXPECT_FALSE(text.contains(u"left as it is"_s)) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lock)) << "a lock nobody holds was left";
}

// The removal's guard as a killed take-over leaves it (empty, or dated a year ahead) is
// taken over, never told as a running copy; one another copy holds is never removed, and
// the box says the project was being opened and to try again, before anything is closed.
TEST_F(ProjectLockTakeOver, AGuardNobodyHoldsIsTakenOverAndAHeldOneIsNeverRemoved)
{
    if (!aloneWithTwoProjects())
        return;
    const QString lock = lockOf(project);
    const QString guard = guardOf(project);
    const QString otherHost = u"front-desk-pc"_s;
    const auto aYearAhead = [&] {
        ASSERT_TRUE(write(guard, {}));
        const time_t ahead = ::time(nullptr) + 365 * 24 * 3600;
        const utimbuf times{ahead, ahead};
        ASSERT_EQ(::utime(QFile::encodeName(guard).constData(), &times), 0);
    };
    const struct
    {
        const char *what;
        QByteArray lockText;
        std::function<void()> place;
        QStringList keys; // the boxes shown, in order
        bool opens;
    } cases[] = {
        {"an empty guard a killed take-over left", crashedCopysLock(), [&] { ASSERT_TRUE(write(guard, {})); }, {}, true},
        {"a guard nobody holds dated a year ahead", crashedCopysLock(), aYearAhead, {}, true},
        {"a guard a crashed copy wrote", crashedCopysLock(), [&] { ASSERT_TRUE(write(guard, crashedCopysLock())); }, {}, true},
        {"another computer's lock and an empty guard", lockText(4242, otherHost, "0123456789abcdef0123456789abcdef"),
         [&] { ASSERT_TRUE(write(guard, {})); }, {u"PROJECT_LOCK_UNSURE"_s}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write(lock, c.lockText));
        c.place();
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        EXPECT_EQ(ops.OpenProject(project) != 0, c.opens);
        // The save question of the project open before may come first.
        QStringList keys = prompt.keys();
        keys.removeAll(u"M0045"_s);
        EXPECT_EQ(keys.filter(QRegularExpression(u"LOCK|ELSEWHERE|BEING"_s)), c.keys) << keys.join(u',').toStdString();
        EXPECT_TRUE(openHere(project));
        EXPECT_FALSE(QFileInfo::exists(guard)) << "the guard was left";
        ops.CloseProject();
        ASSERT_EQ(ops.OpenProject(other), 1);
    }

    // Held by another copy taking the lock over this moment: never removed.
    for (const bool crashedLock : {true, false}) {
        SCOPED_TRACE(crashedLock ? "beside a crashed copy's lock" : "beside another computer's lock");
        ASSERT_TRUE(write(lock, crashedLock ? crashedCopysLock() : lockText(4242, otherHost, "0123456789abcdef0123456789abcdef")));
        ASSERT_TRUE(write(guard, crashedCopysLock()));
        const ino_t guardFile = inodeOf(guard);
        Holder holder(guard);
        ASSERT_TRUE(holder.holds());
        const QByteArray lockBefore = bytesOf(lock);
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        EXPECT_EQ(ops.OpenProject(project), 0);
        QStringList keys = prompt.keys();
        keys.removeAll(u"PROJECT_LOCK_UNSURE"_s);
        ASSERT_EQ(keys, QStringList{u"PROJECT_BEING_OPENED"_s});
        const QString text = Utils::PromptText(prompt.requests().last());
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(project))) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Try again"_s)) << text.toStdString();
        EXPECT_TRUE(openHere(other)) << "the open project was closed before the refusal";
        EXPECT_EQ(inodeOf(guard), guardFile) << "a held guard was removed";
        EXPECT_EQ(bytesOf(lock), lockBefore);
        holder.release();
        ASSERT_TRUE(QFile::remove(guard));
        ASSERT_TRUE(QFile::remove(lock));
    }
}

// The project open here, opened again through a link to its folder: the lock is this
// copy's own (the same file), never "open in another window".
TEST_F(ProjectLockTakeOver, TheProjectOpenHereOpenedThroughALinkToItsFolderIsItsOwn)
{
    if (!aloneWithTwoProjects())
        return;
    ops.CloseProject();
    const QString linked = folder.file(u"Linked"_s);
    ASSERT_TRUE(QFile::link(QFileInfo(project).path(), linked));
    const QString throughLink = linked + u'/' + QFileInfo(project).fileName();

    ProjectLock own;
    ASSERT_TRUE(own.take(project, ProjectLock::AfterRefusal::WindowStays));
    EXPECT_TRUE(own.holds(throughLink));
    EXPECT_TRUE(own.mayOpen(throughLink, ProjectLock::AfterRefusal::WindowStays));
    EXPECT_TRUE(own.take(throughLink, ProjectLock::AfterRefusal::WindowStays));
    EXPECT_EQ(prompt.keys(), QStringList());
    own.release();
    EXPECT_FALSE(QFileInfo::exists(lockOf(project))) << "the lock was left";

    // Through File → Open: the project is opened again where it lies, with no box; its
    // card database is never opened through the link.
    prompt.setAnswer(PromptButton::Ok);
    ASSERT_EQ(ops.OpenProject(project), 1);
    prompt.clear();
    EXPECT_EQ(ops.OpenProject(throughLink), 1);
    for (const QString &key : prompt.keys())
        EXPECT_FALSE(key.contains(u"LOCK"_s) || key.contains(u"ELSEWHERE"_s) || key.contains(u"BEING"_s)) << key.toStdString();
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    EXPECT_EQ(QFileInfo(theVantaDB.m_databasePath).path(), QFileInfo(project).path());
    ops.CloseProject();
    EXPECT_FALSE(QFileInfo::exists(lockOf(project)));
}

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The file a descriptor names, as the system shows it.
QString pathOfDescriptor(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

bool namesThisCopy(const QByteArray &lock)
{
    return lock.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
}

} // namespace

// A new lock and its removal guard get the read and write permission their folder gives
// its group and others, whatever the umask, so that another account can lock them
// exclusively on a share after a crash; no bit beyond that (they were readable by
// everyone whatever the umask).
TEST_F(ProjectLockTakeOver, ALockAndItsGuardAreWritableAsTheirFolderIsWhateverTheUmask)
{
    if (!aloneWithTwoProjects())
        return;
    const QString lock = lockOf(project);
    const QString place = QFileInfo(project).path();
    // The guard is seen while it is locked, the moment it is made.
    QList<mode_t> guardModes;
    const FakedLockCalls faked([&](int fd, int operation) {
        if ((operation & LOCK_EX) && pathOfDescriptor(fd).endsWith(u".rmlock"_s)) {
            struct stat st {};
            if (::fstat(fd, &st) == 0)
                guardModes << (st.st_mode & 07777);
        }
        return ::flock(fd, operation);
    });
    const mode_t umaskBefore = ::umask(077);
    for (const auto &[folderMode, expected] : {std::pair<mode_t, mode_t>{0755, 0600}, {0775, 0660}, {01777, 0666}}) {
        SCOPED_TRACE(folderMode);
        ASSERT_TRUE(setMode(place, folderMode));
        ASSERT_TRUE(write(lock, crashedCopysLock()));
        guardModes.clear();
        ProjectLock own;
        ASSERT_TRUE(own.take(project, ProjectLock::AfterRefusal::WindowStays));
        EXPECT_EQ(prompt.keys(), QStringList());
        EXPECT_EQ(guardModes, QList<mode_t>{expected});
        EXPECT_EQ(modeOf(lock), expected);
        own.release();
    }
    ::umask(umaskBefore);
    ASSERT_TRUE(setMode(place, 0755));
}

// Another user's crashed lock and unheld removal guard on a share (an exclusive lock needs
// a descriptor open for writing; another user's file opens for writing only when its mode
// lets the group write; in a folder with the sticky bit only its owner removes it): taken
// over, in place where it cannot be removed. A lock another process holds is refused.
TEST_F(ProjectLockTakeOver, AnotherUsersCrashedLockAndUnheldGuardOnAShareAreTakenOver)
{
    if (!aloneWithTwoProjects())
        return;
    const QString lock = lockOf(project);
    const QString guard = guardOf(project);
    const QString place = QFileInfo(project).path();
    const struct
    {
        const char *what;
        mode_t folderMode;
        mode_t lockMode;
        std::optional<mode_t> guardMode; // another user's guard nobody holds
        bool inPlace;
    } cases[] = {
        {"a lock made by this version, in a folder with the sticky bit", 01777, 0666, std::nullopt, true},
        {"a lock of an earlier build, readable only, in a shared folder", 0777, 0644, std::nullopt, false},
        {"a lock and an unheld guard made by this version, sticky folder", 01777, 0666, 0666, true},
        {"a group's folder: a lock the group may write", 0775, 0664, 0664, false},
        // The folder lets this user remove what it may not write: refused as "may neither
        // write nor remove", a lock-out until someone removed the guard by hand.
        {"an unheld guard of an earlier build, readable only, in a shared folder", 0777, 0644, 0644, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(setMode(place, c.folderMode));
        OtherUsersFiles others;
        ASSERT_TRUE(write(lock, crashedCopysLock()));
        ASSERT_TRUE(others.mark(lock, c.lockMode));
        if (c.guardMode) {
            ASSERT_TRUE(write(guard, {}));
            ASSERT_TRUE(others.mark(guard, *c.guardMode));
        }
        // Kept open, so that its number is not given to the new file should it be removed.
        QFile judged(lock);
        ASSERT_TRUE(judged.open(QIODevice::ReadOnly));
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        {
            const FakedLockCalls faked(networkShareFlock);
            EXPECT_EQ(ops.OpenProject(project), 1) << prompt.keys().join(u',').toStdString();
        }
        for (const QString &key : prompt.keys())
            EXPECT_FALSE(key.contains(u"LOCK"_s) || key.contains(u"ELSEWHERE"_s) || key.contains(u"BEING"_s)) << key.toStdString();
        EXPECT_TRUE(openHere(project));
        EXPECT_TRUE(namesThisCopy(bytesOf(lock))) << "the crashed copy's lock was not taken over";
        struct stat kept {};
        ASSERT_EQ(::fstat(judged.handle(), &kept), 0);
        EXPECT_EQ(kept.st_nlink == 1 && inodeOf(lock) == kept.st_ino, c.inPlace);
        // Held here: another copy is refused.
        ProjectLock second;
        prompt.clear();
        EXPECT_FALSE(second.mayOpen(project, ProjectLock::AfterRefusal::WindowStays));
        EXPECT_EQ(prompt.keys(), QStringList{u"PROJECT_OPEN_ELSEWHERE"_s});
        ops.CloseProject();
        // What the sticky bit keeps stays, held by nobody; this copy opens it again unasked.
        prompt.clear();
        ASSERT_EQ(ops.OpenProject(project), 1) << prompt.keys().join(u',').toStdString();
        EXPECT_EQ(prompt.keys().filter(u"LOCK"_s), QStringList());
        ops.CloseProject();
        ASSERT_EQ(ops.OpenProject(other), 1);
        QFile::remove(lock);
        QFile::remove(guard);
    }
    // Held by another process: refused as ever, whoever made it.
    ASSERT_TRUE(setMode(place, 01777));
    OtherUsersFiles others;
    ASSERT_TRUE(write(lock, lockText(4242, u"front-desk-pc"_s, "0123456789abcdef0123456789abcdef")));
    ASSERT_TRUE(others.mark(lock, 0666));
    Holder holder(lock);
    ASSERT_TRUE(holder.holds());
    prompt.clear();
    {
        const FakedLockCalls faked(networkShareFlock);
        EXPECT_EQ(ops.OpenProject(project), 0);
    }
    EXPECT_EQ(prompt.keys(), QStringList{u"PROJECT_HELD_ELSEWHERE"_s});
    EXPECT_TRUE(openHere(other));
    holder.release();
    QFile::remove(lock);
    ASSERT_TRUE(setMode(place, 0755));
}

// Two copies taking over one crashed lock at once, the second between the first one's
// judgement and its take-over: exactly one holds it, removed and made again or written
// over in place.
TEST_F(ProjectLockTakeOver, OfTwoCopiesTakingOverOneCrashedLockAtOnceOneHoldsIt)
{
    if (!aloneWithTwoProjects())
        return;
    const QString lock = lockOf(project);
    const QString place = QFileInfo(project).path();
    for (const bool sticky : {false, true}) {
        SCOPED_TRACE(sticky ? "another user's lock in a folder with the sticky bit, on a share" : "a lock on a local disk");
        ASSERT_TRUE(setMode(place, sticky ? 01777 : 0755));
        OtherUsersFiles others;
        ASSERT_TRUE(write(lock, crashedCopysLock()));
        if (sticky) {
            ASSERT_TRUE(others.mark(lock, 0666));
        }
        std::optional<FakedLockCalls> share;
        if (sticky)
            share.emplace(networkShareFlock);
        ProjectLock first;
        ProjectLock second;
        bool secondTook = false;
        int calls = 0;
        ProjectLock::setBeforeTakeOverForTests([&](const QString &at) {
            if (at != lock || calls++)
                return;
            secondTook = second.take(project, ProjectLock::AfterRefusal::WindowStays);
        });
        prompt.clear();
        const bool firstTook = first.take(project, ProjectLock::AfterRefusal::WindowStays);
        ProjectLock::setBeforeTakeOverForTests({});
        EXPECT_TRUE(secondTook);
        EXPECT_FALSE(firstTook);
        EXPECT_TRUE(second.holds(project));
        EXPECT_FALSE(first.holds(project));
        EXPECT_EQ(prompt.keys(), QStringList{u"PROJECT_OPEN_ELSEWHERE"_s});
        Holder another(lock);
        EXPECT_FALSE(another.holds()) << "the lock is held by nobody";
        second.release();
        QFile::remove(lock);
    }
    ASSERT_TRUE(setMode(place, 0755));
}

// Another user's lock or unheld guard that this user may neither write nor remove (made by
// an earlier build, in a folder with the sticky bit): refused before the open project is
// saved or closed, with a box that names the file, its owner and who must remove it.
TEST_F(ProjectLockTakeOver, AnotherUsersLockThatCannotBeTakenOverIsRefusedBeforeAnythingIsClosed)
{
    if (!aloneWithTwoProjects())
        return;
    const QString lock = lockOf(project);
    const QString guard = guardOf(project);
    const QString place = QFileInfo(project).path();
    ASSERT_TRUE(setMode(place, 01777));
    for (const bool guardInTheWay : {false, true}) {
        SCOPED_TRACE(guardInTheWay ? "an unheld guard" : "the lock");
        const QString named = guardInTheWay ? guard : lock;
        for (const bool share : {false, true}) {
            SCOPED_TRACE(share ? "on a share" : "on a local disk");
            OtherUsersFiles others;
            ASSERT_TRUE(write(lock, crashedCopysLock()));
            ASSERT_TRUE(others.mark(lock, guardInTheWay ? 0666 : 0644));
            if (guardInTheWay) {
                ASSERT_TRUE(write(guard, {}));
                ASSERT_TRUE(others.mark(guard, 0644));
            }
            const QByteArray before = bytesOf(lock);
            prompt.clear();
            prompt.setAnswer(PromptButton::Ok);
            {
                std::optional<FakedLockCalls> faked;
                if (share)
                    faked.emplace(networkShareFlock);
                EXPECT_EQ(ops.OpenProject(project) != 0, !share && guardInTheWay);
            }
            if (!share && guardInTheWay) {
                // A local disk locks a read-only guard exclusively: taken over.
                EXPECT_TRUE(openHere(project)) << prompt.keys().join(u',').toStdString();
                ops.CloseProject();
                ASSERT_EQ(ops.OpenProject(other), 1);
            } else {
                const QString text = onlyBox(u"PROJECT_LOCK_OTHER_USERS"_s);
                for (const QString &part : {QDir::toNativeSeparators(project), QDir::toNativeSeparators(named), ownerOf(named),
                                            u"administrator must remove"_s})
                    EXPECT_TRUE(text.contains(part)) << text.toStdString();
                EXPECT_TRUE(openHere(other)) << "the open project was closed before the refusal";
                EXPECT_EQ(bytesOf(lock), before);
            }
            QFile::remove(lock);
            QFile::remove(guard);
        }
    }
    ASSERT_TRUE(setMode(place, 0755));
}

// A share without a lock service: a lock is judged by what it says. A crashed copy's
// opens (the table above); a running copy of this computer holds it; another computer's
// asks, saying the share gives no locks; and two copies of this computer keep each other
// out by the lock they write.
TEST_F(ProjectLockTakeOver, OnAShareWithoutLocksALockIsJudgedByWhatItSays)
{
    if (!aloneWithTwoProjects())
        return;
    const QString lock = lockOf(project);
    const FakedLockCalls faked(everyLockRefused(ENOLCK));
    const pid_t running = ::fork();
    if (running == 0) {
        ::pause();
        std::_Exit(0);
    }
    ASSERT_TRUE(write(lock, lockText(running, QSysInfo::machineHostName())));
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_EQ(ops.OpenProject(project), 0);
    EXPECT_EQ(onlyBox(u"PROJECT_OPEN_ELSEWHERE"_s).contains(QString::number(running)), true);
    EXPECT_TRUE(openHere(other));
    ::kill(running, SIGKILL);
    // Killed, not yet reaped: ended all the same.
    siginfo_t ended {};
    ASSERT_EQ(::waitid(P_PID, id_t(running), &ended, WEXITED | WNOWAIT), 0);
    prompt.clear();
    EXPECT_EQ(ops.OpenProject(project), 1) << prompt.keys().join(u',').toStdString();
    EXPECT_EQ(prompt.keys().filter(u"LOCK"_s), QStringList());
    ::waitpid(running, nullptr, 0);
    EXPECT_TRUE(namesThisCopy(bytesOf(lock)));
    // Another copy of this computer: the lock names a running copy.
    ProjectLock second;
    prompt.clear();
    EXPECT_FALSE(second.mayOpen(project, ProjectLock::AfterRefusal::WindowStays));
    EXPECT_EQ(prompt.keys(), QStringList{u"PROJECT_OPEN_ELSEWHERE"_s});
    ops.CloseProject();
    EXPECT_FALSE(QFileInfo::exists(lock));

    for (const PromptButton answer : {PromptButton::Cancel, PromptButton::Ok}) {
        ASSERT_EQ(ops.OpenProject(other), 1);
        ASSERT_TRUE(write(lock, lockText(4242, u"front-desk-pc"_s, "0123456789abcdef0123456789abcdef")));
        prompt.clear();
        prompt.setAnswer(answer);
        EXPECT_EQ(ops.OpenProject(project) != 0, answer == PromptButton::Ok);
        ASSERT_FALSE(prompt.keys().isEmpty());
        EXPECT_EQ(prompt.keys().first(), u"PROJECT_LOCK_UNSURE"_s);
        const QString text = Utils::PromptText(prompt.requests().first());
        EXPECT_TRUE(text.contains(u"gives no file locks"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"front-desk-pc"_s)) << text.toStdString();
        if (answer == PromptButton::Ok)
            EXPECT_TRUE(namesThisCopy(bytesOf(lock)));
        else
            EXPECT_FALSE(namesThisCopy(bytesOf(lock)));
        ops.CloseProject();
        QFile::remove(lock);
    }
}

// The box of a lock that cannot be locked gives the system's reason in the chosen
// language, never the system's own English words.
TEST_F(ProjectLockTakeOver, TheSystemsReasonInALockBoxIsInTheChosenLanguage)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    const struct
    {
        const char *language;
        int column;
        int error;
        QString reason;
    } cases[] = {
        {"jpn", 9, EBADF, u"このユーザーが読み取りしかできないファイルを、ファイル システムがロックしませんでした"_s},
        {"jpn", 9, EINTR, u"システム コールが中断されました"_s},
        {"fra", 4, EBADF, u"le système de fichiers refuse de verrouiller un fichier que cet utilisateur peut seulement lire"_s},
        {"fra", 4, EIO, u"le disque n'a pas pu être lu ou écrit"_s},
    };
    QString made;
    {
        const ProgramTexts english(0);
        ASSERT_TRUE(english.loaded());
        made = makeProject();
    }
    const QString lock = lockOf(made);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::strerror(c.error));
        const ProgramTexts texts(c.column);
        ASSERT_TRUE(texts.loaded());
        ASSERT_TRUE(write(lock, crashedCopysLock()));
        prompt.clear();
        {
            const FakedLockCalls faked(everyLockRefused(c.error, true));
            EXPECT_EQ(ops.OpenProject(made), 0);
        }
        ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_LOCK_NOT_JUDGED"_s});
        const QString text = Utils::PromptText(prompt.requests().first());
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(c.error)))) << text.toStdString();
        ASSERT_TRUE(QFile::remove(lock));
    }
}

// On a share without locks the operator's OK was kept by the lock's path, and the take
// trusted the device and inode, which the file system hands out again at once: a second
// station's lock, made between the question and the take, was removed without a word.
// Another copy takes the lock over between this copy's OK and its take, 50 times: one
// holds it every time. And a lock put in the agreed one's place (rewritten in place, the
// same device and inode) is asked about again, its Cancel leaving it as it is.
TEST_F(ProjectLockTakeOver, OnAShareWithoutLocksAnOkHoldsForTheLockItWasGivenTo)
{
    if (!aloneWithTwoProjects())
        return;
    const QString lock = lockOf(project);
    const FakedLockCalls faked(everyLockRefused(ENOLCK));
    const QByteArray frontDesk = lockText(4242, u"front-desk-pc"_s, "0123456789abcdef0123456789abcdef");
    const QByteArray backOffice = lockText(4343, u"back-office-pc"_s, "fedcba9876543210fedcba9876543210");
    ASSERT_FALSE(frontDesk.isEmpty());
    ASSERT_FALSE(backOffice.isEmpty());
    for (int attempt = 0; attempt < 50; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(write(lock, frontDesk));
        ProjectLock first;
        ProjectLock second;
        bool secondTook = false;
        int calls = 0;
        ProjectLock::setBeforeTakeOverForTests([&](const QString &at) {
            if (at != lock || calls++)
                return;
            secondTook = second.take(project, ProjectLock::AfterRefusal::WindowStays);
        });
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        const bool firstTook = first.take(project, ProjectLock::AfterRefusal::WindowStays);
        ProjectLock::setBeforeTakeOverForTests({});
        EXPECT_TRUE(secondTook);
        EXPECT_FALSE(firstTook) << "both copies hold the project";
        EXPECT_TRUE(second.holds(project));
        EXPECT_FALSE(first.holds(project));
        second.release();
        QFile::remove(lock);
    }

    for (const bool duringTheTake : {false, true}) {
        SCOPED_TRACE(duringTheTake ? "rewritten between the judgement and the take" : "rewritten after the question");
        ASSERT_TRUE(write(lock, frontDesk));
        const ino_t inode = inodeOf(lock);
        ProjectLock own;
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(own.mayOpen(project, ProjectLock::AfterRefusal::WindowStays));
        ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_LOCK_UNSURE"_s});
        // Another station's lock in its place: the same file, other lines.
        if (duringTheTake) {
            ProjectLock::setBeforeTakeOverForTests([&](const QString &at) {
                if (at == lock && bytesOf(lock) == frontDesk)
                    write(lock, backOffice);
            });
        } else {
            ASSERT_TRUE(write(lock, backOffice));
        }
        prompt.setAnswer(PromptButton::Cancel);
        EXPECT_FALSE(own.take(project, ProjectLock::AfterRefusal::WindowStays));
        ProjectLock::setBeforeTakeOverForTests({});
        EXPECT_EQ(inodeOf(lock), inode);
        EXPECT_EQ(bytesOf(lock), backOffice) << "an OK given to one lock took over another";
        ASSERT_EQ(prompt.keys(), (QStringList{u"PROJECT_LOCK_UNSURE"_s, u"PROJECT_LOCK_UNSURE"_s}));
        EXPECT_TRUE(Utils::PromptText(prompt.requests().last()).contains(u"back-office-pc"_s));
        QFile::remove(lock);
    }
}

// Another account's crashed lock in a folder with the sticky bit is taken over in place
// (this copy may not remove it). It stayed after a clean close, naming the closed copy, so
// every other copy was asked the takeover question while nothing held the project. Now it
// is emptied, and the next open asks nothing.
TEST_F(ProjectLockTakeOver, ALockTakenOverInPlaceIsEmptiedAtACleanClose)
{
    if (!aloneWithTwoProjects())
        return;
    const QString lock = lockOf(project);
    const QString place = QFileInfo(project).path();
    ASSERT_TRUE(setMode(place, 01777));
    {
        OtherUsersFiles others;
        ASSERT_TRUE(write(lock, lockText(4242, u"front-desk-pc"_s, "0123456789abcdef0123456789abcdef")));
        ASSERT_TRUE(others.mark(lock, 0666));
        const ino_t inode = inodeOf(lock);
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        ASSERT_EQ(ops.OpenProject(project), 1) << prompt.keys().join(u',').toStdString();
        ASSERT_EQ(inodeOf(lock), inode) << "not taken over in place";
        EXPECT_TRUE(namesThisCopy(bytesOf(lock)));
        prompt.setAnswer(PromptButton::Cancel);
        ops.CloseProject();
        ASSERT_EQ(ops.OpenProject(other), 1);
        EXPECT_TRUE(!QFileInfo::exists(lock) || bytesOf(lock).isEmpty()) << bytesOf(lock).toStdString();
        // The next copy, of this account or another, opens without a question.
        ProjectLock next;
        prompt.clear();
        EXPECT_TRUE(next.take(project, ProjectLock::AfterRefusal::WindowStays));
        EXPECT_EQ(prompt.keys(), QStringList());
        EXPECT_TRUE(next.holds(project));
        next.release();
    }
    QFile::remove(lock);
    ASSERT_TRUE(setMode(place, 0755));
}
