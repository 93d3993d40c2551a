#pragma once

// The two workspaces of the main window: the database workspace (database view and
// the "Preview / Fields" pane) and the design workspace (design view and the object
// properties pane). The switch decides; the host shows views and panes.

class WorkspaceHost
{
public:
    virtual ~WorkspaceHost() = default;
    // Kind 1 database view, 2 design view, 3 neither.
    virtual void showView(int kind) = 0;
    virtual bool isPaneClosed(int paneId) const = 0;
    virtual void closePane(int paneId) = 0;
    virtual void showPane(int paneId) = 0;
};

class WorkspaceSwitcher
{
public:
    explicit WorkspaceSwitcher(WorkspaceHost &host) : m_host(host) {}

    // 1 database, 2 design; the program starts in the design workspace.
    int workspace() const { return m_workspace; }
    // A true flag asks for the design workspace. Asking for the current one does
    // nothing. Returns 1.
    int setWorkspace(bool design);
    // For the return to the design workspace when a project closes.
    void setWorkspaceNumber(int workspace) { m_workspace = workspace; }

private:
    WorkspaceHost &m_host;
    int m_workspace = 2;
};
