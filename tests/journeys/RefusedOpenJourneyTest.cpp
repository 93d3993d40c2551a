// A saved project whose working card table holds a key twice (a table mended elsewhere)
// is refused at its open, from the File tab and from the command line. The open wrote
// the refused card database over the Backup copy, rewrote the project file as after an
// unclean end, left ImageTmp behind and put the project on top of Recent Projects; once
// the table was mended, the next open asked about an unclean end.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "shell/backstage/ui/CBackStageRecent.h"
#include "shell/project/ProjectLock.h"
#include "shell/ui/CMainFrame.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QLockFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kSave = 1179, kExit = 57665, kRecentPage = 1155;

// Every file and folder below the project folder with the SHA-256 of each file, a line
// each in name order; the lock file aside (it comes and goes with every open).
std::string folderState(const QString &folder, const QString &lockFile)
{
    QMap<QString, QByteArray> state;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (entry.absoluteFilePath() == QFileInfo(lockFile).absoluteFilePath())
            continue;
        const QString name = QDir(folder).relativeFilePath(entry.absoluteFilePath());
        if (entry.isDir()) {
            state.insert(name + u'/', QByteArray());
            continue;
        }
        QFile file(entry.absoluteFilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        state.insert(name, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    QStringList lines;
    for (auto entry = state.cbegin(); entry != state.cend(); ++entry)
        lines << entry.key() + u' ' + QString::fromLatin1(entry.value());
    return lines.join(u'\n').toStdString();
}

// The entries of File → Recent Projects, top first.
QStringList recentProjects(AssembledProgram &run)
{
    QStringList paths;
    EXPECT_TRUE(Hands::clickBackstage(run.ribbon(), kRecentPage));
    auto *recent = qobject_cast<CBackStageRecent *>(run.ribbon().backstage()->page(kRecentPage));
    if (!recent)
        return paths;
    for (int i = 0; i < recent->list()->count(); ++i)
        paths << QDir::cleanPath(QDir::fromNativeSeparators(recent->list()->item(i)->text()));
    return paths;
}

// Runs SQL on a card database while no program holds it.
void changeTable(const QString &database, const QString &table, const QStringList &statements)
{
    SQLiteWrapper cards;
    ASSERT_TRUE(cards.Open(database, table));
    for (const QString &statement : statements)
        ASSERT_TRUE(cards.PrepareQuery(statement)) << statement.toStdString();
    cards.Close();
}

} // namespace

TEST(RefusedOpenJourney, AKeyHeldTwiceLeavesTheProjectAsItWas)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Twice"_s, "NAME\nAnn\nBen\nCid\n"), nullptr);
    const QString project = QDir::cleanPath(theVantaDB.m_projectFilePath);
    const QString folder = theVantaDB.m_projectFolder;
    const QString database = theVantaDB.m_databasePath;
    const QString backupDatabase = theVantaDB.m_backupDatabasePath;
    const QString table = theVantaDB.m_tableName;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    // Another project after it, so that a refused open that still went into Recent
    // Projects would move this one back to the top.
    ASSERT_NE(Steps::projectWithRecords(run, u"Other"_s, "NAME\nZoe\n"), nullptr);
    const QString other = QDir::cleanPath(theVantaDB.m_projectFilePath);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    run.prompt.clear();
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());

    // The working table as another tool left it: a key of no declared uniqueness, Ben's
    // the same as Ann's. The Backup copy still holds the table as saved.
    const QString quoted = SqlText::quoteIdentifier(table);
    ASSERT_NO_FATAL_FAILURE(changeTable(database, table,
                                        {u"CREATE TABLE loose AS SELECT * FROM %1"_s.arg(quoted), u"DROP TABLE %1"_s.arg(quoted),
                                         u"ALTER TABLE loose RENAME TO %1"_s.arg(quoted),
                                         u"UPDATE %1 SET INDEX_ = (SELECT INDEX_ FROM %1 WHERE NAME = 'Ann') WHERE NAME = 'Ben'"_s.arg(quoted)}));
    // No ImageTmp folder, as the project's own Exit leaves it: the open makes one.
    ASSERT_TRUE(QDir(folder + u"ImageTmp"_s).removeRecursively());
    const QString lockFile = ProjectLock::lockPathOf(project);
    const std::string before = folderState(folder, lockFile);
    ASSERT_NE(before.find(QDir(folder).relativeFilePath(backupDatabase).toStdString() + ' '), std::string::npos)
        << "no Backup copy of the card database";

    // From the File tab: refused, and nothing of the project is touched.
    ASSERT_TRUE(run.start());
    const QStringList recentBefore = recentProjects(run);
    ASSERT_EQ(recentBefore.value(0), other);
    run.prompt.clear();
    ASSERT_TRUE(Steps::openFile(run, project));
    ASSERT_EQ(run.prompt.keys(), QStringList{u"CARD_TABLE_KEYS_REFUSED"_s});
    const QString said = Utils::PromptText(run.prompt.requests().last());
    EXPECT_TRUE(said.contains(u"2 records"_s)) << said.toStdString();
    EXPECT_FALSE(said.contains(Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK"))) << "the window stays";
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::NothingOpen);
    EXPECT_EQ(folderState(folder, lockFile), before) << "the refused open changed the project folder";
    EXPECT_EQ(recentProjects(run).join(u'\n').toStdString(), recentBefore.join(u'\n').toStdString())
        << "the refused project went into Recent Projects";
    // Its lock was let go: another copy of the program may take it.
    {
        QLockFile probe(lockFile);
        EXPECT_TRUE(probe.tryLock(0)) << "the refused open kept the project's lock";
    }
    run.frame().close();

    // Named on the command line: the box says the program ends, and the folder is as it was.
    run.prompt.clear();
    EXPECT_FALSE(run.start({project})) << "the program went on without the project it was given";
    ASSERT_EQ(run.prompt.keys(), QStringList{u"CARD_TABLE_KEYS_REFUSED"_s});
    const QString atStart = Utils::PromptText(run.prompt.requests().last());
    EXPECT_TRUE(atStart.endsWith(Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK"))) << atStart.toStdString();
    EXPECT_EQ(folderState(folder, lockFile), before) << "the refused open changed the project folder";
    run.end();

    // The table mended: Ben gets a key of his own, and the project opens at once (no
    // question about an unclean end), with its three records.
    ASSERT_NO_FATAL_FAILURE(changeTable(
        database, table, {u"UPDATE %1 SET INDEX_ = (SELECT MAX(INDEX_) + 1 FROM %1) WHERE NAME = 'Ben'"_s.arg(quoted)}));
    ASSERT_TRUE(run.start());
    run.prompt.clear();
    ASSERT_TRUE(Steps::openFile(run, project));
    EXPECT_EQ(run.prompt.keys(), QStringList());
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    EXPECT_EQ(QDir::cleanPath(theVantaDB.m_projectFilePath), project);
    EXPECT_EQ(Steps::printedMarksByName().keys(), (QStringList{u"Ann"_s, u"Ben"_s, u"Cid"_s}));
    EXPECT_EQ(recentProjects(run).value(0), project) << "the opened project is not on top of Recent Projects";
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A card database replaced by bytes that are no database: the open from the File tab
// and from the command line shows one box naming the file and the damage (two boxes
// named neither and sent the operator to check permissions), and the folder stays as
// it was.
TEST(RefusedOpenJourney, ACardDatabaseThatIsNoDatabaseIsNamedWithTheDamage)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Noise"_s, "NAME\nAnn\nBen\n"), nullptr);
    const QString project = QDir::cleanPath(theVantaDB.m_projectFilePath);
    const QString folder = theVantaDB.m_projectFolder;
    const QString database = theVantaDB.m_databasePath;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    run.prompt.clear();
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());
    {
        QFile noise(database);
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray bytes(8192, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        ASSERT_EQ(noise.write(bytes), bytes.size());
    }
    const QString lockFile = ProjectLock::lockPathOf(project);
    const QString damaged = Utils::PromptText({PromptKind::Error, u"DATABASE_REASON_DAMAGED"_s, {}});
    ASSERT_FALSE(damaged.isEmpty());

    ASSERT_TRUE(run.start());
    const std::string before = folderState(folder, lockFile);
    run.prompt.clear();
    ASSERT_TRUE(Steps::openFile(run, project));
    ASSERT_EQ(run.prompt.keys(), QStringList{u"CARD_DATABASE_UNUSABLE"_s});
    const QString said = Utils::PromptText(run.prompt.requests().last());
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(database))) << said.toStdString();
    EXPECT_TRUE(said.contains(damaged)) << said.toStdString();
    EXPECT_FALSE(said.contains(Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK"))) << "the window stays";
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::NothingOpen);
    EXPECT_EQ(folderState(folder, lockFile), before) << "the refused open changed the project folder";
    run.frame().close();

    run.prompt.clear();
    EXPECT_FALSE(run.start({project})) << "the program went on without the project it was given";
    ASSERT_EQ(run.prompt.keys(), QStringList{u"CARD_DATABASE_UNUSABLE"_s});
    const QString atStart = Utils::PromptText(run.prompt.requests().last());
    EXPECT_TRUE(atStart.contains(QDir::toNativeSeparators(database))) << atStart.toStdString();
    EXPECT_TRUE(atStart.contains(damaged)) << atStart.toStdString();
    EXPECT_TRUE(atStart.endsWith(Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK"))) << atStart.toStdString();
    EXPECT_EQ(folderState(folder, lockFile), before) << "the refused open changed the project folder";
    run.end();
}
