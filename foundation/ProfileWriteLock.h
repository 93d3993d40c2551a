#pragma once

// Held while this copy writes the profile (the toolkit's settings file), so two running
// copies never write it at once, and so that nothing a write killed at any point leaves
// behind holds the next one. It is a file of its own beside the profile
// ("<profile>.flock") that a writer keeps locked (flock) and never removes: the system
// lets the lock go with the process, so a copy that ended while it wrote holds nothing.
// Under it, what a killed write of the toolkit left (its lock file, whose stale time it
// would wait out, and that lock's removal guard) is taken away when nobody holds it,
// locked before it is removed. A lock a running copy holds is waited for briefly.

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

    static QString lockPathOf(const QString &profileFile);

    // Tests: called with each lock file waited on and the round, in place of the pause
    // between two looks.
    static void setPauseForTests(std::function<void(const QString &lockFile, int round)> pause);

private:
    bool clearToolkitLeftovers(const QString &profileFile);

    int m_fd = -1;
    bool m_mayWrite = false;
};
