// A print run of forty cards on the simulated VANTA-31 (a spooled run) in the assembled
// program, on the real clock with the printer's own print time, with every sync the
// program makes returning half a second late, as on a loaded network share: SQLite's
// through a VFS of the benchmark's own made the process default (it wraps the real one,
// so the program does not know of it), the file layer's through its sync observer.
// While the cards print the operator goes on in the Database tab: a record clicked in
// the grid every 0.3 s, and twice Mark as Printed on records the run does not print
// (chosen in the grid, the ribbon's command, its question answered OK).
// Measured: the GUI thread's longest block from the Print click until a second after the
// run ended and every mark is in the card database; the operator's writes that did not
// succeed (a box besides the question, or a chosen record left unmarked); the run's
// cards left unmarked.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_print_on_slow_syncs [--rounds=<n>] [--cards=<n>]
// KALVIO_BLOCK_STACKS=<ms> writes where the GUI thread is while it blocks longer.

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "HeldSyncVfs.h"

#include "bench/common/BesideDiskWriter.h"
#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/printqueue/OperatorPrintRun.h"

#include "foundation/controls/ui/SpreadList.h"
#include "platform/win/NoLinkFile.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ribbon/RibbonIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

int kCards = 40; // --cards sets another count, to try the benchmark quickly
constexpr int kPrintMs = 1500; // the shipped device file's print time
constexpr int kFeedMs = 1200;  // the simulated printers feed each card before printing it
constexpr auto kSyncLate = std::chrono::milliseconds(500);
constexpr int kWatchAfterMs = 1000;
constexpr int kClickEveryMs = 300;
constexpr int kRowsClicked = 12; // at most: the rows clicked are among the run's cards
constexpr int kMarkedEachTime = 3; // records chosen for each Mark as Printed
constexpr int kMarkPrinted = 1173;
constexpr int kNameColumn = 3;
constexpr int kRunTimeoutMs = 30 * 60 * 1000;
constexpr int kMarksTimeoutMs = 5 * 60 * 1000;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;
const QString kMarkQuestion = u"M0049"_s;

// The people the run prints are 1 to kCards; those after them are marked by the operator.
int peopleInProject()
{
    return kCards + 2 * kMarkedEachTime;
}

int markedBy(const QMap<QString, QString> &marks, int firstPerson, int lastPerson)
{
    int marked = 0;
    for (int person = firstPerson; person <= lastPerson; ++person)
        marked += marks.value(Steps::personName(person)) == u"*"_s;
    return marked;
}

// Every sync of SQLite and of the file layer returns late for as long as it lives.
class SlowSyncs
{
public:
    SlowSyncs() : m_sqliteBefore(HeldSyncVfs::lateSyncs())
    {
        HeldSyncVfs::setSyncDelay(kSyncLate);
        NoLinkFile::setSyncObserver([this](const QString &) {
            ++m_files;
            std::this_thread::sleep_for(kSyncLate);
        });
    }
    ~SlowSyncs()
    {
        NoLinkFile::setSyncObserver({});
        HeldSyncVfs::setSyncDelay(std::chrono::milliseconds(0));
    }
    SlowSyncs(const SlowSyncs &) = delete;
    SlowSyncs &operator=(const SlowSyncs &) = delete;

    // The syncs made late so far: SQLite's, and the file layer's.
    int sqlite() const { return HeldSyncVfs::lateSyncs() - m_sqliteBefore; }
    int files() const { return m_files; }

private:
    const int m_sqliteBefore;
    std::atomic<int> m_files{0};
};

struct Round
{
    bool done = false, allMarked = false;
    double seconds = 0, markedAfter = 0;
    double block = -1, clickBlock = -1, markBlock = -1; // ms
    double longestClick = 0; // the longest a click took to return, ms
    int clicks = 0;
    int marksAsked = 0;
    int sqliteSyncs = 0, fileSyncs = 0; // made late from the Print click until the marks were written
    // When each click and each Mark as Printed was made (from, to), on the meter's clock.
    std::vector<std::pair<double, double>> clickTimes, markTimes;
};

