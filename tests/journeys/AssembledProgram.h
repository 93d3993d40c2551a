#pragma once

// The whole program as the operator starts it, in a program folder of its own: the
// build's program folder copied (its libraries linked), the simulated card printers of
// the shipped device file with a journal, a registry profile and a documents folder of
// the test's own. The desktop's services stay at the edges: message boxes are recorded
// and answered, file dialogs return the files the test names.

#include "shell/program/ProgramAssembly.h"

#include "tests/printer/SimProgramFolder.h"
#include "tests/printqueue/ThreadStepClock.h"
#include "tests/shell/ProfileScope.h"
#include "tests/shell/ProgramStateScope.h"

#include "foundation/PromptService.h"
#include "foundation/controls/FileDialogService.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class CMainFrame;
class RibbonBar;

// The files an operator picks: each open dialog takes the next one named.
class ChosenFiles : public FileDialogService
{
public:
    QString openFile(QWidget *, const FileOpenRequest &) override;
    // A save dialog takes the next file named too.
    QString saveFile(QWidget *owner, const FileOpenRequest &request) override { return openFile(owner, request); }
    QString pickFolder(QWidget *, const QString &) override { return folder; }

    QStringList files;
    QString folder;
};

class AssembledProgram
{
public:
    // simulatorKeys: further lines of the printers' [Simulator] section. The print
    // workers' pauses take no time unless realTime (printers that take time to print
    // are waited for as the program waits for them).
    explicit AssembledProgram(const QByteArray &simulatorKeys = {}, bool realTime = false);
    // The print workers on the test's clock: the printers' own print time paces the run.
    AssembledProgram(const QByteArray &simulatorKeys, PrintClock &workerClock);
    ~AssembledProgram();

    // A new run of the program with the command line; false when it did not start.
    bool start(const QStringList &arguments = {});
    // The program's end after its frame closed (or to throw a run away).
    void end();
    bool running() const { return m_program != nullptr; }

    ProgramAssembly &program() { return *m_program; }
    CMainFrame &frame();
    RibbonBar &ribbon();

    QString programFolder() const { return m_printers.path(); }
    SimProgramFolder &printers() { return m_printers; }

    // The frame left where the program puts it (a desktop's test); otherwise it is made
    // 1600 by 1000 at the screen's corner.
    bool keepPlacement = false;
    RecordingPrompt prompt;
    ChosenFiles files;
    // The operator's documents.
    TempFolder documents;

private:
    void prepare();

    ProfileScope m_profile;
    SimProgramFolder m_printers;
    ProgramStateScope m_state{m_printers.path()};
    ThreadStepClock m_clock;
    bool m_realTime;
    PrintClock *m_workerClock = nullptr;
    Prompts::ScopedService m_prompts{&prompt};
    std::unique_ptr<ProgramAssembly> m_program;
    // A box no step answers is closed after a while, so a journey fails instead of
    // waiting for ever.
    QTimer m_watchdog;
    QPointer<QWidget> m_watchedModal;
    QElapsedTimer m_watchedFor;
};
