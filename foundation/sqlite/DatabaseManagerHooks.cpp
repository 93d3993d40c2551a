/*
 * Publishes one unowned hooks pointer through an atomic, so threads can read it while another
 * replaces it.
 */
#include "DatabaseManagerHooks.h"

#include <atomic>

namespace {
std::atomic<DatabaseManagerHooks *> g_hooks{nullptr};
}

namespace DatabaseManager {

void installHooks(DatabaseManagerHooks *hooks)
{
    g_hooks.store(hooks);
}

DatabaseManagerHooks *hooks()
{
    return g_hooks.load();
}

} // namespace DatabaseManager
