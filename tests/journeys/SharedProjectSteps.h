#pragma once

// Steps of the journeys about a project another copy of the program may have open: two
// projects made through File → New, and the File tab left again.

#include "AssembledProgram.h"
#include "JourneySteps.h"

#include "LockFileTexts.h"

#include "database/CVantaDB.h"
#include "platform/ui/RibbonBar.h"

#include <QFileInfo>

namespace SharedProjectSteps {

// Two projects made through File → New: Shared, closed again, and Mine, open.
inline bool sharedAndMine(AssembledProgram &run, QString &shared, QString &mine)
{
    run.prompt.setAnswer(PromptButton::Ok);
    if (!run.start() || !Steps::newProject(run, QStringLiteral("Shared")))
        return false;
    shared = theVantaDB.m_projectFilePath;
    if (!Steps::newProject(run, QStringLiteral("Mine")))
        return false;
    mine = theVantaDB.m_projectFilePath;
    return QFileInfo::exists(shared) && !QFileInfo::exists(LockFileTexts::lockOf(shared));
}

inline void leaveBackstage(AssembledProgram &run)
{
    if (run.ribbon().backstage()->isVisible())
        run.ribbon().backstage()->close();
}

} // namespace SharedProjectSteps
