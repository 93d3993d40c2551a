#pragma once

// Which ribbon controls each application state enables or disables. Every listed
// control gets the manual-update flag (so no update pass overrides it) and the enabled
// state; a control not listed for a state keeps what it has.

#include "platform/ui/RibbonTypes.h"

#include <vector>

// The application states the project and database operations set.
enum RibbonState {
    RibbonNothingOpen = 0,
    RibbonStateOne = 1, // changes nothing
    RibbonDatabaseClosed = 2,
    RibbonDatabaseOpen = 3,
    RibbonProjectOpened = 4,
    RibbonStartup = 5, // start-up or language change: changes nothing
};

struct RibbonStateChange
{
    int id;
    Ribbon::ControlType type;
    bool enabled;
    bool uncheck; // also take the check mark away
    int flags;    // the control's flags afterwards
};

namespace RibbonStateTable {
std::vector<RibbonStateChange> changes(int state);
}
