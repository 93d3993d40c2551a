#pragma once

// The program's ribbon layout as data: tabs in creation order, their groups and the
// controls of each group. Controls of kinds other than button, popup, split button
// and edit are places for the formatting controls (font combos, colour and line
// popups, the drawing-tool gallery, the language popup) that the object-properties
// code provides.

#include "platform/ui/RibbonTypes.h"

#include <vector>

enum class RibbonPlace {
    Button,
    Popup,
    SplitButton,
    Edit,
    FontFaceCombo,
    FontSizeCombo,
    FontColourPopup,
    FontOptionPopup,
    AlignPopup,
    FillColourPopup,
    LinePopup,
    DrawingToolGallery,
    LanguagePopup,
};

struct RibbonControlSpec
{
    int id;
    RibbonPlace place;
    Ribbon::ButtonStyle style;
    bool beginGroup; // starts a small group (column, or row in a rows group)
    int iconId;      // the id whose icon it shows
    int width;       // edit boxes only
};

struct RibbonGroupSpec
{
    int tabId;
    int groupId;
    bool rows;
    std::vector<RibbonControlSpec> controls;
};

namespace RibbonLayoutTable {

// Tab ids in creation order.
const std::vector<int> &tabs();
// Every group in creation order (tab by tab).
const std::vector<RibbonGroupSpec> &groups();
// The buttons at the right end of the tab row, the quick-access bar.
const std::vector<int> &tabRowButtons();
const std::vector<int> &quickAccess();

struct BackstageEntry
{
    int id;
    bool page;        // a page tab, else a command
    bool defaultPage;
};
const std::vector<BackstageEntry> &backstage();

// The drawing-tool gallery's items, and the design tool's shape kind each one stands
// for (index = shape kind 0..7).
const std::vector<int> &galleryItems();
int galleryItemForShapeKind(int kind); // 0 for the select tool or any other kind

} // namespace RibbonLayoutTable
