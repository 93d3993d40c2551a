// A printer that stops in the middle of a run: its hopper runs empty, a card jams, it
// goes offline. Every card's record ends as the printer left it: the cards that came
// out marked with one SUCCESS entry each, the ones that did not unmarked with a FAIL
// entry, none left PRINTING or SPOOL, and File → Exit closes the program once the boxes
// are answered. Each printer is paced by its status reads on a clock that stands still.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "DatedLogs.h"
#include "RecordingPrompt.h"
#include "TruthfulPrompt.h"
#include "TempFolder.h"

#include "tests/printer/PrinterHold.h"

#include "database/CVantaDB.h"
#include "database/HandedCardsFile.h"
#include "database/ui/CBackupDlg.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBar.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kExit = 57665;
constexpr int kCards = 4;
constexpr int kNameColumn = 3;

struct Model
{
    const char *family;
    QString printer;
    // The VANTA family reads its empty hopper in the state check before a card: the
    // run stops there, no card is handed over in vain, and its box has no Retry.
    bool handsOverInVain = true;
    // The box of a card that failed at the printer offers Retry: the spooled models'.
    // The direct model's worker waits at a box of OK alone, which ends the run.
    bool offersRetry = true;
};

const QString kDirect = u"Corvel VANTA-11 Card Printer"_s;

// One spooled model of each family, and the model that prints each card directly.
const Model kModels[] = {
    {"VANTA", u"Corvel VANTA-20 Card Printer"_s, false, false}, {"VANTA31", u"Corvel VANTA-31 Card Printer"_s},
    {"VANTA32", u"Corvel VANTA-32 Card Printer"_s},             {"VANTA71", u"Corvel VANTA-71 Card Printer"_s},
    {"VANTA60", u"Corvel VANTA-60 Card Printer"_s},             {"direct", kDirect, true, false},
};

// The printer error box answered as the operator does at the printer: cards put in the
// hopper, then Retry where the box offers it, else its OK.
class RefillAtTheBox : public TruthfulPrompt
{
public:
    RefillAtTheBox(RecordingPrompt &answers, QString refill) : m_answers(answers), m_refill(std::move(refill)) {}
    std::atomic<int> boxes{0};

protected:
    PromptButton answer(const PromptRequest &request) override { return m_answers.prompt(request); }
    PromptButton answerPrinterError(const PrinterErrorRequest &request) override
    {
        QFile file(m_refill);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("10");
        file.close();
        ++boxes;
        m_answers.printerError(request);
        return request.retry ? PromptButton::Ok : PromptButton::Cancel;
    }

private:
    RecordingPrompt &m_answers;
    QString m_refill;
};

struct Outcome
{
    QMap<QString, QString> marks;
    QString printLog;
    QStringList keys;
    // Each box's text as the operator reads it, by its key (the last of a key).
    QMap<QString, QString> texts;
    int printerBoxes = 0;
};

// A project of four people printed on the printer, the printer error box answered with
// answer; then what the operator does next, if anything; File → Exit at the end. The
// marks, the print log and the boxes.
using NextSteps = std::function<void(AssembledProgram &, SpreadList &)>;
void printFour(const QString &printer, const QByteArray &keys, PromptButton answer, Outcome &out,
               PromptService *atTheBox = nullptr, const NextSteps &next = {},
               const std::function<void(PrintResultRecorder &)> &beforePrint = {})
{
    Steps::StandingPrintClock clock;
    AssembledProgram run(keys, clock);
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Stops"_s, Steps::peopleCsv(kCards));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    const QString folder = theVantaDB.projectFolder();
    Steps::chooseRows(*records, 2, kCards + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, printer);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == kCards + 1; }));
    run.prompt.clear();
    run.prompt.setAnswer(answer);
    if (beforePrint)
        beforePrint(run.program().printManager().manager()->recorder());
    std::optional<Prompts::ScopedService> box;
    if (atTheBox)
        box.emplace(atTheBox);
    ASSERT_TRUE(Steps::printInWindow(*window)) << "the run did not end";
    CPrintManager *manager = run.program().printManager().manager();
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    QApplication::processEvents();
    EXPECT_FALSE(manager->hasPrintingJob()) << "a card stays PRINTING after its worker";
    EXPECT_FALSE(manager->hasCardInRun()) << "a card stays at the printer after its worker";
    if (next)
        next(run, *records);
    box.reset();
    out.marks = Steps::printedMarksByName(table);
    out.printLog = printLogText(folder);
    out.keys = run.prompt.keys();
    for (const PromptRequest &request : run.prompt.requests())
        out.texts.insert(request.messageKey, Utils::PromptText(request));
    out.printerBoxes = int(run.prompt.printerErrors().size());

    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    EXPECT_FALSE(run.prompt.keys().contains(u"M0046"_s)) << "Exit refused: a card still in a run";
    EXPECT_FALSE(run.frame().isVisible()) << "File → Exit did not close the program";
}

