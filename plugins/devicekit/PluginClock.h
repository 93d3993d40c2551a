#pragma once

// The time a device plug-in waits and polls by. The plug-ins use the system clock;
// tests hand their job classes a clock that runs faster, so retries over seconds and a
// reader polled once a second take milliseconds.

#include <chrono>
#include <thread>

class PluginClock
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~PluginClock() = default;
    virtual Clock::time_point now() const { return Clock::now(); }
    virtual void sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
    // How long a wait for another thread's answer really lasts.
    virtual std::chrono::milliseconds waitLimit(std::chrono::milliseconds duration) const { return duration; }

    static PluginClock &system()
    {
        static PluginClock clock;
        return clock;
    }
};
