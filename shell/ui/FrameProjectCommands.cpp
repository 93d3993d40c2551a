/*
 * Carries out the frame's project commands and, in the other direction, answers ProjectOperations
 * when it needs something from the frame. Construction ties both directions together: it sets this
 * object as the operations' frame, fills the command map and passes ribbon tab changes on. Open
 * and the template wizard keep a fixed order: refuse while printing, return to the design
 * workspace, settle an unsaved drawing, then load. The open state in g_docDevManager and the paths
 * in theVantaDB decide what a command may do. Programmatic tab changes block the ribbon's signals,
 * so that only other tab changes reach OnTabChanged.
 */
#include "FrameProjectCommands.h"

#include "CMainFrame.h"

#include "shell/project/ProjectOperations.h"
#include "shell/project/ui/CNewProjectDlg.h"

#include "shell/core/RecentFileList.h"
#include "shell/core/ShellIds.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ribbon/ui/WorkspacePanes.h"

#include "database/CVantaDB.h"
#include "printer/CDocDevManager.h"
#include "view/DesignViewModel.h"

#include "document/designfile/CDDoc.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/SystemUtils.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/texts/BusyState.h"

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonTab.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

// The wait cursor over the frame while a project is opened or saved: both run on the
// window's thread, with their backup copies and checks, and take seconds on a large card
// database.
class FrameWaitCursor
{
public:
    // The hold lasts as long as the object, so every early return of a command releases the cursor
    // too. Copying is deleted because a copy would release a second time for one hold.
    explicit FrameWaitCursor(CMainFrame &frame) : m_frame(frame) { m_frame.holdWaitCursor(); }
    ~FrameWaitCursor() { m_frame.releaseWaitCursor(); }
    FrameWaitCursor(const FrameWaitCursor &) = delete;
    FrameWaitCursor &operator=(const FrameWaitCursor &) = delete;

private:
    CMainFrame &m_frame;
};

constexpr int ID_HOME_NEW_PROJECT = 1177;
constexpr int ID_HOME_OPEN_PROJECT = 1178;
constexpr int ID_HOME_SAVE_PROJECT = 1179;
constexpr int ID_REPLACE_DESIGN = 1051;
constexpr int ID_SAVE_AS_DESIGN = 1336;
constexpr int ID_PRINT_SETUP = 1330;
constexpr int ID_FILE_SAVE_AS = 57604;
// The ribbon tab whose selection the close and the replacement leave first.
constexpr int kLeftTabIndex = 5;

} // namespace

// The operations call back through the pointer set here, so both references must stay valid for
// this object's lifetime. Without a ribbon no tab switch is connected and the commands still work.
FrameProjectCommands::FrameProjectCommands(CMainFrame &frame, ProjectOperations &projects)
    : m_frame(frame), m_projects(projects)
{
    m_projects.setFrame(this);
    registerCommands();
    if (RibbonBar *ribbon = m_frame.ribbonBar())
        m_tabSwitch = QObject::connect(ribbon, &RibbonBar::currentTabChanged, &m_frame,
                         [this](int id) { m_projects.OnTabChanged(id); });
}

// The tab handler captures this object while its connection belongs to the frame, which may live
// longer; it is cut here, and the operations lose their pointer before the object is gone.
FrameProjectCommands::~FrameProjectCommands()
{
    QObject::disconnect(m_tabSwitch);
    m_projects.setFrame(nullptr);
}

void FrameProjectCommands::registerCommands()
{
    // New, Open and Save each have two ids, one for the ribbon's button and one for the file
    // command, and both run the same handler.
    CommandMap &commands = m_frame.commands();
    commands.add(ID_HOME_NEW_PROJECT, [this] { OnHomeNewProject(); });
    commands.add(ShellIds::ID_FILE_NEW, [this] { OnHomeNewProject(); });
    commands.add(ID_HOME_OPEN_PROJECT, [this] { OnHomeOpenProject(); });
    commands.add(ShellIds::ID_FILE_OPEN, [this] { OnHomeOpenProject(); });
    commands.add(ID_HOME_SAVE_PROJECT, [this] { OnHomeSaveProject(); });
    commands.add(ShellIds::ID_FILE_SAVE, [this] { OnHomeSaveProject(); });
    commands.add(ID_REPLACE_DESIGN, [this] { OnReplaceDesign(); });
    commands.add(ShellIds::ID_TEMPLATE_WIZARD, [this] { OnTemplateWizard(); });
    // Save As and print setup are the design view's: enabled once it answers them.
    const auto forwarded = [this](int target) {
        // The target is captured by value because the returned handler outlives this call. The
        // view's commands are looked up at each query, so the state follows a design view that
        // comes or goes; without one the command is disabled.
        return [this, target](CommandState &state) {
            const CommandMap *view = m_frame.designCommands();
            state.enabled = view && view->handles(target);
        };
    };
    commands.add(ID_SAVE_AS_DESIGN, [this] { OnSaveAsDesign(); }, forwarded(ID_FILE_SAVE_AS));
    commands.add(ID_PRINT_SETUP, [this] { OnPrintSetup(); }, forwarded(ShellIds::ID_FILE_PRINT_SETUP));
}

