// Two printers printing at once, a spooled VANTA-31 and the direct VANTA-11, each run
// out of cards in turn. Each printer keeps its own rule for its error box whichever
// printer's run started last: the spooled printer's box offers Retry and its worker
// waits for the answer; the direct printer's worker waits at a box of OK alone. Every
// card ends as its printer left it, and none is left in a queue with no run to take it.
// Both printers are paced by their status reads on a clock that stands still, and held
// at their second card until both runs have started.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "DatedLogs.h"
#include "RecordingPrompt.h"
#include "TruthfulPrompt.h"

#include "tests/printer/PrinterHold.h"

#include "database/CVantaDB.h"
#include "platform/win/NoLinkFile.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "platform/ui/RibbonBar.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintJobStatus.h"
#include "printqueue/PrintWorker.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace Qt::StringLiterals;

constexpr int kExit = 57665;
constexpr int kPrintQueue = 1176;
constexpr int kDirectType = 1;
const QString kSpooled = u"Corvel VANTA-31 Card Printer"_s;
const QString kDirect = u"Corvel VANTA-11 Card Printer"_s;

// The operator at the printers' boxes: the printer's own choice of buttons recorded,
// Cancel where the box offers it, else its OK.
class AtEachPrinter : public TruthfulPrompt
{
public:
    explicit AtEachPrinter(RecordingPrompt &answers) : m_answers(answers) {}

protected:
    PromptButton answer(const PromptRequest &request) override { return m_answers.prompt(request); }
    PromptButton answerPrinterError(const PrinterErrorRequest &request) override
    {
        m_answers.printerError(request);
        return PromptButton::Cancel;
    }

private:
    RecordingPrompt &m_answers;
};

// The records of the people first to last chosen and sent to the printer's window; the
// window, nullptr when it did not list them.
CVantaPrintDlg *sendPeople(AssembledProgram &run, SpreadList &records, int first, int last, const QString &printer)
{
    Steps::chooseRows(records, Steps::rowNamed(records, Steps::personName(first)),
                      Steps::rowNamed(records, Steps::personName(last)));
    CVantaPrintDlg *window = Steps::printChosenRecords(run, printer);
    if (!window || !Hands::waitFor([&] { return window->grid()->rows() == last - first + 2; }))
        return nullptr;
    return window;
}

// The direct printer's first worker ends before its first card, as a worker stopped at
// its start does; every later worker is the printer's own.
std::atomic<bool> g_directStopped{false};

int endsBeforeItsFirstCard(PrintProcess *engine)
{
    engine->StopPrinting();
    return 0;
}

// While it lives, the direct printer's first worker ends before its first card.
struct DirectStopsAtItsFirstRun
{
    DirectStopsAtItsFirstRun()
    {
        g_directStopped = false;
        PrintProcess::setProcedureChooser([](bool window, int type, bool spool) {
            if (type == kDirectType && !g_directStopped.exchange(true))
                return PrintProcess::WorkerProcedure(&endsBeforeItsFirstCard);
            return PrintWorker::choose(window, type, spool);
        });
    }
    ~DirectStopsAtItsFirstRun() { PrintProcess::setProcedureChooser(nullptr); }
};

} // namespace

