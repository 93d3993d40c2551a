/*
 * Builds menus by walking layout entries and recursing into submenus. Each item's caption comes
 * from the text of its command id, and the id goes into the action's data for later dispatch.
 */
#include "MenuBuilder.h"

#include "foundation/texts/TextLookup.h"

namespace Utils {

QString CommandCaption(int commandId)
{
    // For "Save the file,Save,Ctrl+S", section 1 is "Save"; a text without a comma is used whole.
    const QString text = GetResString(commandId);
    // Command texts read "tooltip,caption,key tip"; menus and titles show the caption.
    return text.contains(u',') ? text.section(u',', 1, 1) : text;
}

QAction *AppendMenuText(QMenu *menu, int commandId)
{
    // Tests the whole text, not the caption: a text such as "tip,,key" still adds an item, with an
    // empty caption.
    if (GetResString(commandId).isEmpty())
        return nullptr;
    QAction *action = menu->addAction(CommandCaption(commandId));
    action->setData(commandId);
    return action;
}

void FillMenu(QMenu *menu, const std::vector<MenuEntry> &layout, int projectKind)
{
    for (const MenuEntry &entry : layout) {
        // Skipping a submenu entry drops all its children with it.
        if (entry.projectOnly && projectKind == MenuLayouts::kDesignOnlyProjectKind)
            continue;
        switch (entry.kind) {
        case MenuEntry::Command:
            AppendMenuText(menu, entry.id);
            break;
        case MenuEntry::Separator:
            menu->addSeparator();
            break;
        case MenuEntry::SubMenu: {
            // Titles are used whole and added even when empty.
            QMenu *sub = menu->addMenu(GetResString(entry.id));
            sub->menuAction()->setData(entry.id);
            FillMenu(sub, entry.children, projectKind);
            break;
        }
        }
    }
}

// The menu has no parent, so the caller owns it and must keep it alive while it is shown; its
// submenus are deleted with it.
std::unique_ptr<QMenu> CreateObjectContextMenu(int projectKind)
{
    auto menu = std::make_unique<QMenu>();
    FillMenu(menu.get(), MenuLayouts::objectContextMenu(), projectKind);
    return menu;
}

std::unique_ptr<QMenu> CreateAlignMenu()
{
    auto menu = std::make_unique<QMenu>();
    FillMenu(menu.get(), MenuLayouts::alignMenu(), 0);
    return menu;
}

std::unique_ptr<QMenu> CreateFontColorMenu()
{
    auto menu = std::make_unique<QMenu>();
    FillMenu(menu.get(), MenuLayouts::fontColorMenu(), 0);
    return menu;
}

} // namespace Utils
