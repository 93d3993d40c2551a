// The project's lock file as the operator meets it: a FIFO planted in its place, and a
// lock left by another computer on a shared folder, reached through File → Open, a
// Recent entry and the command line. Each run alone in a child process, so that an open
// that blocks fails the test instead of stopping the run.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "SharedProjectSteps.h"

#include "ChildProcess.h"
#include "FifoGuard.h"

#include "database/CVantaDB.h"
#include "foundation/texts/MessageBoxes.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "shell/ui/CMainFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

// A whole program's start and several opens: more than one open's guard.
constexpr int kHangGuardSeconds = 120;

using SharedProjectSteps::leaveBackstage;
using SharedProjectSteps::sharedAndMine;

QString lockOf(const QString &project)
{
    const QFileInfo info(project);
    return info.path() + u"/."_s + info.completeBaseName() + u".lock"_s;
}

// Another computer's lock: the lines a copy of the program writes, with that computer's
// name and machine id in place of this one's.
QByteArray foreignLock(const QString &scratch)
{
    QLockFile real(scratch);
    if (!real.tryLock(0))
        return {};
    QFile file(scratch);
    QList<QByteArray> lines = file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
    file.close();
    real.unlock();
    if (lines.size() < 4)
        return {};
    lines[0] = "4242";
    lines[2] = "front-desk-pc";
    lines[3] = "0123456789abcdef0123456789abcdef";
    return lines.join('\n');
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Another computer's lock written beside the project; its lines, empty when not made.
QByteArray foreignLockOn(AssembledProgram &run, const QString &project)
{
    const QByteArray lock = foreignLock(run.documents.file(u"scratch.lock"_s));
    return !lock.isEmpty() && write(lockOf(project), lock) ? lock : QByteArray();
}

} // namespace

TEST(ProjectLockJourney, AFifoInTheLocksPlaceIsRefusedWithItsBoxThroughOpenAndRecent)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    QString shared;
    QString mine;
    ASSERT_TRUE(sharedAndMine(run, shared, mine));
    const FifoGuard fifo(lockOf(shared));
    ASSERT_TRUE(fifo.made());
    for (const auto &[way, open] : {std::pair<const char *, std::function<bool()>>{"File → Open", [&] { return Steps::openFile(run, shared); }},
                                    {"a Recent entry", [&] { return Steps::openRecent(run, shared); }}}) {
        SCOPED_TRACE(way);
        run.prompt.clear();
        ASSERT_TRUE(open());
        EXPECT_EQ(run.prompt.keys(), QStringList{u"PROJECT_LOCK_NOT_A_FILE"_s});
        if (!run.prompt.requests().isEmpty()) {
            const QString text = Utils::PromptText(run.prompt.requests().first());
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(lockOf(shared)))) << text.toStdString();
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(shared))) << text.toStdString();
        }
        // The project open before stays open, and the FIFO stays as it was.
        EXPECT_EQ(theVantaDB.m_projectFilePath, mine);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_TRUE(fifo.stillAFifo());
        leaveBackstage(run);
    }
    // Removed, as the box says, the project opens.
    ASSERT_TRUE(QFile::remove(fifo.path()));
    run.prompt.clear();
    ASSERT_TRUE(Steps::openRecent(run, shared));
    EXPECT_EQ(theVantaDB.m_projectFilePath, shared) << run.prompt.keys().join(u',').toStdString();
    run.frame().close();
}

