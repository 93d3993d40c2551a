#pragma once

// The calls through which the program locks, and takes over, lock files that another
// process may have made or may hold (a project's lock and its removal guard, the lock the
// toolkit leaves beside the profile). Such a file is opened to be locked without being
// created or truncated, without following a link and without waiting on it; for writing
// where it can be - a network share emulates an exclusive flock with a write lock, which a
// read-only descriptor cannot take - and read-only where writing is refused (another
// user's file). Tests fake the file system's answers at the lock calls, and the answers
// another user's rights give at the open and the removal.

#include <QByteArray>

#include <functional>

#include <sys/types.h>

namespace LockFileCalls {

// flock(2), or the faked answer while one is set.
int flock(int fd, int operation);
void setFlockForTests(std::function<int(int fd, int operation)> fake);

// The calls whose answers depend on who this user is; each left empty runs the real one.
struct RightsCalls
{
    // open(2) of an existing file, without a mode.
    std::function<int(const QByteArray &path, int flags)> open;
    // unlink(2).
    std::function<int(const QByteArray &path)> unlink;
    // Whether this user may remove the file (the folder's rights and its sticky bit).
    std::function<bool(const QByteArray &path)> mayRemove;
};
void setRightsCallsForTests(RightsCalls fake);

int unlinkFile(const QByteArray &path);
bool mayRemove(const QByteArray &path);

// The mode a new lock file made with `made` (what the umask left) gets: shared as every
// file made in a project folder is, so every account that may write the folder can lock
// it exclusively on a share.
mode_t lockFileModeIn(const QByteArray &folder, mode_t made);

struct Opened
{
    int fd = -1;          // -1: not opened
    int error = 0;        // the open's errno when not opened
    bool changed = false; // something other than the file looked at was there (not opened)
    mode_t mode = 0;      // what was there instead, when changed
    bool writable = false; // opened for writing (else read-only: this user may not write it)
};
// Opens the file at path when it is still the regular file of device and inode.
Opened openForLocking(const QByteArray &path, dev_t device, ino_t inode);

// Locks an opened lock file so that no other process can hold it meanwhile: exclusively,
// or - a read-only descriptor on a share that refuses it an exclusive lock - shared,
// which a holder's exclusive lock still refuses. 0, or -1 with errno.
int lockToJudge(const Opened &opened);

// Removes the file at path when it is still the one of device and inode.
bool removeIfSame(const QByteArray &path, dev_t device, ino_t inode);

enum class Taken {
    Removed,  // nobody held it: it was locked, then removed
    Held,     // someone holds it now: left as it is
    Missing,  // gone already
    Replaced, // another file is in its place now: left as it is
    Failed,   // an answer not expected (error): left as it is
};
struct TakeOver
{
    Taken taken = Taken::Failed;
    int error = 0;
};
// A lock file of device and inode that nobody holds, locked before it is removed, so a
// file another process holds is never removed.
TakeOver removeUnheld(const QByteArray &path, dev_t device, ino_t inode);

} // namespace LockFileCalls
