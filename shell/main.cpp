#include "shell/ui/CDApp.h"
#include "shell/ui/FrameLanguage.h"
#include "shell/ui/ShellApplication.h"

#include "foundation/Places.h"
#include "foundation/PromptService.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"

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