void expectCards(const Outcome &run, const QList<int> &printed, const QList<int> &failed)
{
    for (int n = 1; n <= kCards; ++n) {
        const QString person = Steps::personName(n);
        SCOPED_TRACE(person.toStdString());
        if (printed.contains(n)) {
            EXPECT_EQ(run.marks.value(person), u"*"_s);
            EXPECT_EQ(Steps::resultsLogged(run.printLog, person), QStringList{u"SUCCECSS"_s});
        } else {
            // A failed card has its FAIL entry; one never handed over left the queue with
            // the box and has none.
            EXPECT_EQ(run.marks.value(person), QString()) << "a card that never came out is marked";
            EXPECT_EQ(Steps::resultsLogged(run.printLog, person),
                      failed.contains(n) ? QStringList{u"FAIL"_s} : QStringList()) << run.printLog.toStdString();
        }
    }
}

} // namespace

// Two cards in the hopper, four records, the box answered with Cancel: the two cards
// that came out are marked and logged, the third, whose hand-over failed, is unmarked
// with a FAIL entry; the fourth was never handed over and leaves the queue, named.
TEST(PrinterStopsJourney, AnEmptyHopperSettlesEveryCard)
{
    for (const Model &model : kModels) {
        SCOPED_TRACE(model.family);
        Outcome run;
        printFour(model.printer, "Hopper=2\n", PromptButton::Cancel, run);
        if (HasFatalFailure())
            return;
        EXPECT_GE(run.printerBoxes, 1) << "the empty hopper was not told";
        EXPECT_FALSE(run.keys.contains(u"PRINT_CARDS_UNTOLD"_s));
        expectCards(run, {1, 2}, model.handsOverInVain ? QList<int>{3} : QList<int>{});
        // OK at the direct model's box ends its run, as Cancel at a spooled model's does:
        // the card it never took is named.
        if (model.printer == kDirect || model.offersRetry) {
            const QString named = run.texts.value(u"PRINT_CARDS_NOT_PRINTED_AT_BOX"_s);
            EXPECT_TRUE(named.contains(Steps::personName(4)) && !named.contains(Steps::personName(3)))
                << run.keys.join(u',').toStdString() << ": " << named.toStdString();
        }
    }
}

// The same hopper refilled at the box, then Retry: all four cards come out, each marked
// and logged once as printed; the failed hand-over's entry stays in the log.
TEST(PrinterStopsJourney, ARefilledHopperAndRetryPrintEveryCard)
{
    for (const Model &model : kModels) {
        if (!model.offersRetry)
            continue;
        SCOPED_TRACE(model.family);
        TempFolder refill;
        const QString file = refill.file(u"refill"_s);
        RecordingPrompt answers;
        RefillAtTheBox atTheBox(answers, file);
        Outcome run;
        printFour(model.printer, "Hopper=2\nHopperRefill=" + QFile::encodeName(file) + "\n", PromptButton::Ok, run,
                  &atTheBox);
        if (HasFatalFailure())
            return;
        EXPECT_GE(atTheBox.boxes.load(), 1);
        for (int n = 1; n <= kCards; ++n) {
            const QString person = Steps::personName(n);
            SCOPED_TRACE(person.toStdString());
            EXPECT_EQ(run.marks.value(person), u"*"_s);
            EXPECT_EQ(Steps::resultsLogged(run.printLog, person).count(u"SUCCECSS"_s), 1) << run.printLog.toStdString();
        }
    }
}

