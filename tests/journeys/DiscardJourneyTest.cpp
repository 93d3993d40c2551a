// The discard at the unsaved-changes question, answered with a click on the real box's
// Cancel button: a card printed in the session keeps its mark on the record it was
// printed for, the box names what the discard could not carry over, and what shows
// afterwards (the record grid, its commands, what a print takes) is what the card
// database holds, whatever tab showed and whether or not the records were shown before.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"
#include "TruthfulPrompt.h"
#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "database/ui/CardForm.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/ProgramLog.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/backstage/ui/CBackStageRecent.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FrameCardPreview.h"
#include "shell/ui/ProgramRecordPane.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kHomeTab = 2341, kSave = 1179, kExit = 57665, kRecentPage = 1155;
constexpr int kSetPrintedMark = 1173, kClearPrintedMark = 1174, kAddCard = 1166, kDeleteCard = 1167, kPrintRecords = 2379;
constexpr int kRectangle = 1438;
constexpr int kLanguage = 1315, kJapanese = 1234;
constexpr int kNameColumn = 3;
constexpr uint32_t kPrinted = 0xC0F4FA;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

// The names the grid shows, top to bottom.
QStringList namesShown(const SpreadList &grid)
{
    QStringList names;
    for (int row = 2; row < grid.rows(); ++row)
        names << grid.textMatrix(row, kNameColumn);
    return names;
}

// The program started with a project of that many people, saved, its records shown;
// nullptr when a step failed.
SpreadList *savedProject(AssembledProgram &run, const QString &name, int people)
{
    if (!run.start())
        return nullptr;
    SpreadList *grid = Steps::projectWithRecords(run, name, Steps::peopleCsv(people));
    if (!grid)
        return nullptr;
    run.prompt.setAnswer(PromptButton::Ok);
    // Save is on Home: back to the records.
    if (!Hands::click(run.ribbon(), kSave) || !Hands::showTab(run.ribbon(), kDatabaseTab))
        return nullptr;
    run.prompt.clear();
    return grid;
}

// The record of that name chosen with a click and printed on the VANTA-31; the names
// the print window listed for the card.
QStringList printRecord(AssembledProgram &run, SpreadList &grid, const QString &name)
{
    const int row = Steps::rowNamed(grid, name);
    EXPECT_GE(row, 2) << name.toStdString() << " is not in the grid";
    if (row < 2)
        return {};
    Steps::clickCell(grid, row, kNameColumn);
    EXPECT_EQ(grid.GetSelectedRows(), QList<int>{row});
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    EXPECT_NE(window, nullptr);
    if (!window)
        return {};
    EXPECT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == 2; })) << "the window lists other than one card";
    QStringList listed;
    for (int col = 3; col < window->grid()->cols(); ++col)
        listed << window->grid()->textMatrix(1, col);
    EXPECT_TRUE(Steps::printInWindow(*window));
    EXPECT_TRUE(Hands::waitFor([&] {
        const int at = Steps::rowNamed(grid, name);
        return at >= 2 && grid.GetRowBackColor(at) == kPrinted;
    })) << name.toStdString() << " shows unprinted after its print";
    return listed;
}

// The person's row clicked and sent to the VANTA-31's print window, where the card waits
// unprinted; the window, nullptr when it did not list the card.
CVantaPrintDlg *leaveInPrintWindow(AssembledProgram &run, SpreadList &grid, const QString &name)
{
    Steps::clickCell(grid, Steps::rowNamed(grid, name), kNameColumn);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    if (!window || !Hands::waitFor([&] { return window->grid()->rows() == 2; }))
        return nullptr;
    return window;
}

// File → Save, the question answered with a click on its Cancel button; false when there
// was none to click.
bool saveAndCancel(AssembledProgram &run)
{
    Steps::CancelAtTheQuestion question(run.prompt);
    Prompts::ScopedService scoped(&question);
    return Hands::click(run.ribbon(), kSave) && question.clicked;
}

} // namespace

