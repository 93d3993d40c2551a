#include "shell/core/SdkTableBinding.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/FrameLanguage.h"
#include "shell/ui/ShellApplication.h"

#include "foundation/Places.h"
#include "foundation/PromptService.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/controls/ui/ProgramPrompt.h"
#include "platform/spooler/Spooler.h"
#include "platform/spooler/SystemPrinters.h"
#include "printer/PrtUtilsStatusTexts.h"
#include "printer/SdkTables.h"

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("VantaLumidesk"));
    ShellApplication app(argc, argv);
    ProgramPrompt prompts;
    prompts.setPrinterStatusTexts(&PrtUtilsStatusTexts::instance());
    Prompts::install(&prompts);
    // The system's own printers are listed beside the card printers; they never pass
    // the maker's driver check.
    Spooler::instance().setForeignPrinters(SystemPrinters::list());

    FrameParts parts;
    parts.loadTextTables = [] { return Utils::LoadTextTables(); };
    FrameLanguage language(Places::programFolder());
    parts.language = &language;
    SdkTableBinding comm2(g_vantaComm2);
    SdkTableBinding comm60(g_vantaComm60);
    parts.vantaComm2 = &comm2;
    parts.vantaComm60 = &comm60;
    int exitCode = 0;
    {
        CDApp theApp(parts);
        if (theApp.InitInstance(QCoreApplication::arguments().mid(1)))
            exitCode = QApplication::exec();
        theApp.ExitInstance();
    }
    Prompts::install(nullptr);
    return exitCode;
}
