#pragma once

// Wall times of whole jobs timed by hand, in seconds. medianSeconds runs the work a few
// times untimed first (caches, allocator, file system warm) and then gives the median
// of the timed runs; bestSeconds gives the best of its runs, for the older comparisons.

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

inline double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double bestSeconds(const std::function<void()> &work, int runs = 1)
{
    double best = 1e30;
    for (int r = 0; r < runs; ++r)
        best = std::min(best, secondsOf(work));
    return best;
}

inline double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n == 0 ? 0.0 : n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// The work may take a set-up that is not timed: prepare runs before each run.
inline double medianSeconds(const std::function<void()> &work, int runs = 5, int warmups = 1,
                            const std::function<void()> &prepare = {})
{
    for (int w = 0; w < warmups; ++w) {
        if (prepare)
            prepare();
        work();
    }
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        if (prepare)
            prepare();
        times.push_back(secondsOf(work));
    }
    return medianOf(times);
}

// Two sides of a ratio timed in turns (after a warm-up run of each): on a loaded machine
// neither always meets the conditions the other left. The medians of the two sides. The
// set-up, when given, runs untimed before each run of either side.
inline std::pair<double, double> medianSecondsInTurns(const std::function<void()> &first,
                                                      const std::function<void()> &second, int runs = 5,
                                                      const std::function<void()> &prepare = {})
{
    const auto timed = [&prepare](const std::function<void()> &work) {
        if (prepare)
            prepare();
        return secondsOf(work);
    };
    timed(first);
    timed(second);
    std::vector<double> a;
    std::vector<double> b;
    for (int r = 0; r < runs; ++r) {
        a.push_back(timed(first));
        b.push_back(timed(second));
    }
    return {medianOf(std::move(a)), medianOf(std::move(b))};
}

// One side of a comparison: an untimed set-up, the timed work, an untimed tidy-up.
struct TimedSide {
    std::function<void()> work;
    std::function<void()> prepare = {};
    std::function<void()> finish = {};
};

// Any number of sides timed in turns, each run of each side after its own set-up (and a
// warm-up run of each first): the median of each side's runs, in the order given.
inline std::vector<double> medianSecondsOfSides(const std::vector<TimedSide> &sides, int runs = 5, int warmups = 1)
{
    std::vector<std::vector<double>> times(sides.size());
    for (int r = -warmups; r < runs; ++r) {
        for (size_t s = 0; s < sides.size(); ++s) {
            if (sides[s].prepare)
                sides[s].prepare();
            const double seconds = secondsOf(sides[s].work);
            if (sides[s].finish)
                sides[s].finish();
            if (r >= 0)
                times[s].push_back(seconds);
        }
    }
    std::vector<double> medians;
    for (std::vector<double> &side : times)
        medians.push_back(medianOf(std::move(side)));
    return medians;
}