// Saved with six people, then the session: Person-2 renamed and printed so; Person-4
// printed and then deleted; Newcomer added through Add Card and printed. File → Exit,
// the Cancel button. The box names the renamed record's card (not marked: the restored
// record holds other values than the card) and Newcomer's card (its record went with
// the discard). Reopened: Person-4 carries its mark, no other record does, and Newcomer
// is gone.
TEST(DiscardJourney, CardsPrintedInTheSessionKeepTheirMarksWhereTheRecordsHoldThem)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Office"_s, Steps::peopleCsv(6));
    ASSERT_NE(grid, nullptr);
    const QString projectFile = theVantaDB.m_projectFilePath;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    // Save is on Home: back to the records.
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    ASSERT_EQ(grid->rows(), 6 + 2);
    run.prompt.clear();

    // Person-2 renamed, then printed with the new name.
    Steps::editCellInPlace(*grid, Steps::rowNamed(*grid, Steps::personName(2)), kNameColumn, u"Renamed Two"_s);
    ASSERT_GE(Steps::rowNamed(*grid, u"Renamed Two"_s), 2) << "the rename did not show";
    EXPECT_TRUE(printRecord(run, *grid, u"Renamed Two"_s).contains(u"Renamed Two"_s));

    // Person-4 printed, then deleted.
    EXPECT_TRUE(printRecord(run, *grid, Steps::personName(4)).contains(Steps::personName(4)));
    Steps::clickCell(*grid, Steps::rowNamed(*grid, Steps::personName(4)), kNameColumn);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kDeleteCard));
    ASSERT_EQ(Steps::rowNamed(*grid, Steps::personName(4)), -1) << "the record was not deleted";

    // Newcomer added through Add Card, then printed.
    bool added = false;
    Hands::whenModal<CAddCardDlg>([&](CAddCardDlg &dialog) {
        SpreadList *form = dialog.stringGrid();
        Steps::editCellInPlace(*form, CardForm::kFirstRow, CardForm::ValueCol, u"Newcomer"_s);
        added = form->textMatrix(CardForm::kFirstRow, CardForm::ValueCol) == u"Newcomer"_s;
        QPushButton *addAndClose = ControlIds::find<QPushButton>(&dialog, CAddCardDlg::AddCloseId);
        if (added && addAndClose && addAndClose->isVisible())
            QTest::mouseClick(addAndClose, Qt::LeftButton);
        else
            dialog.reject();
    });
    ASSERT_TRUE(Hands::click(run.ribbon(), kAddCard));
    ASSERT_TRUE(added) << "the form took no name";
    ASSERT_TRUE(Hands::waitFor([&] { return Steps::rowNamed(*grid, u"Newcomer"_s) >= 2; })) << "Newcomer is not in the grid";
    EXPECT_TRUE(printRecord(run, *grid, u"Newcomer"_s).contains(u"Newcomer"_s));
    ASSERT_EQ(run.printers().journal().count(u"| VantaDCL_Print |"_s), 3);

    // File → Exit, the Cancel button.
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    Steps::CancelAtTheQuestion question(run.prompt);
    {
        Prompts::ScopedService scoped(&question);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    }
    EXPECT_TRUE(question.clicked) << "the question's Cancel button was not there to click";
    EXPECT_FALSE(run.frame().isVisible());
    const QList<PromptRequest> told = run.prompt.requests();
    ASSERT_EQ(run.prompt.keys(), (QStringList{u"M0045"_s, u"DISCARD_PRINTED_REPORT"_s}));
    const QString report = Utils::PromptText(told.last());
    EXPECT_TRUE(report.contains(u"Renamed Two"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"another person's"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Newcomer"_s)) << report.toStdString();
    EXPECT_FALSE(report.contains(Steps::personName(4))) << "the deleted record came back as printed: " << report.toStdString();
    EXPECT_TRUE(run.printers().log().contains(u"Newcomer"_s)) << "the program log does not list the card";

    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    QMap<QString, QString> expected;
    for (int n = 1; n <= 6; ++n)
        expected[Steps::personName(n)] = n == 4 ? u"*"_s : QString();
    EXPECT_EQ(Steps::printedMarksByName(), expected);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Two cards printed, Person-6 renamed, Person-5 marked by hand, then File → Save Project
// and the Cancel button while the Database tab shows. The grid shows at once what the
// restored card database holds (Person-6 by its name, Person-5 unmarked, the two
// printed cards marked), and printing Person-6's row lists what the grid shows.
TEST(DiscardJourney, TheGridShowsTheRestoredRecordsAndPrintsWhatItShows)
{
    AssembledProgram run;
    SpreadList *grid = savedProject(run, u"Front"_s, 6);
    ASSERT_NE(grid, nullptr);

    Steps::chooseRows(*grid, 2, 3);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Steps::printInWindow(*window));
    ASSERT_TRUE(Hands::waitFor([&] { return grid->GetRowBackColor(3) == kPrinted; }));
    const QString printed1 = grid->textMatrix(2, kNameColumn), printed2 = grid->textMatrix(3, kNameColumn);
    Steps::editCellInPlace(*grid, Steps::rowNamed(*grid, Steps::personName(6)), kNameColumn, u"Edited Six"_s);
    ASSERT_GE(Steps::rowNamed(*grid, u"Edited Six"_s), 2);
    Steps::clickCell(*grid, Steps::rowNamed(*grid, Steps::personName(5)), kNameColumn);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSetPrintedMark));
    ASSERT_EQ(Steps::printedMarksByName().value(Steps::personName(5)), u"*"_s) << "the hand mark was not written";

    run.prompt.clear();
    Steps::CancelAtTheQuestion question(run.prompt);
    {
        Prompts::ScopedService scoped(&question);
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    }
    EXPECT_TRUE(question.clicked);
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0045"_s});
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    Steps::runEventsBriefly();
    grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    WidgetShot::save(&run.frame(), u"journey_discard_grid_restored"_s);
    EXPECT_EQ(Steps::rowNamed(*grid, u"Edited Six"_s), -1) << "the grid still shows the discarded name";
    ASSERT_GE(Steps::rowNamed(*grid, Steps::personName(6)), 2) << "the restored name is not shown: " << namesShown(*grid).join(u',').toStdString();
    EXPECT_NE(grid->GetRowBackColor(Steps::rowNamed(*grid, Steps::personName(5))), kPrinted) << "the discarded hand mark shows";
    for (const QString &name : {printed1, printed2})
        EXPECT_EQ(grid->GetRowBackColor(Steps::rowNamed(*grid, name)), kPrinted) << name.toStdString() << " shows unprinted";
    EXPECT_TRUE(Steps::commandEnabled(run.ribbon(), kPrintRecords));

    const int row = Steps::rowNamed(*grid, Steps::personName(6));
    const QString shown = grid->textMatrix(row, kNameColumn);
    const QStringList listed = printRecord(run, *grid, shown);
    EXPECT_TRUE(listed.contains(shown)) << "the grid shows " << shown.toStdString() << ", the card got "
                                        << listed.join(u',').toStdString();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Person-1 marked by hand and saved; in the session its mark cleared and Person-2 marked.
