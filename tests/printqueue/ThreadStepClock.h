#pragma once

// The step clock for a print worker's thread: time moves only when asked, so the
// worker's pauses do not sleep. Armed, it holds the worker at its next pause after a
// card's field value (50 ms) until the test releases it: the worker then holds the
// READY card it is filling in, for as long as the test needs.

#include "printqueue/PrintClock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class ThreadStepClock : public PrintClock
{
public:
    int64_t nowMs() override { return ++m_now; }
    void sleepMs(int milliseconds) override
    {
        m_now += milliseconds;
        if (milliseconds != kFieldPause || !m_armed.exchange(false))
            return;
        std::unique_lock lock(m_mutex);
        m_holding = true;
        m_changed.wait(lock, [this] { return m_open; });
        m_holding = false;
        m_open = false;
    }

    void arm() { m_armed = true; }
    // True while the worker waits at the armed pause.
    bool holding()
    {
        std::lock_guard lock(m_mutex);
        return m_holding;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    static constexpr int kFieldPause = 50;
    std::atomic<int64_t> m_now{0};
    std::atomic<bool> m_armed{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_open = false;
};
