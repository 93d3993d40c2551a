// Mark as Printed on a person whose card a spooled printer already has: the card goes on
// with its run. It comes out once, its result has one print log entry, it leaves the
// list of cards at a printer, and the run's end names it as printed although it was
// marked by hand. Clear Printed Mark leaves a card at a printer to its run, and takes a
// card still waiting out of its queue with a box that names it.

#include "AssembledProgram.h"
#include "DatedLogs.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "tests/printer/PrinterHold.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/ProgramPrintManager.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kSetPrintedMark = 1173, kClearPrintedMark = 1174;
constexpr int kNameColumn = 3;

} // namespace

TEST(HandMarkJourney, ACardTheSpooledPrinterHasMarkedByHandComesOutOnceAndIsNamed)
{
    PrinterHold hold(1);
    Steps::StandingPrintClock clock;
    AssembledProgram run("PrintReads=2\n" + hold.keys(), clock);
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Hand"_s, Steps::peopleCsv(2));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    const QString folder = theVantaDB.projectFolder();
    const QString printer = u"Corvel VANTA-31 Card Printer"_s;
    const QString person = Steps::personName(1);

    CVantaPrintDlg *window = Steps::printWithFirstCardHeld(run, *records, 1, 1, printer);
    ASSERT_NE(window, nullptr);
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    ASSERT_NE(window->engine()->GetSpoolJob(), nullptr) << "the card is not held at SPOOL";

    Steps::clickCell(*records, Steps::rowNamed(*records, person), kNameColumn);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSetPrintedMark));
    ASSERT_EQ(Steps::printedMarksByName(table).value(person), u"*"_s);
    EXPECT_NE(window->engine()->GetSpoolJob(), nullptr) << "the card left its run";

    hold.release();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(60000)) << "the run did not end";
    ASSERT_TRUE(Steps::resultsRecorded(*run.program().printManager().manager()));
    EXPECT_EQ(Steps::cardsSentToPrinter(run), 1);
    EXPECT_EQ(Steps::printedMarksByName(table).value(person), u"*"_s);
    EXPECT_EQ(Steps::resultsLogged(printLogText(folder), person), QStringList{u"SUCCECSS"_s});
    const QString named = Steps::boxText(run, u"PRINT_CARDS_MARKED_BY_HAND"_s);
    EXPECT_TRUE(named.contains(u"Record 1: "_s + person) && named.contains(printer))
        << run.prompt.keys().join(u',').toStdString() << ": " << named.toStdString();
    EXPECT_FALSE(QFileInfo::exists(theVantaDB.handedCardsPath())) << "the card was left on the list";
}

// Two people sent to a VANTA-20, the first card held at the printer, the second waiting;
// Clear Printed Mark on both. The box names the waiting card with its printer and Print
// Cards; released, the run prints the first card alone, marked and logged once. Print
// Cards then sends the second, which prints once.
TEST(HandMarkJourney, ClearPrintedMarkTakesOutOnlyTheWaitingCardAndNamesIt)
{
    PrinterHold hold(1);
    Steps::StandingPrintClock clock;
    AssembledProgram run("PrintReads=2\n" + hold.keys(), clock);
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Clear"_s, Steps::peopleCsv(2));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    const QString folder = theVantaDB.projectFolder();
    const QString printer = u"Corvel VANTA-20 Card Printer"_s;
    const QString first = Steps::personName(1), second = Steps::personName(2);

    CVantaPrintDlg *window = Steps::printWithFirstCardHeld(run, *records, 1, 2, printer);
    ASSERT_NE(window, nullptr);
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    CPrintManager *manager = run.program().printManager().manager();

    Steps::chooseRows(*records, Steps::rowNamed(*records, first), Steps::rowNamed(*records, second));
    run.prompt.clear();
    ASSERT_TRUE(Hands::click(run.ribbon(), kClearPrintedMark));
    const QString told = Steps::boxText(run, u"CLEARED_CARDS_TAKEN_OUT"_s);
    EXPECT_TRUE(told.contains(u"Record 2: "_s + second) && told.contains(printer) && told.contains(u"Print Cards"_s))
        << run.prompt.keys().join(u',').toStdString() << ": " << told.toStdString();
    EXPECT_FALSE(told.contains(first)) << "the card at the printer was named as taken out";

    hold.release();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(60000)) << "the run did not end";
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    EXPECT_EQ(Steps::cardsSentToPrinter(run), 1);
    QMap<QString, QString> marks = Steps::printedMarksByName(table);
    EXPECT_EQ(marks.value(first), u"*"_s);
    EXPECT_EQ(marks.value(second), QString());
    EXPECT_EQ(Steps::resultsLogged(printLogText(folder), first), QStringList{u"SUCCECSS"_s});
    EXPECT_TRUE(Steps::resultsLogged(printLogText(folder), second).isEmpty());

    // Sent again, it prints once.
    Steps::clickCell(*records, Steps::rowNamed(*records, second), kNameColumn);
    CVantaPrintDlg *again = Steps::printChosenRecords(run, printer);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return again->grid()->rows() == 2; }));
    ASSERT_TRUE(Steps::printInWindow(*again));
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    EXPECT_EQ(Steps::cardsSentToPrinter(run), 2);
    EXPECT_EQ(Steps::printedMarksByName(table).value(second), u"*"_s);
    EXPECT_EQ(Steps::resultsLogged(printLogText(folder), second), QStringList{u"SUCCECSS"_s});
}
