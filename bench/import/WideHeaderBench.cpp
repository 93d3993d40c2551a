// A text source whose first line has ten million fields (20 MB on one line), picked
// through File → Database → TXT, CSV in the assembled program: the launcher reads and
// counts it behind the Loading window and refuses it with its width. Measured: the GUI
// thread's longest block from the button's click until the refusal has been shown,
// while another thread keeps one core busy, as other work on the operator's machine
// would. A warm-up, then five rounds; the longest block of all rounds is printed.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_wide_header

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"

#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kColumns = 10000000;
constexpr int kRuns = 5;
constexpr int kTextButton = 1617;

bool writeWideText(const QString &path)
{
    QByteArray line;
    line.reserve(kColumns * 2 + 1);
    for (qint64 c = 0; c < kColumns; ++c)
        line += c == 0 ? "x" : ",x";
    line += '\n';
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(line) == line.size() && file.write(line) == line.size();
}

// One core kept busy while it lives.
class BusyCore
{
public:
    BusyCore()
        : m_thread([this] {
              volatile unsigned long spins = 0;
              while (!m_stop.load(std::memory_order_relaxed))
                  spins = spins + 1;
          })
    {
    }
    ~BusyCore()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;
    const QString wide = program.documents.file(QStringLiteral("wide.csv"));
    if (!writeWideText(wide) || !program.start()
        || !Steps::projectWithRecords(program, QStringLiteral("Staff"), "NAME,TITLE\nKim,Clerk\n")) {
        std::printf("the project or the wide source could not be made\n");
        return 1;
    }
    GuiBlockMeter meter;
    std::vector<double> blocks;
    {
        BusyCore busy;
        for (int run = 0; run <= kRuns; ++run) {
            program.prompt.clear();
            meter.settle(50);
            const double start = GuiBlockMeter::now();
            const bool clicked = Steps::openImport(program, kTextButton, wide, nullptr, {});
            const double end = GuiBlockMeter::now();
            meter.settle();
            if (!clicked || program.prompt.keys() != QStringList{QStringLiteral("IMPORT_TEXT_TOO_MANY_FIELDS")}) {
                std::printf("round %d: the source was not refused by its width (asked: %s)\n", run,
                            qPrintable(program.prompt.keys().join(u',')));
                return 1;
            }
            if (run > 0)
                blocks.push_back(meter.longestBlockMs(start, end));
        }
    }
    std::string rounds = "[each round:";
    for (double block : blocks)
        rounds += GoalLine::format(" %.0f", block);
    GoalLine::report(GoalLine::format("longest GUI-thread block refusing a text source of %lld header fields, one core "
                                      "busy, ms",
                                      static_cast<long long>(kColumns)),
                     *std::max_element(blocks.begin(), blocks.end()), 100, 0, rounds + "]");
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    return GoalLine::exitCode();
}
