#include "ProgramFieldProject.h"

#include "ProjectOperations.h"

#include "database/CVantaDB.h"
#include "printer/CDocDevManager.h"

#include "foundation/PromptService.h"

bool ProgramFieldProject::checkProject(bool noProjectOnly)
{
    if (g_docDevManager.m_open_state == CDocDevManager::NothingOpen) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0098"));
        if (ProjectFrame *frame = m_projects.frame())
            frame->runNewProject();
        return false;
    }
    if (noProjectOnly || g_docDevManager.ProjectKind != CDocDevManager::DesignOnly)
        return true;
    // The lone design is written into a project, which opens in its place; the operator
    // gives the command again there.
    if (m_projects.SaveVDQ() != 0)
        m_projects.OpenProject(m_projects.database().m_projectFilePath);
    return false;
}

bool ProgramFieldProject::refreshFieldInfo()
{
    return m_projects.parts().fields->RefreshFieldInfo();
}

CVantaDB &ProgramFieldProject::database()
{
    return m_projects.database();
}
