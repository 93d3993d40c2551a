// The printer choice of Print Cards as the operator meets it day after day: the list
// keeps one order for the same printers and remembered network printers, a network
// printer is listed last once a confirmed choice has remembered it, and the design's
// printer is the one shown first. A row clicked after a print is the next print's choice.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/OffGuiThread.h"
#include "foundation/SettingsFile.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printqueue/CPrintManager.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimerEvent>

#include <chrono>
#include <semaphore>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kPrintRecords = 2379, kExit = 57665, kCancel = 1593;
const QString kDesignPrinter = u"Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]"_s;
const QString kNetworkPrinter = u"Corvel VANTA-60 Card Printer (Network)  [Connection:(192.168.10.60)]"_s;

struct Offered
{
    QStringList entries;
    QString shown;
};

// Print Cards with one record chosen: what Select Printer lists and shows first; then
// Cancel, or Confirm on the design's printer.
Offered openPrinterChoice(AssembledProgram &run, SpreadList &grid, bool confirm)
{
    Offered offered;
    Steps::clickCell(grid, 2, 3);
    Hands::whenModal<CSelPrinterDlg>([&](CSelPrinterDlg &dialog) {
        QComboBox &printers = *dialog.printerList();
        for (int i = 0; i < printers.count(); ++i)
            offered.entries << printers.itemText(i);
        offered.shown = printers.currentText();
        if (confirm)
            QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        else
            QTest::mouseClick(ControlIds::find<QPushButton>(&dialog, kCancel), Qt::LeftButton);
    });
    EXPECT_TRUE(Hands::click(run.ribbon(), kPrintRecords));
    return offered;
}

// A click on a chosen row's cell sets the grid's deferred edit of that cell going, which
// comes due once the double-click time is out. Here that time is a minute long, so no
// step runs the edit by chance: it comes due exactly where the test says.
constexpr int kLongDoubleClick = 60000;

struct LongDoubleClick
{
    const int usual = QApplication::doubleClickInterval();
    LongDoubleClick() { QApplication::setDoubleClickInterval(kLongDoubleClick); }
    ~LongDoubleClick() { QApplication::setDoubleClickInterval(usual); }
};

// The double-click time runs out: the grid gets the timer events the event loop would give
// it (the view's auto-scroll of the press runs as long as its edit). False when no click
// set a timer going.
bool deferredEditComesDue(SpreadList &grid)
{
    bool due = false;
    for (const QAbstractEventDispatcher::TimerInfo &timer :
         QAbstractEventDispatcher::instance()->registeredTimers(&grid)) {
        if (timer.interval == kLongDoubleClick) {
            QTimerEvent event(timer.timerId);
            QCoreApplication::sendEvent(&grid, &event);
            due = true;
        }
    }
    QApplication::processEvents();
    return due;
}

} // namespace

