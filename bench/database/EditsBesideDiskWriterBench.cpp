// The card database's writes the operator makes by hand, in the assembled program,
// while another process writes a large file on the same disk and syncs it again and
// again, as a backup or a scan does on an office PC, on a project of a thousand records:
// a name edited in place in the record grid, Mark as Printed on every record (its
// question answered), File → Open of the project in a program started anew, and the
// Database tab clicked after that open. Measured for each: the GUI thread's longest
// block from the operator's first click until a second after the change is in the card
// database (the open: after the window is ready with its records shown; the tab: after
// it shows); three rounds, each on a project of its own, the longest block of the three.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_edits_beside_disk_writer

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/BesideDiskWriter.h"
#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"

#include "database/CVantaDB.h"
#include "database/RecordWindowLoader.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/BusyState.h"
#include "shell/ribbon/RibbonIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCards = 1000;
constexpr int kRounds = 3;
constexpr int kWatchAfterMs = 1000;
constexpr int kNameColumn = 3;
constexpr int kSetPrintedMark = 1173;
constexpr int kWaitMs = 120000;

// The longest block from start until a second after the change is in.
double blockUntil(GuiBlockMeter &meter, double start, bool in)
{
    const double end = GuiBlockMeter::now();
    meter.settle(kWatchAfterMs);
    return in ? meter.longestBlockMs(start, end + kWatchAfterMs / 1000.0) : -1;
}

// The window ready again after an open: nothing busy, no page being read, the grid
// showing the records.
bool openedAndShown(AssembledProgram &program)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        SpreadList *grid = theVantaDB.projectFolder().isEmpty() ? nullptr : Steps::recordGrid(program);
        if (grid && grid->rows() == kCards + 2 && !BusyState::instance().isBusy() && !theVantaDB.loader().isLoading())
            return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;
    double edit = 0;
    double mark = 0;
    double open = 0;
    double tab = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (!program.start()
            || !Steps::projectWithRecords(program, QStringLiteral("Desk%1").arg(round), Steps::peopleCsv(kCards))
            || !Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab)) {
            std::printf("the project could not be made\n");
            return 1;
        }
        const QString project = theVantaDB.m_projectFilePath;
        SpreadList *grid = Steps::recordGrid(program);
        DiskWriter writer(program.documents.file(QStringLiteral("backup.bin")));
        QTest::qWait(500); // the writer's first sync under way
        GuiBlockMeter meter;
        meter.settle();

        const QString edited = QStringLiteral("Edited-%1").arg(round);
        double start = GuiBlockMeter::now();
        Steps::editCellInPlace(*grid, 2, kNameColumn, edited);
        const double editBlock = blockUntil(
            meter, start, waitOffGuiThread([&] { return Steps::printedMarksByName().contains(edited); }, kWaitMs));

        Steps::chooseRows(*grid, 2, kCards + 1);
        program.prompt.setAnswer(PromptButton::Ok);
        meter.settle();
        start = GuiBlockMeter::now();
        const bool clicked = Hands::click(program.ribbon(), kSetPrintedMark);
        const double markBlock = blockUntil(meter, start, clicked && waitOffGuiThread([] {
            const QMap<QString, QString> marks = Steps::printedMarksByName();
            return std::count(marks.cbegin(), marks.cend(), QStringLiteral("*")) == kCards;
        }, kWaitMs));

        program.end();
        if (!program.start()) {
            std::printf("the program did not start again\n");
            return 1;
        }
        GuiBlockMeter openMeter;
        openMeter.settle();
        start = GuiBlockMeter::now();
        const bool opened = Steps::openFile(program, project) && openedAndShown(program);
        const double openBlock = blockUntil(openMeter, start, opened);
        openMeter.settle();
        start = GuiBlockMeter::now();
        const bool tabShown = opened && Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab)
                              && openedAndShown(program);
        const double tabBlock = blockUntil(openMeter, start, tabShown);

        if (editBlock < 0 || markBlock < 0 || openBlock < 0 || tabBlock < 0 || !writer.running()) {
            std::printf("round %d: %s\n", round + 1,
                        !writer.running() ? "the disk writer stopped"
                        : editBlock < 0   ? "the edited name never reached the card database"
                        : markBlock < 0   ? "Mark as Printed did not mark every record"
                        : openBlock < 0   ? "the project did not open"
                                          : "the Database tab did not show");
            return 1;
        }
        std::printf("round %d: longest GUI-thread blocks: edit %.0f ms, Mark as Printed %.0f ms, open %.0f ms, "
                    "Database tab %.0f ms\n",
                    round + 1, editBlock, markBlock, openBlock, tabBlock);
        std::fflush(stdout);
        edit = std::max(edit, editBlock);
        mark = std::max(mark, markBlock);
        open = std::max(open, openBlock);
        tab = std::max(tab, tabBlock);
        program.end();
    }
    GoalLine::report("longest GUI-thread block of a name edited in place in the record grid while another process "
                     "writes and syncs a large file on the same disk, ms",
                     edit, 100, 0);
    GoalLine::report("longest GUI-thread block of Mark as Printed on 1,000 records beside that disk writer, ms", mark,
                     100, 0);
    GoalLine::report("longest GUI-thread block of File → Open of a project of 1,000 records beside that disk writer, ms",
                     open, 100, 0);
    GoalLine::report("longest GUI-thread block of the first Database tab click after that open, beside that disk "
                     "writer, ms",
                     tab, 100, 0);
    return GoalLine::exitCode();
}
