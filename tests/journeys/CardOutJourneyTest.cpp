// A person's card that came out is printed from that moment, although the card database
// has not taken its mark yet (a slow disk, another program's transaction): a second
// print window listing the person, or Print Cards after the grid read its page again,
// sends no second card and says why. A Close Database while the mark waits keeps the
// card held as printed and names it, so no open or Print Cards after forgets it.

#include "AssembledProgram.h"
#include "DatedLogs.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"

#include "tests/printer/PrinterHold.h"

#include "database/CVantaDB.h"
#include "foundation/OffGuiThread.h"
#include "foundation/controls/ui/SpreadList.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kExit = 57665, kCloseDatabase = 1072, kClearPrintedMark = 1174;
constexpr int kNameColumn = 3;
constexpr uint32_t kPrinted = 0xC0F4FA;
const QString kSpooled = u"Corvel VANTA-31 Card Printer"_s;
const QString kDirect = u"Corvel VANTA-11 Card Printer"_s;

// The program's mark writer held at the commit of the record's first mark (its card's
// start) until let go: every later mark, the card's result's too, waits behind it.
class HeldMarks
{
public:
    HeldMarks(PrintResultRecorder &recorder, qint64 record) : m_state(std::make_shared<State>())
    {
        recorder.setBeforeCommitHook([state = m_state, record](const PrintedMarkWriter::Entry &entry) {
            if (entry.recordIndex != record)
                return;
            std::unique_lock lock(state->mutex);
            state->entered = true;
            state->changed.wait(lock, [&] { return state->letGo; });
        });
    }
    ~HeldMarks() { letGo(); }
    HeldMarks(const HeldMarks &) = delete;
    HeldMarks &operator=(const HeldMarks &) = delete;

    bool holding() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->entered && !m_state->letGo;
    }
    void letGo()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->letGo = true;
        }
        m_state->changed.notify_all();
    }
    // Let go from a call the window serves while it waits for the writer: the wait holds
    // the held commit, whatever else the program does.
    void letGoOnceTheWindowWaits() { post(m_state); }

private:
    struct State
    {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool letGo = false;
    };
    static void post(const std::shared_ptr<State> &state)
    {
        QTimer::singleShot(1, QCoreApplication::instance(), [state] {
            if (!OffGuiThread::waiting()) {
                post(state);
                return;
            }
            {
                std::lock_guard lock(state->mutex);
                state->letGo = true;
            }
            state->changed.notify_all();
        });
    }
    std::shared_ptr<State> m_state;
};

// The person's row clicked and Print Cards sent to the printer; its window, nullptr when
// it did not list the one card.
CVantaPrintDlg *listedIn(AssembledProgram &run, SpreadList &grid, const QString &name, const QString &printer)
{
    Steps::clickCell(grid, Steps::rowNamed(grid, name), kNameColumn);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, printer);
    if (!window || !Hands::waitFor([&] { return window->grid()->rows() == 2; }))
        return nullptr;
    return window;
}

// Print clicked in the window whose printer holds the card; once the card's start mark
// is held at its commit the printer lets the card out. True when the card came out and
// its result is recorded, its marks still held.
bool printedWithTheMarksHeld(AssembledProgram &run, CVantaPrintDlg &window, PrinterHold &hold, const HeldMarks &marks)
{
    QSignalSpy ended(window.engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    if (!Hands::waitFor([&] { return marks.holding(); })) {
        ADD_FAILURE() << "the card's start mark never reached its commit";
        return false;
    }
    hold.release();
    if (!ended.wait(30000)) {
        ADD_FAILURE() << "the printer's run did not end";
        return false;
    }
    CPrintManager &manager = *run.program().printManager().manager();
    return Hands::waitFor([&] { return manager.pendingResults() == 0; }) && marks.holding();
}

// The grid's page read again by a click on a column's heading.
void sortByName(SpreadList &grid)
{
    const QPoint heading = grid.cellRect(1, kNameColumn).center();
    QWidget *headingWidget = grid.childAt(heading);
    ASSERT_NE(headingWidget, nullptr);
    QTest::mouseClick(headingWidget, Qt::LeftButton, {}, headingWidget->mapFrom(&grid, heading));
    Steps::runEventsBriefly();
}

} // namespace

