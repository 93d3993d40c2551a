// Creating projects and lone designs, the unsaved drawing's question, and moving between
// the design and database tabs.

#include "ProjectOperations.h"
#include "ProjectOperationsShared.h"

#include "platform/win/NoLinkFile.h"

#include "database/CVantaDB.h"
#include "database/ProjectFileCopy.h"

#include "view/DesignViewModel.h"

#include "document/DesignState.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignFileHost.h"
#include "document/designfile/DesignSelection.h"

#include "printer/CDocDevManager.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/ProjectPaths.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace ProjectOperationsShared;

namespace {

// The longest file name the file systems take, in bytes.
constexpr int kMaxFileNameBytes = 255;

// The design file copied over the project's own, off the window thread: its syncs can wait
// long for a busy disk, and the window keeps painting meanwhile.
bool designCopied(const QString &from, const QString &to, const QString &projectFolder)
{
    bool copied = false;
    // The lambda works on this function's own locals by reference and the result is read on the
    // next line, so this holds only while the call returns after the copy has ended.
    RunOffGuiThread([&] { copied = ProjectFileCopy::copyReplacing(from, to, projectFolder); });
    return copied;
}

} // namespace

ProjectOperations::ProjectOperations(CVantaDB &database, DesignViewModel &design, DesignFileHost &fileHost)
    : m_db(database), m_design(design), m_fileHost(fileHost)
{
    // The path helpers keep a plain pointer to the database, so the destructor has to take it back
    // before the database can go away.
    Utils::SetProjectPaths(&m_db);
}

ProjectOperations::~ProjectOperations()
{
    Utils::SetProjectPaths(nullptr);
}

ProjectOperations::Running::Running(ProjectOperations &operations) : m_operations(operations)
{
    // Operations nest, as when a tab change or a save leads into an open, so this is a depth and
    // not a flag; only the outermost object's end brings it back to 0.
    ++m_operations.m_running;
}

ProjectOperations::Running::~Running()
{
    if (--m_operations.m_running > 0)
        return;
    // The list is emptied before the calls are handed over, so none is queued twice. The zero
    // timer runs each one from the event loop, after the operation's own functions have returned.
    for (std::function<void()> &call : std::exchange(m_operations.m_afterOperation, {}))
        QTimer::singleShot(0, std::move(call));
}

void ProjectOperations::afterOperation(std::function<void()> call)
{
    // With nothing running the call is made before this returns, so a caller must be ready for it
    // to run at once as well as later.
    if (m_running == 0) {
        call();
        return;
    }
    m_afterOperation.append(std::move(call));
}

bool ProjectOperations::isValidProjectName(const QString &name)
{
    if (name.isEmpty() || name.contains(u' ') || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        // One path component, no control characters, nothing a file system refuses.
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    }
    // The whole name is compared, in any case: "index_" is refused, "INDEX_1" passes.
    for (const QStringView reserved : {QStringView(u"INDEX_"), QStringView(u"PRTMARK"), QStringView(u"PRTINFO")}) {
        if (name.compare(reserved, Qt::CaseInsensitive) == 0)
            return false;
    }
    // Counted in UTF-8 bytes, not characters, and with the 4 bytes of ".vdq". A name of 83
    // three-byte characters gives 249 + 4 = 253 and fits; 84 give 252 + 4 = 256 and are refused.
    return (name + QStringLiteral(".vdq")).toUtf8().size() <= kMaxFileNameBytes;
}

bool ProjectOperations::isDesignPath(const QString &path)
{
    return QFileInfo(path).suffix().compare(u"vdz", Qt::CaseInsensitive) == 0;
}

QString ProjectOperations::designPathOf(const QString &path)
{
    if (isDesignPath(path))
        return path;
    const QFileInfo info(path);
    // Only the last extension is exchanged: "/work/a.b.vdq" gives "/work/a.b.vdz".
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".vdz");
}

void ProjectOperations::newDesign()
{
    m_design.document().OnNewDocument();
    m_fileHost.initialUpdate();
}

