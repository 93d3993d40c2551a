// A project in a folder another account shares, whose Backup folder that account made
// with an earlier version (drwxr-xr-x: nobody else may write it). Opening it closed the
// operator's open project first and then ended in the backup copies' box, which ends the
// program. Now it is refused before anything is closed, with one box naming the folder,
// its owner and who can make it writable. The file layer answers as the other account's
// rights would: the suite runs as root, which every permission lets through.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/SystemReason.h"
#include "foundation/texts/TextLookup.h"
#include "platform/win/NoLinkFile.h"
#include "printer/CDocDevManager.h"
#include "shell/ui/CMainFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace Qt::StringLiterals;

constexpr int kSave = 1179;

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

TEST(SharedProjectJourney, ABackupFolderThisAccountMayNotWriteIsNamedBeforeAnythingCloses)
{
    AssembledProgram run;
    const QString shared = Steps::savedProject(run, 3, u"Shared"_s);
    ASSERT_FALSE(shared.isEmpty());
    const QString backupFolder = QFileInfo(shared).path() + u"/Backup"_s;
    const QString backupCopy = backupFolder + u"/Shared.db"_s;
    const QByteArray copyBefore = bytesOf(backupCopy);
    for (const int error : {EACCES, EPERM}) {
        SCOPED_TRACE(error == EACCES ? "access denied" : "operation not permitted");
        NoLinkFile::setAccessForTests([&](const QByteArray &path) {
            if (QDir::cleanPath(QFile::decodeName(path)) != QDir::cleanPath(backupFolder))
                return 0;
            errno = error;
            return -1;
        });
        const auto realRights = qScopeGuard([] { NoLinkFile::setAccessForTests({}); });

        // From the File tab, with the operator's own project open: it stays open.
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(run.start());
        ASSERT_EQ(run.prompt.keys(), QStringList());
        ASSERT_NE(Steps::projectWithRecords(run, u"Mine%1"_s.arg(error), "NAME\nAnn\n"), nullptr);
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
        const QString mine = theVantaDB.m_projectFilePath;
        run.prompt.clear();
        ASSERT_TRUE(Steps::openFile(run, shared));
        ASSERT_EQ(run.prompt.keys(), QStringList{u"PROJECT_FOLDER_NOT_WRITABLE"_s});
        const QString said = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(backupFolder))) << said.toStdString();
        EXPECT_TRUE(said.contains(Utils::AccountName(QFileInfo(backupFolder).ownerId()))) << said.toStdString();
        EXPECT_FALSE(said.contains(Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK"))) << "the window stays";
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(theVantaDB.m_projectFilePath, mine) << "the operator's project was closed";
        EXPECT_EQ(bytesOf(backupCopy), copyBefore);
        run.prompt.setAnswer(PromptButton::Cancel);
        run.frame().close();
        run.end();

        // Named on the command line: the same one box, with the line that the program ends.
        run.prompt.clear();
        EXPECT_FALSE(run.start({shared}));
        ASSERT_EQ(run.prompt.keys(), QStringList{u"PROJECT_FOLDER_NOT_WRITABLE"_s});
        EXPECT_TRUE(Utils::PromptText(run.prompt.requests().last()).contains(QDir::toNativeSeparators(backupFolder)));
        EXPECT_EQ(bytesOf(backupCopy), copyBefore);
        run.end();
    }

    // Made writable, it opens without a box.
    run.prompt.clear();
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, shared));
    EXPECT_EQ(run.prompt.keys(), QStringList());
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
