#pragma once

// Undo and redo of the design view, with the frame's busy state around them.

class DesignViewModel;

namespace UndoCommands {

// Nothing after a save until the next change (the design is then not modified).
void undo(DesignViewModel &model);
void redo(DesignViewModel &model);
bool canUndo(const DesignViewModel &model);
bool canRedo(const DesignViewModel &model);

} // namespace UndoCommands
