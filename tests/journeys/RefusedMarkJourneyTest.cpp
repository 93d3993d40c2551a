// A card that came out but whose printed mark the card database refused is never
// printed a second time without a word: after the program is started again its record
// shows printed and Print Cards refuses it, until an open can write the mark.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "PrintedMarksRefused.h"
#include "DatedLogs.h"
#include "RecordingPrompt.h"
#include "TempFolder.h"

#include "database/CVantaDB.h"
#include "database/HandedCardsFile.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "platform/ui/RibbonBar.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"
#include "shell/program/ProgramAssembly.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <csignal>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kExit = 57665, kSave = 1179, kDatabaseTab = 2356, kPrintQueue = 1176, kClearPrintedMark = 1174;
constexpr int kNameColumn = 3;
constexpr int kCards = 4;
constexpr uint32_t kPrinted = 0xC0F4FA;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;
const char *const kRefreshKilledEnv = "KALVIO_REFRESH_KILLED_PROJECT";


// The Database tab shown, Person-2's row chosen with a click and printed on the VANTA-31:
// the print window, nullptr when a step failed; grid is the record grid.
CVantaPrintDlg *printWindowOfPersonTwo(AssembledProgram &run, SpreadList *&grid)
{
    if (!Hands::showTab(run.ribbon(), kDatabaseTab) || !(grid = Steps::recordGrid(run)))
        return nullptr;
    Steps::clickCell(*grid, Steps::rowNamed(*grid, Steps::personName(2)), kNameColumn);
    return Steps::printChosenRecords(run, kPrinter);
}

// The trigger that refused the marks dropped from a card database file.
bool dropRefusal(const QString &database, const QString &table)
{
    SQLiteWrapper file(SQLiteWrapper::Role::Other);
    return file.Open(database, table) && file.PrepareQuery(u"DROP TRIGGER no_marks"_s);
}

// The program started again and the project opened; every box is recorded from here on.
bool startedAndOpened(AssembledProgram &run, const QString &projectFile)
{
    if (!run.start())
        return false;
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    return Steps::openFile(run, projectFile);
}

// A saved project of four people opened with its printed marks refused (a trigger), and
// Person-2's card printed: the run's box tells the mark was not saved. The project file;
// empty when a step failed.
QString printedWithTheMarkRefused(AssembledProgram &run, const QString &name, SpreadList *&grid)
{
    const QString projectFile = Steps::savedProject(run, kCards, name);
    if (projectFile.isEmpty() || !run.start())
        return {};
    run.prompt.setAnswer(PromptButton::Ok);
    if (!Steps::openFile(run, projectFile)
        || !refusePrintedMarks(theVantaDB.m_databasePath, theVantaDB.m_tableName, u"marks refused"_s))
        return {};
    CVantaPrintDlg *window = printWindowOfPersonTwo(run, grid);
    if (!window)
        return {};
    run.prompt.clear();
    if (!Steps::printInWindow(*window)
        || !Hands::waitFor([&] { return run.prompt.keys().contains(u"PRINT_MARK_NOT_SAVED"_s); }))
        return {};
    return projectFile;
}

// Person-1's name changed in place, then File → Exit with the session discarded at the
// question: true once the program closed and told that the marks could not be set again.
bool changedAndDiscardedWithMarksNotSet(AssembledProgram &run, SpreadList &grid)
{
    Steps::editCellInPlace(grid, Steps::rowNamed(grid, Steps::personName(1)), kNameColumn, u"Changed One"_s);
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    Steps::CancelAtTheQuestion question(run.prompt);
    {
        Prompts::ScopedService scoped(&question);
        if (!Hands::clickBackstage(run.ribbon(), kExit))
            return false;
    }
    EXPECT_TRUE(run.prompt.keys().contains(u"DISCARD_MARKS_NOT_SET"_s)) << run.prompt.keys().join(u',').toStdString();
    return question.clicked && run.prompt.keys().contains(u"DISCARD_MARKS_NOT_SET"_s) && !run.frame().isVisible();
}

