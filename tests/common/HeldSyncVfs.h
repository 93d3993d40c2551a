#pragma once

// A SQLite VFS made the process default, wrapping the real one: every connection the
// program opens afterwards goes through it unchanged, except that a test may hold the
// next sync of a database file until it lets it go (a commit stopped where a slow disk
// keeps it), or make every sync late by a fixed time (a loaded network share). No code
// of the program knows of it.

#include <chrono>

namespace HeldSyncVfs {

// Registers the VFS as the default, once; connections opened before keep theirs.
void install();

// The next sync of a main database file waits until letGo: its writer holds the file's
// exclusive lock then, and every reader meets it.
void holdNextDatabaseSync();
// The next sync of a rollback journal waits until letGo: its writer has made its changes
// and holds the file's write lock, before it takes the exclusive one.
void holdNextJournalSync();
// Blocks until the sync asked for above is being held; false after the timeout.
bool waitUntilHeld(std::chrono::milliseconds timeout = std::chrono::seconds(60));
// Whether a sync is being held now.
bool holding();
// The held sync goes on; none is held after it.
void letGo();

// Every sync returns this much later (zero: at once).
void setSyncDelay(std::chrono::milliseconds delay);
// How many syncs the delay has made late so far.
int lateSyncs();

// Lets a held sync go when the scope ends: a failed check never leaves a thread waiting.
class LetGoAtEnd
{
public:
    LetGoAtEnd() = default;
    ~LetGoAtEnd() { letGo(); }
    LetGoAtEnd(const LetGoAtEnd &) = delete;
    LetGoAtEnd &operator=(const LetGoAtEnd &) = delete;
};

} // namespace HeldSyncVfs
