#pragma once

// Which sides a design uses and which print panels each side allows, from the ribbon
// and side settings of the design's printer settings record; and the panel a new
// object gets.

class DesignState;
class DocDevMode;

namespace PanelRules {

// Recomputes SideInUse and PanelAllowed from the record. Ribbon types without a row
// leave a page's flags as they were; a page 2 that is not used keeps its flags.
void MatchPagePanel(DesignState &state, const DocDevMode &record);
// The panel (1 colour or 2 black) a new object on the side gets.
int GetDefaultPanel(const DocDevMode &record, int side);

} // namespace PanelRules
