#pragma once

// A task started on a thread pool, Qt's global one unless another is named. The pool hands the task to its thread
// under Qt's own lock; in a ThreadSanitizer build that lock is invisible (Debian's Qt is
// not instrumented), so the hand-over is marked here: released once the task is built,
// acquired before it runs. Other builds start the task as it is.

#include <QThreadPool>

#include <functional>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KALVIO_POOL_TASK_MARKS 1
#endif
#endif

#ifdef KALVIO_POOL_TASK_MARKS
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace PoolTask {

// A pool of the program's own whose threads never expire: work that must start at
// once (a page's read, work the GUI thread waits for) pays no thread start. It lives
// as long as the program.
inline QThreadPool *keptPool(int maxThreads)
{
    auto *pool = new QThreadPool;
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(maxThreads);
    return pool;
}

inline void start(std::function<void()> task, QThreadPool *pool = QThreadPool::globalInstance())
{
#ifdef KALVIO_POOL_TASK_MARKS
    static char handOver;
    std::function<void()> marked = [task = std::move(task)] {
        __tsan_acquire(&handOver);
        task();
    };
    __tsan_release(&handOver);
    pool->start(std::move(marked));
#else
    pool->start(std::move(task));
#endif
}

} // namespace PoolTask