// Four people on each printer, two cards in each hopper, each printer's second card held
// until Print was clicked in both windows, in one order and then the other. Each box is
// answered as the printer offers it (the spooled printer's Cancel, the direct printer's
// OK) and names its printer: on each printer the two cards that came out are marked with one SUCCESS entry, the
// third is unmarked with its FAIL entry, the fourth never went and has no entry. No card
// is left queued, at a printer or untold, and File → Exit closes the program.
TEST(TwoPrintersJourney, EachPrinterKeepsItsOwnErrorBoxWhicheverStartedLast)
{
    const struct
    {
        const char *name;
        QString first;
        QString second;
    } orders[] = {{"direct first", kDirect, kSpooled}, {"spooled first", kSpooled, kDirect}};
    for (const auto &order : orders) {
        SCOPED_TRACE(order.name);
        PrinterHold hold(2);
        Steps::StandingPrintClock clock;
        AssembledProgram run("Hopper=2\n" + hold.keys(), clock);
        ASSERT_TRUE(run.start());
        SpreadList *records = Steps::projectWithRecords(run, u"Pair"_s, Steps::peopleCsv(8));
        ASSERT_NE(records, nullptr);
        const QString table = theVantaDB.m_tableName;
        const QString folder = theVantaDB.projectFolder();

        // People 1-4 on the first printer, 5-8 on the second.
        CVantaPrintDlg *first = sendPeople(run, *records, 1, 4, order.first);
        ASSERT_NE(first, nullptr);
        RecordingPrompt answers;
        AtEachPrinter atThePrinters(answers);
        Prompts::ScopedService service(&atThePrinters);
        QSignalSpy firstEnded(first->engine(), &PrintProcess::workerFinished);
        QTest::mouseClick(first->printButton(), Qt::LeftButton);
        CVantaPrintDlg *second = sendPeople(run, *records, 5, 8, order.second);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(first, second);
        QSignalSpy secondEnded(second->engine(), &PrintProcess::workerFinished);
        QTest::mouseClick(second->printButton(), Qt::LeftButton);
        hold.release();
        ASSERT_TRUE(firstEnded.count() > 0 || firstEnded.wait(60000)) << "the first run did not end";
        ASSERT_TRUE(secondEnded.count() > 0 || secondEnded.wait(60000)) << "the second run did not end";
        CPrintManager *manager = run.program().printManager().manager();
        ASSERT_TRUE(Steps::resultsRecorded(*manager));

        const PrintProcess *direct = (order.first == kDirect ? first : second)->engine();
        const PrintProcess *spooled = (order.first == kDirect ? second : first)->engine();
        EXPECT_FALSE(direct->asyncPopup());
        EXPECT_TRUE(spooled->asyncPopup());
        int directBoxes = 0;
        int spooledBoxes = 0;
        for (const PrinterErrorRequest &box : answers.printerErrors()) {
            // Each box names its own printer: which one ran out is not left to a red row.
            if (box.deviceType == direct->deviceType()) {
                ++directBoxes;
                EXPECT_FALSE(box.retry) << "the direct printer's box offered Retry";
                EXPECT_TRUE(box.printerName.startsWith(kDirect)) << box.printerName.toStdString();
            } else {
                ASSERT_EQ(box.deviceType, spooled->deviceType());
                ++spooledBoxes;
                EXPECT_TRUE(box.retry) << "the spooled printer's box offered no Retry";
                EXPECT_TRUE(box.printerName.startsWith(kSpooled)) << box.printerName.toStdString();
            }
        }
        EXPECT_EQ(directBoxes, 1);
        EXPECT_EQ(spooledBoxes, 1);
        EXPECT_FALSE(manager->hasCardInRun()) << "a card is left at a printer or queued";
        for (const PrintProcess *engine : {direct, spooled}) {
            EXPECT_FALSE(engine->GetReadyJob()) << "a card is left READY with no run to take it";
            EXPECT_FALSE(engine->GetPrintingJob());
            EXPECT_FALSE(engine->GetSpoolJob());
        }
        EXPECT_FALSE(answers.keys().contains(u"PRINT_CARDS_UNTOLD"_s)) << answers.keys().join(u',').toStdString();
        EXPECT_FALSE(answers.keys().contains(u"PRINT_CARDS_LEFT_READY"_s)) << answers.keys().join(u',').toStdString();

        const QMap<QString, QString> marks = Steps::printedMarksByName(table);
        const QString printLog = printLogText(folder);
        for (int n = 1; n <= 8; ++n) {
            const QString person = Steps::personName(n);
            SCOPED_TRACE(person.toStdString());
            const int onItsPrinter = (n - 1) % 4 + 1;
            EXPECT_EQ(marks.value(person), onItsPrinter <= 2 ? u"*"_s : QString());
            const QStringList expected = onItsPrinter <= 2 ? QStringList{u"SUCCECSS"_s}
                                         : onItsPrinter == 3 ? QStringList{u"FAIL"_s}
                                                             : QStringList();
            EXPECT_EQ(Steps::resultsLogged(printLog, person), expected) << printLog.toStdString();
        }

        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_FALSE(answers.keys().contains(u"M0046"_s)) << "Exit refused: a card still in a run";
        EXPECT_FALSE(run.frame().isVisible()) << "File → Exit did not close the program";
    }
}

