/*
 * Checks how card elements are tied to data fields by id, and how the field list behaves. The
 * usage test fills the layer lists of a DesignState with bound objects and asks which kinds refer
 * to an id. The update test puts fields in the list first, because UpdateFromField looks the id up
 * there at the moment of the call. The list test then walks one state through add, find, remove,
 * clear and delete, so each step depends on the one before.
 */
#include "document/CGBar.h"
#include "document/CGFld.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/FieldList.h"

#include <gtest/gtest.h>

namespace {

// Each object gets the same first three arguments, whichever list it is later placed in. A test
// that finds an object on another side or layer therefore does so through the list position chosen
// in place().
OwnedPtr<CWObj> bound(int type, int fieldId)
{
    auto obj = CreateCardObject(0, 1, 0, type, RECT{0, 0, 100, 50}, LineSettings{}, FillSettings{});
    obj->setBoundFieldId(fieldId);
    return obj;
}

void place(DesignState &state, int side, int layer, OwnedPtr<CWObj> obj)
{
    state.LayerObjectLists[size_t(side)][size_t(layer)].push_back(std::move(obj));
}

} // namespace

TEST(FieldBinding, UsageNamesTheKindsBoundToAnId)
{
    DesignState state;
    place(state, 3, 0, bound(ObjectType::Text, 4));
    place(state, 0, 1, bound(ObjectType::Barcode, 4));
    place(state, 1, 2, bound(ObjectType::Image, 5));
    // The deleted image still counts as a user of id 4: the expected 0x70 has three bits set, for
    // the text, the barcode and this image.
    auto deleted = bound(ObjectType::Image, 4);
    deleted->setDeleted(true);
    place(state, 2, 0, std::move(deleted));
    // Carries -1 on purpose, so that the lookup of -1 has something it could wrongly match.
    place(state, 0, 0, bound(ObjectType::Text, -1));
    // The rectangle shares id 4 with the three counted kinds but must add no further bit to 0x70.
    place(state, 0, 0, bound(ObjectType::Rectangle, 4));
    // A background image is not visited.
    state.BackgroundObjectLists[0].objects.push_back(bound(ObjectType::Image, 7));

    struct Case {
        const char *name;
        int id, usage;
    };
    const Case cases[] = {
        {"text on side 3, barcode on side 0, deleted image on side 2", 4, 0x70},
        {"image in the fluorescent layer", 5, FieldUsage::Image},
        {"-1 never matches, though a text carries it", -1, 0},
        {"backgrounds are not visited", 7, 0},
        {"an id nobody uses", 9, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FieldList::GetFieldUsage(state, c.id), c.usage);
    }
}

TEST(FieldBinding, BoundElementsTakeTheirFieldsValue)
{
    DesignState state;
    FieldList::add(state, createOwned<CGFld>(3, QStringLiteral("Name"), QStringLiteral("Alice")));
    FieldList::add(state, createOwned<CGFld>(8, QStringLiteral("Number"), QStringLiteral("12345")));

    auto text = bound(ObjectType::Text, 3);
    // The cast holds only because the object was created as ObjectType::Text. The placeholder
    // differs from the field's value, so the later comparison proves that the update replaced it.
    static_cast<CGTxt &>(*text->element()).text = QStringLiteral("design");
    text->element()->UpdateFromField(state);
    EXPECT_EQ(static_cast<CGTxt &>(*text->element()).text, QStringLiteral("Alice"));

    // No field has id 4 in this state, so the update must leave the text alone and not empty it.
    auto missing = bound(ObjectType::Text, 4);
    static_cast<CGTxt &>(*missing->element()).text = QStringLiteral("keeps");
    missing->element()->UpdateFromField(state);
    EXPECT_EQ(static_cast<CGTxt &>(*missing->element()).text, QStringLiteral("keeps"));

    auto bar = bound(ObjectType::Barcode, 8);
    bar->element()->UpdateFromField(state);
    EXPECT_EQ(static_cast<CGBar &>(*bar->element()).data, QStringLiteral("12345"));

    // Exchanging the bound field makes the element take the new field's value.
    auto other = bound(ObjectType::Text, 8);
    // The element's text was never touched on the other object, so "12345" can only come from
    // field 8 in the state's list, read after the ids were exchanged.
    text->SwapPropsAndUpdate(*other, ObjPropGroup::toMask(ObjPropGroup::BoundField), state);
    EXPECT_EQ(static_cast<CGTxt &>(*text->element()).fieldId, 8);
    EXPECT_EQ(static_cast<CGTxt &>(*text->element()).text, QStringLiteral("12345"));
}

TEST(FieldBinding, ListOperations)
{
    DesignState state;
    FieldList::recomputeMaxFieldId(state);
    EXPECT_EQ(state.MaxFieldId, -1) << "no fields";
    FieldList::add(state, createOwned<CGFld>(2, QStringLiteral("A"), QStringLiteral("a")));
    FieldList::add(state, createOwned<CGFld>(9, QStringLiteral("B"), QStringLiteral("b")));
    FieldList::add(state, createOwned<CGFld>(4, QStringLiteral("C"), QStringLiteral("c")));
    // The highest id was added second of three, so a result taken from the last entry would give 4
    // instead of 9.
    FieldList::recomputeMaxFieldId(state);
    EXPECT_EQ(state.MaxFieldId, 9);
    EXPECT_EQ(FieldList::find(state, 4)->name, QStringLiteral("C"));
    EXPECT_EQ(FieldList::find(state, -1), nullptr);

    // Removing by a field's own entry (its id is read before the entry goes).
    FieldList::RemoveFromList(state, *FieldList::find(state, 9));
    EXPECT_EQ(FieldList::find(state, 9), nullptr);
    EXPECT_EQ(state.FieldList.size(), 2u);
    // This temporary field was never added. Removal goes by id, and 77 matches nothing, so the
    // size stays at 2.
    FieldList::RemoveFromList(state, CGFld(77, QStringLiteral("none")));
    EXPECT_EQ(state.FieldList.size(), 2u);

    // Cleared fields leave the list but live on, with empty values, for the caller.
    std::vector<OwnedPtr<CGFld>> kept = FieldList::ClearFieldList(state);
    EXPECT_TRUE(state.FieldList.empty());
    // Must stop the test on failure, since the next lines index both entries.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->name, QStringLiteral("A"));
    EXPECT_TRUE(kept[0]->value.isEmpty());
    EXPECT_EQ(kept[1]->valueLength(), 0);

    // Ownership of the first field goes back to the list, while the second stays with the vector.
    FieldList::add(state, std::move(kept[0]));
    FieldList::DeleteAllFields(state);
    EXPECT_TRUE(state.FieldList.empty());
}
