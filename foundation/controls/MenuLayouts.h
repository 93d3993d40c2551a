#pragma once

// The layouts of the menus built from UI texts: the design view's object context menu,
// the alignment menu and the font colour menu. Each entry is a command id (its text is
// the UI text of the id), a separator, or a sub-menu titled by the UI text of its id.

#include <vector>

struct MenuEntry
{
    enum Kind { Command, Separator, SubMenu };

    Kind kind = Command;
    int id = 0;
    std::vector<MenuEntry> children; // sub-menus only
    // Left out in the design-only mode (a design file open without a project).
    bool projectOnly = false;
};

namespace MenuLayouts {

// The ProjectKind of the design-only mode.
inline constexpr int kDesignOnlyProjectKind = 1;

const std::vector<MenuEntry> &objectContextMenu();
const std::vector<MenuEntry> &alignMenu();
const std::vector<MenuEntry> &fontColorMenu();

} // namespace MenuLayouts
