/*
 * Builds the object context menu as plain data from the facts in a ContextMenuInput. The layout is
 * copied and trimmed for the selection, then the commands that are left get their states, and the
 * field items come last. The order matters: states are worked out from the entries that survived
 * trimming, and the disabled set only grows, so a later step cannot enable what an earlier one
 * disabled.
 */
#include "ContextMenuModel.h"

#include "document/ModelCodes.h"

#include <algorithm>

using namespace ContextMenuIds;

namespace {

using Entries = std::vector<MenuEntry>;

// Searches the top level alone, unlike findIn; a separator is passed over even if its id matches.
// Gives -1 when the id is not there.
int indexOf(const Entries &entries, int id)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind != MenuEntry::Separator && entries[i].id == id)
            return int(i);
    return -1;
}

// An index outside the list gives false, so callers can ask for i - 1 or i + 1 at either end.
bool isSeparator(const Entries &entries, int index)
{
    return index >= 0 && index < int(entries.size()) && entries[std::size_t(index)].kind == MenuEntry::Separator;
}

// Removes the entries with these ids; a trim step that finds nothing is skipped.
void remove(Entries &entries, std::initializer_list<int> ids)
{
    for (int id : ids) {
        const int i = indexOf(entries, id);
        if (i >= 0)
            entries.erase(entries.begin() + i);
    }
}

// Removes the separator right after the entry (or before it when none follows).
void removeSeparatorNextTo(Entries &entries, int id)
{
    // Has to run before the entry itself is removed, because the separator is located through it.
    const int i = indexOf(entries, id);
    if (i < 0)
        return;
    if (isSeparator(entries, i + 1))
        entries.erase(entries.begin() + i + 1);
    else if (isSeparator(entries, i - 1))
        entries.erase(entries.begin() + i - 1);
}

// The image sub-menu with items 1089 and 1704, and the separator after them (both
// surrounding separators when asked).
void trimImageBlock(Entries &entries, bool bothSeparators)
{
    const int i = indexOf(entries, ImageMenu);
    if (i < 0)
        return;
    // With a separator at 4, the image entries at 5 to 7 and a separator at 8, i is 5 and the
    // later separator slides down to 5. This needs ImageMenu to stand before the other two.
    remove(entries, {ImageMenu, ImageEdit, ImageControl});
    if (isSeparator(entries, i))
        entries.erase(entries.begin() + i);
    if (bothSeparators && isSeparator(entries, i - 1))
        entries.erase(entries.begin() + i - 1);
}

void trimByType(Entries &entries, int type)
{
    switch (type) {
    case ObjectType::Text:
    case ObjectType::Barcode:
        remove(entries, {MirrorMenu});
        trimImageBlock(entries, false);
        break;
    case ObjectType::Image:
        remove(entries, {EditData});
        break;
    case ObjectType::Line:
        remove(entries, {EditData});
        trimImageBlock(entries, true);
        remove(entries, {FieldMenu});
        break;
    case ObjectType::Rectangle:
    case ObjectType::RoundRect:
    case ObjectType::Oval:
        remove(entries, {MirrorMenu, EditData});
        trimImageBlock(entries, true);
        remove(entries, {FieldMenu});
        break;
    // Mixed selections arrive as -1 and lose nothing here.
    default:
        break;
    }
}

// The pointer leads into the tree itself and holds only until the entries are changed.
const MenuEntry *findIn(const Entries &entries, int id)
{
    for (const MenuEntry &e : entries) {
        if (e.kind != MenuEntry::Separator && e.id == id)
            return &e;
        if (const MenuEntry *inner = findIn(e.children, id))
            return inner;
    }
    return nullptr;
}

void collectIds(const Entries &entries, std::vector<int> &ids)
{
    for (const MenuEntry &e : entries) {
        // Sub-menus and separators give no id of their own, but a sub-menu's children are still
        // collected.
        if (e.kind == MenuEntry::Command)
            ids.push_back(e.id);
        collectIds(e.children, ids);
    }
}

