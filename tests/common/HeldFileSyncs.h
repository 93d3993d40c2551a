#pragma once

// Every fsync and fdatasync of the process, whichever library makes it (the toolkit's
// settings, the file layer, SQLite), passes through here on its way to the system: a test
// may hold the next sync of a file whose path starts with a given text until it lets it
// go (a sync that a slow disk keeps), or make every sync late by a fixed time (a loaded
// network share). Linked into a test or benchmark binary, it stands in front of the C
// library's calls; no code of the program knows of it.

#include <chrono>
#include <string>
#include <thread>

namespace HeldFileSyncs {

// The next sync of a file whose path starts with the prefix waits until letGo, or until
// the guard has passed (so a failing test ends instead of hanging).
void holdNextSyncOf(const std::string &pathPrefix, std::chrono::milliseconds guard = std::chrono::seconds(60));
// Blocks until the sync asked for above is being held; false after the timeout.
bool waitUntilHeld(std::chrono::milliseconds timeout = std::chrono::seconds(60));
// Whether a sync is being held now.
bool holding();
// The held sync goes on; none is held after it, and none waits to be.
void letGo();

// Every sync returns this much later (zero: at once).
void setSyncDelay(std::chrono::milliseconds delay);

// The syncs made so far: all of them (counted as they end, so one under way at a moment
// counts after it), and those made on the calling thread of countOnThisThread (the
// window thread, say) since it was called.
int syncsMade();
void countOnThisThread();
int syncsOnCountedThread();

} // namespace HeldFileSyncs
