#include "DbLock.h"

#include <vector>

namespace {

thread_local int t_depth = 0;
thread_local std::vector<std::function<void()>> t_deferred;

void runDeferred()
{
    // An action may take the lock again and defer more; those run when its own lock
    // is released, before the next action here.
    while (!t_deferred.empty()) {
        std::vector<std::function<void()>> actions;
        actions.swap(t_deferred);
        for (auto &action : actions)
            action();
    }
}

} // namespace

std::recursive_mutex &DbLock::mutex()
{
    static std::recursive_mutex dbMutex;
    return dbMutex;
}

DbLock::DbLock() : DbLock(mutex()) {}

DbLock::DbLock(std::recursive_mutex &mutex) : m_mutex(mutex)
{
    m_mutex.lock();
    ++t_depth;
}

DbLock::~DbLock()
{
    --t_depth;
    m_mutex.unlock();
    if (t_depth == 0)
        runDeferred();
}

void DbLock::defer(std::function<void()> action)
{
    if (t_depth == 0) {
        action();
        return;
    }
    t_deferred.push_back(std::move(action));
}

int DbLock::depth()
{
    return t_depth;
}
