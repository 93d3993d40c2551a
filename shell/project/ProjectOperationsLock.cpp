// The project lock's questions: whether a project is open elsewhere, taking it for this
// copy, and the start-up open whose refusal ends the program.

#include "ProjectOperations.h"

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
    return OpenProject(path) != 0;
}
