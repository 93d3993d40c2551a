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

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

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
        EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOLCK)))) << text.toStdString();
    }, everyLockRefused(ENOLCK));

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
