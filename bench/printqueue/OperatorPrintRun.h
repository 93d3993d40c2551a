#pragma once

// What the benchmarks of a print run in the assembled program, with the operator working
// in the Database tab meanwhile, share: their command line, the project they print from
// and the blocks around the operator's steps.

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/GuiBlockMeter.h"

#include "shell/ribbon/RibbonIds.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace OperatorPrintRun {

// --rounds=<n> and --cards=<n> read into the two; prints the usage and returns false on
// anything else.
inline bool readArguments(const QStringList &arguments, const char *program, int &rounds, int &cards)
{
    for (const QString &argument : arguments) {
        bool ok = false;
        if (argument.startsWith(u"--rounds="))
            rounds = argument.mid(9).toInt(&ok);
        else if (argument.startsWith(u"--cards="))
            cards = argument.mid(8).toInt(&ok);
        if (!ok || rounds < 1 || cards < 10) {
            std::printf("usage: %s [--rounds=<at least 1>] [--cards=<at least 10>]\n", program);
            return false;
        }
    }
    return true;
}

// The program started, a new project of the people 1 to `people` made and the Database
// tab shown; false (said) when a step failed.
inline bool startWithPeople(AssembledProgram &program, const QString &project, int people)
{
    if (program.start() && Steps::projectWithRecords(program, project, Steps::peopleCsv(people))
        && Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab))
        return true;
    std::printf("the project could not be made\n");
    return false;
}

// The longest block that holds any of the stretches (from, to), ms.
inline double longestIn(const GuiBlockMeter &meter, const std::vector<std::pair<double, double>> &stretches)
{
    double longest = 0;
    for (const auto &[from, to] : stretches)
        longest = std::max(longest, meter.longestBlockMs(from, to));
    return longest;
}

} // namespace OperatorPrintRun
