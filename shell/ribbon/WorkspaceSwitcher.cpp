/*
 * Moves the main window between its two workspaces, swapping the view first and then the side
 * panes through the host.
 */
#include "shell/ribbon/WorkspaceSwitcher.h"

#include "foundation/ProgramLog.h"
#include "shell/ribbon/RibbonIds.h"

int WorkspaceSwitcher::setWorkspace(bool design)
{
    Utils::WriteLog(u"CMainFrame::SetWorkspace", u"m_iWorkspace = %d", m_workspace);
    // Any stored number other than 1 or 2 matches neither branch, so the call then changes
    // nothing.
    if (design && m_workspace == RibbonIds::DatabaseWorkspace) {
        // The number is stored before the host is called, so workspace() already answers with the
        // new one during those calls.
        m_workspace = RibbonIds::DesignWorkspace;
        m_host.showView(RibbonIds::DesignWorkspace);
        if (!m_host.isPaneClosed(RibbonIds::PreviewFieldsPane))
            m_host.closePane(RibbonIds::PreviewFieldsPane);
        if (m_host.isPaneClosed(RibbonIds::PropertiesPane))
            m_host.showPane(RibbonIds::PropertiesPane);
    } else if (!design && m_workspace == RibbonIds::DesignWorkspace) {
        m_workspace = RibbonIds::DatabaseWorkspace;
        m_host.showView(RibbonIds::DatabaseWorkspace);
        if (!m_host.isPaneClosed(RibbonIds::PropertiesPane))
            m_host.closePane(RibbonIds::PropertiesPane);
        if (m_host.isPaneClosed(RibbonIds::PreviewFieldsPane))
            m_host.showPane(RibbonIds::PreviewFieldsPane);
    }
    return 1;
}
