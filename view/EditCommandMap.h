#pragma once

// The design view's edit, arrange and format commands with their update handlers, as
// entries of the view's command map. Update handlers only read (the font combos write
// their shown text to the frame's controls, never to the design).

class CommandMap;
class DesignViewModel;
class QWidget;

namespace EditCommandMap {

// owner: the window colour dialogs belong to.
void add(CommandMap &map, DesignViewModel &model, QWidget *owner);
// The line type and line width galleries; false for any other gallery.
bool galleryChosen(DesignViewModel &model, int galleryId, int itemId);

} // namespace EditCommandMap
