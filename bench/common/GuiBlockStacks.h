#pragma once

// Where the GUI thread is while it blocks: with KALVIO_BLOCK_STACKS=<ms> set, a watcher
// thread signals the GUI thread every 25 ms while the meter's timer has not fired for
// longer than that, and the signal handler writes the thread's stack to stderr
// (addresses; `addr2line -f -C -e <binary> <offset>` names the program's own frames),
// with the thread's state as the kernel saw it then (R: running or waiting for a CPU, a
// busy machine more than the program; S: asleep, in a wait) and how long it ran since
// about the start of the block. Without the variable nothing is started.

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace GuiBlockStacks {

inline std::atomic<long long> g_lastFireUs{0};
inline std::atomic<bool> g_watching{false};
// Of the block the stack is written for.
inline std::atomic<long long> g_ranUs{0};
inline std::atomic<char> g_state{'?'};

inline long long nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void writeStack(int)
{
    void *frames[80];
    const int count = backtrace(frames, 80);
    char head[120];
    const int length = std::snprintf(head, sizeof head,
                                     "--- GUI stack, blocked %lld ms: state %c, ran %lld ms of it (give or take 25 ms)\n",
                                     (nowUs() - g_lastFireUs.load()) / 1000, g_state.load(), g_ranUs.load() / 1000);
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

// How long the thread has run since it started, microseconds; -1 unknown.
inline long long ranUs(long thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", thread);
    FILE *file = std::fopen(path, "r");
    if (!file)
        return -1;
    unsigned long long running = 0;
    const bool read = std::fscanf(file, "%llu", &running) == 1;
    std::fclose(file);
    return read ? (long long)(running / 1000) : -1;
}

// The thread's state as the kernel sees it: R runs or waits for a CPU, S sleeps, D waits
// for the disk; '?' unknown.
inline char stateOf(long thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", thread);
    FILE *file = std::fopen(path, "r");
    if (!file)
        return '?';
    char line[512] = {};
    const size_t length = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    // After the name in brackets, which may hold spaces.
    const char *end = length ? std::strrchr(line, ')') : nullptr;
    return end && end[1] == ' ' && end[2] ? end[2] : '?';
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
    const long guiThread = syscall(SYS_gettid);
    void *warm[1];
    backtrace(warm, 1); // loads the unwinder outside the handler
    signal(SIGUSR2, writeStack);
    std::thread([gui, guiThread, thresholdUs] {
        // When the watcher looked, and how long the GUI thread had run then; the last looks
        // kept.
        struct Look
        {
            long long at = 0, ran = -1;
        };
        std::array<Look, 64> looks{};
        size_t next = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            const Look look{nowUs(), ranUs(guiThread)};
            looks[next++ % looks.size()] = look;
            const long long lastFire = g_lastFireUs.load();
            if (!g_watching || look.at - lastFire <= thresholdUs)
                continue;
            // Counted from the last look before the block began (-1 ms: none kept).
            Look before;
            for (const Look &earlier : looks)
                if (earlier.at > before.at && earlier.at <= lastFire)
                    before = earlier;
            g_ranUs = before.ran >= 0 && look.ran >= 0 ? look.ran - before.ran : -1000;
            g_state = stateOf(guiThread);
            pthread_kill(gui, SIGUSR2);
        }
    }).detach();
}

} // namespace GuiBlockStacks
