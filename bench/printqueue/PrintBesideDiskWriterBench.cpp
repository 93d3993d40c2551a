// A print run of a hundred cards on the simulated VANTA-31 in the assembled program, on
// the real clock with the printer's own print time (1.5 s a card, as the shipped device
// file says), as the operator starts it (the rows chosen in the record grid, Database →
// Print, the printer confirmed, Print in the print window), while another process writes
// a large file on the same disk and syncs it again and again, as a backup or a scan does
// on an office PC. While the cards print the operator goes on working in the Database
// tab: a record clicked in the grid every second and a half (the pane shows it), a filter
// applied on the filter strip a third of the way in and cleared two thirds in.
// Measured: the GUI thread's longest block from the Print click until a second after the
// run has ended and every card's printed mark is written (every card must end marked),
// and the run's time (Print clicked until the worker ended) against the printer's own
// time for the same cards, read from its journal (the print time of each card and the
// feed of each card it takes in or that waits behind another).
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_print_beside_disk_writer [--rounds=<n>] [--cards=<n>]

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/BesideDiskWriter.h"
#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/printqueue/OperatorPrintRun.h"
#include "bench/printqueue/PrinterJournal.h"

#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/SpreadList.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

int kCards = 100; // --cards sets another count, to try the benchmark quickly
constexpr int kPrintMs = 1500; // the shipped device file's print time
constexpr int kFeedMs = 1200;  // the simulated printers feed each card before printing it
constexpr int kWatchAfterMs = 1000;
constexpr int kClickEveryMs = 1500;
constexpr int kRowsClicked = 12; // the rows in view
constexpr int kRunTimeoutMs = 30 * 60 * 1000;
const QString kPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");
// Leaves every record but one: the grid is filled anew.
const QString kFilter = QStringLiteral("NAME [<>] 'Person-7'");

// Every card's printed mark written.
bool everyCardMarked()
{
    const QMap<QString, QString> marks = Steps::printedMarksByName();
    return std::count(marks.cbegin(), marks.cend(), QStringLiteral("*")) == kCards;
}

// The filter strip's text applied (empty: the filter cleared).
bool applyFilter(AssembledProgram &program, const QString &filter)
{
    CVantaDBView *view = program.program().records().view();
    if (!view)
        return false;
    QLineEdit *edit = view->page().filterEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!filter.isEmpty())
        QTest::keyClicks(edit, filter);
    QTest::mouseClick(view->page().applyButton(), Qt::LeftButton);
    return true;
}

struct Round
{
    double block = -1;
    double seconds = 0;
    double printer = 0;
    int clicks = 0;
    bool filtered = false;
    // When each click and each filter change was made (from, to), on the meter's clock.
    std::vector<std::pair<double, double>> clickTimes, filterTimes;
};

