// The project lock's questions: whether a project is open elsewhere, taking it for this
// copy, and the start-up open whose refusal ends the program.

#include "ProjectOperations.h"

#include "CommandLineRefusal.h"

#include <QFileInfo>
#include <QScopeGuard>

bool ProjectOperations::openElsewhere(const QString &path)
{
    return !m_projectLock.mayOpen(path, m_afterRefusal);
}

bool ProjectOperations::lockProject(const QString &path)
{
    return m_projectLock.take(path, m_afterRefusal);
}

bool ProjectOperations::openAtStart(const QString &path)
{
    const auto restore = qScopeGuard([this] { m_afterRefusal = ProjectLock::AfterRefusal::WindowStays; });
    m_afterRefusal = ProjectLock::AfterRefusal::ProgramEnds;
    // Whatever refuses the open, its box says that the program ends and names the file.
    CommandLineRefusal rule(QFileInfo(path).absoluteFilePath());
    if (OpenProject(path) != 0)
        return true;
    rule.refused();
    return false;
}