// Person-2 listed in the direct printer's window and in the spooled printer's; the card
// comes out of the first with its marks' commit held. Print in the second window sends
// nothing and tells M0001; after a heading click the row shows printed and Print Cards
// tells M0001. Once the commit goes, Person-2 is marked with one card and one entry.
TEST(CardOutJourney, ACardOutWithItsMarkUnwrittenIsNotPrintedAgain)
{
    PrinterHold hold(1);
    Steps::StandingPrintClock clock;
    AssembledProgram run(hold.keys(), clock);
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"CameOut"_s, Steps::peopleCsv(3));
    ASSERT_NE(grid, nullptr);
    const QString person = Steps::personName(2);
    const qint64 key = theVantaDB.GetRecordIndex(Steps::rowNamed(*grid, person));
    HeldMarks marks(run.program().printManager().manager()->recorder(), key);
    run.prompt.setAnswer(PromptButton::Ok);

    CVantaPrintDlg *first = listedIn(run, *grid, person, kDirect);
    ASSERT_NE(first, nullptr);
    CVantaPrintDlg *second = listedIn(run, *grid, person, kSpooled);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    ASSERT_TRUE(printedWithTheMarksHeld(run, *first, hold, marks));
    EXPECT_EQ(Steps::printedMarksByName().value(person), QString()) << "the mark was not held";

    run.prompt.clear();
    QTest::mouseClick(second->printButton(), Qt::LeftButton);
    EXPECT_TRUE(Hands::waitFor([&] { return run.prompt.keys().contains(u"M0001"_s); }))
        << run.prompt.keys().join(u',').toStdString();
    EXPECT_EQ(Steps::cardsSentToPrinter(run), 1) << "the second window printed the person again";

    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    sortByName(*grid);
    EXPECT_EQ(grid->GetRowBackColor(Steps::rowNamed(*grid, person)), kPrinted) << "the card out shows unprinted";
    EXPECT_EQ(Steps::printCardsOf(run, *grid, person), QStringList{u"M0001"_s});
    ASSERT_TRUE(marks.holding()) << "the journey's steps did not all meet the held commit";

    marks.letGo();
    ASSERT_TRUE(Steps::resultsRecorded(*run.program().printManager().manager()));
    EXPECT_EQ(Steps::printedMarksByName().value(person), u"*"_s);
    EXPECT_EQ(Steps::cardsSentToPrinter(run), 1);
    EXPECT_EQ(Steps::resultsLogged(printLogText(theVantaDB.projectFolder()), person), QStringList{u"SUCCECSS"_s});
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());
}

// The card out, its marks' commit held, then Close Database: the close lets the commit
// under way finish (the card's start mark) and holds the result's mark waiting behind
// it, named in one box. The program started again and the project opened names the
// card once more; Print Cards tells M0001; Clear Printed Mark, then Print Cards prints the person
// once more, and only once.
TEST(CardOutJourney, CloseDatabaseHoldsACardWhoseMarkWaitsAndNamesIt)
{
    PrinterHold hold(1);
    Steps::StandingPrintClock clock;
    AssembledProgram run(hold.keys(), clock);
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Closing"_s, Steps::peopleCsv(3));
    ASSERT_NE(grid, nullptr);
    const QString projectFile = theVantaDB.m_projectFilePath;
    const QString person = Steps::personName(2);
    const qint64 key = theVantaDB.GetRecordIndex(Steps::rowNamed(*grid, person));
    HeldMarks marks(run.program().printManager().manager()->recorder(), key);
    run.prompt.setAnswer(PromptButton::Ok);
    CVantaPrintDlg *window = listedIn(run, *grid, person, kDirect);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(printedWithTheMarksHeld(run, *window, hold, marks));

    run.prompt.clear();
    marks.letGoOnceTheWindowWaits();
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    ASSERT_TRUE(Hands::click(run.ribbon(), kCloseDatabase));
    EXPECT_FALSE(theVantaDB.cardDatabase().isOpen());
    EXPECT_EQ(run.prompt.keys(), (QStringList{u"M0054"_s, u"PRINT_MARK_NOT_SAVED"_s}));
    EXPECT_TRUE(Steps::boxText(run, u"PRINT_MARK_NOT_SAVED"_s).contains(person))
        << Steps::boxText(run, u"PRINT_MARK_NOT_SAVED"_s).toStdString();

    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(run.start());
    Steps::answerTheChooser(false);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(theVantaDB.m_projectFilePath, projectFile) << run.prompt.keys().join(u',').toStdString();
    EXPECT_TRUE(run.prompt.keys().contains(u"CARDS_AT_PRINTER_AT_OPEN"_s) ||
                run.prompt.keys().contains(u"CARDS_PRINTED_MARKED_AT_OPEN"_s))
        << run.prompt.keys().join(u',').toStdString();
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Steps::printCardsOf(run, *grid, person), QStringList{u"M0001"_s}) << "the held card could print again";

    Steps::clickCell(*grid, Steps::rowNamed(*grid, person), kNameColumn);
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kClearPrintedMark));
    window = listedIn(run, *grid, person, kDirect);
    ASSERT_NE(window, nullptr) << run.prompt.keys().join(u',').toStdString();
    ASSERT_TRUE(Steps::printInWindow(*window));
    EXPECT_EQ(Steps::printedMarksByName().value(person), u"*"_s);
    EXPECT_EQ(Steps::cardsSentToPrinter(run), 2);
    EXPECT_EQ(Steps::resultsLogged(printLogText(theVantaDB.projectFolder()), person),
              (QStringList{u"SUCCECSS"_s, u"SUCCECSS"_s}));
    EXPECT_EQ(Steps::printCardsOf(run, *grid, person), QStringList{u"M0001"_s});
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());
}