// The operator's work in the Database tab until the run ends: a row clicked every
// kClickEveryMs, the filter applied after a third of the cards' printer time and
// cleared after two thirds.
bool workUntilEnded(AssembledProgram &program, QSignalSpy &ended, Round &round)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 expected = qint64(kCards) * (kPrintMs + kFeedMs);
    bool filterOn = false, filterDone = false;
    while (ended.isEmpty() && clock.elapsed() < kRunTimeoutMs) {
        if (!ended.wait(kClickEveryMs) && ended.isEmpty()) {
            const double from = GuiBlockMeter::now();
            if (!filterOn && !filterDone && clock.elapsed() > expected / 3) {
                filterOn = applyFilter(program, kFilter);
                round.filterTimes.emplace_back(from, GuiBlockMeter::now());
            } else if (filterOn && clock.elapsed() > expected * 2 / 3) {
                filterDone = applyFilter(program, QString());
                filterOn = false;
                round.filterTimes.emplace_back(from, GuiBlockMeter::now());
            } else if (SpreadList *grid = Steps::recordGrid(program)) {
                Steps::clickCell(*grid, 2 + round.clicks % kRowsClicked, 3);
                ++round.clicks;
                round.clickTimes.emplace_back(from, GuiBlockMeter::now());
            }
        }
    }
    round.filtered = filterDone;
    return !ended.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int rounds = 1;
    if (!OperatorPrintRun::readArguments(app.arguments().mid(1), "bench_print_beside_disk_writer", rounds, kCards))
        return 2;
    // The printers take their shipped print time; the program's workers wait in real time.
    AssembledProgram program(QByteArrayLiteral("PrintMs=") + QByteArray::number(kPrintMs) + '\n', true);
    double longestBlock = 0;
    double worstRatio = 0;
    std::string detail;
    for (int r = 0; r < rounds; ++r) {
        if (!OperatorPrintRun::startWithPeople(program, QStringLiteral("Office%1").arg(r), kCards))
            return 1;
        SpreadList *grid = Steps::recordGrid(program);
        Steps::chooseRows(*grid, 2, kCards + 1);
        CVantaPrintDlg *window = Steps::printChosenRecords(program, kPrinter);
        if (!window || window->grid()->rows() != kCards + 1) {
            std::printf("the print window did not list the %d cards (asked: %s)\n", kCards,
                        qPrintable(program.prompt.keys().join(u',')));
            return 1;
        }
        const bool spool = window->engine()->spool();
        DiskWriter writer(program.documents.file(QStringLiteral("backup.bin")));
        QTest::qWait(500); // the writer's first sync under way
        GuiBlockMeter meter;
        meter.settle();
        Round round;
        const double start = GuiBlockMeter::now();
        const qint64 clickedAt = QDateTime::currentMSecsSinceEpoch();
        QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
        QTest::mouseClick(window->printButton(), Qt::LeftButton);
        const bool done = workUntilEnded(program, ended, round);
        const double end = GuiBlockMeter::now();
        const bool allMarked = done && waitOffGuiThread(everyCardMarked, 120000);
        const double written = GuiBlockMeter::now();
        meter.settle(kWatchAfterMs);
        const bool writing = writer.running();
        const PrinterTimes printer = printerSeconds(program.printers().journalPath(), spool, kPrintMs, kFeedMs, clickedAt);
        const int handedOver = printer.cards.count(kPrinter) ? printer.cards.at(kPrinter) : 0;
        if (!done || !writing || !allMarked || handedOver != kCards || !round.filtered) {
            const QMap<QString, QString> marks = Steps::printedMarksByName();
            QFile journal(program.printers().journalPath());
            journal.open(QIODevice::ReadOnly);
            std::fprintf(stderr, "the printer's journal %s:\n%s\n", qPrintable(journal.fileName()),
                         journal.readAll().right(1500).constData());
            std::printf("round %d: %s; %d of %d cards marked printed, %d handed to the printer\n", r + 1,
                        !done            ? "the run did not end"
                        : !writing       ? "the disk writer stopped"
                        : !round.filtered ? "the run ended before the filter was applied and cleared"
                                         : "the run ended",
                        int(std::count(marks.cbegin(), marks.cend(), QStringLiteral("*"))), kCards, handedOver);
            return 1;
        }
        round.block = meter.longestBlockMs(start, written + kWatchAfterMs / 1000.0);
        round.seconds = end - start;
        round.printer = printer.seconds.at(kPrinter);
        std::fprintf(stderr,
                     "round %d: %.1f s against the printer's %.1f s (%s), the marks written %.1f s after, %d rows "
                     "clicked, longest GUI-thread block %.0f ms (around a click %.0f ms, a filter change %.0f ms)\n",
                     r + 1, round.seconds, round.printer, spool ? "spooled" : "direct", written - end, round.clicks,
                     round.block, OperatorPrintRun::longestIn(meter, round.clickTimes),
                     OperatorPrintRun::longestIn(meter, round.filterTimes));
        longestBlock = std::max(longestBlock, round.block);
        if (round.seconds / round.printer >= worstRatio) {
            worstRatio = round.seconds / round.printer;
            detail = GoalLine::format("[%.1f s against %.1f s, %s, %d rows clicked]", round.seconds, round.printer,
                                      spool ? "spooled" : "direct", round.clicks);
        }
        program.prompt.setAnswer(PromptButton::Ok);
        program.end();
    }
    GoalLine::report(GoalLine::format("longest GUI-thread block of a %d-card print run on the VANTA-31 on the real "
                                      "clock, rows clicked and a filter applied meanwhile, while another process "
                                      "writes and syncs a large file on the same disk, ms",
                                      kCards),
                     longestBlock, 100, 0);
    GoalLine::report(GoalLine::format("that run's time, Print clicked until the run ended / the printer's own time "
                                      "for its cards"),
                     worstRatio, 1.2, 2, detail);
    return GoalLine::exitCode();
}
