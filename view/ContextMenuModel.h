#pragma once

// The object context menu as data: the program's menu layout trimmed by what is
// selected, the item states, and the design's fields (ids 40000 on) on top of the field
// sub-menu. The view makes the QMenu from it; tests read it as it is.

#include "foundation/controls/MenuLayouts.h"

#include <QString>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace ContextMenuIds {
inline constexpr int Cut = 57635, Copy = 57634, PasteHere = 1099, Rulers = 1461, Grid = 1450;
inline constexpr int OrderMenu = 2381, AlignMenu = 2382, RotateMenu = 2383, ImageMenu = 2384, FieldMenu = 2386,
                     MirrorMenu = 2385;
inline constexpr int EditData = 1097, ImageEdit = 1089, ImageControl = 1704, Group = 2436, Ungroup = 2437;
inline constexpr int DisconnectField = 1145;
inline constexpr int FirstField = 40000;
} // namespace ContextMenuIds

struct ContextMenuInput {
    int selectedCount = 0;
    int commonType = -1;     // ObjectType of every selected object, -1 when they differ
    int commonGroup = 0;     // group number shared by every selected object, 0 otherwise
    int summaryTypeBits = 0; // 1 << ObjectType of each type present
    int commonZoomMethod = -1;
    bool backgroundLock = false;     // background editing on side 0 or 1
    bool backgroundCurrent = false;  // background editing on the current side
    bool clipboardOffersPaste = false;
    bool paneVisible = false;
    bool showGrid = false;
    // The design's fields in list order, and the primary object's bound field.
    std::vector<std::pair<int, QString>> fields;
    int primaryField = -1;
    bool primaryBindable = false; // image, text or barcode
    // States of items whose rules belong to their own commands.
    std::function<bool(int)> commandEnabled;
};

struct ContextMenuModel {
    std::vector<MenuEntry> entries;
    std::set<int> disabled;
    std::set<int> checked;
    // Field items, first shown first, and their captions.
    std::vector<int> fieldItems;
    std::map<int, QString> captions;

    // The entry of a command or sub-menu anywhere in the tree; null when trimmed away.
    const MenuEntry *find(int id) const;

    static ContextMenuModel build(const ContextMenuInput &input);
};
