/*
 * Holds the menu layouts as constant trees, written with three small helpers for commands,
 * separators and sub-menus. Each tree is built on the first call and then shared by reference, so
 * callers must not expect it to change with the program's mode; entries are only marked as
 * project-only here.
 */
#include "MenuLayouts.h"

namespace MenuLayouts {

namespace {

MenuEntry cmd(int id)
{
    return {MenuEntry::Command, id, {}, false};
}

MenuEntry sep(bool projectOnly = false)
{
    return {MenuEntry::Separator, 0, {}, projectOnly};
}

MenuEntry sub(int titleId, std::vector<MenuEntry> children, bool projectOnly = false)
{
    return {MenuEntry::SubMenu, titleId, std::move(children), projectOnly};
}

} // namespace

const std::vector<MenuEntry> &alignMenu()
{
    static const std::vector<MenuEntry> menu = {
        cmd(1027), cmd(1029), sep(), cmd(1030), cmd(1025), sep(), cmd(1021), cmd(1023), sep(), cmd(1012), cmd(1013),
    };
    return menu;
}

const std::vector<MenuEntry> &fontColorMenu()
{
    static const std::vector<MenuEntry> menu = {cmd(1279), cmd(1273)};
    return menu;
}

const std::vector<MenuEntry> &objectContextMenu()
{
    // The alignment entries are copied from alignMenu(), so both places show the same list. The
    // separator after sub-menu 2386 is project-only like the sub-menu itself: leaving out just one
    // of them would put two separators side by side.
    static const std::vector<MenuEntry> menu = {
        cmd(57635), cmd(57634), cmd(1099), // cut, copy, paste
        sep(),
        cmd(1461), cmd(1450),
        sep(),
        sub(2381, {cmd(1017), cmd(1016), cmd(1014), cmd(1015)}),
        sub(2382, alignMenu()),
        sub(2383, {cmd(1283), cmd(1282), cmd(1281)}),
        sub(2385, {cmd(1286), cmd(1288)}),
        cmd(1097),
        sep(),
        sub(2384, {cmd(1091), cmd(1093), cmd(1090), cmd(1094), sep(), cmd(1199), cmd(1197)}),
        cmd(1089), cmd(1704),
        sep(),
        sub(2386, {cmd(1146), cmd(1145), cmd(1148)}, true), sep(true),
        cmd(2436), cmd(2437),
        sep(),
        cmd(1101), cmd(1184),
    };
    return menu;
}

} // namespace MenuLayouts
