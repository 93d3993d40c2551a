/*
 * Puts a pass-through layer between SQLite and its default VFS, so that a test can stop or slow a
 * sync. install() registers the layer, and each file opened through it then carries a wrapper
 * whose calls go straight on to the real file. Only the sync call does more: it consults one
 * process-wide gate, which the test's functions set from other threads. A test arms the gate, lets
 * a writer run on another thread, waits until the sync is held, makes its checks, and then lets
 * go.
 */
#include "HeldSyncVfs.h"

#include <sqlite3.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The mutex guards every field. One condition variable serves both directions: the syncing thread
// announces that it is held, and the test announces that it may go on. Each waiter therefore tests
// its own flag, and wake-ups use notify_all.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;   // the next sync of the kind below is to be held
    bool journal = false; // a journal's (else a main database file's)
    bool holding = false; // a sync waits now
    bool letGo = false;
    std::chrono::milliseconds delay{0};
    int late = 0; // syncs made late by the delay
};

Gate &gate()
{
    static Gate instance;
    return instance;
}

// Set in install() before the VFS is registered, so the callbacks read it without a lock.
sqlite3_vfs *g_real = nullptr;

// SQLite knows this object only as an sqlite3_file pointer, so base must stay the first member for
// the casts to hold. The real file lies in the same allocation, directly behind this struct.
struct HeldFile
{
    sqlite3_file base;
    sqlite3_file *real;
    bool mainDatabase;
    bool journal;
};

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<HeldFile *>(file)->real;
}

// The delay comes first, then the hold, then the real sync, whose result is returned. While a sync
// is held here, nothing of it has reached the real file yet.
int heldSync(sqlite3_file *file, int flags)
{
    Gate &g = gate();
    std::unique_lock lock(g.mutex);
    if (g.delay.count() > 0) {
        ++g.late;
        // Copied under the lock, because the sleep runs without it: other syncs and the test's
        // calls would otherwise stall for the whole delay.
        const auto delay = g.delay;
        lock.unlock();
        std::this_thread::sleep_for(delay);
        lock.lock();
    }
    const HeldFile *held = reinterpret_cast<HeldFile *>(file);
    // A sync of the other kind passes and leaves the gate armed. Files that are neither a main
    // database nor its rollback journal, such as a write-ahead log, can be delayed but are never
    // held.
    if (g.armed && (g.journal ? held->journal : held->mainDatabase)) {
        // Disarmed before waiting, so the following syncs are not caught as well.
        g.armed = false;
        g.holding = true;
        g.letGo = false;
        g.changed.notify_all();
        g.changed.wait(lock, [&] { return g.letGo; });
        g.holding = false;
        // Wakes letGo(), which waits for holding to become false.
        g.changed.notify_all();
    }
    lock.unlock();
    sqlite3_file *real = realOf(file);
    return real->pMethods->xSync(real, flags);
}