bool ProjectOperations::CreateProjectFolder(const QString &name, const QString &location, int *errorFlag)
{
    // The argument is evaluated first, so a box from error() has been shown by the time the flag
    // is set. Its value is not used; it only lets a refusal be written in one line.
    const auto fail = [errorFlag](bool shown) {
        (void)shown;
        if (errorFlag)
            *errorFlag = 1;
        return false;
    };
    if (errorFlag)
        *errorFlag = 0;
    // The database lets go of its project before the name is even looked at, so a refused name or
    // location also leaves it without one.
    m_db.ClearProject();
    if (name.isEmpty())
        return fail(error("M0031"));
    if (!isValidProjectName(name)) {
        Prompts::show(PromptKind::Info, QStringLiteral("M0030"));
        return fail(false);
    }
    if (location.isEmpty())
        return fail(error("M0029"));
    QString folder = QDir::fromNativeSeparators(location);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    folder += name + u'/';
    // Anything of that name refuses, a file as well as a folder, so a new project is not laid over
    // something already there.
    if (QFileInfo::exists(folder)) {
        Prompts::show(PromptKind::Info, QStringLiteral("M0028"));
        return fail(false);
    }
    m_db.setProject(folder, name);
    // Made as every folder the program makes in a folder others share: the accounts that
    // may write the location write the project too. Then the paths (which make ImageTmp
    // inside the folder), then the Backup folder.
    const bool folderMade = NoLinkFile::makeFolders(QDir::cleanPath(QDir::fromNativeSeparators(location)), folder);
    m_db.SetProjectPaths();
    // The Backup folder is tried only when the project folder was made. Either failure ends here,
    // and the log line names the Backup folder in both cases.
    if (!folderMade || !NoLinkFile::makeFolders(folder, m_db.m_backupFolder)) {
        Utils::WriteLog(u"CMainFrame::CreateProjectFolder", u"cannot create %s", m_db.m_backupFolder);
        m_db.ClearProject();
        return fail(error("M0109"));
    }
    // The new project is this copy's from the start.
    if (!lockProject(m_db.m_projectFilePath)) {
        m_db.ClearProject();
        return fail(true);
    }
    return true;
}

bool ProjectOperations::refusedWhilePrinting(QStringView logTag)
{
    // Without a printing part there is no run to protect, and the command goes on.
    if (!m_parts.printing || !m_parts.printing->hasCardInRun())
        return false;
    Utils::WriteLog(logTag, u"HAS PRINTING DATA");
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("M0046"));
    return true;
}

ProjectOperations::SaveAnswer ProjectOperations::askSave(const QString &question)
{
    BusyState::instance().end();
    switch (Prompts::show(PromptKind::SaveQuestion, question)) {
    case PromptButton::Ok:
        return SaveAnswer::Save;
    case PromptButton::Cancel:
        return SaveAnswer::Discard;
    case PromptButton::Dismissed:
        break;
    }
    Utils::WriteLog(u"CMainFrame::SaveProject", u"QUESTION CLOSED WITHOUT AN ANSWER: NOTHING CHANGES");
    return SaveAnswer::Stay;
}

bool ProjectOperations::settleUnsavedDrawing(bool *madeProject, QStringView logTag)
{
    // Set before the first return, so the caller reads false on each way out that makes no
    // project.
    if (madeProject)
        *madeProject = false;
    if (!drawingUnsaved())
        return true;
    Utils::WriteLog(logTag, u"NOT OPEND  PROJECT, But CHANGED VDZ");
    switch (askSave()) {
    case SaveAnswer::Discard:
        // Only the mark is cleared; the drawing stays in the view. With the mark gone
        // drawingUnsaved is false, and the same drawing is not asked about again.
        m_design.SetModifiedFlag(false);
        return true;
    case SaveAnswer::Stay:
        return false;
    case SaveAnswer::Save:
        break;
    }
    // The drawing is kept only in a project: without one nothing goes on.
    const bool made = m_frame && m_frame->runNewProject();
    // Without a frame there is no dialog to run: made is false, and the caller stops as it does
    // after a dismissed question.
    if (madeProject)
        *madeProject = made;
    return made;
}

bool ProjectOperations::drawingUnsaved() const
{
    // The open state alone does not tell: CreateProjectFolder gives the database a project without
    // changing that state, and from then on the drawing has a place to be saved.
    return g_docDevManager.m_open_state == CDocDevManager::NothingOpen && m_db.m_projectFolder.isEmpty()
           && m_design.isModified();
}