// The direct model's empty hopper: its worker waits at a box of OK alone. The operator
// refills the hopper and clicks OK, which ends the run: the two cards that came out
// are marked, the third is unmarked with its FAIL entry, the fourth left the queue. A
// second Print Cards of the two left prints them, each then marked and logged printed.
TEST(PrinterStopsJourney, TheDirectModelsOkEndsTheRunAndASecondPrintCardsPrintsTheRest)
{
    TempFolder refill;
    const QString file = refill.file(u"refill"_s);
    RecordingPrompt answers;
    RefillAtTheBox atTheBox(answers, file);
    QList<PrinterErrorRequest> boxes;
    QStringList afterFirstRun;
    Outcome run;
    printFour(kDirect, "Hopper=2\nHopperRefill=" + QFile::encodeName(file) + "\n", PromptButton::Ok, run, &atTheBox,
              [&](AssembledProgram &program, SpreadList &records) {
                  boxes = answers.printerErrors();
                  const QMap<QString, QString> marks = Steps::printedMarksByName(theVantaDB.m_tableName);
                  for (int n = 1; n <= kCards; ++n)
                      afterFirstRun << marks.value(Steps::personName(n));
                  Steps::chooseRows(records, Steps::rowNamed(records, Steps::personName(3)),
                                    Steps::rowNamed(records, Steps::personName(4)));
                  CVantaPrintDlg *window = Steps::printChosenRecords(program, kDirect);
                  ASSERT_NE(window, nullptr);
                  ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == 3; }))
                      << "the second Print Cards did not list the two cards left";
                  ASSERT_TRUE(Steps::printInWindow(*window)) << "the second run did not end";
              });
    if (HasFatalFailure())
        return;
    ASSERT_EQ(boxes.size(), 1) << "one box for the empty hopper";
    EXPECT_FALSE(boxes[0].retry) << "the direct model's box offered Retry";
    EXPECT_EQ(afterFirstRun, (QStringList{u"*"_s, u"*"_s, QString(), QString()})) << "OK did not end the run";
    for (int n = 1; n <= kCards; ++n) {
        const QString person = Steps::personName(n);
        SCOPED_TRACE(person.toStdString());
        EXPECT_EQ(run.marks.value(person), u"*"_s);
        const QStringList logged = n == 3 ? QStringList{u"FAIL"_s, u"SUCCECSS"_s} : QStringList{u"SUCCECSS"_s};
        EXPECT_EQ(Steps::resultsLogged(run.printLog, person), logged) << run.printLog.toStdString();
    }
    EXPECT_FALSE(answers.keys().contains(u"PRINT_CARDS_LEFT_READY"_s));
}

