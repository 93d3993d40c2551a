#pragma once

// Group and ungroup: the selected objects share a new group number, which the select
// tool then selects together. Neither records an undo step; both mark the design
// modified, since group numbers are saved with it.

class DesignViewModel;

namespace GroupCommands {

void group(DesignViewModel &model);
// The head of the selection stays selected; the others leave the
// selection. The number is given back only when no object of any side still carries it.
void ungroup(DesignViewModel &model);

} // namespace GroupCommands
