#pragma once

// The process-wide DB mutex. Every statement operation of every SQLiteWrapper holds it
// from prepare to finalize; it is re-entrant, so an operation may roll back or run
// another operation while it holds it.
//
// Work that must not run under the mutex (message boxes, the rebuild of a corrupted
// card database) is deferred: it runs on the same thread, in order, as soon as the
// thread's outermost DbLock is released.

#include <functional>
#include <mutex>

class DbLock
{
public:
    DbLock();
    ~DbLock();
    DbLock(const DbLock &) = delete;
    DbLock &operator=(const DbLock &) = delete;

    // Runs the action now when this thread holds no DbLock, else after its outermost
    // DbLock is released.
    static void defer(std::function<void()> action);
    // How many DbLocks this thread holds.
    static int depth();

    static std::recursive_mutex &mutex();
};
