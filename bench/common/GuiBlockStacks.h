#pragma once

// Where the GUI thread is while it blocks: with KALVIO_BLOCK_STACKS=<ms> set, a watcher
// thread signals the GUI thread every 25 ms while the meter's timer has not fired for
// longer than that, and the signal handler writes the thread's stack to stderr
// (addresses; `addr2line -f -C -e <binary> <offset>` names the program's own frames).
// Without the variable nothing is started.

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace GuiBlockStacks {

inline std::atomic<long long> g_lastFireUs{0};
inline std::atomic<bool> g_watching{false};

inline long long nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void writeStack(int)
{
    void *frames[80];
    const int count = backtrace(frames, 80);
    char head[80];
    const int length = std::snprintf(head, sizeof head, "--- GUI stack, blocked %lld ms\n",
                                     (nowUs() - g_lastFireUs.load()) / 1000);
    if (length > 0)
        (void)!write(STDERR_FILENO, head, size_t(length));
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

// The meter's timer fired: the GUI thread is in its event loop.
inline void fired()
{
    g_lastFireUs = nowUs();
    g_watching = true;
}

// No meter is looking: the GUI thread may be away on purpose.
inline void stop()
{
    g_watching = false;
}

// Starts the watcher once, on the GUI thread, when the variable asks for it.
inline void startOnGuiThread()
{
    static std::atomic<bool> started{false};
    const char *threshold = std::getenv("KALVIO_BLOCK_STACKS");
    if (!threshold || started.exchange(true))
        return;
    const long long thresholdUs = std::atoll(threshold) * 1000;
    const pthread_t gui = pthread_self();
    void *warm[1];
    backtrace(warm, 1); // loads the unwinder outside the handler
    signal(SIGUSR2, writeStack);
    std::thread([gui, thresholdUs] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (g_watching && nowUs() - g_lastFireUs.load() > thresholdUs)
                pthread_kill(gui, SIGUSR2);
        }
    }).detach();
}

} // namespace GuiBlockStacks
