/*
 * Swaps one shared flag and signals only when its old value differed.
 */
#include "BusyState.h"

BusyState &BusyState::instance()
{
    static BusyState state;
    return state;
}

void BusyState::setBusy(bool busy)
{
    std::lock_guard lock(m_changeMutex);
    if (m_busy.exchange(busy) != busy)
        Q_EMIT busyChanged(busy);
}