// Does nothing and returns false outside the database workspace, so commands can call it
// unconditionally. Save uses the result to decide whether the design must be reloaded.
bool FrameProjectCommands::returnToDesignWorkspace()
{
    if (m_frame.workspace() != RibbonIds::DatabaseWorkspace)
        return false;
    if (RibbonBar *ribbon = m_frame.ribbonBar(); ribbon && !ribbon->tabs().isEmpty()) {
        // The workspace is switched here, not by the tab switch's save.
        const QSignalBlocker quiet(ribbon);
        ribbon->setCurrentTab(ribbon->tabs().constFirst()->id());
    }
    m_frame.createDBView();
    m_frame.SetWorkspace(true);
    m_frame.showRulers(true);
    m_frame.UpdatePanelTerms();
    return true;
}

void FrameProjectCommands::OnHomeNewProject()
{
    // Asked before anything moves: a card at the printer keeps its project open.
    if (m_projects.refusedWhilePrinting(u"CMainFrame::OnHomeNewProject"))
        return;
    returnToDesignWorkspace();
    runNewProject();
}

// Success is read from the open state after the dialog closes, not from the dialog's own result. A
// project that was already open before therefore also gives true.
bool FrameProjectCommands::runNewProject()
{
    if (m_newProjectRunner)
        return m_newProjectRunner();
    CNewProjectDlg dialog(m_projects, &m_frame);
    dialog.exec();
    return g_docDevManager.m_open_state == CDocDevManager::Open;
}