constexpr int OrderItems[] = {1017, 1016, 1014, 1015};
constexpr int CentreItems[] = {1012, 1013};
constexpr int AlignItems[] = {1021, 1023, 1025, 1027, 1029, 1030};
constexpr int RotateItems[] = {1281, 1282, 1283};
constexpr int MirrorItems[] = {1286, 1288};
// The position is the zoom method: a commonZoomMethod of 1 checks 1093, and -1 checks none.
constexpr int ZoomMethodItems[] = {1091, 1093, 1090, 1094};

template <typename Range>
bool contains(const Range &range, int id)
{
    return std::find(std::begin(range), std::end(range), id) != std::end(range);
}

} // namespace

const MenuEntry *ContextMenuModel::find(int id) const
{
    return findIn(entries, id);
}

ContextMenuModel ContextMenuModel::build(const ContextMenuInput &in)
{
    ContextMenuModel model;
    model.entries = MenuLayouts::objectContextMenu();
    Entries &entries = model.entries;
    const bool selected = in.selectedCount > 0;

    if (!selected) {
        // Without a selection only the leading six entries remain; min keeps resize from adding
        // blank ones to a shorter layout.
        entries.resize(std::min<std::size_t>(entries.size(), 6));
        if (in.paneVisible)
            model.checked.insert(Rulers);
        if (in.showGrid)
            model.checked.insert(Grid);
    } else {
        removeSeparatorNextTo(entries, Grid);
        remove(entries, {Rulers, Grid});
        trimByType(entries, in.commonType);
        if (in.selectedCount == 1) {
            removeSeparatorNextTo(entries, Ungroup);
            remove(entries, {Group, Ungroup});
        } else if (in.commonGroup != 0) {
            // Objects that already share a group cannot be grouped again; without a common group
            // it is Ungroup that is disabled.
            model.disabled.insert(Group);
        } else {
            model.disabled.insert(Ungroup);
        }
    }

    // Item states.
    std::vector<int> ids;
    collectIds(entries, ids);
    // Tests the types present, not the common type: a line selected together with text still
    // allows mirroring.
    const bool summaryMirrors = (in.summaryTypeBits & ((1 << ObjectType::Line) | (1 << ObjectType::Image))) != 0;
    for (int id : ids) {
        // Commands that match no branch stay enabled. The order items also need the commandEnabled
        // callback and are disabled when none is set.
        bool enabled = true;
        if (id == PasteHere)
            enabled = in.clipboardOffersPaste && !in.backgroundLock;
        else if (id == Cut || id == Copy)
            enabled = selected;
        else if (contains(CentreItems, id))
            enabled = selected && !in.backgroundLock;
        else if (contains(AlignItems, id))
            enabled = in.selectedCount >= 2 && !in.backgroundLock;
        else if (contains(OrderItems, id))
            enabled = !in.backgroundCurrent && in.commandEnabled && in.commandEnabled(id);
        else if (contains(RotateItems, id))
            enabled = selected;
        else if (contains(MirrorItems, id))
            enabled = selected && summaryMirrors;
        if (!enabled)
            model.disabled.insert(id);
        for (int i = 0; i < 4; ++i)
            if (id == ZoomMethodItems[i] && in.commonZoomMethod == i)
                model.checked.insert(id);
    }

    // The field sub-menu.
    if (const MenuEntry *fieldMenu = model.find(FieldMenu)) {
        if (in.backgroundCurrent) {
            for (const MenuEntry &e : fieldMenu->children)
                if (e.kind == MenuEntry::Command)
                    model.disabled.insert(e.id);
        } else {
            // Inserted at the top one by one: the last field ends up first.
            for (int i = int(in.fields.size()) - 1; i >= 0; --i) {
                // The id carries the field's list index: three fields give 40002, 40001 and 40000,
                // in that order.
                const int id = FirstField + i;
                model.fieldItems.push_back(id);
                model.captions[id] = in.fields[std::size_t(i)].second;
                if (in.primaryBindable && in.fields[std::size_t(i)].first == in.primaryField)
                    model.checked.insert(id);
            }
            if (!in.primaryBindable || in.primaryField < 0 || in.fields.empty())
                model.disabled.insert(DisconnectField);
        }
    }
    return model;
}
