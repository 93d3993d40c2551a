// The object context menu as the tools open it: trimmed by what is selected, with the
// item states and the design's fields, read as the model the view makes its menu from.

#include "view/ContextMenuModel.h"

#include "document/ModelCodes.h"

#include <gtest/gtest.h>

#include <string>

using namespace ContextMenuIds;

namespace {

// The menu tree as text: ids, "-" for separators, sub-menus in brackets.
std::string shape(const std::vector<MenuEntry> &entries)
{
    // A sub-menu is written as its own id followed by its children, so an item 5, a separator and
    // a sub-menu 6 holding item 7 read "5 - 6[7]".
    std::string text;
    for (const MenuEntry &e : entries) {
        if (!text.empty())
            text += ' ';
        if (e.kind == MenuEntry::Separator)
            text += '-';
        else
            text += std::to_string(e.id);
        if (e.kind == MenuEntry::SubMenu)
            text += "[" + shape(e.children) + "]";
    }
    return text;
}

// A trimmed menu never starts or ends with a separator or shows two in a row (the
// design-only mode leaves out the project items, so those count as absent).
void expectTidySeparators(const std::vector<MenuEntry> &entries)
{
    // The project items are dropped before the check, because two separators with nothing but such
    // items between them end up next to each other. Only the given level is looked at; sub-menus
    // are not entered.
    std::vector<const MenuEntry *> shown;
    for (const MenuEntry &e : entries)
        if (!e.projectOnly)
            shown.push_back(&e);
    // front() and back() below need at least one entry. The assertion leaves just this helper, and
    // the calling test goes on.
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.front()->kind, MenuEntry::Separator);
    EXPECT_NE(shown.back()->kind, MenuEntry::Separator);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_FALSE(shown[i]->kind == MenuEntry::Separator && shown[i - 1]->kind == MenuEntry::Separator)
            << "two separators at " << i << ": " << shape(entries);
}

// Makes the input for a selection of count objects. A type of -1 means the objects have no type in
// common.
ContextMenuInput selection(int count, int type)
{
    ContextMenuInput in;
    in.selectedCount = count;
    in.commonType = type;
    // A common type sets its own bit alone. For -1 the bits of text and line stand for a mixed
    // selection, and the test keeps a negative number out of the shift.
    in.summaryTypeBits = type >= 0 ? 1 << type : (1 << ObjectType::Text) | (1 << ObjectType::Line);
    return in;
}

} // namespace

