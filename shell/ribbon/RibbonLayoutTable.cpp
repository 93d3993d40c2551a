/*
 * Builds the ribbon's static layout: small helpers turn lists of command ids into control specs,
 * makeGroups() strings these together tab by tab, and accessors hand out the results. Each list is
 * a function-local static, made on the first call and then shared by const reference, so a caller
 * may keep the reference. Order is part of the data, because the ribbon is built in the order
 * written here. A control id may occur in several groups, so an id alone does not name one place.
 */
#include "shell/ribbon/RibbonLayoutTable.h"

#include <algorithm>

using Ribbon::ButtonStyle;

namespace {

constexpr ButtonStyle Auto = ButtonStyle::Automatic;
constexpr ButtonStyle CaptionOnly = ButtonStyle::CaptionOnly;
constexpr ButtonStyle Beside = ButtonStyle::IconAndCaption;
constexpr ButtonStyle Large = ButtonStyle::IconCaptionBelow;

// An icon of 0 means the control shows the icon of its own id: button(1320, Large) gets icon id
// 1320, while button(1163, Large, false, 1164) gets 1164. The width stays 0.
RibbonControlSpec button(int id, ButtonStyle style, bool begin = false, int icon = 0)
{
    return {id, RibbonPlace::Button, style, begin, icon ? icon : id, 0};
}

RibbonControlSpec place(int id, RibbonPlace kind, ButtonStyle style, bool begin = false, int icon = 0)
{
    return {id, kind, style, begin, icon ? icon : id, 0};
}

// Plain buttons of one style; the ids listed in begins start small groups.
std::vector<RibbonControlSpec> buttons(std::initializer_list<int> ids, ButtonStyle style,
                                       std::initializer_list<int> begins = {})
{
    std::vector<RibbonControlSpec> result;
    // An id found in begins gets beginGroup set: with {1002, 1005} the paragraph list splits into
    // 1002, 1004, 1003, 1008 and 1005, 1006, 1007. An id in begins that is not in ids has no
    // effect.
    for (int id : ids)
        result.push_back(button(id, style, std::find(begins.begin(), begins.end(), id) != begins.end()));
    return result;
}

// The Home and Insert tabs both use this list, so each font control exists twice and code that
// writes a font value has to reach both copies.
std::vector<RibbonControlSpec> fontControls()
{
    return {place(1271, RibbonPlace::FontFaceCombo, Auto),
            place(1274, RibbonPlace::FontSizeCombo, Auto),
            button(1276, Auto, true),
            button(1277, Auto),
            button(1278, Auto),
            place(1279, RibbonPlace::FontColourPopup, Auto),
            place(2370, RibbonPlace::FontOptionPopup, CaptionOnly, true)};
}

std::vector<RibbonControlSpec> paragraphControls()
{
    return buttons({1002, 1004, 1003, 1008, 1005, 1006, 1007}, Auto, {1002, 1005});
}

std::vector<RibbonControlSpec> withIcons(std::vector<RibbonControlSpec> controls, std::initializer_list<int> icons)
{
    auto icon = icons.begin();
    // Icons pair with controls by position, so reordering one list means reordering the other.
    // Once the icons run out, the remaining controls keep the icon id they had.
    for (RibbonControlSpec &control : controls)
        if (icon != icons.end())
            control.iconId = *icon++;
    return controls;
}

// The first field of a group must be an id from tabs(), or no tab picks the group up. Group ids
// repeat, even within one tab (2343 occurs twice under 2336), and may equal a tab id, as 2335 and
// 2358 do.
std::vector<RibbonGroupSpec> makeGroups()
{
    std::vector<RibbonGroupSpec> g;
    // Home
    g.push_back({2341, 2352, false, buttons({1179, 1177, 1178, 57607}, Large)});
    g.push_back({2341, 2339, true, fontControls()});
    g.push_back({2341, 2351, true, paragraphControls()});
    g.push_back({2341, 2335, false,
                 {place(1161, RibbonPlace::DrawingToolGallery, Large), place(2387, RibbonPlace::AlignPopup, Large),
                  place(1254, RibbonPlace::FillColourPopup, Auto), place(1260, RibbonPlace::LinePopup, Auto)}});
    // This is a rows group, so the begins list starts rows: 1293 to 1297 form the first, 1445 to
    // 1448 the second.
    g.push_back({2341, 2350, true, buttons({1293, 1291, 1295, 1297, 1445, 1446, 1447, 1448}, Auto, {1293, 1445})});
    g.push_back({2341, 2353, false, buttons({1458, 1459}, Large)});
    g.push_back({2341, 2348, false, buttons({1449, 1444}, Large)});
    g.push_back({2341, 2347, false, buttons({1457, 1456}, Large)});
    // Insert
    g.push_back({2335, 2339, true, fontControls()});
    g.push_back({2335, 2351, true, paragraphControls()});
    g.push_back({2335, 2335, false, buttons({1438, 1429, 1439, 1431, 1430, 1441, 1425, 1426}, Large)});
    g.push_back({2335, 2322, false,
                 buttons({1017, 1016, 1014, 1015, 1027, 1029, 1030, 1025, 1021, 1023, 1013, 1012, 1024, 1020, 1022},
                         Auto, {1017, 1027, 1021, 1013, 1024})});
    // Edit
    g.push_back({2336, 2357, false, buttons({57643, 57644}, Auto)});
    g.push_back({2336, 2323, false, {button(57637, Large), button(57635, Auto), button(57634, Auto)}});
    g.push_back({2336, 2355, false, buttons({57642, 1086, 1100}, Auto)});
    g.push_back({2336, 2343, false, buttons({1189, 1191, 1193, 1195, 1190, 1192, 1194, 1196}, Auto, {1189, 1190})});
    // The four begins cut the twelve buttons into columns of two, four, two and four.
    g.push_back({2336, 2343, false,
                 buttons({1197, 1199, 1202, 1204, 1206, 1208, 1198, 1200, 1203, 1205, 1207, 1209}, Auto,
                         {1197, 1202, 1198, 1203})});
    // The same commands as in Home's group 2350, shown large here and therefore given other icons:
    // 1293 shows 1294, 1291 shows 1292, and so on.
    g.push_back({2336, 2350, false,
                 withIcons(buttons({1293, 1291, 1295, 1297}, Large, {1293}), {1294, 1292, 1296, 1298})});
    g.push_back({2336, 2353, false, buttons({1458, 1459}, Large)});
    // View
    g.push_back({2358, 2358, false, buttons({1461, 1450, 59393}, Auto)});
    {
        // Written out in full because button() and place() leave the width at 0, and the edit box
        // needs its 130.
        std::vector<RibbonControlSpec> find{{1484, RibbonPlace::Edit, Auto, false, 1484, 130}};
        for (const RibbonControlSpec &control : buttons({1485, 1486, 1476, 1481}, Auto))
            find.push_back(control);
        g.push_back({2358, 2359, false, find});
    }
    g.push_back({2358, 2350, false, withIcons(buttons({1445, 1446, 1447, 1448}, Large), {1452, 1453, 1454, 1455})});
    g.push_back({2358, 2348, false, buttons({1449, 1444}, Large)});
    g.push_back({2358, 2347, false, buttons({1457, 1456}, Large)});
    // Tools
    g.push_back({2346, 2346, false, {button(1320, Large), button(1311, Beside), button(1319, Beside), button(1313, Beside)}});
    g.push_back({2346, 2337, false, buttons({1314}, Large)});
    g.push_back({2346, 2324, false, buttons({1212, 1526, 1578, 2439, 2444, 2445, 2423, 2424}, Large)});
    g.push_back({2346, 2344, false, buttons({1316, 1317}, Large)});
    // Group and control share the id 1315, so one text captions both. Icon 1229 is only the
    // starting one; ProgramRibbon::refreshLanguagePopup() replaces it.
    g.push_back({2346, 1315, false, {place(1315, RibbonPlace::LanguagePopup, Large, false, 1229)}});
    // Database: the buttons whose style is not given show their large icons.
    g.push_back({2356, 2327, false, buttons({1070, 1072}, Large)});
    g.push_back({2356, 2334, false, buttons({1415, 1414}, Large)});
    g.push_back({2356, 2332, false, buttons({2379, 1176}, Large)});
    g.push_back({2356, 2330, false, buttons({1173, 1174}, Large)});
    g.push_back({2356, 2329, false, buttons({1170, 1171, 1172}, Large)});
    g.push_back({2356, 2333, false, buttons({1181, 1183, 1182, 1180}, Large)});
    g.push_back({2356, 2326, false, buttons({1166, 1168, 1167}, Large)});
    // Print
    g.push_back({2321, 2345, false,
                 {place(2211, RibbonPlace::SplitButton, Large), place(2331, RibbonPlace::SplitButton, Large)}});
    g.push_back({2321, 1247, false, buttons({1248}, Large)});
    g.push_back({2321, 2354, false, {button(1188, Large), place(2208, RibbonPlace::Popup, Large)}});
    g.push_back({2321, 1409, false, {button(1410, Large), place(2209, RibbonPlace::Popup, Large)}});
    // Help
    g.push_back({2340, 2340, false, {button(57664, Large, false, 1048), button(1163, Large, false, 1164)}});
    g.push_back({2340, 2407, false, buttons({2408}, Large)});
    return g;
}

} // namespace

