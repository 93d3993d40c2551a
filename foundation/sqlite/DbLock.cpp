#include "DbLock.h"

#include <algorithm>
#include <vector>

namespace {

thread_local int t_depth = 0;
// The mutex of each DbLock this thread holds, innermost last.
thread_local std::vector<std::recursive_mutex *> t_held;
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
    t_held.push_back(&m_mutex);
}

DbLock::~DbLock()
{
    --t_depth;
    if (const auto it = std::find(t_held.rbegin(), t_held.rend(), &m_mutex); it != t_held.rend())
        t_held.erase(std::next(it).base());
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

DbLock::LetGo::LetGo(std::recursive_mutex &mutex) : m_mutex(mutex)
{
    m_holds = int(std::count(t_held.cbegin(), t_held.cend(), &m_mutex));
    std::erase(t_held, &m_mutex);
    t_depth -= m_holds;
    for (int i = 0; i < m_holds; ++i)
        m_mutex.unlock();
}

DbLock::LetGo::~LetGo()
{
    for (int i = 0; i < m_holds; ++i) {
        m_mutex.lock();
        t_held.push_back(&m_mutex);
    }
    t_depth += m_holds;
}
