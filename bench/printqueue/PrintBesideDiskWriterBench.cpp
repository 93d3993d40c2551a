// A print run of ten cards on the simulated VANTA-31 in the assembled program, as the
// operator starts it (the rows chosen in the record grid, Database → Print, the printer
// confirmed, Print in the print window), while another process writes a large file on
// the same disk and syncs it again and again, as a backup or a scan does on an office
// PC. Measured: the GUI thread's longest block from the Print click until a second after
// the run has ended and every card's printed mark is written (every card must end
// marked). Three rounds, each on a project of its own.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_print_beside_disk_writer

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/BesideDiskWriter.h"
#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"

#include "foundation/controls/ui/SpreadList.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ribbon/RibbonIds.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCards = 10;
constexpr int kRounds = 3;
constexpr int kWatchAfterMs = 1000;
const QString kPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");

// Every card's printed mark written.
bool everyCardMarked()
{
    const QMap<QString, QString> marks = Steps::printedMarksByName();
    return std::count(marks.cbegin(), marks.cend(), QStringLiteral("*")) == kCards;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;
    double longestBlock = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (!program.start()
            || !Steps::projectWithRecords(program, QStringLiteral("Office%1").arg(round), Steps::peopleCsv(kCards))
            || !Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab)) {
            std::printf("the project could not be made\n");
            return 1;
        }
        SpreadList *grid = Steps::recordGrid(program);
        Steps::chooseRows(*grid, 2, kCards + 1);
        CVantaPrintDlg *window = Steps::printChosenRecords(program, kPrinter);
        if (!window || window->grid()->rows() != kCards + 1) {
            std::printf("the print window did not list the %d cards (asked: %s)\n", kCards,
                        qPrintable(program.prompt.keys().join(u',')));
            return 1;
        }
        DiskWriter writer(program.documents.file(QStringLiteral("backup.bin")));
        QTest::qWait(500); // the writer's first sync under way
        GuiBlockMeter meter;
        meter.settle();
        const double start = GuiBlockMeter::now();
        QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
        QTest::mouseClick(window->printButton(), Qt::LeftButton);
        const bool done = ended.wait(120000);
        const double end = GuiBlockMeter::now();
        const bool allMarked = done && waitOffGuiThread(everyCardMarked, 120000);
        const double written = GuiBlockMeter::now();
        meter.settle(kWatchAfterMs);
        const bool writing = writer.running();
        if (!done || !writing || !allMarked) {
            const QMap<QString, QString> marks = Steps::printedMarksByName();
            std::printf("round %d: %s; %d of %d cards marked printed\n", round + 1,
                        !done ? "the run did not end" : !writing ? "the disk writer stopped" : "the run ended",
                        int(std::count(marks.cbegin(), marks.cend(), QStringLiteral("*"))), kCards);
            return 1;
        }
        const double block = meter.longestBlockMs(start, written + kWatchAfterMs / 1000.0);
        std::printf("round %d: %.1f s, the marks written %.1f s after, longest GUI-thread block %.0f ms\n", round + 1,
                    end - start, written - end, block);
        std::fflush(stdout);
        longestBlock = std::max(longestBlock, block);
        program.prompt.setAnswer(PromptButton::Ok);
        program.end();
    }
    GoalLine::report("longest GUI-thread block of a 10-card print run on the VANTA-31 while another process writes "
                     "and syncs a large file on the same disk, ms",
                     longestBlock, 100, 0);
    return GoalLine::exitCode();
}