// File → Save and the Cancel button put the saved marks back: the grid shows Person-1
// printed and Person-2 not, and Print Cards follows the grid, not the marks the session
// wrote: M0001 for Person-1, the printer choice for Person-2.
TEST(DiscardJourney, PrintCardsFollowsTheRestoredMarksNotTheSessions)
{
    AssembledProgram run;
    SpreadList *grid = savedProject(run, u"Marks"_s, 3);
    ASSERT_NE(grid, nullptr);
    const QString first = Steps::personName(1), second = Steps::personName(2);
    const auto markByHand = [&](const QString &name, int command) {
        Steps::clickCell(*grid, Steps::rowNamed(*grid, name), kNameColumn);
        run.prompt.setAnswer(PromptButton::Ok);
        return Hands::click(run.ribbon(), command);
    };
    ASSERT_TRUE(markByHand(first, kSetPrintedMark));
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    ASSERT_TRUE(markByHand(first, kClearPrintedMark));
    ASSERT_TRUE(markByHand(second, kSetPrintedMark));
    ASSERT_EQ(Steps::printedMarksByName().value(first), QString());
    ASSERT_EQ(Steps::printedMarksByName().value(second), u"*"_s);

    run.prompt.clear();
    ASSERT_TRUE(saveAndCancel(run));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    Steps::runEventsBriefly();
    grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetRowBackColor(Steps::rowNamed(*grid, first)), kPrinted) << "the saved mark was not put back";
    ASSERT_NE(grid->GetRowBackColor(Steps::rowNamed(*grid, second)), kPrinted) << "the session's mark stayed";

    EXPECT_EQ(Steps::printCardsOf(run, *grid, first), QStringList{u"M0001"_s}) << "a marked record could print";
    bool chooserOpened = false;
    Hands::whenModal<CSelPrinterDlg>([&](CSelPrinterDlg &dialog) {
        chooserOpened = true;
        dialog.reject();
    });
    EXPECT_EQ(Steps::printCardsOf(run, *grid, second), QStringList());
    EXPECT_TRUE(chooserOpened) << "an unmarked record was refused";
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A renamed record sent to the print window and left there unprinted, then File → Save
// Project and the Cancel button: the discard takes the card out of the window, as
// leaving the project does, and its report names the card (it went without a word, and
// Print there then said no card was ready). Print in that window then sends nothing: no
// card with the discarded name, no mark on the restored record.
TEST(DiscardJourney, ACardLeftInThePrintWindowGoesWithTheDiscard)
{
    AssembledProgram run;
    SpreadList *grid = savedProject(run, u"Desk"_s, 3);
    ASSERT_NE(grid, nullptr);

    Steps::editCellInPlace(*grid, Steps::rowNamed(*grid, Steps::personName(2)), kNameColumn, u"Renamed Two"_s);
    ASSERT_GE(Steps::rowNamed(*grid, u"Renamed Two"_s), 2) << "the rename did not show";
    CVantaPrintDlg *window = leaveInPrintWindow(run, *grid, u"Renamed Two"_s);
    ASSERT_NE(window, nullptr);

    EXPECT_TRUE(saveAndCancel(run));
    EXPECT_EQ(window->grid()->rows(), 1) << "the window still lists the discarded card";
    ASSERT_EQ(run.prompt.keys(), (QStringList{u"M0045"_s, u"DISCARD_CARDS_REPORT"_s}));
    const QString report = Utils::PromptText(run.prompt.requests().last());
    EXPECT_TRUE(report.contains(Utils::GetMsgString(u"DISCARD_CARDS_TAKEN_OUT"))) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Renamed Two"_s)) << "the card taken out is not named: " << report.toStdString();
    {
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Info, report);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), u"journey_discard_cards_taken_out_eng"_s);
    }

    run.prompt.clear();
    ASSERT_TRUE(window->isVisible() && window->printButton()->isVisible() && window->printButton()->isEnabled());
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    Steps::runEventsBriefly();
    if (window->engine()->workerRunning()) {
        QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
        ASSERT_TRUE(ended.wait(30000));
    }
    QApplication::processEvents();
    EXPECT_EQ(run.printers().journal().count(u"| VantaDCL_Print |"_s), 0) << "a card was printed";
    EXPECT_EQ(Steps::printedMarksByName().value(Steps::personName(2)), QString()) << "the restored record was marked";
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0078"_s}) << "Print with no card is told";
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// The same with the Backup copy of the card database unreadable (a folder in its place):
// the discard restores nothing and says so, and the card stays in the print window, as
// the files still hold what it shows.
TEST(DiscardJourney, ADiscardThatRestoredNothingLeavesTheWaitingCard)
{
    AssembledProgram run;
    SpreadList *grid = savedProject(run, u"Stuck"_s, 3);
    ASSERT_NE(grid, nullptr);
    Steps::editCellInPlace(*grid, Steps::rowNamed(*grid, Steps::personName(2)), kNameColumn, u"Renamed Two"_s);
    CVantaPrintDlg *window = leaveInPrintWindow(run, *grid, u"Renamed Two"_s);
    ASSERT_NE(window, nullptr);
    const QString backup = theVantaDB.m_backupDatabasePath;
    const QString kept = run.documents.path() + u"/kept.db"_s;
    ASSERT_TRUE(QFile::rename(backup, kept));
    ASSERT_TRUE(QDir().mkpath(backup + u"/inside"_s));

    EXPECT_TRUE(saveAndCancel(run));
    EXPECT_EQ(run.prompt.keys(), (QStringList{u"M0045"_s, u"M0124"_s}));
    EXPECT_EQ(window->grid()->rows(), 2) << "the card was taken out although nothing was discarded";
    EXPECT_TRUE(Steps::printedMarksByName().contains(u"Renamed Two"_s)) << "the session's rename is gone";

    ASSERT_TRUE(QDir(backup).removeRecursively());
    ASSERT_TRUE(QFile::rename(kept, backup));
    run.prompt.setAnswer(PromptButton::Ok);
    run.frame().close();
}