// Nothing is freed here: SQLite owns the memory that holds both the wrapper and the real file.
int heldClose(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xClose(real);
}
int heldRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int heldWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int heldTruncate(sqlite3_file *f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
int heldFileSize(sqlite3_file *f, sqlite3_int64 *s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int heldLock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int heldUnlock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int heldCheckReserved(sqlite3_file *f, int *r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int heldFileControl(sqlite3_file *f, int op, void *a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int heldSectorSize(sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int heldDeviceCharacteristics(sqlite3_file *f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int heldShmMap(sqlite3_file *f, int i, int s, int e, void volatile **p)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), i, s, e, p);
}
int heldShmLock(sqlite3_file *f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void heldShmBarrier(sqlite3_file *f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int heldShmUnmap(sqlite3_file *f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }

// Version 2: no memory-mapped reads through the wrapper (SQLite then reads as usual).
const sqlite3_io_methods kMethods = {2,
                                     heldClose,
                                     heldRead,
                                     heldWrite,
                                     heldTruncate,
                                     heldSync,
                                     heldFileSize,
                                     heldLock,
                                     heldUnlock,
                                     heldCheckReserved,
                                     heldFileControl,
                                     heldSectorSize,
                                     heldDeviceCharacteristics,
                                     heldShmMap,
                                     heldShmLock,
                                     heldShmBarrier,
                                     heldShmUnmap,
                                     nullptr,
                                     nullptr};

// Fills in the wrapper, then opens the real file in the space behind it with the same name and
// flags.
int heldOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *held = reinterpret_cast<HeldFile *>(file);
    held->real = reinterpret_cast<sqlite3_file *>(held + 1);
    held->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    held->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    held->base.pMethods = nullptr;
    const int result = g_real->xOpen(g_real, name, held->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Following the real
    // file's state closes it exactly when it needs closing.
    if (held->real->pMethods)
        held->base.pMethods = &kMethods;
    return result;
}

int heldDeleteFile(sqlite3_vfs *, const char *name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int heldAccess(sqlite3_vfs *, const char *name, int flags, int *out) { return g_real->xAccess(g_real, name, flags, out); }
int heldFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}
void *heldDlOpen(sqlite3_vfs *, const char *name) { return g_real->xDlOpen(g_real, name); }
void heldDlError(sqlite3_vfs *, int size, char *out) { g_real->xDlError(g_real, size, out); }
void (*heldDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void heldDlClose(sqlite3_vfs *, void *handle) { g_real->xDlClose(g_real, handle); }
int heldRandomness(sqlite3_vfs *, int size, char *out) { return g_real->xRandomness(g_real, size, out); }
int heldSleep(sqlite3_vfs *, int micro) { return g_real->xSleep(g_real, micro); }
int heldCurrentTime(sqlite3_vfs *, double *out) { return g_real->xCurrentTime(g_real, out); }
int heldLastError(sqlite3_vfs *, int size, char *out) { return g_real->xGetLastError(g_real, size, out); }
int heldCurrentTime64(sqlite3_vfs *, sqlite3_int64 *out) { return g_real->xCurrentTimeInt64(g_real, out); }

} // namespace

namespace HeldSyncVfs {

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Looked up before registering: afterwards the default would be this VFS itself, and each
        // call would recurse without end.
        g_real = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs;
        std::memset(&vfs, 0, sizeof vfs);
        vfs.iVersion = 2;
        // SQLite allocates this many bytes per file. With 8-byte pointers HeldFile takes 24, so
        // the real file starts at byte 24 and has its full size after that.
        vfs.szOsFile = int(sizeof(HeldFile)) + g_real->szOsFile;
        vfs.mxPathname = g_real->mxPathname;
        vfs.zName = "held-sync";
        vfs.xOpen = heldOpen;
        vfs.xDelete = heldDeleteFile;
        vfs.xAccess = heldAccess;
        vfs.xFullPathname = heldFullPathname;
        vfs.xDlOpen = heldDlOpen;
        vfs.xDlError = heldDlError;
        vfs.xDlSym = heldDlSym;
        vfs.xDlClose = heldDlClose;
        vfs.xRandomness = heldRandomness;
        vfs.xSleep = heldSleep;
        vfs.xCurrentTime = heldCurrentTime;
        vfs.xGetLastError = heldLastError;
        vfs.xCurrentTimeInt64 = heldCurrentTime64;
        sqlite3_vfs_register(&vfs, 1);
    });
}

// There is one armed flag for both kinds, so a later call for the journal replaces this request.
void holdNextDatabaseSync()
{
    std::lock_guard lock(gate().mutex);
    gate().armed = true;
    gate().journal = false;
}

void holdNextJournalSync()
{
    std::lock_guard lock(gate().mutex);
    gate().armed = true;
    gate().journal = true;
}

// Returns at once if a sync is already held. A timeout leaves the gate armed.
bool waitUntilHeld(std::chrono::milliseconds timeout)
{
    Gate &g = gate();
    std::unique_lock lock(g.mutex);
    return g.changed.wait_for(lock, timeout, [&] { return g.holding; });
}

bool holding()
{
    std::lock_guard lock(gate().mutex);
    return gate().holding;
}

// Also withdraws a request that no sync has met yet. With a sync held, it returns only once that
// thread has left the gate, so holding() is then false, though the real sync may still be running.
void letGo()
{
    Gate &g = gate();
    std::unique_lock lock(g.mutex);
    g.armed = false;
    if (!g.holding)
        return;
    g.letGo = true;
    g.changed.notify_all();
    g.changed.wait(lock, [&] { return !g.holding; });
}

// A sync already sleeping keeps the delay it started with.
void setSyncDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(gate().mutex);
    gate().delay = delay;
}

// Counted before the sleep, so a sync still being delayed is included; with a zero delay none is
// added.
int lateSyncs()
{
    std::lock_guard lock(gate().mutex);
    return gate().late;
}

} // namespace HeldSyncVfs
