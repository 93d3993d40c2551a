#pragma once

// The program's parts wired together as the program runs them: the language packs,
// the printer libraries, the design workspace, the project life cycle, the database
// workspace, the print manager, the template wizard and the update offer, around one
// application object. What belongs to the desktop (message boxes, file and colour
// dialogs, the system's own printers) is installed by whoever runs it.

#include <QStringList>

#include <functional>
#include <memory>

class CDApp;
class CMainFrame;
class DesignWorkspace;
class PrintClock;
class ProgramPrintManager;
class ProgramRecordPane;
class ProjectOperations;

class ProgramAssembly
{
public:
    // printClock: the print workers' clock; the system's without one.
    // registerFileTypes: registers the program's file types with the desktop at start-up
    // (the program's own run gives it; tests leave the desktop alone).
    explicit ProgramAssembly(PrintClock *printClock = nullptr, std::function<void()> registerFileTypes = {});
    ~ProgramAssembly();
    ProgramAssembly(const ProgramAssembly &) = delete;
    ProgramAssembly &operator=(const ProgramAssembly &) = delete;

    // The start-up with the command line (without the program name); false when the
    // program must end.
    bool start(const QStringList &arguments);
    // The end of the process: the application's last steps; the frame is gone after it.
    void finish();

    CDApp &app();
    // nullptr before start() succeeded.
    CMainFrame *frame();
    DesignWorkspace &design();
    ProjectOperations &projects();
    ProgramRecordPane &records();
    ProgramPrintManager &printManager();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};
