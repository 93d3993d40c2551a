#pragma once

// Every figure a benchmark prints is a line "<what> = <value> (goal: at most <goal>)",
// and a line that misses its goal makes the benchmark exit non-zero: a run by hand or
// from a script then cannot read a miss as a pass.

#include <cstdarg>
#include <cstdio>
#include <string>

namespace GoalLine {

inline bool &missed()
{
    static bool any = false;
    return any;
}

// printf into a string, for the "what" and the bracketed detail of a line.
inline std::string format(const char *pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// Prints one line with its value to the given decimals and an optional detail after it;
// returns whether it met the goal. A value that is not a number misses.
inline bool report(const std::string &what, double value, double goal, int decimals = 2,
                   const std::string &detail = {})
{
    const bool met = value <= goal;
    std::printf("%s = %.*f (goal: at most %g)%s%s%s\n", what.c_str(), decimals, value, goal,
                detail.empty() ? "" : "   ", detail.c_str(), met ? "" : "   << misses its goal");
    std::fflush(stdout);
    if (!met)
        missed() = true;
    return met;
}

// What main returns after its lines: 0 when every line met its goal, 2 when one missed.
inline int exitCode()
{
    return missed() ? 2 : 0;
}

} // namespace GoalLine
