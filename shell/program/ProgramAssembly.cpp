#include "ProgramAssembly.h"

#include "shell/update/ui/ProgramUpdateOffer.h"
#include "shell/core/SdkTableBinding.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramDesignFileHost.h"
#include "shell/ui/ProgramMagneticSettings.h"
#include "shell/ui/FrameLanguage.h"
#include "shell/project/ProjectOperations.h"
#include "shell/project/ProgramProjectParts.h"
#include "shell/project/ProgramFieldProject.h"
#include "shell/project/SdkDesignRefresh.h"
#include "shell/templates/ui/ProgramTemplateWizard.h"
#include "shell/ui/DesignTemplatePrinterSetting.h"
#include "shell/ui/FrameCardPreview.h"
#include "shell/ui/ProgramRecordPane.h"
#include "shell/ui/ProgramPrintManager.h"
#include "encoding/CPluginManager.h"

#include "database/CVantaDB.h"
#include "database/ui/CBackupDlg.h"

#include "foundation/Places.h"
#include "foundation/controls/ui/FormatProgressDialog.h"
#include "foundation/texts/TextDatabase.h"
#include "printer/SdkDesignFields.h"
#include "printer/SdkTables.h"
#include "printer/SpoolerDevModeSeed.h"
#include "printer/design/DevChasmDriverSettings.h"
#include "printer/design/ProgramDeviceEnvironment.h"
#include "printer/design/PrtUtilsPrinterLookup.h"
#include "view/EditCommandIds.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"
#include "view/ui/ViewDeviceEnvironment.h"

#include <QCoreApplication>

// Declared in the order they are made: each part is gone before those it uses.
struct ProgramAssembly::Parts
{
    explicit Parts(PrintClock &clock)
        : language(Places::programFolder())
        , comm2(g_vantaComm2)
        , comm60(g_vantaComm60)
        , design(designHost, printers, driverSettings, deviceEnvironment)
        , projects(theVantaDB, design.model(), designHost)
        , recordPane(projects)
        , sdkDesign(theVantaDB, recordPane.cardPreview())
        , fieldChecks(theVantaDB)
        , pluginMenus(thePluginManager)
        , printManager(theVantaDB, clock)
        , viewDevice(design)
        , templatePrinter(design.model())
        , templateWizard(projects, templatePrinter)
        , fieldTable(projects)
        , fieldProject(projects)
    {
    }

    // The spooler seeds a printer's settings from the design's before anything asks it.
    struct SpoolerSeed
    {
        SpoolerSeed() { InstallSpoolerDevModeSeeder(); }
    } spoolerSeed;
    FrameParts frameParts;
    FrameLanguage language;
    SdkTableBinding<VantaComm2Table> comm2;
    SdkTableBinding<VantaComm60Table> comm60;
    SdkDesignFields designFields;
    // The design file's program side: printer control, the frame, the design view and
    // the life cycle (the design workspace fills in the last two).
    ProgramDesignFileHost designHost{nullptr, nullptr};
    ProgramMagneticSettings magneticSettings{theVantaDB};
    PrtUtilsPrinterLookup printers;
    DevChasmDriverSettings driverSettings;
    ProgramDeviceEnvironment deviceEnvironment;
    DesignWorkspace design;
    ProjectOperations projects;
    ProgramRecordPane recordPane;
    // The open design in the printer libraries; it reloads the pane's card previews.
    SdkDesignRefresh sdkDesign;
    DatabaseFieldChecks fieldChecks;
    PluginManagerHost pluginMenus;
    ProgramPrintManager printManager;
    ViewDeviceEnvironment viewDevice;
    DesignTemplatePrinterSetting templatePrinter;
    ProgramTemplateWizard templateWizard;
    ProgramFieldTable fieldTable;
    ProgramFieldProject fieldProject;
    ProgramUpdateOffer updateOffer;
    std::unique_ptr<CDApp> app;
    std::unique_ptr<FormatProgressDialog> previewSaveProgress;
    bool installed = false;
    bool finished = false;
};

