#include "shell/core/SdkTableBinding.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/FrameLanguage.h"
#include "shell/ui/ShellApplication.h"

#include "foundation/Places.h"
#include "foundation/PromptService.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "printer/SdkTables.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignOnlyLifeCycle.h"
#include "view/ui/DesignWorkspace.h"

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("VantaLumidesk"));
    ShellApplication app(argc, argv);
    MessageBoxPrompt prompts;
    Prompts::install(&prompts);

    FrameParts parts;
    parts.loadTextTables = [] { return Utils::LoadTextTables(); };
    FrameLanguage language(Places::programFolder());
    parts.language = &language;
    SdkTableBinding comm2(g_vantaComm2);
    SdkTableBinding comm60(g_vantaComm60);
    parts.vantaComm2 = &comm2;
    parts.vantaComm60 = &comm60;
    // The design workspace; the printer control part is not in this build yet.
    DesignWorkspace design(nullptr, nullptr, nullptr);
    parts.designView = &design.view();
    parts.projects = &design.lifeCycle();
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
