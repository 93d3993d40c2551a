#pragma once

// The best wall time of several runs of some work, in seconds: the benchmarks that time
// whole jobs by hand compare their best runs, which a busy machine disturbs least.

#include <algorithm>
#include <chrono>
#include <functional>

inline double bestSeconds(const std::function<void()> &work, int runs = 1)
{
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