// A project never saved (its records imported in this session) with a card waiting in
// the print window: File → Save and the question's Cancel, which saves as OK does,
// discards nothing and leaves the card in the window (the Cancel took it out as a
// discard does). Print there prints it, once.
TEST(DiscardJourney, TheNeverSavedQuestionsCancelLeavesTheWaitingCard)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Fresh"_s, Steps::peopleCsv(3));
    ASSERT_NE(grid, nullptr);
    run.prompt.clear();
    CVantaPrintDlg *window = leaveInPrintWindow(run, *grid, Steps::personName(2));
    ASSERT_NE(window, nullptr);

    EXPECT_TRUE(saveAndCancel(run));
    EXPECT_EQ(run.prompt.keys(), QStringList{u"SAVE_QUESTION_NO_BACKUP"_s}) << "a discard was reported";
    ASSERT_EQ(window->grid()->rows(), 2) << "the card waiting in the print window was taken out";
    QStringList listed;
    for (int col = 3; col < window->grid()->cols(); ++col)
        listed << window->grid()->textMatrix(1, col);
    EXPECT_TRUE(listed.contains(Steps::personName(2))) << listed.join(u'|').toStdString();

    run.prompt.clear();
    ASSERT_TRUE(Steps::printInWindow(*window));
    EXPECT_EQ(run.prompt.keys(), QStringList());
    EXPECT_EQ(run.printers().journal().count(u"| VantaDCL_Print |"_s), 1) << "the card was not printed once";
    EXPECT_TRUE(Hands::waitFor([&] { return Steps::printedMarksByName().value(Steps::personName(2)) == u"*"_s; }))
        << "the printed record is not marked";
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A project opened and its session discarded before the Database tab was ever shown
// (a rectangle drawn on Home, Save, the Cancel button): the Database tab then lists its
// records and their commands are on.
TEST(DiscardJourney, ADiscardBeforeTheFirstRecordsVisitKeepsTheRecordsShown)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Desk"_s, Steps::peopleCsv(5)), nullptr);
    const QString projectFile = theVantaDB.m_projectFilePath;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kHomeTab));
    ASSERT_TRUE(Hands::click(run.ribbon(), kRectangle));
    CDView &view = run.program().design().view();
    const POINT card = view.cardOriginClient();
    Hands::drag(view.viewport(), QPoint(card.x + 60, card.y + 60), QPoint(card.x + 180, card.y + 140));
    run.prompt.clear();
    Steps::CancelAtTheQuestion question(run.prompt);
    {
        Prompts::ScopedService scoped(&question);
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    }
    EXPECT_TRUE(question.clicked);
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0045"_s});

    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    Steps::runEventsBriefly();
    SpreadList *grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    WidgetShot::save(&run.frame(), u"journey_discard_before_records_visit"_s);
    EXPECT_EQ(grid->rows(), 5 + 2) << "the records are not listed";
    // The pane shows the first record, and the preview its card.
    ProgramRecordPane &records = run.program().records();
    ASSERT_NE(records.fieldPane(), nullptr);
    EXPECT_EQ(records.fieldPane()->fieldGrid().textMatrix(1, 0), Steps::personName(1));
    EXPECT_FALSE(records.cardPreview().page(1).isNull()) << "no card preview";
    for (const int id : {kAddCard, kDeleteCard, kPrintRecords, kSetPrintedMark})
        EXPECT_TRUE(Steps::commandEnabled(run.ribbon(), id)) << "command " << id << " is off";
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// With the Database tab showing, a project picked from File → Recent Projects lists its
// records at once, with its record commands on, without leaving the tab.
TEST(DiscardJourney, AProjectOpenedFromRecentOnTheDatabaseTabListsItsRecords)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Alpha"_s, Steps::peopleCsv(4)), nullptr);
    const QString alpha = theVantaDB.m_projectFilePath;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_NE(Steps::projectWithRecords(run, u"Beta"_s, Steps::peopleCsv(7)), nullptr);
    ASSERT_EQ(Steps::recordGrid(run)->rows(), 7 + 2);

    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kRecentPage));
    auto *recent = qobject_cast<CBackStageRecent *>(run.ribbon().backstage()->page(kRecentPage));
    ASSERT_NE(recent, nullptr);
    QListWidget *list = recent->list();
    QListWidgetItem *item = nullptr;
    for (int i = 0; i < list->count(); ++i)
        if (QDir::cleanPath(list->item(i)->text()) == QDir::cleanPath(alpha))
            item = list->item(i);
    ASSERT_NE(item, nullptr) << "Alpha is not in the recent list";
    list->scrollToItem(item);
    const QPoint entry = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    ASSERT_TRUE(Hands::waitFor([&] {
        return g_docDevManager.m_open_state == CDocDevManager::Open && theVantaDB.m_projectFilePath == alpha;
    }));
    Steps::runEventsBriefly();
    EXPECT_EQ(run.ribbon().currentTabId(), kDatabaseTab) << "the Database tab is not showing";
    SpreadList *grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    WidgetShot::save(&run.frame(), u"journey_recent_on_database_tab"_s);
    EXPECT_EQ(namesShown(*grid), (QStringList{Steps::personName(1), Steps::personName(2), Steps::personName(3), Steps::personName(4)}));
    ProgramRecordPane &records = run.program().records();
    ASSERT_NE(records.fieldPane(), nullptr);
    EXPECT_EQ(records.fieldPane()->fieldGrid().textMatrix(1, 0), Steps::personName(1));
    EXPECT_FALSE(records.cardPreview().page(1).isNull()) << "no card preview";
    for (const int id : {kAddCard, kDeleteCard, kPrintRecords})
        EXPECT_TRUE(Steps::commandEnabled(run.ribbon(), id)) << "command " << id << " is off";
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

