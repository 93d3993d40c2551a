#pragma once

// The process-wide DB mutex. Every statement operation of every SQLiteWrapper holds it
// from prepare to finalize; it is re-entrant, so an operation may roll back or run
// another operation while it holds it. A connection of a writer's own (the printed
// marks') holds a mutex of its own instead, so its commit holds up no other statement.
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
    // Holds the given statement mutex instead of the process-wide one.
    explicit DbLock(std::recursive_mutex &mutex);
    ~DbLock();
    DbLock(const DbLock &) = delete;
    DbLock &operator=(const DbLock &) = delete;

    // Runs the action now when this thread holds no DbLock, else after its outermost
    // DbLock is released.
    static void defer(std::function<void()> action);
    // How many DbLocks this thread holds.
    static int depth();

    static std::recursive_mutex &mutex();

    // Lets go of every hold this thread has on the mutex (an outer operation's too) for
    // the life of the object and takes them all again after: a thread that must wait for
    // another's disk work (a commit of the printed marks) never waits holding what other
    // threads need. Only where nothing of the holder's connection is under way; actions
    // deferred meanwhile still wait for the outermost release.
    class LetGo
    {
    public:
        explicit LetGo(std::recursive_mutex &mutex);
        ~LetGo();
        LetGo(const LetGo &) = delete;
        LetGo &operator=(const LetGo &) = delete;

    private:
        std::recursive_mutex &m_mutex;
        int m_holds = 0;
    };

private:
    std::recursive_mutex &m_mutex;
};