TEST(ContextMenuTest, TrimmedByTheSelection)
{
    // Ids that are in neither list are not checked by the row; only the separators are judged over
    // the whole top level.
    struct Case {
        const char *name;
        ContextMenuInput input;
        std::vector<int> present;
        std::vector<int> absent;
    };
    const Case cases[] = {
        {"nothing selected: the first six items", ContextMenuInput{},
         {Cut, Copy, PasteHere, Rulers, Grid},
         {OrderMenu, Group, 1184}},
        {"one text: no group items, no mirror, no image items", selection(1, ObjectType::Text),
         {Cut, OrderMenu, EditData, FieldMenu, 1184},
         {Rulers, Grid, Group, Ungroup, MirrorMenu, ImageMenu, ImageEdit, ImageControl}},
        {"two rectangles: group items, no field menu, no edit data", selection(2, ObjectType::Rectangle),
         {Group, Ungroup, OrderMenu, 1101},
         {FieldMenu, EditData, MirrorMenu, ImageMenu, ImageEdit}},
        {"one line: mirror stays, no field menu", selection(1, ObjectType::Line),
         {MirrorMenu, RotateMenu},
         {EditData, ImageMenu, FieldMenu, Group}},
        {"one image: image items, no edit data", selection(1, ObjectType::Image),
         {ImageMenu, ImageEdit, ImageControl, MirrorMenu, FieldMenu},
         {EditData}},
        {"mixed types keep the rest", selection(3, -1),
         {MirrorMenu, EditData, ImageMenu, FieldMenu, Group, Ungroup},
         {Rulers}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ContextMenuModel model = ContextMenuModel::build(c.input);
        for (int id : c.present)
            EXPECT_NE(model.find(id), nullptr) << id << " missing from " << shape(model.entries);
        for (int id : c.absent)
            EXPECT_EQ(model.find(id), nullptr) << id << " left in " << shape(model.entries);
        expectTidySeparators(model.entries);
    }
    // The lists above do not look at order, so the smallest menu is also compared as a whole. Its
    // six entries are five items and the separator between them.
    EXPECT_EQ(shape(ContextMenuModel::build(ContextMenuInput{}).entries), "57635 57634 1099 - 1461 1450");
}

TEST(ContextMenuTest, ItemStatesFollowSelectionLockAndClipboard)
{
    // Nothing is selected and the clipboard offers nothing, so cutting, copying and pasting are
    // all off, while the grid and pane flags show as check marks.
    ContextMenuInput empty;
    empty.showGrid = true;
    empty.paneVisible = true;
    ContextMenuModel model = ContextMenuModel::build(empty);
    EXPECT_TRUE(model.disabled.count(Cut) && model.disabled.count(Copy));
    EXPECT_TRUE(model.disabled.count(PasteHere)) << "nothing to paste";
    EXPECT_TRUE(model.checked.count(Grid) && model.checked.count(Rulers));

    ContextMenuInput one = selection(1, ObjectType::Image);
    one.clipboardOffersPaste = true;
    one.commonZoomMethod = 2;
    // The command answers yes for 1017 alone, so 1017 must be enabled and its neighbour 1015
    // greyed, which shows that the state comes from this call.
    one.commandEnabled = [](int id) { return id == 1017; };
    model = ContextMenuModel::build(one);
    EXPECT_FALSE(model.disabled.count(PasteHere));
    EXPECT_FALSE(model.disabled.count(1012)) << "centre needs one object";
    EXPECT_TRUE(model.disabled.count(1025)) << "align needs two";
    EXPECT_FALSE(model.disabled.count(1286)) << "an image mirrors";
    EXPECT_TRUE(model.checked.count(1090)) << "the third zoom item is method 2";
    EXPECT_FALSE(model.checked.count(1091));
    EXPECT_FALSE(model.disabled.count(1017)) << "order items ask their command";
    EXPECT_TRUE(model.disabled.count(1015));

    // A copy of the input above with only the background flags changed. Paste, 1012 and 1017 were
    // enabled there, so their being greyed now comes from the lock, even though the command still
    // says yes for 1017.
    ContextMenuInput locked = one;
    locked.backgroundLock = true;
    locked.backgroundCurrent = true;
    model = ContextMenuModel::build(locked);
    EXPECT_TRUE(model.disabled.count(PasteHere));
    EXPECT_TRUE(model.disabled.count(1012));
    EXPECT_TRUE(model.disabled.count(1017)) << "order items are greyed while the side's background is edited";
    EXPECT_TRUE(model.disabled.count(1146) && model.disabled.count(DisconnectField));

    ContextMenuInput mixed = selection(2, -1);
    // The default mixed bits include a line, which can be mirrored, so they are replaced by two
    // types that cannot.
    mixed.summaryTypeBits = (1 << ObjectType::Text) | (1 << ObjectType::Oval);
    model = ContextMenuModel::build(mixed);
    EXPECT_TRUE(model.disabled.count(1286)) << "texts and ovals do not mirror";

    ContextMenuInput texts = selection(2, ObjectType::Text);
    model = ContextMenuModel::build(texts);
    EXPECT_TRUE(model.disabled.count(Ungroup)) << "not grouped";
    EXPECT_FALSE(model.disabled.count(Group));
    // A group number shared by the whole selection swaps the two items: grouping is greyed and
    // ungrouping becomes possible.
    texts.commonGroup = 7;
    model = ContextMenuModel::build(texts);
    EXPECT_TRUE(model.disabled.count(Group));
    EXPECT_FALSE(model.disabled.count(Ungroup));
}

TEST(ContextMenuTest, FieldsGoOnTopLastFieldFirst)
{
    ContextMenuInput in = selection(1, ObjectType::Text);
    // The item ids count from 40000 by position in this list, not by field number. A, B and C get
    // 40000, 40001 and 40002, and the menu shows them in reverse.
    in.fields = {{3, QStringLiteral("A")}, {5, QStringLiteral("B")}, {9, QStringLiteral("C")}};
    in.primaryBindable = true;
    // This is a field number, not a position: 5 is B, which stands second in the list, so item
    // 40001 gets the check mark.
    in.primaryField = 5;
    ContextMenuModel model = ContextMenuModel::build(in);
    EXPECT_EQ(model.fieldItems, (std::vector<int>{40002, 40001, 40000}));
    EXPECT_EQ(model.captions[40002], QStringLiteral("C"));
    EXPECT_EQ(model.captions[40000], QStringLiteral("A"));
    EXPECT_TRUE(model.checked.count(40001)) << "B is bound to the primary object";
    EXPECT_FALSE(model.checked.count(40000));
    EXPECT_FALSE(model.disabled.count(DisconnectField));

    // With -1 the object is bound to no field.
    in.primaryField = -1;
    model = ContextMenuModel::build(in);
    EXPECT_TRUE(model.disabled.count(DisconnectField)) << "nothing to disconnect";
    in.fields.clear();
    // The object still names field 5 here, but with an empty field list there is neither a field
    // item nor anything to disconnect.
    in.primaryField = 5;
    model = ContextMenuModel::build(in);
    EXPECT_TRUE(model.fieldItems.empty());
    EXPECT_TRUE(model.disabled.count(DisconnectField)) << "a design without fields";
}
