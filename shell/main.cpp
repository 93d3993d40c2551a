/*
 * Installs the prompt, colour and file dialog services, builds the program, runs its event loop
 * and then withdraws the services. They are locals of main, reached elsewhere through installed
 * pointers, so they must be in place before the program is made and must outlive it.
 */
#include "shell/core/DesktopFiles.h"
#include "shell/program/ProgramAssembly.h"
#include "shell/ui/ShellApplication.h"

#include "foundation/PromptService.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ui/ProgramPrompt.h"
#include "foundation/controls/ui/QtColorDialogService.h"
#include "foundation/controls/ui/SystemFileDialogs.h"
#include "simulators/spooler/Spooler.h"
#include "simulators/spooler/SystemPrinters.h"
#include "printer/PrtUtilsStatusTexts.h"

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("VantaLumidesk"));
    ShellApplication app(argc, argv);
    ProgramPrompt prompts;
    prompts.setPrinterStatusTexts(&PrtUtilsStatusTexts::instance());
    Prompts::install(&prompts);
    QtColorDialogService colourDialog;
    const ColorDialogs::ScopedService colours(&colourDialog);
    // The system's own printers are listed beside the card printers; they never pass
    // the maker's driver check.
    Spooler::instance().setForeignPrinters(SystemPrinters::list());
    SystemFileDialogs fileDialogs;
    FileDialogs::install(&fileDialogs);
    int exitCode = 0;
    {
        // The inner block makes sure the program is destroyed while the dialog services are still
        // installed.
        ProgramAssembly program(nullptr, [] { DesktopFiles::registerRunningProgram(); });
        if (program.start(QCoreApplication::arguments().mid(1)))
            exitCode = QApplication::exec();
        // Runs after a refused start too; the exit code then stays 0.
        program.finish();
    }
    FileDialogs::install(nullptr);
    Prompts::install(nullptr);
    return exitCode;
}
