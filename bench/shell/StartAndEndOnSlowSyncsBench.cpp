// The program's start and end in the assembled program, with every sync of the process
// (the settings', the file layer's, SQLite's) returning half a second late, as on a loaded
// network share, beside the same with ordinary syncs. The project is one made with
// File → New, whose encoding profiles the end clears.
// Measured: the time from the start until the window shows, slow syncs less ordinary
// (best of the rounds each); after File → Exit has closed the window, the syncs the window
// thread makes and its longest block, and the time until the program's end less the
// syncs still made meanwhile (each counted at its half second).
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_start_and_end_on_slow_syncs [--rounds=<n>]

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "HeldFileSyncs.h"

#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "shell/ui/CMainFrame.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using namespace Qt::StringLiterals;

constexpr auto kSyncLate = std::chrono::milliseconds(500);
constexpr int kExit = 57665;
int kRounds = 3; // --rounds sets another count

// From the start until the frame shows, in milliseconds; the run ended after it. Negative
// when the program did not start.
double startUntilShown(AssembledProgram &program, const QString &projectFile)
{
    const ProgramBench::ShowSeen seen({QByteArrayLiteral("CMainFrame")});
    const double began = GuiBlockMeter::now();
    if (!program.start({projectFile}))
        return -1;
    const double shown = seen.at(QByteArrayLiteral("CMainFrame"));
    program.frame().close();
    program.end();
    return shown > 0 ? (shown - began) * 1000.0 : -1;
}

double bestStart(AssembledProgram &program, const QString &projectFile)
{
    double best = std::numeric_limits<double>::infinity();
    for (int round = 0; round < kRounds; ++round) {
        const double took = startUntilShown(program, projectFile);
        if (took < 0)
            return std::numeric_limits<double>::quiet_NaN();
        best = std::min(best, took);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            kRounds = std::max(1, std::atoi(argv[i] + 9));
    AssembledProgram program;
    program.prompt.setAnswer(PromptButton::Ok);
    // The project, made with File → New and left by File → Exit as an operator leaves it.
    if (!program.start() || !Steps::newProject(program, u"Staff"_s)) {
        std::printf("the project could not be made\n");
        return 1;
    }
    const QString projectFile = theVantaDB.m_projectFilePath;
    program.frame().close();
    program.end();

    const double ordinary = bestStart(program, projectFile);
    HeldFileSyncs::setSyncDelay(kSyncLate);
    const double slow = bestStart(program, projectFile);
    GoalLine::report("start until the window shows, slow syncs less ordinary (ms)", slow - ordinary, 100, 0,
                     GoalLine::format("ordinary %.0f ms, slow %.0f ms", ordinary, slow));

    double longestBlock = 0, endBeyondSyncs = 0;
    int windowSyncs = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (!program.start({projectFile})) {
            std::printf("the program did not start on the project\n");
            return 1;
        }
        GuiBlockMeter meter;
        meter.settle();
        if (!Hands::clickBackstage(program.ribbon(), kExit) || program.frame().isVisible()) {
            std::printf("File → Exit did not close the window\n");
            return 1;
        }
        const double closed = GuiBlockMeter::now();
        const int syncsBefore = HeldFileSyncs::syncsMade();
        HeldFileSyncs::countOnThisThread();
        program.end();
        const double ended = GuiBlockMeter::now();
        meter.settle();
        windowSyncs = std::max(windowSyncs, HeldFileSyncs::syncsOnCountedThread());
        const int syncsDue = HeldFileSyncs::syncsMade() - syncsBefore;
        longestBlock = std::max(longestBlock, meter.longestBlockMs(closed, ended));
        endBeyondSyncs = std::max(endBeyondSyncs, (ended - closed) * 1000.0 - syncsDue * double(kSyncLate.count()));
    }
    HeldFileSyncs::setSyncDelay({});
    GoalLine::report("syncs on the window thread after its close", windowSyncs, 0, 0);
    GoalLine::report("window thread's longest block after its close (ms)", longestBlock, 100, 0);
    GoalLine::report("program's end after the close less the syncs still due (ms)", endBeyondSyncs, 100, 0);
    return GoalLine::exitCode();
}
