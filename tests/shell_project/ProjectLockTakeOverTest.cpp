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
#include "shell/project/ProjectLock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cstring>
#include <optional>
#include <sys/stat.h>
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
        {"no locks on the share at all", everyLockRefused(ENOLCK), false, ENOLCK},
        {"exclusive locks refused", everyLockRefused(EBADF, true), false, EBADF},
        {"exclusive locks refused otherwise", everyLockRefused(EIO, true), false, EIO},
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
        EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(c.reason)))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(EEXIST)))) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(lock))) << text.toStdString();
        // Refused before anything was saved or closed.
        EXPECT_TRUE(openHere(other));
        EXPECT_EQ(bytesOf(lock), before);
        EXPECT_FALSE(QFileInfo::exists(lock + u".rmlock"_s));
        ASSERT_TRUE(QFile::remove(lock));
    }
    // With no lock there at all, a share that takes no locks is told too: never opened
    // without a lock that nobody could see held.
    prompt.clear();
    {
        const FakedLockCalls faked(everyLockRefused(ENOLCK));
        EXPECT_EQ(ops.OpenProject(project), 0);
    }
    ASSERT_FALSE(prompt.keys().isEmpty());
    EXPECT_EQ(prompt.keys().last(), u"PROJECT_LOCK_NOT_JUDGED"_s);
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