// The saved project of four people opened with the clears of printed marks refused (a
// trigger) and all four printed on the printer, each printer box answered Cancel: the
// record grid, nullptr when a step failed.
SpreadList *printedWithClearsRefused(AssembledProgram &run, const QString &projectFile, const QString &printer)
{
    run.prompt.setAnswer(PromptButton::Ok);
    if (!run.start() || !Steps::openFile(run, projectFile)
        || !theVantaDB.cardDatabase().PrepareQuery(
            u"CREATE TRIGGER no_clears BEFORE UPDATE OF PRTMARK ON %1 WHEN OLD.PRTMARK = '*' AND NEW.PRTMARK = '' "
            "BEGIN SELECT RAISE(ABORT, 'clears refused'); END"_s.arg(theVantaDB.m_tableName))
        || !Hands::showTab(run.ribbon(), kDatabaseTab))
        return nullptr;
    SpreadList *grid = Steps::recordGrid(run);
    if (!grid)
        return nullptr;
    Steps::chooseRows(*grid, 2, kCards + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, printer);
    if (!window)
        return nullptr;
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Cancel);
    return Steps::printInWindow(*window) ? grid : nullptr;
}

} // namespace

// A card that came out but whose printed mark the card database refuses (a trigger):
// the run's box says it stays listed. After the program is started again, its record
// shows in the printed colour and Print Cards refuses it; the box names it as not marked.
// With the trigger removed, the next open writes the mark and names the card.
TEST(RefusedMarkJourney, ARefusedMarkShowsPrintedAfterARestartUntilItIsWritten)
{
    AssembledProgram run;
    SpreadList *grid = nullptr;
    const QString printed = Steps::personName(2);
    const QString projectFile = printedWithTheMarkRefused(run, u"Refused"_s, grid);
    ASSERT_FALSE(projectFile.isEmpty());
    EXPECT_TRUE(Steps::boxText(run, u"PRINT_MARK_NOT_SAVED"_s).contains(u"Record 2: "_s + printed));
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());

    for (const bool triggerStays : {true, false}) {
        SCOPED_TRACE(triggerStays ? "the mark still refused" : "the trigger removed");
        ASSERT_TRUE(startedAndOpened(run, projectFile));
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

// A card that came out but whose mark the card database refuses is held as printed at
// once, whatever the print queue shows next: with every job removed from the queue and
// the records sorted again by a click on a column's heading, its row shows printed and
// Print Cards refuses it.
TEST(RefusedMarkJourney, ARefusedMarkHoldsTheCardWithTheQueueEmptied)
{
    AssembledProgram run;
    SpreadList *grid = nullptr;
    const QString printed = Steps::personName(2);
    ASSERT_FALSE(printedWithTheMarkRefused(run, u"Emptied"_s, grid).isEmpty());
    CVantaPrintDlg *window = dynamic_cast<CVantaPrintDlg *>(run.program().printManager().manager()->currentPrintWindow());
    ASSERT_NE(window, nullptr);

    ASSERT_TRUE(Hands::click(run.ribbon(), kPrintQueue));
    CVantaPrintQueueDlg *queue = run.program().printManager().queueDialog();
    ASSERT_TRUE(queue && queue->isVisible());
    auto *bar = queue->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    QMenu &document = *queue->documentMenu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(document.menuAction()).center());
    ASSERT_TRUE(Hands::waitFor([&] { return document.isVisible(); })) << "the Document menu did not open";
    ASSERT_TRUE(Hands::clickInMenu(document, CVantaPrintQueueDlg::RemoveAllCommand));
    ASSERT_TRUE(Hands::waitFor([&] { return window->engine()->jobs().empty(); })) << "the queue kept its jobs";
    queue->close();

    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    const QPoint heading = grid->cellRect(1, kNameColumn).center();
    QWidget *headingWidget = grid->childAt(heading);
    ASSERT_NE(headingWidget, nullptr);
    QTest::mouseClick(headingWidget, Qt::LeftButton, {}, headingWidget->mapFrom(grid, heading));
    Steps::runEventsBriefly();
    EXPECT_EQ(grid->GetRowBackColor(Steps::rowNamed(*grid, printed)), kPrinted) << "the held card shows unprinted";
    EXPECT_EQ(Steps::printCardsOf(run, *grid, printed), QStringList{u"M0001"_s}) << "a second card could be printed";
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());
}