bool ProjectOperations::letDrawingGoForImport()
{
    if (!drawingUnsaved())
        return true;
    Utils::WriteLog(u"CNewProjectDlg::OnBnClickedBtnSetProject", u"CHANGED VDZ, AND A DESIGN TO IMPORT");
    // The save question's OK cannot keep the drawing here (the import takes its place):
    // the operator is told so and goes on, or returns to the dialog.
    BusyState::instance().end();
    if (Prompts::show(PromptKind::Question, QStringLiteral("IMPORT_REPLACES_DRAWING")) != PromptButton::Ok) {
        Utils::WriteLog(u"CNewProjectDlg::OnBnClickedBtnSetProject", u"DRAWING KEPT: BACK TO THE DIALOG");
        return false;
    }
    m_design.SetModifiedFlag(false);
    return true;
}

bool ProjectOperations::PrepareDatabasePage()
{
    // A lone design or an empty window has no project to bring up to date, or passes by its state
    // alone; the page is then shown without a save or a reading of fields.
    if (g_docDevManager.m_open_state != CDocDevManager::Open)
        return true;
    Utils::WriteLog(u"CMainFrame::CheckModifiedDocument", u"isModify = %d", m_design.isModified() ? 1 : 0);
    if (m_design.isModified() && !m_db.m_vdz_path.isEmpty()) {
        if (!saveDesign())
            return false;
        // The check comes after the save, so when it refuses the page the design is already
        // written.
        if (!m_parts.fields->CheckVDZFieldInfo()) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0034"));
            return false;
        }
    }
    return m_parts.fields->RefreshFieldInfo();
}

bool ProjectOperations::reloadDesign()
{
    // The side is kept from before the load and set again after it. The panel mask and the current
    // panel are looked up after the load, so they are the ones in force for the loaded design.
    const int side = m_design.currentSide();
    if (!m_design.document().OnOpenDocument(m_db.m_vdz_path))
        return false;
    m_design.SetModifiedFlag(false);
    m_design.SetCurrentSide(side, m_design.SidePanelMask[side], m_design.SideCurrentPanel[side], true);
    if (m_frame)
        m_frame->updatePanelTerms();
    return true;
}

bool ProjectOperations::FinishNewProject(const QString &importPath)
{
    const auto fail = [this] {
        g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
        m_db.ClearProject();
        return false;
    };
    if (!importPath.isEmpty()) {
        // A damaged import file changes nothing.
        if (!designReads(importPath))
            return fail();
        // The project belonging to an import has the same base name: "/in/card.vdz" looks for
        // "/in/card.vdq". A design without one is imported with no bindings.
        const QString importProject = QFileInfo(importPath).path() + u'/' + QFileInfo(importPath).completeBaseName()
                                      + QStringLiteral(".vdq");
        // The bindings come first; if an existing project's bindings cannot be copied, the design
        // file is not copied either.
        if ((QFileInfo::exists(importProject) && !m_db.CopyBindingFromProject(importProject))
            || !designCopied(importPath, m_db.m_vdz_path, m_db.m_projectFolder)) {
            error("M0109");
            return fail();
        }
    } else if (!saveDesign()) {
        return fail();
    }
    if (!m_db.SaveProjectFile()) {
        error("M0109");
        return fail();
    }
    if (m_frame) {
        m_frame->ensureDatabaseView();
        m_frame->addRecentFile(m_db.m_projectFilePath);
        m_frame->setLastProjectPath(m_db.m_projectFilePath);
    }
    Utils::WriteLog(u"CMainFrame::CheckVDZFile", u"m_vdz_path = %s", m_db.m_vdz_path);
    // Looked for before the load so that a missing design gets its own message.
    if (!QFileInfo::exists(m_db.m_vdz_path)) {
        error("M0055");
        return fail();
    }
    // Each step runs only if the one before succeeded: the card database is checked with the
    // design loaded, and the opening is finished with the database accepted. After an import this
    // load also puts the imported design in the view.
    if (!m_design.document().OnOpenDocument(m_db.m_vdz_path) || !CheckDBFile() || !AfterOpenProject())
        return fail();
    return true;
}

bool ProjectOperations::replaceDesign(const QString &path)
{
    if (!designReads(path))
        return false;
    if (!designCopied(path, m_db.m_vdz_path, m_db.m_projectFolder))
        return error("M0109");
    if (!reloadDesign()) {
        // The file is already replaced but the view could not load it. The mark sends the next
        // move from a design tab to a database tab through the save and the field refresh, even if
        // the design itself is unmodified.
        m_db.m_modified = 1;
        return false;
    }
    return true;
}

