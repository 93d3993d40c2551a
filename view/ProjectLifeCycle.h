#pragma once

// The project life cycle as the frame and the design file see it; the shell's project
// operations and the design-only life cycle implement it.

#include <QString>

#include <functional>

// The project life cycle and the checks before the frame closes.
class ProjectLifeCycle
{
public:
    virtual ~ProjectLifeCycle() = default;
    // Start-up without a file: a new empty design.
    virtual void newDesign() = 0;
    // Opens a design (design-only mode) or a project, decided by the path; false when
    // it failed (the life cycle has shown why).
    virtual bool openProject(const QString &path) = 0;
    // The same for the file named on the command line: a failure there ends the program,
    // which a refusal's box says.
    virtual bool openAtStart(const QString &path) { return openProject(path); }
    // Printing jobs, save questions and the project's temporary images before the
    // frame closes; false keeps the frame open.
    virtual bool prepareClose() = 0;
    // The card database closed the one way every close takes (Close Database, the
    // project's close, the program's end): every print result in written or held first.
    virtual void closeCardDatabase() {}
    // Whether an open or a save runs now (it may wait for its files while the window
    // answers); the call runs once it has finished, at once when none runs.
    virtual bool operationRunning() const { return false; }
    virtual void afterOperation(std::function<void()> call) { call(); }
};