namespace {

// The save question answered with a click on its Cancel button and the discard report
// looked at as shown: where its OK button is, then a click on it.
class ReportAfterCancel : public TruthfulPrompt
{
public:
    ReportAfterCancel(RecordingPrompt &answers, const QString &shot) : m_answers(answers), m_shot(shot) {}
    QRect okOnScreen;
    QRect screen;

protected:
    PromptButton answer(const PromptRequest &request) override
    {
        m_answers.prompt(request);
        if (request.messageKey == u"M0045"_s) {
            Hands::whenModal("QMessageBox", [](QDialog &dialog) {
                QAbstractButton *cancel = static_cast<QMessageBox &>(dialog).button(QMessageBox::Cancel);
                if (cancel && cancel->isVisible())
                    QTest::mouseClick(cancel, Qt::LeftButton);
                else
                    dialog.reject();
            });
        } else if (request.messageKey == u"DISCARD_PRINTED_REPORT"_s) {
            Hands::whenModal("QMessageBox", [this](QDialog &dialog) {
                QAbstractButton *ok = static_cast<QMessageBox &>(dialog).button(QMessageBox::Ok);
                if (ok) {
                    okOnScreen = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
                    screen = dialog.screen()->availableGeometry();
                    WidgetShot::save(&dialog, m_shot);
                }
                if (ok && ok->isVisible())
                    QTest::mouseClick(ok, Qt::LeftButton);
                else
                    dialog.reject();
            });
        } else {
            return m_answers.prompt(request);
        }
        return MessageBoxPrompt().prompt(request);
    }

private:
    RecordingPrompt &m_answers;
    QString m_shot;
};

} // namespace

