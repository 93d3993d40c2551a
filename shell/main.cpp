#include "shell/update/ui/ProgramUpdateOffer.h"
#include "shell/core/DesktopFiles.h"
#include "shell/core/SdkTableBinding.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramDesignFileHost.h"
#include "shell/ui/ProgramMagneticSettings.h"
#include "shell/ui/FrameLanguage.h"
#include "shell/ui/ShellApplication.h"
#include "shell/project/ProjectOperations.h"
#include "shell/project/ProgramProjectParts.h"
#include "shell/project/ProgramFieldProject.h"
#include "shell/project/SdkDesignRefresh.h"
#include "shell/templates/ui/ProgramTemplateWizard.h"
#include "shell/ui/ProgramDatabaseNeighbours.h"
#include "shell/ui/DesignTemplatePrinterSetting.h"
#include "shell/ui/FrameCardPreview.h"
#include "shell/ui/ProgramRecordPane.h"
#include "shell/ui/ProgramPrintManager.h"
#include "encoding/CPluginManager.h"

#include "database/CVantaDB.h"
#include "database/ui/CBackupDlg.h"

#include "foundation/Places.h"
#include "foundation/PromptService.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/controls/ui/FormatProgressDialog.h"
#include "foundation/controls/ui/ProgramPrompt.h"
#include "foundation/controls/ui/QtColorDialogService.h"
#include "foundation/controls/ui/SystemFileDialogs.h"
#include "platform/spooler/Spooler.h"
#include "platform/spooler/SystemPrinters.h"
#include "printer/PrtUtilsStatusTexts.h"
#include "printer/SpoolerDevModeSeed.h"
#include "printer/SdkDesignFields.h"
#include "printer/SdkTables.h"
#include "view/DevChasmDriverSettings.h"
#include "view/ProgramDeviceEnvironment.h"
#include "view/ui/ViewDeviceEnvironment.h"
#include "view/PrtUtilsPrinterLookup.h"
#include "view/EditCommandIds.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include <memory>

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
    InstallSpoolerDevModeSeeder();

    FrameParts parts;
    parts.loadTextTables = [] { return Utils::LoadTextTables(); };
    FrameLanguage language(Places::programFolder());
    parts.language = &language;
    SdkTableBinding comm2(g_vantaComm2);
    SdkTableBinding comm60(g_vantaComm60);
    parts.vantaComm2 = &comm2;
    parts.vantaComm60 = &comm60;
    // The database manager reads the design's fields through the loaded libraries.
    SdkDesignFields designFields;
    theVantaDB.setDesignFieldSdk(&designFields);
    // The design file's program side: printer control, the frame, the design view and
    // the life cycle (the design workspace fills in the last two).
    ProgramDesignFileHost designHost(nullptr, nullptr);
    // The magnetic settings travel with the design's printer block.
    ProgramMagneticSettings magneticSettings(theVantaDB);
    designHost.setMagneticSettings(&magneticSettings);
    // The design workspace finds the design's printer and exchanges its settings with
    // the driver; the device environment gives pages without a printer and media masks.
    PrtUtilsPrinterLookup printers;
    DevChasmDriverSettings driverSettings;
    ProgramDeviceEnvironment deviceEnvironment;
    DesignWorkspace design(designHost, &printers, &driverSettings, &deviceEnvironment);
    parts.designView = &design.view();
    // The property pane binds fields only while a project is open.
    design.paneContext().setDesignOnly([] { return theVantaDB.projectFolder().isEmpty(); });
    parts.propertyPane = &design.paneContext();
    // Projects: the life cycle over the card database and the design the view shows;
    // command line, drops and recent entries open through it.
    ProjectOperations projects(theVantaDB, design.model(), designHost);
    designHost.setProjects(&projects);
    SdkDesignRefresh sdkDesign(theVantaDB);
    theVantaDB.setPreviewHooks(&sdkDesign);
    DatabaseFieldChecks fieldChecks(theVantaDB);
    PluginManagerHost pluginMenus(thePluginManager);
    // The database workspace: its view, the record display and the searches.
    ProgramRecordPane recordPane(&projects);
    // The pane's card previews, reloaded with the design in the printer libraries.
    sdkDesign.setPreviews(&recordPane.cardPreview());
    // The print manager: printer slots, print windows, the engines' results, marks and
    // print log; the close check asks it for printing jobs, printed marks settle its jobs.
    ProgramPrintManager printManager(theVantaDB);
    theVantaDB.setPrintJobRows(&printManager);
    // A project opened after an unclean end: the operator keeps each working file or
    // takes its backup copy.
    theVantaDB.setBackupChooser([] { CBackupDlg::run(theVantaDB); });
    ProjectParts projectParts;
    projectParts.databaseView = &recordPane;
    projectParts.previews = &recordPane.cardPreview();
    projectParts.printing = &printManager;
    projectParts.sdk = &sdkDesign;
    projectParts.fields = &fieldChecks;
    projectParts.plugins = &pluginMenus;
    ViewDeviceEnvironment viewDevice(design);
    projectParts.device = &viewDevice;
    // The template wizard (command 1053 and the start-up auto-start); the printer chosen
    // on its last page becomes the new design's printer with the card type's layout.
    DesignTemplatePrinterSetting templatePrinter(design.model());
    ProgramTemplateWizard templateWizard(projects, &sdkDesign, &templatePrinter);
    projectParts.templates = &templateWizard;
    projects.setParts(projectParts);
    parts.projects = &projects;
    parts.records = &recordPane;
    parts.printManager = &printManager;
    // Fields renamed in the field manager keep their bindings.
    ProgramFieldTable fieldTable(projects);
    design.view().setFieldTable(&fieldTable);
    // The field commands need an open project and read its fields after a connection.
    ProgramFieldProject fieldProject(projects);
    design.view().setFieldProject(&fieldProject);
    // The context menu offers the field sub-menu unless a design is open alone.
    design.view().setProjectKind([] { return theVantaDB.projectKind(); });
    parts.projectOperations = &projects;
    ProgramUpdateOffer updateOffer;
    parts.update = &updateOffer;
    parts.registerFileTypes = [] { DesktopFiles::registerRunningProgram(); };
    SystemFileDialogs fileDialogs;
    FileDialogs::install(&fileDialogs);
    int exitCode = 0;
    {
        CDApp theApp(parts);
        ProgramDesignFileHost::install(&designHost);
        // The preview pictures of chosen records show their progress over the frame.
        std::unique_ptr<FormatProgressDialog> previewSaveProgress;
        if (theApp.InitInstance(QCoreApplication::arguments().mid(1))) {
            designHost.setFrame(theApp.mainFrame());
            previewSaveProgress = std::make_unique<FormatProgressDialog>(
                theApp.mainFrame(), QCoreApplication::translate("PreviewSaving", "Save Preview.."));
            theVantaDB.setPreviewSaveProgress(previewSaveProgress.get());
            // Both font colour controls start black.
            if (CMainFrame *frame = theApp.mainFrame())
                frame->router().route(EditCommandIds::FontColorReset);
            exitCode = QApplication::exec();
        }
        ProgramDesignFileHost::install(nullptr);
        theVantaDB.setPreviewSaveProgress(nullptr);
        previewSaveProgress.reset();
        theApp.ExitInstance();
    }
    FileDialogs::install(nullptr);
    theVantaDB.setDesignFieldSdk(nullptr);
    theVantaDB.setPreviewHooks(nullptr);
    theVantaDB.setPrintJobRows(nullptr);
    theVantaDB.setBackupChooser(nullptr);
    Prompts::install(nullptr);
    return exitCode;
}
