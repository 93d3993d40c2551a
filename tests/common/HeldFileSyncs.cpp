/*
 * Replaces fsync and fdatasync for the process, so that a test can hold a sync before it happens,
 * slow syncs down or count them. Each replacement runs beforeSync, the real call and afterSync.
 * The test arms a hold with holdNextSyncOf, waits in waitUntilHeld until a thread has reached it,
 * and ends it with letGo; they share one State, guarded by its mutex.
 */
#include "HeldFileSyncs.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace HeldFileSyncs {

namespace {

struct State
{
    std::mutex mutex;
    std::condition_variable changed;
    std::string prefix;  // of the path whose next sync is held; empty: none
    bool held = false;   // a sync waits now
    std::chrono::milliseconds guard{0};
    std::chrono::milliseconds delay{0};
    unsigned long releases = 0; // counts the let-goes, so a held sync knows its own
    int made = 0;
    // A default id matches no running thread, so nothing is counted until countOnThisThread is
    // called.
    std::thread::id counted;
    int onCounted = 0;
};

State &state()
{
    static State instance;
    return instance;
}

// Reads the kernel's link for the open descriptor. readlink adds no terminator, hence the explicit
// length; the empty result on failure matches no prefix that is asked for.
std::string pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// Before each sync: held when its file is the one asked for, late when a delay is set.
void beforeSync(int fd)
{
    State &all = state();
    std::unique_lock<std::mutex> hold(all.mutex);
    if (std::this_thread::get_id() == all.counted)
        ++all.onCounted;
    if (!all.prefix.empty() && pathOf(fd).rfind(all.prefix, 0) == 0) {
        // Cleared so that one request holds one sync and later ones pass.
        all.prefix.clear();
        all.held = true;
        // With releases at 3, this sync waits until letGo makes it 4; a letGo before it came does
        // not free it. The wait gives up the mutex, so letGo can take it, and guard bounds the
        // wait if letGo never comes.
        const unsigned long mine = all.releases;
        all.changed.notify_all();
        all.changed.wait_for(hold, all.guard, [&] { return all.releases != mine; });
        all.held = false;
        all.changed.notify_all();
    }
    const std::chrono::milliseconds delay = all.delay;
    // Unlocked before the sleep, or one delayed sync would block other threads' syncs and the
    // test's own calls.
    hold.unlock();
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
}

void afterSync()
{
    State &all = state();
    const std::lock_guard<std::mutex> hold(all.mutex);
    // Counted once the real call has returned, so a held sync is not in it yet; a failed one
    // counts too.
    ++all.made;
}

template <typename Call>
Call next(const char *name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void holdNextSyncOf(const std::string &pathPrefix, std::chrono::milliseconds guard)
{
    State &all = state();
    const std::lock_guard<std::mutex> hold(all.mutex);
    all.prefix = pathPrefix;
    all.guard = guard;
}

bool waitUntilHeld(std::chrono::milliseconds timeout)
{
    State &all = state();
    std::unique_lock<std::mutex> hold(all.mutex);
    return all.changed.wait_for(hold, timeout, [&] { return all.held; });
}

bool holding()
{
    State &all = state();
    const std::lock_guard<std::mutex> hold(all.mutex);
    return all.held;
}

void letGo()
{
    State &all = state();
    const std::lock_guard<std::mutex> hold(all.mutex);
    // Also drops a request that no sync has met yet.
    all.prefix.clear();
    ++all.releases;
    all.changed.notify_all();
}

void setSyncDelay(std::chrono::milliseconds delay)
{
    State &all = state();
    const std::lock_guard<std::mutex> hold(all.mutex);
    all.delay = delay;
}

int syncsMade()
{
    State &all = state();
    const std::lock_guard<std::mutex> hold(all.mutex);
    return all.made;
}

void countOnThisThread()
{
    State &all = state();
    const std::lock_guard<std::mutex> hold(all.mutex);
    all.counted = std::this_thread::get_id();
    all.onCounted = 0;
}

int syncsOnCountedThread()
{
    State &all = state();
    const std::lock_guard<std::mutex> hold(all.mutex);
    return all.onCounted;
}

} // namespace HeldFileSyncs

// In front of the C library's: the executable's definitions are the ones every library
// of the process calls.
extern "C" int fsync(int fd)
{
    // RTLD_NEXT finds the definition after this one, where calling fsync by name would come back
    // here. The static keeps the lookup to one.
    static const auto real = HeldFileSyncs::next<int (*)(int)>("fsync");
    HeldFileSyncs::beforeSync(fd);
    const int result = real(fd);
    HeldFileSyncs::afterSync();
    return result;
}

extern "C" int fdatasync(int fd)
{
    static const auto real = HeldFileSyncs::next<int (*)(int)>("fdatasync");
    HeldFileSyncs::beforeSync(fd);
    const int result = real(fd);
    HeldFileSyncs::afterSync();
    return result;
}
