#pragma once

// The clock and sleeper of the print engine and its workers. Every wait, poll and pause
// goes through one, so tests step time instead of waiting it out.

#include <cstdint>

class PrintClock
{
public:
    virtual ~PrintClock() = default;
    // Milliseconds since an arbitrary start, never going back.
    virtual int64_t nowMs() = 0;
    virtual void sleepMs(int milliseconds) = 0;

    // The steady clock and a real sleep.
    static PrintClock &real();
};