void FrameProjectCommands::OnHomeOpenProject()
{
    constexpr QStringView tag = u"CMainFrame::OnHomeOpenProject";
    Utils::WriteLog(tag, u"START");
    if (m_projects.refusedWhilePrinting(tag))
        return;
    returnToDesignWorkspace();
    // An unsaved drawing stays unless it was kept in a new project or let go.
    if (!m_projects.settleUnsavedDrawing())
        return;
    const QString path = FileDialogs::openFile(
        &m_frame, {QString(), QStringLiteral("vdq"), m_lastProjectPath,
                   QCoreApplication::translate("FrameProjectCommands", "vdq, vdz files (*.vdq *.vdz)")});
    if (path.isEmpty())
        return;
    // A project opened from a design alone is known by its vdz path, others by their project file.
    // Both sides are made absolute before comparing, so a relative and a full path to the same
    // file count as equal and the open project is not loaded over itself.
    if (g_docDevManager.m_open_state == CDocDevManager::Open) {
        const QString open = g_docDevManager.ProjectKind == CDocDevManager::DesignOnly ? theVantaDB.m_vdz_path
                                                                                       : theVantaDB.m_projectFilePath;
        if (QFileInfo(path).absoluteFilePath() == QFileInfo(open).absoluteFilePath()) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0070"));
            return;
        }
    }
    // Created only now, so the file dialog and the message above appear without the wait cursor.
    const FrameWaitCursor waiting(m_frame);
    const int opened = m_projects.OpenProject(path);
    Utils::WriteLog(tag, u"OpenProject = %s", opened ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

int FrameProjectCommands::OnHomeSaveProject()
{
    const bool returned = returnToDesignWorkspace();
    DesignViewModel &design = m_projects.design();
    // With nothing open there is no project to save: a modified drawing leads to the New Project
    // dialog, an unmodified one to nothing. The result is 0 in both cases, even when the dialog
    // made a project.
    if (g_docDevManager.m_open_state == CDocDevManager::NothingOpen) {
        if (design.isModified())
            runNewProject();
        return 0;
    }
    const FrameWaitCursor waiting(m_frame);
    if (m_projects.SaveProject() == 0)
        return 0;
    // While a project is still opening, the save counts as done and the design is not reloaded.
    if (g_docDevManager.m_open_state == CDocDevManager::Opening)
        return 1;
    // What the record previews wrote into the design in memory is dropped.
    if (returned && !m_projects.reloadDesign())
        return 0;
    return 1;
}

// Returns the length of the project path, so a nonzero result says that a project is open, not
// that its design was replaced. Cancelling the file dialog gives the same value as choosing a
// file.
int FrameProjectCommands::OnReplaceDesign()
{
    if (theVantaDB.m_projectFilePath.isEmpty())
        return 0;
    // A design with bindings is not exchanged; the user gets a message and the project stays as it
    // is.
    if (!theVantaDB.m_bindings.isEmpty()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0044"));
        return int(theVantaDB.m_projectFilePath.size());
    }
    // Moves from the tab at index 5 to the first one before the dialog opens, without triggering
    // the tab switch's handling.
    if (currentRibbonTabIndex() == kLeftTabIndex)
        selectRibbonTabIndex(0);
    const QString path = FileDialogs::openFile(
        &m_frame, {QString(), QStringLiteral("vdz"), QStringLiteral("*.vdz"),
                   QCoreApplication::translate("FrameProjectCommands", "Vanta Design Files (*.vdz)")});
    if (!path.isEmpty())
        m_projects.replaceDesign(path);
    return int(theVantaDB.m_projectFilePath.size());
}

void FrameProjectCommands::OnTemplateWizard()
{
    if (m_projects.refusedWhilePrinting(u"CMainFrame::OnTemplateWizard"))
        return;
    returnToDesignWorkspace();
    // The wizard's project replaces the design shown: a drawing is kept or let go first.
    if (!m_projects.settleUnsavedDrawing())
        return;
    // The wizard finishes the opening of its project itself.
    m_projects.parts().templates->runTemplateWizard(&m_frame);
}

// The design workspace comes back first, then the command goes through the router under the id
// that the enabled state was checked against.
void FrameProjectCommands::OnPrintSetup()
{
    returnToDesignWorkspace();
    m_frame.router().route(ShellIds::ID_FILE_PRINT_SETUP);
}

void FrameProjectCommands::OnSaveAsDesign()
{
    m_frame.router().route(ID_FILE_SAVE_AS);
}

bool FrameProjectCommands::openRecent(const QString &path)
{
    return m_projects.OpenProject(path) != 0;
}

QRect FrameProjectCommands::frameRect() const
{
    return m_frame.placementRect();
}

bool FrameProjectCommands::frameMaximised() const
{
    return m_frame.isMaximized();
}

QRect FrameProjectCommands::designWindowRect() const
{
    return m_frame.savedPlacementRect();
}

bool FrameProjectCommands::designWindowMaximised() const
{
    return m_frame.savedPlacementMaximised();
}

// RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
// itself, hence left plus width. A rectangle at left 100 with width 800 gets right 900, where
// QRect::right() would give 899.
void FrameProjectCommands::setDesignWindow(const QRect &rect, bool maximised)
{
    SavedPlacement placement;
    placement.isMax = maximised ? 1 : 0;
    placement.rect = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    m_frame.setSavedPlacement(placement);
}

void FrameProjectCommands::setRibbonState(int state)
{
    m_frame.SetRibbonState(state);
}

// A title such as Cards becomes "Cards - " followed by the product name; an empty title leaves the
// product name alone, without the dash.
void FrameProjectCommands::setDocumentTitle(const QString &title)
{
    const QString product = Utils::GetModuleVersionInfo().string(FileVersionInfo::ProductName);
    m_frame.setWindowTitle(title.isEmpty() ? product : title + QStringLiteral(" - ") + product);
}

// The recent list is optional; until one is set, paths are dropped.
void FrameProjectCommands::addRecentFile(const QString &path)
{
    if (m_recent)
        m_recent->add(path);
}

// The path is kept for the next Open dialog and then handed to the sink, if one is set.
void FrameProjectCommands::setLastProjectPath(const QString &path)
{
    m_lastProjectPath = path;
    if (m_lastPath)
        m_lastPath(path);
}

void FrameProjectCommands::ensureDatabaseView()
{
    m_frame.createDBView();
}

void FrameProjectCommands::updatePanelTerms()
{
    m_frame.UpdatePanelTerms();
}

void FrameProjectCommands::showWorkspace(bool design)
{
    m_frame.SetWorkspace(design);
}

bool FrameProjectCommands::closeOwnWindows()
{
    return m_frame.closeOwnWindows();
}

// Gives -1 without a ribbon, and also when the current tab is not in the list.
int FrameProjectCommands::currentRibbonTabIndex() const
{
    const RibbonBar *ribbon = m_frame.ribbonBar();
    return ribbon ? ribbon->tabs().indexOf(ribbon->currentTab()) : -1;
}

// An index outside the list is ignored, so the -1 of currentRibbonTabIndex can be passed back
// without effect.
void FrameProjectCommands::selectRibbonTabIndex(int index)
{
    RibbonBar *ribbon = m_frame.ribbonBar();
    if (ribbon && index >= 0 && index < ribbon->tabs().size()) {
        // Only the tab moves: the caller saves or asks itself, not the tab switch.
        const QSignalBlocker quiet(ribbon);
        ribbon->setCurrentTab(ribbon->tabs().at(index)->id());
    }
}
