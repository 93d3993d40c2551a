// The printer choice of Print Cards as the operator meets it day after day: the list
// keeps one order for the same printers and remembered network printers, a network
// printer is listed last once a confirmed choice has remembered it, and the design's
// printer is the one shown first.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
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

#include <QComboBox>
#include <QPushButton>
#include <QTest>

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

} // namespace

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
