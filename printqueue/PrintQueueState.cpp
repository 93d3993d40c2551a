/*
 * Makes Print press ids from an atomic counter, and guards the status target and its context with
 * one mutex so they change as a pair.
 */
#include "PrintQueueState.h"

#include <QCoreApplication>

PrintQueueState &PrintQueueState::instance()
{
    static PrintQueueState state;
    return state;
}

uint64_t PrintQueueState::nextTraceId()
{
    const uint32_t press = m_pressCount.fetch_add(1) + 1;
    const auto pid = uint32_t(QCoreApplication::applicationPid());
    // Widened first, as a 32-bit value cannot shift by 32: process 5, third press gives
    // 0x500000003.
    return (uint64_t(pid) << 32) | press;
}

void PrintQueueState::setStatusTarget(QObject *guiContext, JobStatusTarget *target)
{
    std::lock_guard lock(m_mutex);
    m_guiContext = guiContext;
    m_target = target;
}

void PrintQueueState::statusTarget(QPointer<QObject> &guiContext, JobStatusTarget *&target) const
{
    std::lock_guard lock(m_mutex);
    guiContext = m_guiContext;
    target = m_target;
}

void PrintQueueState::resetForTests()
{
    m_pressCount = 0;
    // Locks m_mutex itself; holding it here would deadlock.
    setStatusTarget(nullptr, nullptr);
}