// Mark as Printed on the next kMarkedEachTime people after the run's: chosen in the grid,
// the ribbon's command, the question answered OK (the recording prompt's answer).
void markOthers(AssembledProgram &program, SpreadList &grid, Round &round)
{
    const int first = kCards + 1 + round.marksAsked * kMarkedEachTime;
    const int firstRow = Steps::rowNamed(grid, Steps::personName(first));
    const int lastRow = Steps::rowNamed(grid, Steps::personName(first + kMarkedEachTime - 1));
    ++round.marksAsked;
    if (firstRow < 0 || lastRow < 0)
        return;
    grid.scrollTo(grid.model()->index(firstRow, kNameColumn));
    Steps::chooseRows(grid, firstRow, lastRow);
    Hands::click(program.ribbon(), kMarkPrinted);
}

// The operator's work in the Database tab until the run ends: a row clicked every
// kClickEveryMs, Mark as Printed a quarter and half-way through the printer's time.
bool workUntilEnded(AssembledProgram &program, QSignalSpy &ended, Round &round)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 expected = qint64(kCards) * (kPrintMs + kFeedMs);
    while (ended.isEmpty() && clock.elapsed() < kRunTimeoutMs) {
        if (ended.wait(kClickEveryMs) || !ended.isEmpty())
            break;
        SpreadList *grid = Steps::recordGrid(program);
        if (!grid)
            continue;
        const double from = GuiBlockMeter::now();
        if (round.marksAsked < 2 && clock.elapsed() > expected * (round.marksAsked + 1) / 4) {
            markOthers(program, *grid, round);
            round.markTimes.emplace_back(from, GuiBlockMeter::now());
        } else {
            const int row = 2 + round.clicks % std::min(kRowsClicked, kCards);
            grid->scrollTo(grid->model()->index(row, kNameColumn));
            Steps::clickCell(*grid, row, kNameColumn);
            ++round.clicks;
            round.clickTimes.emplace_back(from, GuiBlockMeter::now());
        }
    }
    return !ended.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    // Before any connection opens: each one the program opens goes through it.
    HeldSyncVfs::install();
    QApplication app(argc, argv);
    int rounds = 1;
    if (!OperatorPrintRun::readArguments(app.arguments().mid(1), "bench_print_on_slow_syncs", rounds, kCards))
        return 2;
    // The printers take their shipped print time; the program's workers wait in real time.
    AssembledProgram program(QByteArrayLiteral("PrintMs=") + QByteArray::number(kPrintMs) + '\n', true);
    double longestBlock = 0;
    int failedWrites = 0, unmarkedCards = 0;
    for (int r = 0; r < rounds; ++r) {
        // The project made at the disk's own pace: only the run is on the slow share.
        if (!OperatorPrintRun::startWithPeople(program, u"Share%1"_s.arg(r), peopleInProject()))
            return 1;
        SpreadList *grid = Steps::recordGrid(program);
        if (Steps::rowNamed(*grid, Steps::personName(1)) != 2
            || Steps::rowNamed(*grid, Steps::personName(kCards)) != kCards + 1) {
            std::printf("the grid does not list the people in their order\n");
            return 1;
        }
        // Every sync late from the print's start until the marks are written; the end of the
        // program, which is not measured, at the disk's own pace.
        Round round;
        {
            const SlowSyncs slow;
            Steps::chooseRows(*grid, 2, kCards + 1);
            CVantaPrintDlg *window = Steps::printChosenRecords(program, kPrinter);
            if (!window || window->grid()->rows() != kCards + 1 || !window->engine()->spool()) {
                std::printf("the print window did not list the %d cards for a spooled run (asked: %s)\n", kCards,
                            qPrintable(program.prompt.keys().join(u',')));
                return 1;
            }
            program.prompt.clear();
            program.prompt.setAnswer(PromptButton::Ok);
            GuiBlockMeter meter;
            meter.settle();
            const int sqliteBefore = slow.sqlite(), filesBefore = slow.files();
            const double start = GuiBlockMeter::now();
            QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
            QTest::mouseClick(window->printButton(), Qt::LeftButton);
            round.done = workUntilEnded(program, ended, round);
            const double end = GuiBlockMeter::now();
            // Read on a thread of its own, so that none of the reads is the window's. The
            // operator's commands have written theirs when their clicks returned.
            round.allMarked = round.done && waitOffGuiThread([] {
                return markedBy(Steps::printedMarksByName(), 1, kCards) == kCards;
            }, kMarksTimeoutMs);
            const double written = GuiBlockMeter::now();
            meter.settle(kWatchAfterMs);
            round.sqliteSyncs = slow.sqlite() - sqliteBefore;
            round.fileSyncs = slow.files() - filesBefore;
            round.seconds = end - start;
            round.markedAfter = written - end;
            round.block = meter.longestBlockMs(start, written + kWatchAfterMs / 1000.0);
            round.clickBlock = OperatorPrintRun::longestIn(meter, round.clickTimes);
            for (const auto &[from, to] : round.clickTimes)
                round.longestClick = std::max(round.longestClick, (to - from) * 1000);
            round.markBlock = OperatorPrintRun::longestIn(meter, round.markTimes);
        }
        if (!round.done || round.marksAsked < 2) {
            std::printf("round %d: %s\n", r + 1,
                        !round.done ? "the run did not end" : "the run ended before Mark as Printed was chosen twice");
            return 1;
        }
        const QMap<QString, QString> marks = Steps::printedMarksByName();
        const QStringList boxes = program.prompt.keys();
        const int questions = int(boxes.count(kMarkQuestion));
        const int otherBoxes = int(boxes.size()) - questions;
        const int othersUnmarked = 2 * kMarkedEachTime - markedBy(marks, kCards + 1, peopleInProject());
        // A command whose question never came did nothing; a box besides it said it failed.
        const int roundFailed = std::max({2 - questions, otherBoxes, othersUnmarked > 0 ? 1 : 0});
        const int roundUnmarked = kCards - markedBy(marks, 1, kCards);
        std::fprintf(stderr,
                     "round %d: the run took %.1f s, the cards' marks written %.1f s after (%s), %d rows clicked (the slowest "
                     "returned after %.0f ms), "
                     "longest GUI-thread block %.0f ms (around a click %.0f ms, a Mark as Printed %.0f ms); %d syncs of SQLite "
                     "and %d of the file layer made 0.5 s late; "
                     "boxes: %s; %d of %d chosen records and %d of %d cards marked\n",
                     r + 1, round.seconds, round.markedAfter, round.allMarked ? "all" : "not all", round.clicks,
                     round.longestClick,
                     round.block, round.clickBlock, round.markBlock, round.sqliteSyncs, round.fileSyncs,
                     qPrintable(boxes.join(u',')), 2 * kMarkedEachTime - othersUnmarked, 2 * kMarkedEachTime,
                     kCards - roundUnmarked, kCards);
        longestBlock = std::max(longestBlock, round.block);
        failedWrites += roundFailed;
        unmarkedCards += roundUnmarked;
        program.prompt.setAnswer(PromptButton::Ok);
        program.end();
    }
    GoalLine::report(GoalLine::format("longest GUI-thread block of a %d-card print run on the VANTA-31 (spooled) on "
                                      "the real clock with every sync of the program 0.5 s late, a record clicked "
                                      "every 0.3 s and Mark as Printed on other records twice meanwhile, ms",
                                      kCards),
                     longestBlock, 100, 0);
    GoalLine::report("Mark as Printed commands of the operator that did not succeed during that run (a box besides "
                     "its question, or a chosen record left unmarked)",
                     failedWrites, 0, 0);
    GoalLine::report("cards of that run left without their printed mark", unmarkedCards, 0, 0);
    return GoalLine::exitCode();
}
