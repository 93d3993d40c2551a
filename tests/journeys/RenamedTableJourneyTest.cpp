// A project whose card table was named by hand against the program's rule: the open
// gives it the project's name. A discard after a run restores the Backup copies, and
// they must be a set the program reads: the project file names a table the restored
// card database holds, no database error is shown, and the printed card keeps its mark.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/MessageBoxes.h"
#include "platform/ui/RibbonBar.h"
#include "platform/win/IniFile.h"
#include "printer/CDocDevManager.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kSave = 1179, kExit = 57665;

// The tables of a card database file, read without the program.
QStringList tablesIn(const QString &database)
{
    QStringList tables;
    SQLiteWrapper file(SQLiteWrapper::Role::Other);
    EXPECT_TRUE(file.Open(database, QString()));
    file.ExcuseQuery(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s,
                     [&](const QStringList &, const QStringList &row) { tables << row.value(0); });
    return tables;
}

// The boxes that told of a failure, each with its text.
QStringList failuresTold(const RecordingPrompt &prompt)
{
    QStringList failures;
    for (const PromptRequest &request : prompt.requests()) {
        if (request.kind == PromptKind::Error || request.kind == PromptKind::ErrorOkCancel)
            failures << request.messageKey + u": "_s + Utils::PromptText(request);
    }
    return failures;
}

// The project's files and names as a journey below leaves them.
struct RenamedProject
{
    QString projectFile, database, ownName;
};

// A project of three people made and closed; its table and project file then given the
// hand-made name `<project>_tbl` (the program's own being the project's name less its
// last letter); the project opened again (the open renames the table), with the Backup
// copies put back as they were before that open when `olderCopies`; Person-1 printed on
// the VANTA-31. The program is left running with the project open.
void printedAfterTheRename(AssembledProgram &run, const QString &project, bool olderCopies, RenamedProject &out)
{
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, project, Steps::peopleCsv(3)), nullptr);
    out = {theVantaDB.m_projectFilePath, theVantaDB.m_databasePath, theVantaDB.m_tableName};
    const QString backupDatabase = theVantaDB.m_backupDatabasePath;
    const QString backupProjectFile = theVantaDB.m_backupProjectFilePath;
    const QString handName = project + u"_tbl"_s;
    ASSERT_EQ(out.ownName, project.chopped(1) + u"_tbl"_s);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());
    run.end();

    // The hand-made names, and a copy of the files as they hold them.
    {
        SQLiteWrapper file(SQLiteWrapper::Role::Other);
        ASSERT_TRUE(file.Open(out.database, out.ownName));
        ASSERT_TRUE(file.RenameTable(out.ownName, handName));
    }
    ASSERT_TRUE(IniFile(out.projectFile).writeString(u"DB"_s, u"TableName"_s, handName));
    TempFolder handMade;
    ASSERT_TRUE(QFile::copy(out.database, handMade.file(u"cards"_s)));
    ASSERT_TRUE(QFile::copy(out.projectFile, handMade.file(u"project"_s)));

    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, out.projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open) << run.prompt.keys().join(u',').toStdString();
    ASSERT_EQ(tablesIn(out.database), QStringList{out.ownName}) << "the open did not give the table the project's name";
    if (olderCopies) {
        // Copies made before the open gave the table its name.
        for (const auto &[copy, backup] : {std::pair{u"cards"_s, backupDatabase}, {u"project"_s, backupProjectFile}}) {
            ASSERT_TRUE(QFile::remove(backup));
            ASSERT_TRUE(QFile::copy(handMade.file(copy), backup));
        }
    }
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList *records = Steps::recordGrid(run);
    ASSERT_NE(records, nullptr);
    Steps::clickCell(*records, Steps::rowNamed(*records, Steps::personName(1)), 3);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, u"Corvel VANTA-31 Card Printer"_s);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == 2; }));
    ASSERT_TRUE(Steps::printInWindow(*window));
    ASSERT_EQ(Steps::printedMarksByName().value(Steps::personName(1)), u"*"_s);
}

QMap<QString, QString> onlyPersonOnePrinted()
{
    return {{Steps::personName(1), u"*"_s}, {Steps::personName(2), QString()}, {Steps::personName(3), QString()}};
}

} // namespace

// "Stops2": the program names its table Stops_tbl; the table and the project file were
// given Stops2_tbl by hand. Opened (the table renamed), Person-1 printed, then File →
// Exit and the question's Cancel button. The restored files name the same table, no
// failure is told, and at the next open Person-1 is marked, no one else. The same when
// the Backup copies are older than the rename and still hold the hand-made names.
TEST(RenamedTableJourney, ADiscardAfterTheOpenRenamedTheTableRestoresASetTheProgramReads)
{
    for (const bool olderCopies : {false, true}) {
        SCOPED_TRACE(olderCopies ? "Backup copies with the hand-made names" : "Backup copies made at the open");
        AssembledProgram run;
        RenamedProject renamed;
        ASSERT_NO_FATAL_FAILURE(printedAfterTheRename(run, olderCopies ? u"Gates2"_s : u"Stops2"_s, olderCopies, renamed));

        run.prompt.clear();
        Steps::CancelAtTheQuestion question(run.prompt);
        {
            Prompts::ScopedService scoped(&question);
            ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        }
        EXPECT_TRUE(question.clicked) << "the question's Cancel button was not there to click";
        EXPECT_FALSE(run.frame().isVisible());
        EXPECT_EQ(failuresTold(run.prompt).join(u'\n').toStdString(), "") << "the discard told of a failure";
        const QString named = IniFile(renamed.projectFile).getString(u"DB"_s, u"TableName"_s, QString(), 256);
        EXPECT_TRUE(tablesIn(renamed.database).contains(named))
            << "the restored project file names " << named.toStdString() << ", the database holds "
            << tablesIn(renamed.database).join(u',').toStdString();

        run.prompt.clear();
        ASSERT_TRUE(run.start());
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, renamed.projectFile));
        ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(failuresTold(run.prompt).join(u'\n').toStdString(), "") << "the next open told of a failure";
        EXPECT_EQ(Steps::printedMarksByName(), onlyPersonOnePrinted());
        run.prompt.setAnswer(PromptButton::Cancel);
        run.frame().close();
    }
}

// The same older copies, but the program ends without its close (as after a crash):
// at the next open the chooser's Backup card database holds the table under the
// hand-made name. Person-1's mark is kept through the restore, nothing fails, and the
// open gives the table the project's name.
TEST(RenamedTableJourney, TheBackupCardDatabaseChosenAfterAnUncleanEndKeepsThePrintedMark)
{
    AssembledProgram run;
    RenamedProject renamed;
    ASSERT_NO_FATAL_FAILURE(printedAfterTheRename(run, u"Docks2"_s, true, renamed));
    run.end();

    ASSERT_TRUE(run.start());
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    Steps::answerTheChooser(true);
    ASSERT_TRUE(Steps::openFile(run, renamed.projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open) << run.prompt.keys().join(u',').toStdString();
    EXPECT_TRUE(run.prompt.keys().contains(u"M0120"_s)) << "no unclean end was seen: " << run.prompt.keys().join(u',').toStdString();
    EXPECT_EQ(failuresTold(run.prompt).join(u'\n').toStdString(), "") << "the open told of a failure";
    EXPECT_EQ(tablesIn(renamed.database), QStringList{renamed.ownName});
    EXPECT_EQ(Steps::printedMarksByName(), onlyPersonOnePrinted());
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