// A record held as printed (its mark refused, the program started again) whose refusal is
// gone meanwhile: Clear Printed Mark and its question let it go at once, its row shows
// unprinted and Print Cards prints it; the next open says nothing of it.
TEST(RefusedMarkJourney, ClearPrintedMarkLetsAHeldCardPrintAgain)
{
    AssembledProgram run;
    SpreadList *grid = nullptr;
    const QString printed = Steps::personName(2);
    const QString projectFile = printedWithTheMarkRefused(run, u"Released"_s, grid);
    ASSERT_FALSE(projectFile.isEmpty());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_TRUE(startedAndOpened(run, projectFile));
    ASSERT_TRUE(run.prompt.keys().contains(u"CARDS_AT_PRINTER_NOT_MARKED"_s)) << run.prompt.keys().join(u',').toStdString();
    EXPECT_TRUE(Steps::boxText(run, u"CARDS_AT_PRINTER_NOT_MARKED"_s).contains(u"Clear Printed Mark"_s));
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(u"DROP TRIGGER no_marks"_s));

    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return grid->GetRowBackColor(Steps::rowNamed(*grid, printed)) == kPrinted; }));
    Steps::clickCell(*grid, Steps::rowNamed(*grid, printed), kNameColumn);
    run.prompt.clear();
    ASSERT_TRUE(Hands::click(run.ribbon(), kClearPrintedMark));
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0048"_s});
    EXPECT_EQ(grid->GetRowBackColor(Steps::rowNamed(*grid, printed)), 0xFFFFFFu) << "the released card shows printed";
    CVantaPrintDlg *window = printWindowOfPersonTwo(run, grid);
    ASSERT_NE(window, nullptr) << run.prompt.keys().join(u',').toStdString();
    ASSERT_TRUE(Steps::printInWindow(*window));
    EXPECT_EQ(Steps::printedMarksByName().value(printed), u"*"_s);
    EXPECT_EQ(Steps::resultsLogged(printLogText(theVantaDB.projectFolder()), printed),
              (QStringList{u"SUCCECSS"_s, u"SUCCECSS"_s}));
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));

    ASSERT_TRUE(startedAndOpened(run, projectFile));
    for (const QString &key : {u"CARDS_AT_PRINTER_NOT_MARKED"_s, u"CARDS_PRINTED_MARKED_AT_OPEN"_s, u"CARDS_AT_PRINTER_AT_OPEN"_s})
        EXPECT_FALSE(run.prompt.keys().contains(key)) << key.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(projectFile).path() + u"/.Released.cards"_s));
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
}

