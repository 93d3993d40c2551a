// A crashed copy's lock as the operator meets it through File → Open and Recent: on a
// network share (faked at the lock's calls), with a lock call the file system answers
// unexpectedly, and with a FIFO where the lock's removal guard goes. A refusal leaves the
// project open before as it was. Each run alone in a child process, so that an open that
// blocks fails the test instead of stopping the run.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "SharedProjectSteps.h"

#include "ChildProcess.h"
#include "FifoGuard.h"
#include "LockFileTexts.h"

#include "database/CVantaDB.h"
#include "foundation/texts/MessageBoxes.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "shell/ui/CMainFrame.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

using namespace Qt::StringLiterals;
using namespace LockFileTexts;

constexpr int kHangGuardSeconds = 120;

// The files of a project's folder with their digests, its lock aside.
QStringList folderState(const QString &project)
{
    QStringList state;
    QDirIterator files(QFileInfo(project).path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (file == lockOf(project))
            continue;
        QFile in(file);
        state << file + u' '
                     + QString::fromLatin1(in.open(QIODevice::ReadOnly)
                                               ? QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex()
                                               : QByteArray("unreadable"));
    }
    state.sort();
    return state;
}

using SharedProjectSteps::leaveBackstage;
using SharedProjectSteps::sharedAndMine;

// File → Open and a Recent entry of the shared project, each refused with the box of the
// key (checked further by the test), and the project open before still open and as it
// was: nothing was asked about it or saved.
void refusedWithMineKept(AssembledProgram &run, const QString &shared, const QString &mine, const QString &key,
                         const std::function<void(const QString &text)> &check, const std::function<int(int, int)> &lockCalls = {})
{
    const QStringList mineBefore = folderState(mine);
    for (const bool recent : {false, true}) {
        SCOPED_TRACE(recent ? "a Recent entry" : "File → Open");
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        {
            std::optional<FakedLockCalls> faked;
            if (lockCalls)
                faked.emplace(lockCalls);
            ASSERT_TRUE(recent ? Steps::openRecent(run, shared) : Steps::openFile(run, shared));
        }
        ASSERT_EQ(run.prompt.keys(), QStringList{key});
        const QString text = Utils::PromptText(run.prompt.requests().first());
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(shared))) << text.toStdString();
        check(text);
        EXPECT_EQ(theVantaDB.m_projectFilePath, mine);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(folderState(mine), mineBefore);
        leaveBackstage(run);
    }
}

} // namespace

TEST(LockTakeOverJourney, ACrashedCopysLockOnANetworkShareIsTakenOverAndAnUnexpectedAnswerGivesItsReason)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    QString shared;
    QString mine;
    ASSERT_TRUE(sharedAndMine(run, shared, mine));

    // A lock call the share answers in a way the program does not expect: the box gives
    // the reason, and the project open before stays open and as it was.
    ASSERT_TRUE(write(lockOf(shared), crashedCopysLock()));
    refusedWithMineKept(run, shared, mine, u"PROJECT_LOCK_NOT_JUDGED"_s, [](const QString &text) {
        EXPECT_TRUE(text.contains(u"input/output error"_s)) << text.toStdString();
    }, everyLockRefused(EIO, true));

    // On a network share, an exclusive lock needs a descriptor open for writing: the
    // crashed copy's lock is taken over, and the project opens.
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    {
        const FakedLockCalls faked(networkShareFlock);
        ASSERT_TRUE(Steps::openFile(run, shared));
    }
    for (const QString &key : run.prompt.keys())
        EXPECT_FALSE(key.contains(u"LOCK"_s) || key.contains(u"ELSEWHERE"_s)) << key.toStdString();
    EXPECT_EQ(theVantaDB.m_projectFilePath, shared);
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    run.frame().close();
}

TEST(LockTakeOverJourney, AFifoWhereTheGuardGoesIsRefusedBeforeTheOpenProjectIsClosed)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    QString shared;
    QString mine;
    ASSERT_TRUE(sharedAndMine(run, shared, mine));
    ASSERT_TRUE(write(lockOf(shared), crashedCopysLock()));
    const FifoGuard fifo(guardOf(shared));
    ASSERT_TRUE(fifo.made());
    refusedWithMineKept(run, shared, mine, u"PROJECT_LOCK_NOT_A_FILE"_s, [&](const QString &text) {
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(guardOf(shared)))) << text.toStdString();
        EXPECT_TRUE(fifo.stillAFifo());
    });
    run.frame().close();
}

namespace {

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool namesThisCopy(const QString &lock)
{
    QFile file(lock);
    return file.open(QIODevice::ReadOnly)
           && file.readAll().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
}

} // namespace