namespace RibbonLayoutTable {

const std::vector<int> &tabs()
{
    static const std::vector<int> ids{2341, 2335, 2336, 2358, 2346, 2356, 2321, 2340};
    return ids;
}

const std::vector<RibbonGroupSpec> &groups()
{
    static const std::vector<RibbonGroupSpec> table = makeGroups();
    return table;
}

const std::vector<int> &tabRowButtons()
{
    static const std::vector<int> ids{57664, 1163};
    return ids;
}

const std::vector<int> &quickAccess()
{
    static const std::vector<int> ids{57643, 57644, 57607};
    return ids;
}

const std::vector<BackstageEntry> &backstage()
{
    // The first flag makes an entry a page, the second makes it the default one, which is 57607
    // alone.
    static const std::vector<BackstageEntry> entries{
        {1177, false, false}, {1053, false, false}, {1178, false, false}, {1179, false, false},
        {1336, false, false}, {1330, false, false}, {57607, true, true},  {1050, true, false},
        {1155, true, false},  {1052, false, false}, {57665, false, false}};
    return entries;
}

const std::vector<int> &galleryItems()
{
    static const std::vector<int> ids{1438, 1429, 1439, 1431, 1430, 1441, 1425, 1426};
    return ids;
}

int galleryItemForShapeKind(int kind)
{
    // Shape kinds 0..7 of the drawing tool; the gallery's own order differs.
    static const int items[] = {1438, 1439, 1429, 1431, 1430, 1441, 1425, 1426};
    // Kind 1 gives 1439 and kind 2 gives 1429, the reverse of their order in galleryItems(); -1
    // and 8 both give 0. The bound 8 must follow the array's length.
    return kind >= 0 && kind < 8 ? items[kind] : 0;
}

} // namespace RibbonLayoutTable
