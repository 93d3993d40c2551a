// Delete Card and the cards of the records it would take: a record whose card waits at
// a printer keeps the whole choice from the delete, one box names the card, its printer
// and the Print Queue, and the card prints once. With nothing in print the delete goes
// ahead and the row above the deleted one becomes the current row. A newcomer that Add
// Card gives a deleted person's key starts unprinted: it prints and is marked.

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

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDeleteCard = 1167;
constexpr int kNameColumn = 3;
constexpr uint32_t kPrinted = 0xC0F4FA;

} // namespace

// Two people sent to a VANTA-20, the first card held at the printer, the second waiting.
// Delete Card on the second and third people: no question, nothing deleted, and the box
// names the waiting card with its printer and the Print Queue, not the third person.
// Released, the run prints each card once. Then Delete Card on the third person alone
// deletes it, and the row above it is the current row.
TEST(DeleteCardJourney, ARecordWhoseCardWaitsKeepsTheWholeChoiceAndItsCardPrintsOnce)
{
    PrinterHold hold(1);
    Steps::StandingPrintClock clock;
    AssembledProgram run("PrintReads=2\n" + hold.keys(), clock);
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Desk"_s, Steps::peopleCsv(4));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    const QString folder = theVantaDB.projectFolder();
    const QString printer = u"Corvel VANTA-20 Card Printer"_s;
    const auto rowOf = [&](int person) { return Steps::rowNamed(*records, Steps::personName(person)); };

    CVantaPrintDlg *window = Steps::printWithFirstCardHeld(run, *records, 1, 2, printer);
    ASSERT_NE(window, nullptr);
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    CPrintManager *manager = run.program().printManager().manager();

    Steps::chooseRows(*records, rowOf(2), rowOf(3));
    ASSERT_EQ(records->GetSelectedRows(), (QList<int>{rowOf(2), rowOf(3)}));
    run.prompt.clear();
    ASSERT_TRUE(Hands::click(run.ribbon(), kDeleteCard));
    ASSERT_EQ(run.prompt.keys(), QStringList{u"CARDS_AT_PRINTER_NOT_DELETED"_s}) << "the delete was asked or told otherwise";
    const QString box = Steps::boxText(run, u"CARDS_AT_PRINTER_NOT_DELETED"_s);
    EXPECT_TRUE(box.contains(u"Record 2: "_s + Steps::personName(2)) && box.contains(printer)
                && box.contains(u"Print Queue"_s))
        << box.toStdString();
    EXPECT_FALSE(box.contains(Steps::personName(3))) << box.toStdString();
    EXPECT_EQ(Steps::printedMarksByName(table).size(), 4) << "a record was deleted";
    EXPECT_GE(rowOf(3), 2);

    hold.release();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(60000)) << "the run did not end";
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    EXPECT_EQ(Steps::cardsSentToPrinter(run), 2);
    const QMap<QString, QString> marks = Steps::printedMarksByName(table);
    const QString printLog = printLogText(folder);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(marks.value(Steps::personName(n)), u"*"_s) << n;
        EXPECT_EQ(Steps::resultsLogged(printLog, Steps::personName(n)), QStringList{u"SUCCECSS"_s}) << n;
    }

    // Nothing in print any more.
    const int third = rowOf(3);
    Steps::clickCell(*records, third, kNameColumn);
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kDeleteCard));
    ASSERT_EQ(rowOf(3), -1) << "the record was not deleted: " << run.prompt.keys().join(u',').toStdString();
    EXPECT_EQ(Steps::printedMarksByName(table).size(), 3);
    EXPECT_EQ(records->row(), third - 1);
    EXPECT_EQ(records->textMatrix(records->row(), kNameColumn), Steps::personName(2));
}

// The person of the largest key printed and marked, then deleted; Add Card gives the
// newcomer that key. The newcomer's row shows unprinted, Print Cards offers the printer
// (no "already printed"), and its card prints and marks it: each of the two people has
// one entry in the print log.
TEST(DeleteCardJourney, ANewcomerGivenADeletedPersonsKeyPrintsAndIsMarked)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Keys"_s, Steps::peopleCsv(3));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    const QString folder = theVantaDB.projectFolder();
    const QString printer = u"Corvel VANTA-31 Card Printer"_s;
    const QString deleted = Steps::personName(3);
    const QString newcomer = u"Newcomer"_s;
    run.prompt.setAnswer(PromptButton::Ok);

    const auto print = [&](const QString &name) {
        Steps::clickCell(*records, Steps::rowNamed(*records, name), kNameColumn);
        CVantaPrintDlg *window = Steps::printChosenRecords(run, printer);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == 2; }));
        ASSERT_TRUE(Steps::printInWindow(*window));
        ASSERT_TRUE(Steps::resultsRecorded(*run.program().printManager().manager()));
    };
    ASSERT_NO_FATAL_FAILURE(print(deleted));
    ASSERT_EQ(Steps::printedMarksByName(table).value(deleted), u"*"_s);
    const qint64 key = theVantaDB.GetRecordIndex(Steps::rowNamed(*records, deleted));

    Steps::clickCell(*records, Steps::rowNamed(*records, deleted), kNameColumn);
    ASSERT_TRUE(Hands::click(run.ribbon(), kDeleteCard));
    ASSERT_EQ(Steps::rowNamed(*records, deleted), -1) << "the record was not deleted";
    ASSERT_TRUE(Steps::addCard(run, newcomer)) << "the form took no name";
    ASSERT_TRUE(Hands::waitFor([&] { return Steps::rowNamed(*records, newcomer) >= 2; }));
    ASSERT_EQ(theVantaDB.GetRecordIndex(Steps::rowNamed(*records, newcomer)), key) << "the newcomer has another key";
    EXPECT_NE(records->GetRowBackColor(Steps::rowNamed(*records, newcomer)), kPrinted);

    run.prompt.clear();
    ASSERT_NO_FATAL_FAILURE(print(newcomer));
    EXPECT_FALSE(run.prompt.keys().contains(u"M0001"_s)) << run.prompt.keys().join(u',').toStdString();
    const QMap<QString, QString> marks = Steps::printedMarksByName(table);
    EXPECT_EQ(marks.value(newcomer), u"*"_s);
    EXPECT_FALSE(marks.contains(deleted));
    const QString printLog = printLogText(folder);
    EXPECT_EQ(Steps::resultsLogged(printLog, deleted), QStringList{u"SUCCECSS"_s});
    EXPECT_EQ(Steps::resultsLogged(printLog, newcomer), QStringList{u"SUCCECSS"_s});
    EXPECT_EQ(Steps::cardsSentToPrinter(run), 2);
}
