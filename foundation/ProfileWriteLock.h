#pragma once

// Held while this copy writes the profile (the toolkit's settings file), so two running
// copies never write it at once, and so that nothing a write killed at any point leaves
// behind holds the next one. It is a file of its own beside the profile
// ("<profile>.flock") that a writer keeps locked (flock) and never removes: the system
// lets the lock go with the process, so a copy that ended while it wrote holds nothing.
// Under it, what a killed write of the toolkit left (its lock file, whose stale time it
// would wait out, and that lock's removal guard) is taken away when nobody holds it,
// locked before it is removed. A temporary profile the toolkit left when it was killed
// before renaming it is removed too, but only when the note this lock file keeps of a
// write under way shows that one never ended, and the temporary is dated after the note.
// A lock a running copy holds is waited for briefly: one round of tries. What keeps a
// write from being made is logged; before the program log is switched on, the lines are
// kept and written when it is.

#include <QString>

#include <functional>

class ProfileWriteLock
{
public:
    explicit ProfileWriteLock(const QString &profileFile);
    ~ProfileWriteLock();
    ProfileWriteLock(const ProfileWriteLock &) = delete;
    ProfileWriteLock &operator=(const ProfileWriteLock &) = delete;

    // Whether the profile may be written now; when not, the reason was logged.
    bool mayWrite() const { return m_mayWrite; }
    // Around the sync of a write: a note made before it and cleared once it ended, so the
    // next write knows whether a temporary beside the profile can be one this left.
    void beginWrite();
    void endWrite();

    static QString lockPathOf(const QString &profileFile);

    // The tries of one wait for a lock a running copy holds.
    static constexpr int kTriesInARound = 100;

    // Logs what a write logged while the program log was off, now that it is on.
    static void writeKeptLog();
    // A line of the profile's writes: logged, or kept while the log is off.
    static void log(const QString &text);

    // Tests: called with each lock file waited on and the round, in place of the pause
    // between two looks.
    static void setPauseForTests(std::function<void(const QString &lockFile, int round)> pause);

private:
    bool clearToolkitLeftovers(const QString &profileFile);
    void removeToolkitTemporaries(const QString &profileFile);

    int m_fd = -1;
    bool m_mayWrite = false;
};
