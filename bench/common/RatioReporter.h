#pragma once

// The console reporter every benchmark here prints its ratios with: it remembers each
// benchmark's time per iteration (in the benchmark's unit) for the lines after the run.
// Wall time by default; processor time for single-threaded work on a shared machine.
// With repetitions, the median of the repetitions stands for the benchmark.

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    enum class Clock { Real, Processor };
    explicit RatioReporter(Clock clock = Clock::Real) : m_clock(clock) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const double seconds = m_clock == Clock::Real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    m_seconds[name] = seconds;
                    m_median.insert(name);
                }
            } else if (!m_median.count(name)) {
                m_seconds[name] = seconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of the first run whose name starts with the given name; 0 when none ran.
    double time(const std::string &name) const
    {
        for (const auto &[runName, seconds] : m_seconds)
            if (runName.rfind(name, 0) == 0)
                return seconds;
        return 0.0;
    }

private:
    Clock m_clock;
    std::map<std::string, double> m_seconds;
    std::set<std::string> m_median;
};
