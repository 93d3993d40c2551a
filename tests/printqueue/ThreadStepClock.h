#pragma once

// The step clock for a print worker's thread: time moves only when asked, so the
// worker's pauses do not sleep.

#include "printqueue/PrintClock.h"

#include <atomic>
#include <cstdint>

class ThreadStepClock : public PrintClock
{
public:
    int64_t nowMs() override { return ++m_now; }
    void sleepMs(int milliseconds) override { m_now += milliseconds; }

private:
    std::atomic<int64_t> m_now{0};
};
