// A card that came out but whose printed mark the card database refused is never
// printed a second time without a word: after the program is started again its record
// shows printed and Print Cards refuses it, until an open can write the mark.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "PrintedMarksRefused.h"
#include "RecordingPrompt.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kExit = 57665, kSave = 1179, kDatabaseTab = 2356;
constexpr int kNameColumn = 3;
constexpr int kCards = 4;
constexpr uint32_t kPrinted = 0xC0F4FA;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

// The project file of a new project of kCards people, saved and closed; empty on failure.
QString savedProject(AssembledProgram &run, const QString &name)
{
    if (!run.start() || !Steps::projectWithRecords(run, name, Steps::peopleCsv(kCards)))
        return {};
    const QString projectFile = theVantaDB.m_projectFilePath;
    run.prompt.setAnswer(PromptButton::Ok);
    if (!Hands::click(run.ribbon(), kSave) || !Hands::clickBackstage(run.ribbon(), kExit))
        return {};
    run.end();
    return projectFile;
}

} // namespace

// A card that came out but whose printed mark the card database refuses (a trigger):
// the run's box says it stays listed. After the program is started again, its record
// shows in the printed colour and Print Cards refuses it; the box names it as not marked.
// With the trigger removed, the next open writes the mark and names the card.
TEST(RefusedMarkJourney, ARefusedMarkShowsPrintedAfterARestartUntilItIsWritten)
{
    AssembledProgram run;
    const QString projectFile = savedProject(run, u"Refused"_s);
    ASSERT_FALSE(projectFile.isEmpty());
    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_TRUE(refusePrintedMarks(theVantaDB.m_databasePath, theVantaDB.m_tableName, u"marks refused"_s));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList *grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    const QString printed = Steps::personName(2);
    Steps::clickCell(*grid, Steps::rowNamed(*grid, printed), kNameColumn);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    run.prompt.clear();
    ASSERT_TRUE(Steps::printInWindow(*window));
    ASSERT_TRUE(Hands::waitFor([&] { return run.prompt.keys().contains(u"PRINT_MARK_NOT_SAVED"_s); }));
    EXPECT_TRUE(Steps::boxText(run, u"PRINT_MARK_NOT_SAVED"_s).contains(u"Record 2: "_s + printed));
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());

    for (const bool triggerStays : {true, false}) {
        SCOPED_TRACE(triggerStays ? "the mark still refused" : "the trigger removed");
        ASSERT_TRUE(run.start());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, projectFile));
        const QString key = triggerStays ? u"CARDS_AT_PRINTER_NOT_MARKED"_s : u"CARDS_PRINTED_MARKED_AT_OPEN"_s;
        ASSERT_TRUE(run.prompt.keys().contains(key)) << run.prompt.keys().join(u',').toStdString();
        EXPECT_TRUE(Steps::boxText(run, key).contains(u"Record 2: "_s + printed)) << Steps::boxText(run, key).toStdString();
        EXPECT_EQ(Steps::printedMarksByName().value(printed), triggerStays ? QString() : u"*"_s);
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        grid = Steps::recordGrid(run);
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(Hands::waitFor([&] { return grid->GetRowBackColor(Steps::rowNamed(*grid, printed)) == kPrinted; }));
        EXPECT_EQ(Steps::printCardsOf(run, *grid, printed), QStringList{u"M0001"_s}) << "a second card could be printed";
        if (triggerStays)
            ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(u"DROP TRIGGER no_marks"_s));
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        ASSERT_FALSE(run.frame().isVisible());
    }
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(projectFile).path() + u"/.Refused.cards"_s));
}
