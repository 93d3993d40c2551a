#pragma once

// The lock file beside a project (".<name>.lock") that tells other running copies of the
// program the project is open here. Only a regular file in its place is read as a lock;
// anything else there (a folder, a link, a FIFO, a device) is never opened, so a planted
// FIFO cannot stop the window. A lock this copy cannot show is held for the project -
// another computer's, an empty one, one copied with the project folder - is named to the
// operator with what it says, and taken over only after they agree.

#include <QString>

#include <memory>

class QLockFile;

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
    // agreed to take it over. Nothing is taken. False when refused; the operator was told.
    bool mayOpen(const QString &path, AfterRefusal after);
    // Takes the project's lock for as long as it stays open here; a takeover agreed in
    // mayOpen is not asked again. A folder that takes no lock file (read-only media)
    // still opens. False when refused; the operator was told.
    bool take(const QString &path, AfterRefusal after);
    bool holds(const QString &path) const;
    void release();

private:
    enum class Verdict { Free, Refused, TakeOver };
    // The lock the file names, found taken by someone: refused when it is known to be
    // held for the project, otherwise the operator is asked (unless agreed already).
    Verdict judgeTaken(QLockFile &lock, const QString &path, AfterRefusal after);

    std::unique_ptr<QLockFile> m_lock;
    // The lock file the operator agreed to take over in mayOpen.
    QString m_agreed;
};