TEST(ProjectLockJourney, AnotherComputersLockIsNamedAndTakenOverOnlyWhenTheOperatorAgrees)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    QString shared;
    QString mine;
    ASSERT_TRUE(sharedAndMine(run, shared, mine));
    const QByteArray lock = foreignLockOn(run, shared);
    ASSERT_FALSE(lock.isEmpty());

    // Cancel: nothing opens, the lock stays; OK: the lock is taken over and it opens.
    for (const auto &[way, open, answer] :
         {std::tuple<const char *, std::function<bool()>, PromptButton>{"File → Open, Cancel", [&] { return Steps::openFile(run, shared); }, PromptButton::Cancel},
          {"a Recent entry, OK", [&] { return Steps::openRecent(run, shared); }, PromptButton::Ok}}) {
        SCOPED_TRACE(way);
        run.prompt.clear();
        run.prompt.setAnswer(answer);
        ASSERT_TRUE(open());
        ASSERT_FALSE(run.prompt.keys().isEmpty());
        EXPECT_EQ(run.prompt.keys().first(), u"PROJECT_LOCK_UNSURE"_s);
        const QString text = Utils::PromptText(run.prompt.requests().first());
        for (const QString &part : {u"front-desk-pc"_s, u"4242"_s, QDir::toNativeSeparators(lockOf(shared)),
                                    u"lose each other's work"_s})
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"another window"_s)) << text.toStdString();
        const bool agreed = answer == PromptButton::Ok;
        EXPECT_EQ(theVantaDB.m_projectFilePath, agreed ? shared : mine);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        QFile left(lockOf(shared));
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        EXPECT_EQ(left.readAll() == lock, !agreed);
        leaveBackstage(run);
    }
    run.prompt.setAnswer(PromptButton::Ok);
    run.frame().close();
}

// A lock a copy on another computer holds now (it keeps the file locked): File → Open
// names that computer and its process and says to close the project there; OK opens
// nothing, and the lock is neither taken over nor said to be removed.
TEST(ProjectLockJourney, ALockHeldOnAnotherComputerIsNamedAndNeverTakenOver)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    QString shared;
    QString mine;
    ASSERT_TRUE(sharedAndMine(run, shared, mine));
    const QByteArray lock = foreignLockOn(run, shared);
    ASSERT_FALSE(lock.isEmpty());
    const int holder = ::open(QFile::encodeName(lockOf(shared)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, shared));
        ASSERT_EQ(run.prompt.keys(), QStringList{u"PROJECT_HELD_ELSEWHERE"_s});
        const QString text = Utils::PromptText(run.prompt.requests().first());
        for (const QString &part : {u"front-desk-pc"_s, u"4242"_s, QDir::toNativeSeparators(lockOf(shared)),
                                    u"Close the project in that copy"_s})
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        for (const QString &part : {u"Remove"_s, u"cannot tell"_s, u"OK takes the lock over"_s})
            EXPECT_FALSE(text.contains(part)) << text.toStdString();
        EXPECT_EQ(theVantaDB.m_projectFilePath, mine);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        QFile left(lockOf(shared));
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        EXPECT_EQ(left.readAll(), lock);
        leaveBackstage(run);
    }
    ::close(holder);
    run.frame().close();
}

// The command line's open: the box says the program ends after its OK, and it does; a
// foreign lock agreed to opens the project.
TEST(ProjectLockJourney, TheCommandLinesOpenSaysTheProgramEndsWhenItDoes)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::newProject(run, u"Shared"_s));
    const QString shared = theVantaDB.m_projectFilePath;
    run.frame().close();
    run.end();

    {
        const FifoGuard fifo(lockOf(shared));
        ASSERT_TRUE(fifo.made());
        run.prompt.clear();
        EXPECT_FALSE(run.start({shared}));
        ASSERT_EQ(run.prompt.keys(), QStringList{u"PROJECT_LOCK_NOT_A_FILE"_s});
        const QString text = Utils::PromptText(run.prompt.requests().first());
        EXPECT_TRUE(text.contains(u"ends when you press OK"_s)) << text.toStdString();
        EXPECT_TRUE(fifo.stillAFifo());
        run.end();
        ASSERT_TRUE(QFile::remove(fifo.path()));
    }
    const QByteArray lock = foreignLock(run.documents.file(u"scratch.lock"_s));
    ASSERT_FALSE(lock.isEmpty());
    ASSERT_TRUE(write(lockOf(shared), lock));
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(run.start({shared}));
    ASSERT_FALSE(run.prompt.keys().isEmpty());
    EXPECT_EQ(run.prompt.keys().first(), u"PROJECT_LOCK_UNSURE"_s);
    EXPECT_TRUE(Utils::PromptText(run.prompt.requests().first()).contains(u"Cancel also ends"_s));
    EXPECT_EQ(theVantaDB.m_projectFilePath, shared);
    run.frame().close();
}
