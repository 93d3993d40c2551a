/*
 * Backs the print clock with the steady clock, which a change of the system time does not move,
 * and with a thread sleep that returns at once for zero or less.
 */
#include "PrintClock.h"

#include <chrono>
#include <thread>

namespace {

class RealPrintClock : public PrintClock
{
public:
    int64_t nowMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleepMs(int milliseconds) override
    {
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

} // namespace

PrintClock &PrintClock::real()
{
    static RealPrintClock clock;
    return clock;
}
