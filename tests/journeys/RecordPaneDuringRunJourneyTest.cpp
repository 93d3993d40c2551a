// The record pane while a printer works: the print's worker holds the printer library,
// which lays out the pane's card too, for as long as the printer or a busy disk keeps
// it, so a record clicked during a run is laid out off the window thread. Here the
// printer holds a card while the operator clicks every record: the pane shows each
// one's name and the same card it showed before the run, and the run ends with every
// card marked once released. A record changed while its card waits at the printer says
// so at once, and the run's end names the card printed with the values it was sent with;
// an edit that changed none of the values the card carries says nothing.

#include "AssembledProgram.h"
#include "RecordingPrompt.h"
#include "DatedLogs.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "tests/printer/PrinterHold.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CModifyCardDlg.h"
#include "database/ui/CardForm.h"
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
constexpr int kEditCard = 1168;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

// The four people chosen and printed on the VANTA-20, its first card held at the
// printer (the run's PrinterHold(1)): the print window once the printer has that card
// and the others wait, nullptr when a step failed. The boxes are recorded from the Print
// on, answered OK.
CVantaPrintDlg *fourPrintedWithTheFirstHeld(AssembledProgram &run, SpreadList &records)
{
    Steps::chooseRows(records, 2, kCards + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, u"Corvel VANTA-20 Card Printer"_s);
    if (!window || !Hands::waitFor([&] { return window->grid()->rows() == kCards + 1; }))
        return nullptr;
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    CPrintManager *manager = run.program().printManager().manager();
    const bool held = Hands::waitFor([&] { return Steps::cardsSentToPrinter(run) == 1 && manager->hasCardInRun(); });
    return held ? window : nullptr;
}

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
    CVantaPrintDlg *window = fourPrintedWithTheFirstHeld(run, *records);
    ASSERT_NE(window, nullptr);
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    CPrintManager *manager = run.program().printManager().manager();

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

// Edit Card on the fourth person while their card waits behind a held one: Modify with
// nothing changed told of a change, and the run's end named the card as printed before
// an edit, inviting a second card. Only a value the card carries that the record no
// longer holds is a change: told at once and named at the run's end.
TEST(RecordPaneDuringRunJourney, EditCardTellsOnlyAChangeOfAValueTheCardCarries)
{
    const struct
    {
        const char *name;
        QString typed; // empty: Modify with nothing changed
    } cases[] = {{"nothing changed", QString()}, {"the name corrected", u"Person-4 Corrected"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PrinterHold hold(1);
        Steps::StandingPrintClock clock;
        AssembledProgram run("PrintReads=2\n" + hold.keys(), clock);
        ASSERT_TRUE(run.start());
        SpreadList *records = Steps::projectWithRecords(run, u"Modified"_s, Steps::peopleCsv(kCards));
        ASSERT_NE(records, nullptr);
        const QString table = theVantaDB.m_tableName;
        CVantaPrintDlg *window = fourPrintedWithTheFirstHeld(run, *records);
        ASSERT_NE(window, nullptr);
        QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
        CPrintManager *manager = run.program().printManager().manager();

        const QString fourth = Steps::personName(4);
        Steps::clickCell(*records, Steps::rowNamed(*records, fourth), kNameColumn);
        bool modified = false;
        Hands::whenModal<CModifyCardDlg>([&](CModifyCardDlg &dialog) {
            if (!c.typed.isEmpty())
                Steps::editCellInPlace(*dialog.stringGrid(), CardForm::kFirstRow, CardForm::ValueCol, c.typed);
            modified = Hands::clickId(dialog, CModifyCardDlg::ModifyCloseId);
        });
        ASSERT_TRUE(Hands::click(run.ribbon(), kEditCard));
        ASSERT_TRUE(modified);
        const QString now = c.typed.isEmpty() ? fourth : c.typed;
        ASSERT_TRUE(Steps::printedMarksByName(table).contains(now)) << "Modify did not write the record";
        const bool changed = !c.typed.isEmpty();
        EXPECT_EQ(run.prompt.keys().contains(u"RECORD_CHANGED_CARD_SENT"_s), changed)
            << run.prompt.keys().join(u',').toStdString();

        hold.release();
        ASSERT_TRUE(ended.wait(60000)) << "the run did not end";
        ASSERT_TRUE(Steps::resultsRecorded(*manager));
        const QString named = Steps::boxText(run, u"PRINT_CARDS_PRINTED_BEFORE_EDIT"_s);
        EXPECT_EQ(named.contains(u"Record 4: "_s + fourth), changed)
            << run.prompt.keys().join(u',').toStdString() << ": " << named.toStdString();
        const QMap<QString, QString> marks = Steps::printedMarksByName(table);
        EXPECT_EQ(marks.value(now), u"*"_s);
        EXPECT_EQ(Steps::resultsLogged(printLogText(theVantaDB.projectFolder()), fourth), QStringList{u"SUCCECSS"_s});
        run.prompt.setAnswer(PromptButton::Cancel);
        run.frame().close();
    }
}
