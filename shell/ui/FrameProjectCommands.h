#pragma once

// The main frame's project commands and the frame side of the project life cycle:
// New, Open, Save, replacing the project's design, Save As, print setup, the template
// wizard and recent entries, the return to the design workspace, and the ribbon's tab
// switch. It is the life cycle's view of the frame: geometry, ribbon, title, recent
// list, database view and the New Project dialog.

#include "shell/project/ProjectParts.h"

#include <QMetaObject>
#include <QString>

#include <functional>

class CMainFrame;
class ProjectOperations;
class RecentFileList;

class FrameProjectCommands : public ProjectFrame
{
public:
    FrameProjectCommands(CMainFrame &frame, ProjectOperations &projects);
    ~FrameProjectCommands() override;
    FrameProjectCommands(const FrameProjectCommands &) = delete;
    FrameProjectCommands &operator=(const FrameProjectCommands &) = delete;

    void setRecentFiles(RecentFileList *recent) { m_recent = recent; }
    const RecentFileList *recentFiles() const { return m_recent; }
    void setLastProjectPathSink(std::function<void(const QString &)> sink) { m_lastPath = std::move(sink); }
    const QString &lastProjectPath() const { return m_lastProjectPath; }
    // Runs the New Project dialog with this hook instead (tests).
    void setNewProjectRunner(std::function<bool()> runner) { m_newProjectRunner = std::move(runner); }

    void OnHomeNewProject();
    void OnHomeOpenProject();
    int OnHomeSaveProject();
    int OnReplaceDesign();
    void OnTemplateWizard();
    void OnPrintSetup();
    void OnSaveAsDesign();
    bool openRecent(const QString &path);
    // Back to the design workspace from the database workspace; true when it was needed.
    bool returnToDesignWorkspace();

    // ProjectFrame
    QRect frameRect() const override;
    bool frameMaximised() const override;
    QRect designWindowRect() const override;
    bool designWindowMaximised() const override;
    void setDesignWindow(const QRect &rect, bool maximised) override;
    void setRibbonState(int state) override;
    void setDocumentTitle(const QString &title) override;
    void addRecentFile(const QString &path) override;
    void setLastProjectPath(const QString &path) override;
    void ensureDatabaseView() override;
    void updatePanelTerms() override;
    void showWorkspace(bool design) override;
    bool runNewProject() override;
    int currentRibbonTabIndex() const override;
    void selectRibbonTabIndex(int index) override;
    bool closeOwnWindows() override;

private:
    void registerCommands();

    CMainFrame &m_frame;
    ProjectOperations &m_projects;
    RecentFileList *m_recent = nullptr;
    std::function<void(const QString &)> m_lastPath;
    std::function<bool()> m_newProjectRunner;
    QString m_lastProjectPath;
    QMetaObject::Connection m_tabSwitch;
};