bool ProjectOperations::isDatabaseTab(int tabId)
{
    return tabId == 2321 || tabId == 2356;
}

bool ProjectOperations::isDesignTab(int tabId)
{
    return QList<int>{2335, 2336, 2340, 2341, 2346, 2358}.contains(tabId);
}

void ProjectOperations::OnTabChanged(int tabId)
{
    constexpr QStringView tag = u"CMyXTPRibbonBar::OnTabChanged";
    // Tab 0 is handled as design tab 2341, so it saves and shows the design workspace.
    if (tabId == 0)
        tabId = 2341;
    Utils::WriteLog(tag, u"nID = %d", tabId);
    BusyScope busy;
    // Background mode ends with a tab change, before anything is saved or shown, and the selection
    // is dropped with it.
    if (m_design.backgroundLock()) {
        m_design.SetBackgroundMode(m_design.currentSide(), false);
        DesignSelection::ClearSelection(DesignState::current());
    }
    const auto isModified = [this] {
        Utils::WriteLog(u"CMainFrame::CheckModifiedDocument", u"isModify = %d", m_design.isModified() ? 1 : 0);
        return m_design.isModified();
    };
    const auto logState = [tag] {
        Utils::WriteLog(tag, u"g_docDevManager->m_open_state = %d", g_docDevManager.m_open_state);
    };

    if (isDesignTab(tabId)) {
        logState();
        if (g_docDevManager.m_open_state == CDocDevManager::Open) {
            // Kept here for RestoreSelection when the operator comes back to a database tab.
            m_parts.databaseView->SaveSelection();
            // A failed save returns before the workspace and the active tab are changed.
            if (isModified() && !m_db.m_vdz_path.isEmpty() && !saveDesign())
                return;
        }
        if (m_frame)
            m_frame->showWorkspace(true);
        m_db.m_activeRibbonTab = tabId;
        return;
    }
    if (!isDatabaseTab(tabId)) {
        m_db.m_activeRibbonTab = tabId;
        return;
    }

    // A nonzero SaveVDQ leads to opening the lone design as a project. On 0 nothing is opened and
    // the tab change goes on with the design as it is.
    if (g_docDevManager.m_open_state == CDocDevManager::Open && g_docDevManager.ProjectKind == CDocDevManager::DesignOnly
        && SaveVDQ() != 0) {
        OpenProject(m_db.m_projectFilePath);
        // The open leaves the busy state off, so it is turned on again for the rest of the change.
        BusyState::instance().begin();
    }
    // From one database tab to the other, as 2321 to 2356, the workspace is already up to date: no
    // save, no field refresh and no new previews.
    if (isDatabaseTab(m_db.m_activeRibbonTab) && m_db.m_activeRibbonTab != tabId) {
        if (m_frame)
            m_frame->showWorkspace(false);
        m_db.m_activeRibbonTab = tabId;
        return;
    }
    logState();
    if (g_docDevManager.m_open_state == CDocDevManager::NothingOpen) {
        // The dialog's answer is not looked at: the database workspace is shown below whether or
        // not a project was made.
        if (m_frame)
            m_frame->runNewProject();
        BusyState::instance().begin();
    } else if (g_docDevManager.m_open_state == CDocDevManager::Open) {
        if (isModified() || m_db.m_modified != 0) {
            if (!saveDesign())
                return;
            // Returning here leaves m_modified and the active tab as they were.
            if (!m_parts.fields->RefreshFieldInfo())
                return;
            // Cleared only once the design is safely on disk.
            m_db.m_modified = 0;
        }
        if (g_docDevManager.ProjectKind == CDocDevManager::Project) {
            m_parts.databaseView->RestoreSelection();
            Utils::WriteLog(u"CMainFrame::LoadAllPreview", u"START");
            for (int card = 1; card <= 4; ++card)
                m_parts.previews->LoadPreviewImage(card);
        }
    }
    if (m_frame)
        m_frame->showWorkspace(false);
    if (m_db.m_bindings.isEmpty()) {
        m_parts.databaseView->ClearGrid();
        // A project whose design has no fields shows no records: its card database can
        // be managed, not browsed.
        if (m_frame && g_docDevManager.m_open_state == CDocDevManager::Open
            && g_docDevManager.ProjectKind == CDocDevManager::Project)
            m_frame->setRibbonState(2);
    }
    // Written last, because the test for a move between database tabs needs the tab being left.
    m_db.m_activeRibbonTab = tabId;
}