// Operator A's station crashed with the shared project open; operator B is another user.
// On a share (an exclusive lock needs a descriptor open for writing) in a folder with the
// sticky bit, A's lock and the guard of A's half-made take-over, both made writable for
// the group, are taken over from the command line, File → Open and a Recent entry. One a
// running copy holds is refused as ever.
TEST(LockTakeOverJourney, AnotherUsersCrashedLockOnAShareIsTakenOverThroughEveryWayIn)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    QString shared;
    QString mine;
    ASSERT_TRUE(sharedAndMine(run, shared, mine));
    ASSERT_TRUE(setMode(QFileInfo(shared).path(), 01777));
    OtherUsersFiles others;
    const auto crashedOnTheShare = [&] {
        ASSERT_TRUE(write(lockOf(shared), crashedCopysLock()));
        ASSERT_TRUE(others.mark(lockOf(shared), 0666));
        ASSERT_TRUE(write(guardOf(shared), {}));
        ASSERT_TRUE(others.mark(guardOf(shared), 0666));
    };
    const auto openedUnasked = [&] {
        for (const QString &key : run.prompt.keys())
            EXPECT_FALSE(key.contains(u"LOCK"_s) || key.contains(u"ELSEWHERE"_s) || key.contains(u"BEING"_s)) << key.toStdString();
        EXPECT_EQ(theVantaDB.m_projectFilePath, shared);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_TRUE(namesThisCopy(lockOf(shared)));
    };
    const FakedLockCalls share(networkShareFlock);
    for (const bool recent : {false, true}) {
        SCOPED_TRACE(recent ? "a Recent entry" : "File → Open");
        crashedOnTheShare();
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(recent ? Steps::openRecent(run, shared) : Steps::openFile(run, shared));
        openedUnasked();
        leaveBackstage(run);
        ASSERT_TRUE(Steps::openRecent(run, mine));
        leaveBackstage(run);
    }
    run.frame().close();
    run.end();

    SCOPED_TRACE("the command line");
    crashedOnTheShare();
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(run.start({shared}));
    openedUnasked();
    run.frame().close();
    run.end();

    // Held by a running copy: refused, the program ending as the box says.
    ASSERT_TRUE(write(lockOf(shared), crashedCopysLock()));
    ASSERT_TRUE(others.mark(lockOf(shared), 0666));
    Holder holder(lockOf(shared));
    ASSERT_TRUE(holder.holds());
    run.prompt.clear();
    EXPECT_FALSE(run.start({shared}));
    ASSERT_FALSE(run.prompt.keys().isEmpty());
    EXPECT_TRUE(run.prompt.keys().first().contains(u"ELSEWHERE"_s)) << run.prompt.keys().join(u',').toStdString();
    run.end();
}

// In a folder with the sticky bit, another user's lock made by an earlier build (readable
// only): this user may neither write nor remove it. File → Open and a Recent entry are
// refused with a box naming the file, its owner and who must remove it, before the
// project open here is asked about, saved or closed.
TEST(LockTakeOverJourney, AnotherUsersLockThatCannotBeTakenOverLeavesTheOpenProjectAsItWas)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    QString shared;
    QString mine;
    ASSERT_TRUE(sharedAndMine(run, shared, mine));
    ASSERT_TRUE(setMode(QFileInfo(shared).path(), 01777));
    OtherUsersFiles others;
    ASSERT_TRUE(write(lockOf(shared), crashedCopysLock()));
    ASSERT_TRUE(others.mark(lockOf(shared), 0644));
    const QByteArray before = bytesOf(lockOf(shared));
    refusedWithMineKept(run, shared, mine, u"PROJECT_LOCK_OTHER_USERS"_s, [&](const QString &text) {
        for (const QString &part : {QDir::toNativeSeparators(lockOf(shared)), ownerOf(lockOf(shared)), u"administrator"_s})
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_EQ(bytesOf(lockOf(shared)), before);
    });
    run.frame().close();
}

// A share without a lock service: the crashed copy's lock is judged by what it says and
// taken over; another computer's lock asks, saying the share gives no locks.
TEST(LockTakeOverJourney, OnAShareWithoutLocksACrashedCopysProjectOpensAndAnotherComputersAsks)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    QString shared;
    QString mine;
    ASSERT_TRUE(sharedAndMine(run, shared, mine));
    const FakedLockCalls noLocks(everyLockRefused(ENOLCK));
    ASSERT_TRUE(write(lockOf(shared), crashedCopysLock()));
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, shared));
    EXPECT_EQ(theVantaDB.m_projectFilePath, shared) << run.prompt.keys().join(u',').toStdString();
    EXPECT_EQ(run.prompt.keys().filter(u"LOCK"_s), QStringList());
    leaveBackstage(run);
    ASSERT_TRUE(Steps::openRecent(run, mine));
    leaveBackstage(run);

    ASSERT_TRUE(write(lockOf(shared), lockText(4242, u"front-desk-pc"_s, "0123456789abcdef0123456789abcdef")));
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(Steps::openRecent(run, shared));
    ASSERT_EQ(run.prompt.keys(), QStringList{u"PROJECT_LOCK_UNSURE"_s});
    const QString text = Utils::PromptText(run.prompt.requests().first());
    EXPECT_TRUE(text.contains(u"gives no file locks"_s)) << text.toStdString();
    EXPECT_EQ(theVantaDB.m_projectFilePath, mine);
    leaveBackstage(run);
    run.frame().close();
}
