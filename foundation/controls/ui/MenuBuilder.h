#pragma once

// Menus whose items are UI texts: each item is a command id, its text the UI text of
// the id (the second piece when the text holds commas), and its action carries the id
// as data so the command router can dispatch it.

#include "foundation/controls/MenuLayouts.h"

#include <QMenu>

#include <memory>

namespace Utils {

// The caption a command's UI text shows in a menu or a window title.
QString CommandCaption(int commandId);

// Appends the command as an item; nothing when its text is empty. Returns the action.
QAction *AppendMenuText(QMenu *menu, int commandId);

// The design view's object context menu. `projectKind` is the open state's kind: the
// database commands are left out in the design-only mode (1).
std::unique_ptr<QMenu> CreateObjectContextMenu(int projectKind);
std::unique_ptr<QMenu> CreateAlignMenu();
std::unique_ptr<QMenu> CreateFontColorMenu();

// Fills a menu from a layout.
void FillMenu(QMenu *menu, const std::vector<MenuEntry> &layout, int projectKind);

} // namespace Utils
