#include "DropOffGuiThread.h"

#include "PoolTask.h"

namespace {

QThreadPool &droppers()
{
    // One thread: values are let go of in the order they came, and never two frees
    // compete for the allocator.
    static QThreadPool *const pool = PoolTask::keptPool(1);
    return *pool;
}

std::function<void()> &beforeDrop()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void DropOffGuiThread(std::shared_ptr<const void> value)
{
    if (!value)
        return;
    PoolTask::start(
        [value = std::move(value)]() mutable {
            if (beforeDrop())
                beforeDrop()();
            value.reset();
        },
        &droppers());
}

void DropOffGuiThreadHooks::setBeforeDrop(std::function<void()> hook)
{
    beforeDrop() = std::move(hook);
}