ProgramAssembly::ProgramAssembly(PrintClock *printClock, std::function<void()> registerFileTypes)
    : m(std::make_unique<Parts>(printClock ? *printClock : PrintClock::real()))
{
    FrameParts &parts = m->frameParts;
    parts.loadTextTables = [] { return Utils::LoadTextTables(); };
    parts.language = &m->language;
    parts.vantaComm2 = &m->comm2;
    parts.vantaComm60 = &m->comm60;
    // The database manager reads the design's fields through the loaded libraries.
    theVantaDB.setDesignFieldSdk(&m->designFields);
    // The magnetic settings travel with the design's printer block.
    m->designHost.setMagneticSettings(&m->magneticSettings);
    parts.designView = &m->design.view();
    // The property pane binds fields only while a project is open.
    m->design.paneContext().setDesignOnly([] { return theVantaDB.projectFolder().isEmpty(); });
    parts.propertyPane = &m->design.paneContext();
    // Projects: the life cycle over the card database and the design the view shows;
    // command line, drops and recent entries open through it.
    m->designHost.setProjects(&m->projects);
    theVantaDB.setPreviewHooks(&m->sdkDesign);
    // The close check asks the print manager for printing jobs; printed marks settle its jobs.
    theVantaDB.setPrintJobRows(&m->printManager);
    // A project opened after an unclean end: the operator keeps each working file or
    // takes its backup copy.
    theVantaDB.setBackupChooser([] { CBackupDlg::run(theVantaDB); });
    ProjectParts projectParts;
    projectParts.databaseView = &m->recordPane;
    projectParts.previews = &m->recordPane.cardPreview();
    projectParts.printing = &m->printManager;
    projectParts.sdk = &m->sdkDesign;
    projectParts.fields = &m->fieldChecks;
    projectParts.plugins = &m->pluginMenus;
    projectParts.device = &m->viewDevice;
    // The template wizard (command 1053 and the start-up auto-start); the printer chosen
    // on its last page becomes the new design's printer with the card type's layout.
    projectParts.templates = &m->templateWizard;
    m->projects.setParts(projectParts);
    parts.projects = &m->projects;
    parts.records = &m->recordPane;
    parts.printManager = &m->printManager;
    // Fields renamed in the field manager keep their bindings.
    m->design.view().setFieldTable(&m->fieldTable);
    // The field commands need an open project and read its fields after a connection.
    m->design.view().setFieldProject(&m->fieldProject);
    // The context menu offers the field sub-menu unless a design is open alone.
    m->design.view().setProjectKind([] { return theVantaDB.projectKind(); });
    parts.projectOperations = &m->projects;
    parts.update = &m->updateOffer;
    parts.registerFileTypes = std::move(registerFileTypes);
    m->app = std::make_unique<CDApp>(parts);
    ProgramDesignFileHost::install(&m->designHost);
    m->installed = true;
}

ProgramAssembly::~ProgramAssembly()
{
    finish();
    m->app.reset();
    theVantaDB.setDesignFieldSdk(nullptr);
    theVantaDB.setPreviewHooks(nullptr);
    theVantaDB.setPrintJobRows(nullptr);
    theVantaDB.setBackupChooser(nullptr);
}

bool ProgramAssembly::start(const QStringList &arguments)
{
    if (!m->app->InitInstance(arguments))
        return false;
    CMainFrame *frame = m->app->mainFrame();
    m->designHost.setFrame(frame);
    // The preview pictures of chosen records show their progress over the frame.
    m->previewSaveProgress = std::make_unique<FormatProgressDialog>(
        frame, QCoreApplication::translate("PreviewSaving", "Save Preview.."));
    theVantaDB.setPreviewSaveProgress(m->previewSaveProgress.get());
    // Both font colour controls start black.
    if (frame)
        frame->router().route(EditCommandIds::FontColorReset);
    return true;
}

void ProgramAssembly::finish()
{
    if (m->finished)
        return;
    m->finished = true;
    if (m->installed)
        ProgramDesignFileHost::install(nullptr);
    theVantaDB.setPreviewSaveProgress(nullptr);
    m->previewSaveProgress.reset();
    m->app->ExitInstance();
    // The frame closed the card database at its end; nothing of the database manager
    // holds a connection, a statement or a reader thread after main returns either.
    theVantaDB.closeConnections();
}

CDApp &ProgramAssembly::app()
{
    return *m->app;
}

CMainFrame *ProgramAssembly::frame()
{
    return m->app->mainFrame();
}

DesignWorkspace &ProgramAssembly::design()
{
    return m->design;
}

ProjectOperations &ProgramAssembly::projects()
{
    return m->projects;
}

ProgramRecordPane &ProgramAssembly::records()
{
    return m->recordPane;
}

ProgramPrintManager &ProgramAssembly::printManager()
{
    return m->printManager;
}
