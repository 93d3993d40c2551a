#pragma once

// The lock file beside a project (".<name>.lock") that tells other running copies of the
// program the project is open here, in the lines earlier builds wrote and read (process,
// program, computer, machine id, boot id). The running holder keeps the file locked
// (flock): a lock that is held now is never taken over, and its box names the holder.
// Only a regular file in its place is read, through one descriptor opened without
// blocking or following a link and read within the size a lock can have; anything else
// there (a folder, a link, a FIFO, a device) is never read, followed or removed. A lock
// nobody holds that names a copy on this computer (both its computer name and machine
// id) that has ended is taken over unasked; any other - another computer's, an empty or
// unreadable one, one copied with the project folder - is named to the operator with
// what it says, and taken over only after they agree. A lock is taken over (removed, or
// written over in place) only while this copy holds its removal guard
// (".<name>.lock.rmlock") exclusively and the path still names the file judged; a guard
// nobody holds is taken over in place, whatever time it carries. Lock and guard are made
// writable for every account that may write the folder, as a network share needs for an
// exclusive lock; one this user may only read is judged with a shared lock, and one it may
// neither write nor remove (another user's, in a folder with the sticky bit) is refused
// with a box that names its owner. On a file system without locks the file's lines tell
// whether it is held. An answer of the file system the program does not expect is told
// with its reason and leaves the file as it is.

#include <QString>

#include <functional>

class ProjectLock
{
public:
    // What follows the OK of a refusal: the window goes on as it was, or (an open asked
    // for on the command line) this copy of the program ends.
    enum class AfterRefusal { WindowStays, ProgramEnds };

    ProjectLock();
    ~ProjectLock();
    ProjectLock(const ProjectLock &) = delete;
    ProjectLock &operator=(const ProjectLock &) = delete;

    // The lock file of the project or lone design the path names.
    static QString lockPathOf(const QString &path);

    // Whether the project may be opened here, asked before anything open is closed: its
    // lock is free, was left by a copy on this computer that has ended, or the operator
    // agreed to take it over, and its removal guard and the lock itself let this copy take
    // it over. Nothing is taken. False when refused; the operator was told.
    bool mayOpen(const QString &path, AfterRefusal after);
    // Takes the project's lock for as long as it stays open here; a takeover agreed in
    // mayOpen is not asked again. A folder that takes no lock file (read-only media)
    // still opens. False when refused; the operator was told.
    bool take(const QString &path, AfterRefusal after);
    // This copy holds the lock of the project the path names, whatever path reached it.
    bool holds(const QString &path) const;
    void release();

    // A lock the operator agreed to take over, as it was shown: its path, its
    // lines and its identity (device, inode, change time). Another lock in its place, or
    // this one changed, is asked about again.
    struct Agreed
    {
        QString lockPath;
        QByteArray text;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 changedNs = 0;
    };
    // Tests: called with the lock file's path after its place was looked at and before
    // it is opened, where another process could put something else there.
    static void setBeforeOpenForTests(std::function<void(const QString &lockPath)> hook);
    // Tests: called in take with the lock file's path between its judgement and its
    // take-over, where another copy could take it over first.
    static void setBeforeTakeOverForTests(std::function<void(const QString &lockPath)> hook);

private:
    int m_fd = -1;
    QString m_lockPath;
    // The lock the operator agreed to take over in mayOpen.
    Agreed m_agreed;
};