// A day's batch: 300 people imported after the last save and printed, then File → Exit
// and the Cancel button. The report of the cards whose records went keeps its OK button
// on the screen (one line per card made a box of thousands of pixels): it names the
// first cards and how many more there are, which the program log lists. In English as
// shown, and in Japanese as it would be shown.
TEST(DiscardJourney, TheReportOfADaysBatchKeepsItsOkButtonOnTheScreen)
{
    constexpr int kBatch = 300;
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jpn" : "eng");
        AssembledProgram run;
        ASSERT_TRUE(run.start());
        SpreadList *grid = Steps::projectWithRecords(run, u"Batch"_s, "NAME\nFirst\n");
        ASSERT_NE(grid, nullptr);
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
        const QString batch = run.documents.write(u"batch.csv"_s, Steps::peopleCsv(kBatch));
        ASSERT_TRUE(Steps::importText(run, batch, {u"NAME"_s}));
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        grid = Steps::recordGrid(run);
        ASSERT_EQ(grid->rows(), kBatch + 1 + 2);

        Steps::chooseRows(*grid, 3, kBatch + 2);
        CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
        ASSERT_NE(window, nullptr);
        {
            QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
            QTest::mouseClick(window->printButton(), Qt::LeftButton);
            ASSERT_TRUE(ended.wait(600000)) << "the batch did not finish printing";
            QApplication::processEvents();
        }
        ASSERT_TRUE(Hands::waitFor([&] { return Steps::printedMarksByName().value(Steps::personName(kBatch)) == u"*"_s; }));
        if (japanese)
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));

        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ReportAfterCancel boxes(run.prompt, u"journey_discard_report_300_%1"_s.arg(japanese ? u"jpn"_s : u"eng"_s));
        {
            Prompts::ScopedService scoped(&boxes);
            ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        }
        ASSERT_EQ(run.prompt.keys(), (QStringList{u"M0045"_s, u"DISCARD_PRINTED_REPORT"_s}));
        EXPECT_FALSE(run.frame().isVisible());
        ASSERT_FALSE(boxes.okOnScreen.isEmpty()) << "the report had no OK button";
        EXPECT_TRUE(boxes.screen.contains(boxes.okOnScreen))
            << "OK at " << boxes.okOnScreen.y() << ".." << boxes.okOnScreen.bottom() << ", the screen ends at "
            << boxes.screen.bottom();
        const QString report = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(report.contains(Steps::personName(1))) << "the first card is not named";
        EXPECT_TRUE(report.contains(QString::number(kBatch - 10))) << "no count of the cards not listed: " << report.toStdString();
        EXPECT_EQ(report.contains(u"ログ"_s), japanese) << report.toStdString();
        // The box says where the program log is, and it is there.
        EXPECT_TRUE(report.contains(Utils::ProgramLogPath())) << report.toStdString();
        EXPECT_TRUE(QFileInfo::exists(Utils::ProgramLogPath())) << Utils::ProgramLogPath().toStdString();
        // Every card in the program log.
        const QString log = run.printers().log();
        for (const int n : {1, kBatch / 2, kBatch})
            EXPECT_TRUE(log.contains(Steps::personName(n))) << Steps::personName(n).toStdString() << " is not in the log";
    }
}