// The operator clicks the chosen row's cell (the current cell) and prints; the print drops
// the choice. Whenever the grid's deferred edit of that click comes due — before Print
// Cards, while the printer is chosen, or after the print window closed — a click on the
// row afterwards chooses it, and the next Print Cards prints its record.
TEST(PrinterChoiceJourney, ARowClickedAfterAPrintIsTheNextPrintsChoice)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Again"_s, "NAME\nAda\nBob\n"), nullptr);
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList &grid = run.program().records().view()->page().grid();
    const LongDoubleClick longDoubleClick;
    enum Due { BeforePrintCards, WhileChoosingThePrinter, AfterThePrintWindowClosed };
    for (const Due due : {BeforePrintCards, WhileChoosingThePrinter, AfterThePrintWindowClosed}) {
        SCOPED_TRACE(due == BeforePrintCards          ? "due before Print Cards"
                     : due == WhileChoosingThePrinter ? "due while the printer is chosen"
                                                      : "due after the print window closed");
        run.prompt.clear();
        Steps::clickCell(grid, 2, 3);
        ASSERT_EQ(grid.GetSelectedRows(), QList<int>{2});
        Steps::clickCell(grid, 2, 3);
        if (due == BeforePrintCards) {
            ASSERT_TRUE(deferredEditComesDue(grid)) << "the clicks set no edit going";
            EXPECT_TRUE(grid.isEditing()) << "the clicked cell of the chosen row opened no editor";
        }
        bool dueInDialog = false;
        Hands::whenModal<CSelPrinterDlg>([&](CSelPrinterDlg &dialog) {
            if (due == WhileChoosingThePrinter)
                dueInDialog = deferredEditComesDue(grid);
            QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(Hands::click(run.ribbon(), kPrintRecords));
        auto *window = dynamic_cast<CVantaPrintDlg *>(run.program().printManager().manager()->currentPrintWindow());
        ASSERT_NE(window, nullptr);
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::clickId(*window, 2));
        ASSERT_FALSE(window->isVisible());
        EXPECT_TRUE(grid.GetSelectedRows().isEmpty()) << "the print keeps its choice";
        if (due == WhileChoosingThePrinter) {
            ASSERT_TRUE(dueInDialog) << "the clicks set no edit going";
        }
        if (due == AfterThePrintWindowClosed) {
            // The grid shows the records again, as the operator sees them before a click.
            ASSERT_TRUE(Hands::waitFor([&] { return grid.textMatrix(2, 3) == u"Ada"_s; }));
            ASSERT_TRUE(deferredEditComesDue(grid)) << "the clicks set no edit going";
        }
        EXPECT_FALSE(grid.isEditing()) << "an editor is left over a row no longer chosen";

        // Ada's row clicked: chosen, and Print Cards prints her card.
        Steps::clickCell(grid, 2, 3);
        ASSERT_EQ(grid.GetSelectedRows(), QList<int>{2}) << "the clicked row is not chosen";
        bool offered = false;
        Hands::whenModal<CSelPrinterDlg>([&](CSelPrinterDlg &dialog) {
            offered = true;
            QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(Hands::click(run.ribbon(), kPrintRecords));
        EXPECT_TRUE(offered) << "Print Cards offered no printer";
        EXPECT_EQ(run.prompt.keys(), QStringList{u"M0072"_s});
        // The print window holds her card alone (column 3 is NAME).
        const SpreadList &cards = *window->grid();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(cards.rows(), 2);
        EXPECT_EQ(cards.textMatrix(1, 3), u"Ada"_s);
        ASSERT_TRUE(Hands::clickId(*window, 2));
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

TEST(PrinterChoiceJourney, TheListKeepsItsOrderOpeningAfterOpeningAndAfterARestart)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Choice"_s, "NAME\nAda\nBob\n"), nullptr);
    const QString projectFile = theVantaDB.m_projectFilePath;
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList *grid = &run.program().records().view()->page().grid();
    run.prompt.clear();

    // Before any choice was confirmed: the SDK's devices in their own order.
    const Offered first = openPrinterChoice(run, *grid, false);
    ASSERT_TRUE(first.entries.contains(kNetworkPrinter)) << first.entries.join(u'\n').toStdString();
    EXPECT_NE(first.entries.last(), kNetworkPrinter);
    EXPECT_EQ(first.shown, kDesignPrinter);
    for (int again = 0; again < 2; ++again) {
        const Offered next = openPrinterChoice(run, *grid, false);
        EXPECT_EQ(next.entries, first.entries) << "opening " << again + 2;
        EXPECT_EQ(next.shown, kDesignPrinter);
    }

    // The design's printer confirmed: the network printer is remembered and listed last
    // from then on, the others in the order they had.
    const Offered confirmed = openPrinterChoice(run, *grid, true);
    EXPECT_EQ(confirmed.entries, first.entries);
    auto *window = dynamic_cast<CVantaPrintDlg *>(run.program().printManager().manager()->currentPrintWindow());
    ASSERT_NE(window, nullptr);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickId(*window, 2));
    QStringList remembered = first.entries;
    remembered.removeOne(kNetworkPrinter);
    remembered.append(kNetworkPrinter);
    for (int again = 0; again < 3; ++again) {
        const Offered next = openPrinterChoice(run, *grid, false);
        EXPECT_EQ(next.entries, remembered) << "opening " << again + 1 << " after the confirmed choice";
        EXPECT_EQ(next.shown, kDesignPrinter);
    }
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0072"_s}) << "only the print window's close asked";

    // The next day: the same list.
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    grid = &run.program().records().view()->page().grid();
    for (int again = 0; again < 2; ++again) {
        const Offered next = openPrinterChoice(run, *grid, false);
        EXPECT_EQ(next.entries, remembered) << "opening " << again + 1 << " after the restart";
        EXPECT_EQ(next.shown, kDesignPrinter);
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Confirm remembers the network printer in the settings file, which a busy disk makes
// slow to sync: the write runs off the window thread, and the window serves its events
// while it waits (the write goes on only once the window has served a call).
TEST(PrinterChoiceJourney, ConfirmWritesTheNetworkListWithTheWindowServed)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Remembered"_s, "NAME\nAda\n"), nullptr);
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList &grid = run.program().records().view()->page().grid();
    QThread *const window = QThread::currentThread();
    int writes = 0, writesOnTheWindow = 0;
    QList<bool> served;
    Utils::setSettingsWriteHookForTests([&] {
        ++writes;
        if (QThread::currentThread() == window) {
            ++writesOnTheWindow;
            return;
        }
        std::binary_semaphore letGo{0};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                served.append(OffGuiThread::waiting());
                letGo.release();
            },
            Qt::QueuedConnection);
        EXPECT_TRUE(letGo.try_acquire_for(std::chrono::seconds(20))) << "the window did not serve the call";
    });
    struct Unhook
    {
        ~Unhook() { Utils::setSettingsWriteHookForTests({}); }
    } unhook;
    openPrinterChoice(run, grid, true);
    EXPECT_EQ(writes, 1) << "the network list was not written once";
    EXPECT_EQ(writesOnTheWindow, 0) << "the settings file was written on the window thread";
    EXPECT_EQ(served, QList<bool>{true}) << "the window did not wait served for the write";
    EXPECT_TRUE(Utils::GetIniString(u"IPLIST"_s, u"IPLIST"_s, QString()).contains(u"192.168.10.60"_s))
        << "the network printer is not remembered";
    auto *printWindow = dynamic_cast<CVantaPrintDlg *>(run.program().printManager().manager()->currentPrintWindow());
    ASSERT_NE(printWindow, nullptr);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickId(*printWindow, 2));
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