// A spooled run on the VANTA-31 whose printer goes offline with the third card at it,
// printing: that card got its printed mark when it started, and the card database refuses
// to clear a mark (a trigger). The box of the untold cards does not call them unmarked;
// one box says the third card's record stays marked and how to print it, and its row
// shows the printed colour. It stays listed beside the project as failed, as an open
// leaves such a card (the run put it back as a card of unknown fate); Print Cards refuses
// it; the next open, the clear still refused, names it as a failed card not cleared. The
// refusal gone, Clear Printed Mark, then Print Cards prints it, and the open after says
// nothing of it.
TEST(RefusedMarkJourney, AFailedCardWhoseClearIsRefusedStaysMarkedAndIsNamed)
{
    Steps::StandingPrintClock clock;
    // A card prints for ten status reads: the third is printing when the fourth is
    // handed over and the printer goes offline for good.
    AssembledProgram run("PrintReads=10\nCardFaults=offline@4\n", clock);
    const QString projectFile = Steps::savedProject(run, kCards, u"Uncleared"_s);
    ASSERT_FALSE(projectFile.isEmpty());
    SpreadList *grid = printedWithClearsRefused(run, projectFile, kPrinter);
    ASSERT_NE(grid, nullptr) << run.prompt.keys().join(u',').toStdString();
    CVantaPrintDlg *window = nullptr;
    const QString third = Steps::personName(3);
    const QString untold = Steps::boxText(run, u"PRINT_CARDS_UNTOLD"_s);
    ASSERT_TRUE(untold.contains(third)) << run.prompt.keys().join(u',').toStdString();
    EXPECT_FALSE(untold.contains(u"not marked"_s)) << untold.toStdString();
    const QString cleared = Steps::boxText(run, u"PRINT_MARK_NOT_CLEARED"_s);
    EXPECT_EQ(run.prompt.keys().count(u"PRINT_MARK_NOT_CLEARED"_s), 1) << run.prompt.keys().join(u',').toStdString();
    EXPECT_TRUE(cleared.contains(u"Record 3: "_s + third)) << cleared.toStdString();
    EXPECT_TRUE(cleared.contains(u"clears refused"_s)) << "the database's reason is not given: " << cleared.toStdString();
    EXPECT_TRUE(cleared.contains(u"stay marked as printed"_s) && cleared.contains(u"Clear Printed Mark"_s))
        << cleared.toStdString();
    EXPECT_FALSE(run.prompt.keys().contains(u"PRINT_MARK_NOT_SAVED"_s)) << "a mark that was written told as not saved";
    EXPECT_EQ(Steps::printedMarksByName().value(third), u"*"_s);
    EXPECT_EQ(Steps::resultsLogged(printLogText(theVantaDB.projectFolder()), third), QStringList{u"FAIL"_s});
    EXPECT_EQ(grid->GetRowBackColor(Steps::rowNamed(*grid, third)), kPrinted) << "the held record's row shows failed";
    QStringList listed;
    for (const HandedCardsFile::Card &card :
         HandedCardsFile::read(theVantaDB.projectFolder(), theVantaDB.handedCardsPath(), nullptr).value_or(QList<HandedCardsFile::Card>()))
        listed.append(u"%1%2"_s.arg(card.recordIndex).arg(card.failed ? u" failed"_s : QString()));
    EXPECT_EQ(listed, QStringList{u"3 failed"_s}) << "the card is not listed as an open leaves it";
    run.prompt.setAnswer(PromptButton::Ok);
    EXPECT_EQ(Steps::printCardsOf(run, *grid, third), QStringList{u"M0001"_s}) << "a second card could be printed";
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());

    ASSERT_TRUE(startedAndOpened(run, projectFile));
    const QString named = Steps::boxText(run, u"FAILED_CARDS_NOT_CLEARED_AT_OPEN"_s);
    EXPECT_TRUE(named.contains(u"Record 3: "_s + third)) << run.prompt.keys().join(u',').toStdString() << ": "
                                                         << named.toStdString();
    for (const int person : {1, 2, 4})
        EXPECT_FALSE(named.contains(Steps::personName(person))) << person;
    EXPECT_FALSE(Steps::boxText(run, u"CARDS_AT_PRINTER_AT_OPEN"_s).contains(third)) << "named as a card of unknown fate";
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(u"DROP TRIGGER no_clears"_s));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return grid->GetRowBackColor(Steps::rowNamed(*grid, third)) == kPrinted; }));
    Steps::clickCell(*grid, Steps::rowNamed(*grid, third), kNameColumn);
    run.prompt.clear();
    ASSERT_TRUE(Hands::click(run.ribbon(), kClearPrintedMark));
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0048"_s});
    // On another printer: the VANTA-31 stays offline.
    Steps::clickCell(*grid, Steps::rowNamed(*grid, third), kNameColumn);
    window = Steps::printChosenRecords(run, u"Corvel VANTA-20 Card Printer"_s);
    ASSERT_NE(window, nullptr) << run.prompt.keys().join(u',').toStdString();
    ASSERT_TRUE(Steps::printInWindow(*window));
    EXPECT_EQ(Steps::printedMarksByName().value(third), u"*"_s);
    EXPECT_EQ(Steps::resultsLogged(printLogText(theVantaDB.projectFolder()), third),
              (QStringList{u"FAIL"_s, u"SUCCECSS"_s}));
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));

    ASSERT_TRUE(startedAndOpened(run, projectFile));
    for (const QString &key : {u"CARDS_AT_PRINTER_NOT_MARKED"_s, u"CARDS_PRINTED_MARKED_AT_OPEN"_s, u"CARDS_AT_PRINTER_AT_OPEN"_s})
        EXPECT_FALSE(run.prompt.keys().contains(key)) << key.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(projectFile).path() + u"/.Uncleared.cards"_s));
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
}