// The spooled printer prints its four cards, held at its second, while the direct
// printer's run ends before its first card, its four cards left READY. The direct
// printer's window comes back listing each as not sent and saying to press Print; the
// Print Queue, on that printer, says the same of each. Print in the window sends the four
// as they are queued: each of the eight people is marked with one SUCCESS entry, and the
// list of cards at a printer waited for the disk once a card.
TEST(TwoPrintersJourney, CardsLeftReadyAreShownInTheWindowsAndPrintSendsThem)
{
    DirectStopsAtItsFirstRun directStops;
    PrinterHold hold(2);
    Steps::StandingPrintClock clock;
    AssembledProgram run(hold.keys(), clock);
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Pair"_s, Steps::peopleCsv(8));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    const QString folder = theVantaDB.projectFolder();
    RecordingPrompt answers;
    AtEachPrinter atThePrinters(answers);
    Prompts::ScopedService service(&atThePrinters);
    // The project's list of cards at a printer, both printers' alike.
    std::atomic<int> listSyncs{0};
    NoLinkFile::setSyncObserver([&](const QString &path) { listSyncs += path.endsWith(u"/.Pair.cards") ? 1 : 0; });
    struct SyncsBack
    {
        ~SyncsBack() { NoLinkFile::setSyncObserver({}); }
    } syncsBack;

    CVantaPrintDlg *spooled = sendPeople(run, *records, 5, 8, kSpooled);
    ASSERT_NE(spooled, nullptr);
    QSignalSpy spooledEnded(spooled->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(spooled->printButton(), Qt::LeftButton);
    CVantaPrintDlg *direct = sendPeople(run, *records, 1, 4, kDirect);
    ASSERT_NE(direct, nullptr);
    QSignalSpy directEnded(direct->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(direct->printButton(), Qt::LeftButton);
    ASSERT_TRUE(directEnded.count() > 0 || directEnded.wait(60000)) << "the direct run did not end";
    EXPECT_TRUE(answers.keys().contains(u"PRINT_CARDS_LEFT_READY"_s)) << answers.keys().join(u',').toStdString();

    const QString windowSays = u"Not sent to the printer: press Print"_s;
    ASSERT_TRUE(Hands::waitFor([&] { return direct->isVisible(); })) << "the window did not come back";
    ASSERT_EQ(direct->grid()->rows(), 5);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(direct->grid()->textMatrix(row, 2), windowSays);
        QStringList values;
        for (int col = CVantaPrintDlg::FirstFieldColumn; col < direct->grid()->cols(); ++col)
            values << direct->grid()->textMatrix(row, col);
        EXPECT_TRUE(values.contains(Steps::personName(row))) << values.join(u',').toStdString();
    }

    ASSERT_TRUE(Hands::click(run.ribbon(), kPrintQueue));
    CVantaPrintQueueDlg *queue = run.program().printManager().queueDialog();
    ASSERT_TRUE(queue && queue->isVisible()) << "the print queue did not show";
    QComboBox &printers = *queue->printerList();
    const int directAt = printers.findText(direct->printerName());
    ASSERT_GE(directAt, 0);
    printers.setFocus();
    for (int key = 0; key < printers.count() && printers.currentIndex() != directAt; ++key)
        QTest::keyClick(&printers, printers.currentIndex() < directAt ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(queue->grid()->rows(), 5);
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(queue->grid()->textMatrix(row, 2), windowSays + u" in this printer's print window"_s);

    hold.release();
    QTest::mouseClick(direct->printButton(), Qt::LeftButton);
    EXPECT_FALSE(direct->isVisible());
    ASSERT_TRUE(directEnded.count() > 1 || directEnded.wait(60000)) << "the second direct run did not end";
    ASSERT_TRUE(spooledEnded.count() > 0 || spooledEnded.wait(60000)) << "the spooled run did not end";
    CPrintManager *manager = run.program().printManager().manager();
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    EXPECT_EQ(direct->engine()->jobs().size(), 4u) << "a card queued twice";
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(queue->grid()->textMatrix(row, 2), u"SUCCESS"_s);

    const QMap<QString, QString> marks = Steps::printedMarksByName(table);
    const QString printLog = printLogText(folder);
    for (int n = 1; n <= 8; ++n) {
        const QString person = Steps::personName(n);
        SCOPED_TRACE(person.toStdString());
        EXPECT_EQ(marks.value(person), u"*"_s);
        EXPECT_EQ(Steps::resultsLogged(printLog, person), QStringList{u"SUCCECSS"_s}) << printLog.toStdString();
    }
    EXPECT_TRUE(answers.printerErrors().isEmpty());
    EXPECT_EQ(listSyncs.load(), 8) << "one wait for the disk a card";
    EXPECT_FALSE(QFileInfo::exists(theVantaDB.handedCardsPath())) << "a settled card left listed";
}

// The direct printer's run ends before its first card, three people left READY in its
// queue. Closed, its window leaves their rows in the queued colour. The first person was
// listed in the spooled printer's window before: its Print sends nothing, with a box naming
// the printer where the card waits. Print Cards on the first two is refused with the same
// box, before any printer choice. The second is marked as printed by hand. Print Cards on
// a fourth person on the direct printer lists the three waiting with the fourth, and its
// Print sends exactly those: the second is left out, its row still showing printed, and
// named at the run's end; every other person's card comes out once.
TEST(TwoPrintersJourney, CardsLeftReadyComeOutOnceWhateverIsChosenNext)
{
    DirectStopsAtItsFirstRun directStops;
    constexpr int kPrintRecords = 2379, kSetPrintedMark = 1173;
    constexpr uint32_t kQueued = 0xF0F0F0, kPrinted = 0xC0F4FA;
    Steps::StandingPrintClock clock;
    AssembledProgram run({}, clock);
    ASSERT_TRUE(run.start());
    SpreadList *records = Steps::projectWithRecords(run, u"Once"_s, Steps::peopleCsv(4));
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    const QString folder = theVantaDB.projectFolder();
    RecordingPrompt answers;
    answers.setAnswer(PromptButton::Ok);
    AtEachPrinter atThePrinters(answers);
    Prompts::ScopedService service(&atThePrinters);
    const auto rowOf = [&](int person) { return Steps::rowNamed(*records, Steps::personName(person)); };

    CVantaPrintDlg *spooled = sendPeople(run, *records, 1, 1, kSpooled);
    ASSERT_NE(spooled, nullptr);
    CVantaPrintDlg *direct = sendPeople(run, *records, 1, 3, kDirect);
    ASSERT_NE(direct, nullptr);
    QSignalSpy directEnded(direct->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(direct->printButton(), Qt::LeftButton);
    ASSERT_TRUE(directEnded.count() > 0 || directEnded.wait(60000)) << "the direct run did not end";
    ASSERT_TRUE(answers.keys().contains(u"PRINT_CARDS_LEFT_READY"_s)) << answers.keys().join(u',').toStdString();
    ASSERT_TRUE(Hands::waitFor([&] { return direct->isVisible(); })) << "the window did not come back";
    QTest::mouseClick(direct->closeButton(), Qt::LeftButton);
    ASSERT_FALSE(direct->isVisible());
    Steps::runEventsBriefly();
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(records->GetRowBackColor(rowOf(n)), kQueued) << "person " << n << " shows not queued";

    const auto namesWhereItWaits = [&](const QString &text, int person) {
        return text.contains(u"Record "_s) && text.contains(Steps::personName(person)) && text.contains(kDirect)
            && text.contains(u"Print Queue"_s);
    };
    answers.clear();
    QSignalSpy spooledEnded(spooled->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(spooled->printButton(), Qt::LeftButton);
    ASSERT_TRUE(spooledEnded.count() > 0 || spooledEnded.wait(60000)) << "the spooled run did not end";
    ASSERT_EQ(answers.keys(), QStringList{u"CARDS_WAITING_AT_PRINTER"_s});
    EXPECT_TRUE(namesWhereItWaits(Utils::PromptText(answers.requests().first()), 1))
        << Utils::PromptText(answers.requests().first()).toStdString();
    EXPECT_TRUE(spooled->engine()->jobs().empty()) << "a waiting card was queued on a second printer";

    answers.clear();
    Steps::chooseRows(*records, rowOf(1), rowOf(2));
    ASSERT_TRUE(Hands::click(run.ribbon(), kPrintRecords));
    ASSERT_EQ(answers.keys(), QStringList{u"CARDS_WAITING_AT_PRINTER"_s}) << "the printer choice was offered";
    const QString box = Utils::PromptText(answers.requests().first());
    EXPECT_TRUE(namesWhereItWaits(box, 1) && namesWhereItWaits(box, 2)) << box.toStdString();

    // A click off the chosen rows first: a click inside a choice keeps it.
    Steps::clickCell(*records, rowOf(4), 3);
    Steps::clickCell(*records, rowOf(2), 3);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSetPrintedMark));
    ASSERT_EQ(Steps::printedMarksByName(table).value(Steps::personName(2)), u"*"_s);
    ASSERT_EQ(Steps::printedMarksByName(table).value(Steps::personName(1)), QString());

    answers.clear();
    Steps::clickCell(*records, rowOf(4), 3);
    ASSERT_EQ(Steps::printChosenRecords(run, kDirect), direct);
    ASSERT_EQ(direct->grid()->rows(), 5) << "the window does not list the cards waiting with the new one";
    ASSERT_TRUE(Steps::printInWindow(*direct));
    ASSERT_TRUE(Steps::resultsRecorded(*run.program().printManager().manager()));
    EXPECT_EQ(direct->engine()->jobs().size(), 4u) << "a card queued twice";
    // Its card left out, the record marked by hand shows printed, not cancelled.
    Steps::runEventsBriefly();
    EXPECT_EQ(records->GetRowBackColor(rowOf(2)), kPrinted) << "the card left out painted its marked row";
    ASSERT_TRUE(answers.keys().contains(u"PRINT_CARDS_PRINTED_SINCE_QUEUED"_s)) << answers.keys().join(u',').toStdString();
    for (const PromptRequest &request : answers.requests()) {
        if (request.messageKey == u"PRINT_CARDS_PRINTED_SINCE_QUEUED"_s) {
            const QString text = Utils::PromptText(request);
            EXPECT_TRUE(text.contains(Steps::personName(2)) && !text.contains(Steps::personName(1))) << text.toStdString();
        }
    }

    const QMap<QString, QString> marks = Steps::printedMarksByName(table);
    const QString printLog = printLogText(folder);
    for (int n = 1; n <= 4; ++n) {
        const QString person = Steps::personName(n);
        SCOPED_TRACE(person.toStdString());
        EXPECT_EQ(marks.value(person), u"*"_s);
        EXPECT_EQ(Steps::resultsLogged(printLog, person), n == 2 ? QStringList() : QStringList{u"SUCCECSS"_s})
            << printLog.toStdString();
    }
    EXPECT_EQ(Steps::cardsSentToPrinter(run), 3);
}
