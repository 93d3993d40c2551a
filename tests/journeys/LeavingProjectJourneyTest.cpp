// Leaving a project with records, as an operator does it: a design opened alone, that
// design's Database tab answered with Cancel when the program offers to make it a
// project, and a project whose design has no fields. The Database tab's record
// commands go with the project each time; only Manage Database stays for a project
// that is open without records to show. A disabled command clicked shows nothing.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CManageDBDlg.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "printer/CDocDevManager.h"
#include "shell/ui/CMainFrame.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kManageDatabase = 1070, kAddCard = 1166, kDeleteCard = 1167;

// Mark and clear, the filters, lists, find and go to, add, delete and edit, disconnect,
// connect fields, print cards and queue, magnetic encoding, the printer encoders, the
// plug-ins and captures, table design.
const int kRecordCommands[] = {1173, 1174, 1170, 1171, 1172, 1180, 1181, 1182, 1183, 1166, 1167, 1168,
                               1072, 1415, 2379, 1176, 1248, 1410, 1414, 1188, 2208, 2209, 2211, 2331};

// Every record command disabled; Manage Database as asked.
void expectRecordCommandsGone(AssembledProgram &run, bool manageDatabase)
{
    Steps::runEventsBriefly();
    RibbonBar &bar = run.ribbon();
    for (int id : kRecordCommands)
        EXPECT_FALSE(Steps::commandEnabled(bar, id)) << "command " << id << " is enabled";
    EXPECT_EQ(Steps::commandEnabled(bar, kManageDatabase), manageDatabase) << "Manage Database";
}

// A click on the Database tab's Add Card and Delete Card, as they are shown: nothing
// asks or tells anything.
void clickRecordCommands(AssembledProgram &run)
{
    run.prompt.clear();
    for (int id : {kAddCard, kDeleteCard})
        for (RibbonControl *control : run.ribbon().findControls(id))
            if (control->widget() && control->widget()->isVisible())
                QTest::mouseClick(control->widget(), Qt::LeftButton);
    Steps::runEventsBriefly();
    EXPECT_EQ(run.prompt.keys(), QStringList()) << "a disabled command showed a box";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

TEST(LeavingProjectJourney, RecordCommandsGoWithTheProject)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    // A project on the empty design the program starts with: no fields.
    ASSERT_TRUE(Steps::newProject(run, u"Bare"_s));
    const QString bare = theVantaDB.m_projectFilePath;
    SpreadList *grid = Steps::projectWithRecords(run, u"Members"_s, "NAME\nAnn\nBen\nCy\n");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rows(), 5);
    const QString members = theVantaDB.m_projectFilePath;
    const QString lone = run.documents.file(u"Lone.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(lone));

    // Members opened again and its records shown: the commands are there to leave.
    const auto backToMembers = [&](const char *before) {
        SCOPED_TRACE(before);
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, members));
        ASSERT_EQ(theVantaDB.m_projectFilePath, members);
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        Steps::runEventsBriefly();
        ASSERT_TRUE(Steps::commandEnabled(run.ribbon(), kAddCard)) << "the records' commands are off in Members";
        EXPECT_FALSE(Steps::commandEnabled(run.ribbon(), kManageDatabase));
    };

    {
        SCOPED_TRACE("a design opened alone");
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        ASSERT_TRUE(Steps::commandEnabled(run.ribbon(), kAddCard));
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, lone));
        ASSERT_EQ(g_docDevManager.ProjectKind, CDocDevManager::DesignOnly);
        expectRecordCommandsGone(run, false);
    }

    backToMembers("before the offer answered with Cancel");
    {
        SCOPED_TRACE("the offer to make the lone design a project answered with Cancel");
        ASSERT_TRUE(Steps::openFile(run, lone));
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Cancel);
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        EXPECT_TRUE(run.prompt.keys().contains(u"M0116"_s)) << run.prompt.keys().join(u',').toStdString();
        ASSERT_EQ(g_docDevManager.ProjectKind, CDocDevManager::DesignOnly);
        expectRecordCommandsGone(run, false);
        clickRecordCommands(run);
        WidgetShot::save(&run.frame(), u"leaving_lone_design_database_tab"_s);
    }

    backToMembers("before the project without fields");
    {
        SCOPED_TRACE("a project whose design has no fields");
        ASSERT_TRUE(Steps::openFile(run, bare));
        ASSERT_EQ(theVantaDB.m_projectFilePath, bare);
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        expectRecordCommandsGone(run, true);
        clickRecordCommands(run);
        WidgetShot::save(&run.frame(), u"leaving_bare_project_database_tab"_s);
        // Its card database can still be managed.
        bool managed = false;
        Hands::whenModal<CManageDBDlg>([&](CManageDBDlg &dialog) {
            managed = true;
            dialog.reject();
        });
        ASSERT_TRUE(Hands::click(run.ribbon(), kManageDatabase));
        EXPECT_TRUE(managed);
        EXPECT_EQ(run.prompt.keys(), QStringList());
    }

    // And back: the records' commands return with the records.
    backToMembers("at the end");
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), 57665));
}
