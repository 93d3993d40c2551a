#pragma once

// The design view's picture and background commands with their update handlers, as
// entries of the view's command map.

class CommandMap;
class DesignViewModel;
class QWidget;

namespace ImageCommandMap {

// owner: the window the colour and file dialogs belong to.
void add(CommandMap &map, DesignViewModel &model, QWidget *owner);

} // namespace ImageCommandMap