// A VANTA-60 jams at the third card while the second, whose print call succeeded, still
// prints: the second is charged with the jam and named as a card whose fate cannot be
// told. The card database refuses both clears: the box of the untold card said "They are
// not marked printed" right after the box that said its record stays marked. No box calls
// the marked record unmarked; the refusal is told in one box, once; its row shows the
// printed colour, and the card stays listed as failed.
TEST(RefusedMarkJourney, ACardOfUnknownFateWhoseClearIsRefusedIsNotCalledUnmarked)
{
    Steps::StandingPrintClock clock;
    AssembledProgram run("CardFaults=cardjam@3\n", clock);
    const QString projectFile = Steps::savedProject(run, kCards, u"Charged"_s);
    ASSERT_FALSE(projectFile.isEmpty());
    SpreadList *grid = printedWithClearsRefused(run, projectFile, u"Corvel VANTA-60 Card Printer"_s);
    ASSERT_NE(grid, nullptr) << run.prompt.keys().join(u',').toStdString();
    const QString second = Steps::personName(2);
    const QString untold = Steps::boxText(run, u"PRINT_CARDS_UNTOLD_AFTER_ERROR"_s);
    ASSERT_TRUE(untold.contains(second)) << run.prompt.keys().join(u',').toStdString();
    ASSERT_EQ(run.prompt.keys().count(u"PRINT_MARK_NOT_CLEARED"_s), 1) << run.prompt.keys().join(u',').toStdString();
    const QString cleared = Steps::boxText(run, u"PRINT_MARK_NOT_CLEARED"_s);
    EXPECT_TRUE(cleared.contains(u"Record 2: "_s + second)) << cleared.toStdString();
    EXPECT_EQ(Steps::printedMarksByName().value(second), u"*"_s);
    EXPECT_EQ(grid->GetRowBackColor(Steps::rowNamed(*grid, second)), kPrinted) << "the held record's row shows failed";
    for (const PromptRequest &box : run.prompt.requests()) {
        const QString text = Utils::PromptText(box);
        EXPECT_FALSE(text.contains(u"not marked"_s) && text.contains(second)) << box.messageKey.toStdString() << ": "
                                                                              << text.toStdString();
    }
    QStringList listed;
    for (const HandedCardsFile::Card &card :
         HandedCardsFile::read(theVantaDB.projectFolder(), theVantaDB.handedCardsPath(), nullptr).value_or(QList<HandedCardsFile::Card>()))
        listed.append(u"%1%2"_s.arg(card.recordIndex).arg(card.failed ? u" failed"_s : QString()));
    EXPECT_TRUE(listed.contains(u"2 failed"_s) && !listed.contains(u"2"_s)) << listed.join(u',').toStdString();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
}

// A card whose mark the card database refuses, in the working file and in its Backup copy
// (triggers), then the session discarded: the discard cannot set the mark either and
// keeps it beside the project. The next open, the marks still refused, names the card in
// one box only, with one promise, not once for each list that keeps it.
TEST(RefusedMarkJourney, ARefusedMarkIsToldOnceAtAnOpen)
{
    AssembledProgram run;
    const QString projectFile = Steps::savedProject(run, kCards, u"Once"_s);
    ASSERT_FALSE(projectFile.isEmpty());
    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_TRUE(refusePrintedMarks(theVantaDB.m_backupDatabasePath, theVantaDB.m_tableName, u"marks refused"_s));
    ASSERT_TRUE(refusePrintedMarks(theVantaDB.m_databasePath, theVantaDB.m_tableName, u"marks refused"_s));
    SpreadList *grid = nullptr;
    CVantaPrintDlg *window = printWindowOfPersonTwo(run, grid);
    ASSERT_NE(window, nullptr);
    run.prompt.clear();
    ASSERT_TRUE(Steps::printInWindow(*window));
    ASSERT_EQ(run.prompt.keys().count(u"PRINT_MARK_NOT_SAVED"_s), 1) << run.prompt.keys().join(u',').toStdString();
    ASSERT_TRUE(changedAndDiscardedWithMarksNotSet(run, *grid));

    ASSERT_TRUE(startedAndOpened(run, projectFile));
    QStringList naming;
    for (const PromptRequest &box : run.prompt.requests()) {
        if (Utils::PromptText(box).contains(Steps::personName(2)))
            naming.append(box.messageKey);
    }
    // The box of the marks kept beside the project, whose promise (the next save or open)
    // is the sooner one.
    EXPECT_EQ(naming, QStringList{u"PENDING_MARKS_NOT_SET_AT_OPEN"_s}) << run.prompt.keys().join(u',').toStdString();
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Steps::printCardsOf(run, *grid, Steps::personName(2)), QStringList{u"M0001"_s});
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
}

