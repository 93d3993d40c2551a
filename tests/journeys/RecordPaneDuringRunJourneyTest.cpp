// The record pane while a printer works: the print's worker holds the printer library,
// which lays out the pane's card too, for as long as the printer or a busy disk keeps
// it, so a record clicked during a run is laid out off the window thread. Here the
// printer holds a card while the operator clicks every record: the pane shows each
// one's name and the same card it showed before the run, and the run ends with every
// card marked once released. A record changed while its card waits at the printer says
// so at once, and the run's end names the card printed with the values it was sent with.

#include "AssembledProgram.h"
#include "RecordingPrompt.h"
#include "DatedLogs.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "tests/printer/PrinterHold.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "foundation/controls/ui/SpreadList.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QImage>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kCards = 4;
constexpr int kNameColumn = 3;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

} // namespace

TEST(RecordPaneDuringRunJourney, ARecordClickedWhileThePrinterHoldsACardShowsItsOwnCard)
{
    PrinterHold hold(2);
    Steps::StandingPrintClock clock;
    AssembledProgram run("PrintReads=2\n" + hold.keys(), clock);
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Pane"_s, Steps::peopleCsv(kCards));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    CVantaDBPaneDlg *pane = run.program().records().fieldPane();
    ASSERT_NE(pane, nullptr);
    const auto paneName = [&] { return pane->fieldGrid().textMatrix(1, 0); };

    // Each person's card as a click on their row shows it before the run.
    QMap<QString, QImage> cards;
    for (int n = 1; n <= kCards; ++n) {
        const QString person = Steps::personName(n);
        Steps::clickCell(*records, Steps::rowNamed(*records, person), kNameColumn);
        // The name shows at once from the grid; the card follows from the pane's worker.
        ASSERT_TRUE(Hands::waitFor(
            [&] { return paneName() == person && theVantaDB.showsIdle() && !pane->shownPreview(0).isNull(); }))
            << person.toStdString();
        cards.insert(person, pane->shownPreview(0));
    }
    ASSERT_NE(cards.value(Steps::personName(1)), cards.value(Steps::personName(2)))
        << "the preview does not tell the people apart";

    Steps::chooseRows(*records, 2, kCards + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == kCards + 1; }));
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    CPrintManager *manager = run.program().printManager().manager();
    const auto sent = [&] { return Steps::cardsSentToPrinter(run); };
    ASSERT_TRUE(Hands::waitFor([&] { return sent() == 2 && manager->hasCardInRun(); })) << sent() << " cards sent";
    ASSERT_TRUE(run.program().printManager().printWorkerRunning());

    for (int n = kCards; n >= 1; --n) {
        const QString person = Steps::personName(n);
        SCOPED_TRACE(person.toStdString());
        Steps::clickCell(*records, Steps::rowNamed(*records, person), kNameColumn);
        EXPECT_TRUE(Hands::waitFor([&] { return paneName() == person && pane->shownPreview(0) == cards.value(person); }))
            << "the pane shows " << paneName().toStdString();
    }
    EXPECT_EQ(sent(), 2) << "the held card let the run go on";
    WidgetShot::save(&run.frame(), u"record_pane_during_run"_s);

    hold.release();
    ASSERT_TRUE(ended.wait(60000)) << "the run did not end";
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    const QMap<QString, QString> marks = Steps::printedMarksByName(table);
    ASSERT_EQ(marks.size(), kCards);
    for (int n = 1; n <= kCards; ++n)
        EXPECT_EQ(marks.value(Steps::personName(n)), u"*"_s) << Steps::personName(n).toStdString();
}

// Four cards to a VANTA-20, the first held at the printer; meanwhile the fourth person's
// name is corrected in place in the grid. The edit goes ahead and its box says the card
// prints the values it was sent with. Released, the run prints all four, and its end
// names the fourth card as printed with other values than the record holds now, with
// Clear Printed Mark as the way to print the corrected card; no other card is named.
TEST(RecordPaneDuringRunJourney, ARecordChangedWhileItsCardWaitsIsNamedAtTheRunsEnd)
{
    PrinterHold hold(1);
    Steps::StandingPrintClock clock;
    AssembledProgram run("PrintReads=2\n" + hold.keys(), clock);
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Edited"_s, Steps::peopleCsv(kCards));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    const QString printer = u"Corvel VANTA-20 Card Printer"_s;
    Steps::chooseRows(*records, 2, kCards + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, printer);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == kCards + 1; }));
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    CPrintManager *manager = run.program().printManager().manager();
    ASSERT_TRUE(Hands::waitFor([&] { return Steps::cardsSentToPrinter(run) == 1 && manager->hasCardInRun(); }));

    const QString fourth = Steps::personName(4);
    const QString corrected = u"Person-4 Corrected"_s;
    Steps::editCellInPlace(*records, Steps::rowNamed(*records, fourth), kNameColumn, corrected);
    EXPECT_EQ(Steps::printedMarksByName(table).value(corrected, u"none"_s), QString()) << "the edit did not go ahead";
    const QString told = Steps::boxText(run, u"RECORD_CHANGED_CARD_SENT"_s);
    EXPECT_TRUE(told.contains(u"Record 4: "_s + fourth) && told.contains(printer)
                && told.contains(u"prints the values it was sent with"_s))
        << run.prompt.keys().join(u',').toStdString() << ": " << told.toStdString();
    EXPECT_EQ(run.prompt.keys(), QStringList{u"RECORD_CHANGED_CARD_SENT"_s}) << "a card not sent was told";

    hold.release();
    ASSERT_TRUE(ended.wait(60000)) << "the run did not end";
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    const QString named = Steps::boxText(run, u"PRINT_CARDS_PRINTED_BEFORE_EDIT"_s);
    EXPECT_TRUE(named.contains(u"Record 4: "_s + fourth) && named.contains(u"Clear Printed Mark"_s))
        << run.prompt.keys().join(u',').toStdString() << ": " << named.toStdString();
    for (int n = 1; n < 4; ++n)
        EXPECT_FALSE(named.contains(Steps::personName(n))) << n;
    const QMap<QString, QString> marks = Steps::printedMarksByName(table);
    EXPECT_EQ(marks.value(corrected), u"*"_s);
    EXPECT_EQ(Steps::resultsLogged(printLogText(theVantaDB.projectFolder()), fourth), QStringList{u"SUCCECSS"_s});
}