// A spooled run on the VANTA-31 stopped by the printer: a card that jams at the third of
// four, a printer that goes offline at the last card for a while, and one that stays
// offline. The cards before are marked with one entry each; the card at the fault is
// unmarked with its FAIL entry. A card the offline printer still held cannot be told: it
// is failed and named in a box.
TEST(PrinterStopsJourney, AJamOrAnOfflinePrinterFailsOnlyTheCardsItStopped)
{
    const struct
    {
        const char *name;
        QByteArray keys;
        QList<int> printed;
        QList<int> failed;
        bool untold;
    } cases[] = {
        {"jam at card 3", "CardFaults=cardjam@3\n", {1, 2}, {3}, false},
        {"offline for three reads at card 4", "CardFaults=offline@4*3\n", {1, 2, 3}, {4}, false},
        {"offline from card 4 on", "CardFaults=offline@4\n", {1, 2}, {3, 4}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run;
        // A card prints for ten status reads: the one before is still printing when the
        // next is handed over, whatever the machine's pace.
        printFour(u"Corvel VANTA-31 Card Printer"_s, "PrintReads=10\n" + c.keys, PromptButton::Cancel, run);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(run.keys.contains(u"PRINT_CARDS_UNTOLD"_s), c.untold) << run.keys.join(u',').toStdString();
        expectCards(run, c.printed, c.failed);
    }
}

// A VANTA-60 jams at the third card while the second, whose print call succeeded, is
// still printing: the status read charges the second with the jam. It is recorded as
// failed and named as a card whose fate cannot be told, with Mark as Printed as the way
// to record it; the first is printed.
TEST(PrinterStopsJourney, ACardChargedWithTheNextCardsJamIsNamed)
{
    Outcome run;
    printFour(u"Corvel VANTA-60 Card Printer"_s, "CardFaults=cardjam@3\n", PromptButton::Cancel, run);
    if (HasFatalFailure())
        return;
    const QString named = run.texts.value(u"PRINT_CARDS_UNTOLD_AFTER_ERROR"_s);
    EXPECT_TRUE(named.contains(Steps::personName(2)) && named.contains(u"Mark as Printed"_s))
        << run.keys.join(u',').toStdString() << ": " << named.toStdString();
    EXPECT_FALSE(named.contains(Steps::personName(3))) << "the jammed card's own fate is known";
    EXPECT_EQ(Steps::resultsLogged(run.printLog, Steps::personName(2)), QStringList{u"FAIL"_s}) << run.printLog.toStdString();
    EXPECT_EQ(run.marks.value(Steps::personName(1)), u"*"_s);
}

// The refilled hopper's Retry while the mark writer still holds the failed hand-over's
// result, its mark cleared: the failed listing stays on the list, as failed, until that
// result is written, the retried card listed beside it; and the retried card stays on the
// list on disk until its own result is written.
TEST(PrinterStopsJourney, ARetriedCardStaysListedUntilItsResultIsWritten)
{
    TempFolder refill;
    const QString file = refill.file(u"refill"_s);
    RecordingPrompt answers;
    RefillAtTheBox atTheBox(answers, file);
    constexpr qint64 kRetried = 3;
    QString folder;
    QString list;
    // Listings of the retried card on disk, as "failed" and "waiting": when its failure's
    // clear is written and held, and when its printed mark is written, before its result
    // takes it out.
    QString listedWhenHeld;
    QString listedAtItsMark;
    const auto listings = [&](bool failed) {
        int listed = 0;
        for (const HandedCardsFile::Card &card : HandedCardsFile::read(folder, list, nullptr).value_or(QList<HandedCardsFile::Card>()))
            listed += card.recordIndex == kRetried && card.failed == failed ? 1 : 0;
        return listed;
    };
    const auto both = [&] { return u"%1 failed, %2 waiting"_s.arg(listings(true)).arg(listings(false)); };
    Outcome run;
    printFour(u"Corvel VANTA-31 Card Printer"_s, "Hopper=2\nHopperRefill=" + QFile::encodeName(file) + "\n",
              PromptButton::Ok, run, &atTheBox, {}, [&](PrintResultRecorder &recorder) {
                  folder = theVantaDB.projectFolder();
                  list = theVantaDB.handedCardsPath();
                  recorder.setAfterMarkHook([&](const PrintedMarkWriter::Entry &entry) {
                      if (entry.recordIndex != kRetried || entry.logEntry.isEmpty())
                          return;
                      if (entry.mark.isEmpty()) {
                          // The failure, its mark cleared, held until the Retry listed the
                          // card again; a guard against a hang, not a pace.
                          for (int waits = 0; waits < 6000 && listings(false) < 1; ++waits)
                              std::this_thread::sleep_for(std::chrono::milliseconds(10));
                          listedWhenHeld = both();
                      } else {
                          listedAtItsMark = both();
                      }
                  });
              });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(listedWhenHeld, u"1 failed, 1 waiting"_s) << "the failure and the Retry as the list holds them";
    EXPECT_EQ(listedAtItsMark, u"0 failed, 1 waiting"_s) << "the retried card left the list before its result";
    EXPECT_FALSE(QFileInfo::exists(list)) << "a card stays listed after the run";
    const QString person = Steps::personName(int(kRetried));
    EXPECT_EQ(run.marks.value(person), u"*"_s);
    EXPECT_EQ(Steps::resultsLogged(run.printLog, person), (QStringList{u"FAIL"_s, u"SUCCECSS"_s})) << run.printLog.toStdString();
}

namespace {

// Refills and clicks Retry once the failed card's result is recorded and its clear
// written, as an operator who walks to the printer does.
class RetryOnceRecorded : public RefillAtTheBox
{
public:
    using RefillAtTheBox::RefillAtTheBox;
    CPrintManager *manager = nullptr;

protected:
    PromptButton answerPrinterError(const PrinterErrorRequest &request) override
    {
        if (manager)
            EXPECT_TRUE(Steps::resultsRecorded(*manager));
        return RefillAtTheBox::answerPrinterError(request);
    }
};

} // namespace

// A VANTA-31 holding two cards in its hopper, the first card held at the printer while the
// third person's name is corrected in place: the change is told. The third card's
// hand-over fails on the empty hopper; its failure recorded, the operator refills and
// clicks Retry. The retried card carries the values it was first sent with, and the run's
// end names it so (the Retry forgot the edit). The card is marked and logged once printed.
TEST(PrinterStopsJourney, AnEditToldBeforeARetryIsNamedAtTheRunsEnd)
{
    TempFolder refill;
    const QString file = refill.file(u"refill"_s);
    RecordingPrompt answers;
    answers.setAnswer(PromptButton::Ok);
    RetryOnceRecorded atTheBox(answers, file);
    PrinterHold hold(1);
    Steps::StandingPrintClock clock;
    AssembledProgram run("PrintReads=2\nHopper=2\nHopperRefill=" + QFile::encodeName(file) + "\n" + hold.keys(), clock);
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Retried"_s, Steps::peopleCsv(kCards));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    CVantaPrintDlg *window = nullptr;
    Steps::chooseRows(*records, 2, kCards + 1);
    window = Steps::printChosenRecords(run, u"Corvel VANTA-31 Card Printer"_s);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == kCards + 1; }));
    CPrintManager *manager = run.program().printManager().manager();
    atTheBox.manager = manager;
    Prompts::ScopedService box(&atTheBox);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(Hands::waitFor([&] { return Steps::cardsSentToPrinter(run) == 1 && manager->hasCardInRun(); }));

    const QString third = Steps::personName(3);
    const QString corrected = u"Person-3 Corrected"_s;
    Steps::editCellInPlace(*records, Steps::rowNamed(*records, third), kNameColumn, corrected);
    ASSERT_TRUE(answers.keys().contains(u"RECORD_CHANGED_CARD_SENT"_s)) << answers.keys().join(u',').toStdString();

    hold.release();
    // A busy machine may take its time over four cards and a box.
    const auto waitLong = [](const std::function<bool()> &done) {
        for (int tenSeconds = 0; tenSeconds < 6; ++tenSeconds) {
            if (Hands::waitFor(done))
                return true;
        }
        return false;
    };
    // Named when the run's last card has its result, whatever its worker does then.
    const auto named = [&] {
        for (const PromptRequest &request : answers.requests()) {
            if (request.messageKey == u"PRINT_CARDS_PRINTED_BEFORE_EDIT"_s)
                return Utils::PromptText(request);
        }
        return QString();
    };
    ASSERT_TRUE(waitLong([&] { return !named().isEmpty(); }))
        << "the retried card was not named: " << answers.keys().join(u',').toStdString();
    EXPECT_GE(atTheBox.boxes.load(), 1) << "the empty hopper was not told";
    EXPECT_TRUE(named().contains(u"Record 3: "_s + third)) << named().toStdString();
    for (const int other : {1, 2, 4})
        EXPECT_FALSE(named().contains(Steps::personName(other))) << other;
    ASSERT_TRUE(waitLong([&] { return !run.program().printManager().printWorkerRunning(); }));
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    EXPECT_EQ(answers.keys().count(u"PRINT_CARDS_PRINTED_BEFORE_EDIT"_s), 1) << "named more than once";
    EXPECT_EQ(Steps::printedMarksByName(table).value(corrected), u"*"_s);
    EXPECT_EQ(Steps::resultsLogged(printLogText(theVantaDB.projectFolder()), third),
              (QStringList{u"FAIL"_s, u"SUCCECSS"_s}));
}
