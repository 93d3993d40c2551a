// The program's end as a process ends: twenty runs, each a process of its own, on a
// project with records printed on two printers, a name edited, a record marked by hand,
// and File → Exit that saves, discards or follows a Close Database, with or without a
// print window left open. Exit, chosen inside the program's event loop, leaves no window
// open and ends the loop, and each process ends with code 0
// through the teardown of every object after main: memory written after it was freed, a
// connection still open at the static objects' end or a thread never joined shows there
// as a crash or a process that never ends.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBar.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kExit = 57665, kSetPrintedMark = 1173, kCloseDatabase = 1072;
constexpr int kNameColumn = 3;
constexpr int kRounds = 20;
const QString kSpooled = u"Corvel VANTA-31 Card Printer"_s;
const QString kDirect = u"Corvel VANTA-11 Card Printer"_s;
constexpr char kRoundVariable[] = "KALVIO_PROGRAM_END_ROUND";

// How a round leaves the program.
enum class Leaving { Save, Discard, AfterCloseDatabase };

struct Round
{
    int printRounds;        // each prints one card on each of the two printers
    bool windowsLeftOpen;   // a print window is still open at Exit
    Leaving leaving;
};

Round roundOf(int number)
{
    static const Leaving ways[] = {Leaving::Save, Leaving::Discard, Leaving::AfterCloseDatabase};
    return {1 + number % 2, number % 4 >= 2, ways[number % 3]};
}

// The steps of one round up to File → Exit.
void playRound(AssembledProgram &run, const Round &round)
{
    SpreadList *grid = Steps::projectWithRecords(run, u"Ending"_s, Steps::peopleCsv(6));
    ASSERT_NE(grid, nullptr);
    int person = 1;
    for (int print = 0; print < round.printRounds; ++print) {
        for (const QString &printer : {kSpooled, kDirect}) {
            const int row = Steps::rowNamed(*grid, Steps::personName(person++));
            ASSERT_GE(row, 2);
            Steps::clickCell(*grid, row, kNameColumn);
            CVantaPrintDlg *window = Steps::printChosenRecords(run, printer);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(Steps::printInWindow(*window)) << "the run on " << printer.toStdString() << " did not end";
        }
    }
    if (round.windowsLeftOpen) {
        // A card listed in its printer's window and left there, unprinted, at Exit.
        Steps::clickCell(*grid, Steps::rowNamed(*grid, Steps::personName(person)), kNameColumn);
        CVantaPrintDlg *window = Steps::printChosenRecords(run, kDirect);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
    }
    Steps::editCellInPlace(*grid, Steps::rowNamed(*grid, Steps::personName(6)), kNameColumn, u"Edited Six"_s);
    ASSERT_GE(Steps::rowNamed(*grid, u"Edited Six"_s), 2) << "the edit was not written";
    Steps::clickCell(*grid, Steps::rowNamed(*grid, Steps::personName(5)), kNameColumn);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSetPrintedMark));
    if (round.leaving == Leaving::AfterCloseDatabase) {
        ASSERT_TRUE(Hands::click(run.ribbon(), kCloseDatabase));
        ASSERT_FALSE(theVantaDB.cardDatabase().isOpen());
    }
}

// File → Exit and its questions.
void leaveProgram(AssembledProgram &run, const Round &round)
{
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    if (round.leaving == Leaving::Discard) {
        Steps::CancelAtTheQuestion question(run.prompt);
        const Prompts::ScopedService scoped(&question);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_TRUE(question.clicked) << "the save question's Cancel was not there to click";
    } else {
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    }
    // Only questions: no error box on the way out.
    for (const PromptRequest &request : run.prompt.requests())
        EXPECT_NE(request.kind, PromptKind::Error) << "error box " << request.messageKey.toStdString();
    EXPECT_FALSE(run.frame().isVisible()) << "File → Exit did not close the frame";
    // Nothing is left on the screen to hold the program: the frame was its last window.
    EXPECT_EQ(Steps::windowsShown(), QStringList()) << "windows left open after Exit";
}

// In the child: the round, then File → Exit chosen inside the program's event loop, which
// must end by itself as the program's does (a loop left running is ended by a guard, with
// another code); then the program's own end as main runs it: no connection is left for
// the static objects' end after main.
void runRound(int number)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    const Round round = roundOf(number);
    playRound(run, round);
    if (::testing::Test::HasFatalFailure())
        return;
    constexpr int kLoopLeftRunning = 3;
    bool left = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kLoopLeftRunning); });
    QTimer::singleShot(0, &run.frame(), [&] {
        guard.start(120000);
        leaveProgram(run, round);
        left = true;
    });
    EXPECT_EQ(QApplication::exec(), 0) << "the event loop did not end after File → Exit";
    EXPECT_TRUE(left);
    run.program().finish();
    EXPECT_FALSE(theVantaDB.cardDatabase().isOpen()) << "the card database is still open after the program's end";
    EXPECT_FALSE(theVantaDB.secondDatabase().isOpen());
    run.end();
}

} // namespace

TEST(ProgramEndJourney, EveryRoundEndsItsProcessWithCodeZero)
{
    if (qEnvironmentVariableIsSet(kRoundVariable)) {
        runRound(qEnvironmentVariableIntValue(kRoundVariable));
        return;
    }
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = u"--gtest_filter="_s + QString::fromUtf8(info->test_suite_name()) + u'.'
                           + QString::fromUtf8(info->name());
    for (int number = 0; number < kRounds; ++number) {
        const Round round = roundOf(number);
        SCOPED_TRACE(::testing::Message() << "round " << number << ": " << round.printRounds << " print rounds, windows "
                                          << (round.windowsLeftOpen ? "open" : "closed") << " at Exit, leaving "
                                          << int(round.leaving));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kRoundVariable), QString::number(number));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {filter});
        // A bound many times a round's time: a process that never ends fails the round
        // instead of the whole run.
        const bool ended = child.waitForStarted(30000) && child.waitForFinished(300000);
        if (!ended) {
            child.kill();
            child.waitForFinished(30000);
        }
        const std::string output = child.readAll().toStdString();
        ASSERT_TRUE(ended) << "the process did not end; its output:\n" << output;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the process crashed; its output:\n" << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
}