// Run by the test below in a child of this binary: the project opened until the open has
// made the Backup copies anew, and ended there.
TEST(RefreshKilledChild, OpensUntilTheBackupIsMade)
{
    const QString project = qEnvironmentVariable(kRefreshKilledEnv);
    if (project.isEmpty())
        GTEST_SKIP() << "run by RefusedMarkJourney";
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    theVantaDB.setDiscardStepHook([](CVantaDB::DiscardStep step) {
        if (step == CVantaDB::DiscardStep::BackupRefreshed)
            ::kill(::getpid(), SIGKILL);
    });
    run.prompt.setAnswer(PromptButton::Ok);
    Steps::openFile(run, project);
    ADD_FAILURE() << "the open was not killed: " << run.prompt.keys().join(u',').toStdString();
}

// Marks refused by a trigger in the working card database and in its Backup copy: a
// card printed, then the session discarded; its mark cannot be set and waits in the list
// beside the project. The trigger dropped (from the Backup copy, which the working
// database is again), the next open sets the mark: the list stays this project's though
// the Backup copy's bytes changed. The same when a program that set the mark was killed
// after it made the Backup copies anew and before it took the list away.
TEST(RefusedMarkJourney, MarksWaitingInTheListAreSetOnceTheTriggerIsDropped)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed after the Backup copies were made" : "opened again");
        AssembledProgram run;
        const QString projectFile = Steps::savedProject(run, kCards, killed ? u"BothK"_s : u"Both"_s);
        ASSERT_FALSE(projectFile.isEmpty());
        ASSERT_TRUE(run.start());
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, projectFile));
        const QString table = theVantaDB.m_tableName;
        const QString database = theVantaDB.m_databasePath;
        const QString backup = theVantaDB.m_backupDatabasePath;
        const QString list = theVantaDB.pendingMarksPath();
        ASSERT_TRUE(refusePrintedMarks(backup, table, u"marks refused"_s));
        SpreadList *grid = nullptr;
        const QString printed = Steps::personName(2);
        CVantaPrintDlg *window = printWindowOfPersonTwo(run, grid);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Steps::printInWindow(*window));
        ASSERT_EQ(Steps::printedMarksByName().value(printed), u"*"_s);
        ASSERT_TRUE(refusePrintedMarks(database, table, u"marks refused"_s));
        ASSERT_TRUE(changedAndDiscardedWithMarksNotSet(run, *grid));
        run.end();
        ASSERT_TRUE(QFileInfo::exists(list)) << "the mark not set was not kept";

        ASSERT_TRUE(dropRefusal(backup, table));
        ASSERT_TRUE(QFile::remove(database));
        ASSERT_TRUE(QFile::copy(backup, database));
        if (killed) {
            TempFolder keep;
            ASSERT_TRUE(Steps::killedChild(u"RefreshKilledChild.OpensUntilTheBackupIsMade"_s,
                                           {{QString::fromLatin1(kRefreshKilledEnv), projectFile}}, keep.path()));
            ASSERT_TRUE(QFileInfo::exists(list)) << "the kill came after the list was taken away";
        }

        ASSERT_TRUE(startedAndOpened(run, projectFile));
        ASSERT_EQ(theVantaDB.m_projectFilePath, projectFile) << run.prompt.keys().join(u',').toStdString();
        EXPECT_FALSE(run.prompt.keys().contains(u"PENDING_MARKS_SET_ASIDE"_s)) << run.prompt.keys().join(u',').toStdString();
        const QMap<QString, QString> marks = Steps::printedMarksByName();
        EXPECT_EQ(marks.value(printed), u"*"_s) << "a card that came out shows unprinted";
        EXPECT_FALSE(marks.contains(u"Changed One"_s)) << "the discarded session came back";
        EXPECT_FALSE(QFileInfo::exists(list));
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        grid = Steps::recordGrid(run);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(Steps::printCardsOf(run, *grid, printed), QStringList{u"M0001"_s}) << "a second card could be printed";
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        ASSERT_FALSE(run.frame().isVisible());
    }
}
