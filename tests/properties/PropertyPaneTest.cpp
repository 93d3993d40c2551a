// The object property pane over a real design state: which categories a selection
// shows, values that differ shown empty, the read-only rules of the line, fill,
// barcode and field items, the list look-ups, rebuilding only when the kind of
// selection changes, forced repaints kept apart, and captions after a language switch.

#include "PropertyFixture.h"

#include "WidgetShot.h"
#include "document/CGFld.h"
#include "document/DesignState.h"
#include "foundation/Places.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"
#include "platform/ui/PropertyGrid.h"
#include "properties/PaneRows.h"
#include "properties/ui/CObjPropertiesPane.h"
#include "TestPaths.h"

#include <QSignalSpy>
#include <QTreeWidget>

namespace {

// The pane asks its surroundings through this context. Apart from the side, the overrides hand
// back plain fields, so a test changes a field and the next RefreshFromSelection works with the
// new answer. The side is fixed at 0, for which item 1368 reads Front.
class PaneContext : public PropertyPaneContext
{
public:
    const DesignState &design() const override { return state; }
    int currentSide() const override { return 0; }
    int sidePanels() const override { return panels; }
    bool backgroundEditing() const override { return background; }
    bool designOnly() const override { return lone; }

    DesignState state;
    // With the overlay bit set here, an overlay entry missing from the list of item 1369 comes
    // from background editing and not from the panels offered.
    int panels = Panel::Colour | Panel::Black | Panel::Overlay;
    bool background = false;
    bool lone = false;
};

// Tests put real card objects into the selection, change their elements through the returned
// references, and then call RefreshFromSelection to bring the values into the pane. An argument of
// 0 rebuilds the categories only if the kind of selection changed, 1 rebuilds them regardless.
class PropertyPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is set before the tables load, and the tables before the pane is built. If
        // loading fails, the assertion leaves SetUp with no pane; the test body is then skipped
        // but TearDown still runs, and resetting an empty pointer does no harm.
        Places::setProgramFolderForTests(TestPaths::programDir());
        ASSERT_TRUE(Utils::LoadTextTables());
        pane = std::make_unique<CObjPropertiesPane>(context);
        pane->resize(320, 700);
    }
    void TearDown() override
    {
        // The pane refers to the context and goes first. The selection holds bare pointers into
        // objects, which is destroyed before the context, so the list is emptied while those
        // pointers are still good.
        pane.reset();
        context.state.SelectionList.clear();
        // Language, text tables and program folder are shared by the whole test process, so they
        // are put back for the tests that follow.
        Utils::SetUiLanguageIndex(0);
        TextTables::instance().resetForTests();
        Places::setProgramFolderForTests({});
    }

    template<typename E = CGBase>
    E &select(int type, RECT r = RECT{100, 100, 400, 250})
    {
        // The default fill is on with the colour 0xFFFFFF, which item 1354 shows as 255; 255; 255.
        // The line settings give the style Solid in item 1360.
        objects.push_back(CreateCardObject(0, 1, 0, type, r, LineSettings{(1u << 16) | 0u, 0}, FillSettings{1, 0xFFFFFF, 0}));
        context.state.SelectionList.push_back(objects.back().get());
        // The cast is unchecked, so E must be the element class that belongs to type. The
        // reference survives later calls: a growing vector moves the owning pointers, not the
        // objects they own.
        return static_cast<E &>(*objects.back()->element());
    }
    CGBar &selectBarcode(BarcodeType type)
    {
        CGBar &b = select<CGBar>(ObjectType::Barcode);
        // The type is set after the object has joined the selection, so the pane has to be
        // refreshed after this call to show it.
        b.typeTag = BarcodeTypeTable::tagOf(type);
        return b;
    }
    void addField(int id, const QString &name) { context.state.FieldList.push_back(createOwned<CGFld>(id, name)); }

    // Categories and value items are found through the same id look-up, which gives null for an id
    // the grid does not hold.
    bool hasCategory(int id) const { return pane->grid()->findItem(id) != nullptr; }

    PaneContext context;
    std::vector<OwnedPtr<CWObj>> objects;
    std::unique_ptr<CObjPropertiesPane> pane;
};

// The type category needs a selection of exactly one kind: two images have it, a rectangle with an
// oval does not. The common category stays in every case, even with nothing selected.
TEST_F(PropertyPane, TypeCategoryOnlyForOneKindWithOne)
{
    struct Case {
        const char *name;
        std::vector<int> types;
        bool typeCategory;
        int probeItem; // an item of the type category, 0 for none
    };
    // The empty selection has to stay the last case, because the checks after the loop read the
    // pane as that case leaves it.
    const Case cases[] = {
        {"rectangle with oval", {ObjectType::Rectangle, ObjectType::Oval}, false, 0},
        {"two images", {ObjectType::Image, ObjectType::Image}, true, 1388},
        {"rounded rectangle", {ObjectType::RoundRect}, true, 1394},
        {"text", {ObjectType::Text}, true, 1404},
        {"text with barcode", {ObjectType::Text, ObjectType::Barcode}, false, 0},
        {"nothing", {}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        context.state.SelectionList.clear();
        for (int type : c.types)
            select(type);
        pane->RefreshFromSelection(0);
        EXPECT_TRUE(hasCategory(PaneRows::CommonCategory));
        EXPECT_EQ(hasCategory(PaneRows::TypeCategory), c.typeCategory);
        // The probe shows that the category holds the items of the right type, for example 1404
        // for text, and not just that some category exists.
        if (c.probeItem)
            EXPECT_NE(pane->grid()->findItem(c.probeItem), nullptr);
    }
    // An empty selection shows the common items empty.
    EXPECT_EQ(pane->GetItemValue(1372), QString());
    EXPECT_EQ(pane->GetItemValue(1360), QString());
}

TEST_F(PropertyPane, ValuesThatDifferShowEmpty)
{
    // The widths are compared across the whole selection. With 10, 20, 20 the mismatch is found at
    // the second object, and the match at the third must not undo it, or the pane would show 20
    // for an object 10 wide.
    for (int w : {10, 20, 20})
        select(ObjectType::Rectangle, RECT{0, 0, w, 50});
    pane->RefreshFromSelection(0);
    EXPECT_EQ(pane->GetItemValue(1372), QString()) << "10, 20, 20 differ although the last two agree";
    // The height is the same for all three objects, so it is shown: 50 dots at 300 to the inch are
    // 50 * 25.4 / 300 = 4.233 mm, cut to two decimals.
    EXPECT_EQ(pane->GetItemValue(1362), QStringLiteral("4.23 mm")) << "50 dots";
    EXPECT_EQ(pane->GetItemValue(1367), QStringLiteral("0.00 mm"));
    EXPECT_EQ(pane->GetItemValue(1354), QStringLiteral("255; 255; 255"));
    EXPECT_EQ(pane->GetItemValue(1360), QStringLiteral("Solid"));
    EXPECT_EQ(pane->GetItemValue(1368), QStringLiteral("Front"));
}

// Number items carry their unit: lengths in millimetres as the rulers show them, with
// two decimals that bring every dot back as it was; typed texts read with or without
// the unit, with a decimal point or comma. Fault guarded: the pane showed bare dots
// beside rulers in millimetres.
TEST(PaneUnits, NumbersShowTheirUnitAndReadBack)
{
    // One dot is about 0.085 mm, while two decimals are off by at most 0.005 mm, about 0.06 dot.
    // Rounding to the nearest dot therefore gives the same number back. The range takes in
    // negative positions and more than three inches.
    for (int dots = -50; dots <= 1100; ++dots) {
        const QString shown = PaneRows::numberText(1372, dots);
        ASSERT_TRUE(shown.endsWith(QStringLiteral(" mm"))) << shown.toStdString();
        ASSERT_EQ(PaneRows::numberOf(1372, shown), dots) << shown.toStdString();
    }
    // The item id decides the unit and the scale: 1367 counts dots, 300 to the inch, while 1361
    // counts tenths of a millimetre, so 3 reads 0.3 mm. Item 1348 is a bare number without a unit.
    const struct {
        int item;
        int value;
        const char *shown;
    } shownCases[] = {{1367, 300, "25.40 mm"}, {1361, 3, "0.3 mm"}, {1350, 12, "12 pt"},
                      {1388, 40, "40 %"},      {1385, 640, "640 px"}, {1348, 5, "5"}};
    for (const auto &c : shownCases)
        EXPECT_EQ(PaneRows::numberText(c.item, c.value), QString::fromUtf8(c.shown)) << c.item;
    // Lengths are rounded to the nearest step: 10 mm is 118.11 dots and gives 118, -1 mm is -11.81
    // and gives -12, 0.25 mm is 2.5 tenths and gives 3. The plain number 7.9 loses its fraction
    // and gives 7. A text without a digit gives no value at all, so it cannot be taken for 0.
    const struct {
        int item;
        const char *typed;
        std::optional<int> value;
    } typedCases[] = {
        {1372, "25.4", 300},  {1372, "25,4 mm", 300}, {1372, " 10mm", 118}, {1372, "-1", -12},
        {1361, "0.25 mm", 3}, {1350, "9 pt", 9},      {1388, "50%", 50},    {1348, "7.9", 7},
        {1372, "mm", std::nullopt}, {1372, ".", std::nullopt}, {1372, "", std::nullopt},
    };
    for (const auto &c : typedCases)
        EXPECT_EQ(PaneRows::numberOf(c.item, QString::fromUtf8(c.typed)), c.value) << c.item << " " << c.typed;
}

// The style None locks the line items 1357 and 1361, and a fill of 0 locks the fill colour 1354.
// The two switches work independently: without a border the fill colour can still be edited, and
// the other way round.
TEST_F(PropertyPane, LineAndFillSwitchesLockTheirValues)
{
    struct Case {
        const char *name;
        int lineStyle;
        int fill;
        bool lineLocked;
        bool fillLocked;
    };
    const Case cases[] = {
        {"no border", LineStyle::None, 1, true, false},
        {"solid, not filled", 0, 0, false, true},
        {"dashed and filled", 1, 1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        context.state.SelectionList.clear();
        // Two objects with equal settings make the shared value decide the locks, so the cases do
        // not depend on what happens when the values differ.
        for (int i = 0; i < 2; ++i) {
            CGBase &line = select(ObjectType::Line);
            line.lineStyle = std::uint16_t(c.lineStyle);
            line.fill = c.fill;
        }
        pane->RefreshFromSelection(0);
        EXPECT_EQ(pane->isItemReadOnly(1357), c.lineLocked);
        EXPECT_EQ(pane->isItemReadOnly(1361), c.lineLocked);
        EXPECT_EQ(pane->isItemReadOnly(1354), c.fillLocked);
    }
}

// A binding is shown by the field's name, found through its id. The list has two fields with the
// ids 0 and 3, so the bound id 3 gives Number, although there is no fourth entry in the list.
TEST_F(PropertyPane, BoundFieldShowsOnlyWhenAllShareIt)
{
    addField(0, QStringLiteral("Name"));
    addField(3, QStringLiteral("Number"));
    selectBarcode(BarcodeType::Code128B).fieldId = 3;
    // This one keeps the field id it was created with, which differs from 3, so the pair has no
    // common value.
    CGBar &second = selectBarcode(BarcodeType::Code128B);
    pane->RefreshFromSelection(0);
    EXPECT_EQ(pane->GetItemValue(1345), QString()) << "one of two bound";
    // The selection itself stays the same here, only an element changes, so the refresh has to
    // read the elements again and not rely on the list of objects being new.
    second.fieldId = 3;
    pane->RefreshFromSelection(0);
    EXPECT_EQ(pane->GetItemValue(1345), QStringLiteral("Number"));
    EXPECT_FALSE(pane->isItemReadOnly(1345));
    // A field added since is offered at the next refresh, without forcing it.
    addField(5, QStringLiteral("Photo ID"));
    pane->RefreshFromSelection(0);
    EXPECT_EQ(pane->FindConstraintData(1345, QStringLiteral("Photo ID")), 5);
    // Without a project no field can be bound.
    context.lone = true;
    // The field list still has three entries at this point, so the lock comes from the design-only
    // answer and not from an empty list.
    pane->RefreshFromSelection(0);
    EXPECT_TRUE(pane->isItemReadOnly(1345));
}

// A design without a project locks the field item 1379 but leaves the position 1367 free;
// background editing locks both. Items 1355 and 1385 are locked for a picture in all three cases.
TEST_F(PropertyPane, DesignOnlyAndBackgroundLockFields)
{
    addField(0, QStringLiteral("Photo"));
    select<CGImg>(ObjectType::Image);
    struct Case {
        bool lone;
        bool background;
        bool fieldLocked;
        bool positionLocked;
    };
    // The background case has to come last, since the panel look-ups after the loop rely on the
    // pane it leaves behind.
    for (const Case &c : {Case{false, false, false, false}, Case{true, false, true, false}, Case{false, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "design only " << c.lone << ", background " << c.background);
        context.lone = c.lone;
        context.background = c.background;
        pane->RefreshFromSelection(1);
        EXPECT_EQ(pane->isItemReadOnly(1379), c.fieldLocked);
        EXPECT_EQ(pane->isItemReadOnly(1367), c.positionLocked);
        EXPECT_TRUE(pane->isItemReadOnly(1355)) << "pictures have no fill";
        EXPECT_TRUE(pane->isItemReadOnly(1385));
    }
    // Background editing offers no overlay panel.
    EXPECT_EQ(pane->FindConstraintData(1369, QStringLiteral("Overlay")), -1);
    // The context still offers the overlay panel, and the black panel is still found, so
    // background editing has dropped just the one entry and not the whole list.
    EXPECT_EQ(pane->FindConstraintData(1369, QStringLiteral("Black")), Panel::Black);
}

// A barcode item stays open only while it applies to the whole selection. The postal code item
// 1352 is free for MaxiCode alone and locked once a PDF 417 joins it, while the options item 1348,
// which applies to both, stays free.
TEST_F(PropertyPane, BarcodeItemsFollowTheSelectedTypes)
{
    struct Case {
        const char *name;
        std::vector<BarcodeType> types;
        bool showDigitLocked;
        bool codesLocked;
        bool optionsLocked;
        bool zipLocked;
    };
    const Case cases[] = {
        {"Code39 with EAN13", {BarcodeType::Code39Ratio2, BarcodeType::Ean13}, false, true, true, true},
        {"Codabar", {BarcodeType::Codabar}, false, false, true, true},
        {"QR Code", {BarcodeType::QrCode}, true, true, false, true},
        {"MaxiCode", {BarcodeType::MaxiCode}, true, true, false, false},
        {"MaxiCode with PDF 417", {BarcodeType::MaxiCode, BarcodeType::Pdf417}, true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        context.state.SelectionList.clear();
        for (BarcodeType type : c.types)
            selectBarcode(type);
        // The last three cases are all two-dimensional codes, so kind and group stay the same
        // between them. The locks therefore have to be set at each refresh, not just when the
        // categories are built.
        pane->RefreshFromSelection(0);
        EXPECT_EQ(pane->isItemReadOnly(1347), c.showDigitLocked);
        EXPECT_EQ(pane->isItemReadOnly(1342), c.codesLocked);
        EXPECT_EQ(pane->isItemReadOnly(1341), c.codesLocked);
        EXPECT_EQ(pane->isItemReadOnly(1348), c.optionsLocked);
        EXPECT_EQ(pane->isItemReadOnly(1352), c.zipLocked);
    }
}

// Each group has its own list, with data that tell the groups apart: Codabar among the 12
// one-dimensional types carries 11, MaxiCode among the 5 two-dimensional ones carries 1004.
TEST_F(PropertyPane, BarcodeTypeListsFollowTheGroup)
{
    selectBarcode(BarcodeType::Codabar);
    pane->RefreshFromSelection(0);
    const PropertyGridItem *type = pane->grid()->findItem(1351);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->constraints().size(), 12);
    EXPECT_EQ(pane->GetItemValue(1351), QStringLiteral("Codabar"));
    EXPECT_EQ(pane->FindConstraintData(1351, QStringLiteral("Codabar")), 11);

    context.state.SelectionList.clear();
    selectBarcode(BarcodeType::MaxiCode);
    pane->RefreshFromSelection(0);
    // The item is looked up again because a change of group rebuilds the categories, after which
    // the earlier pointer may refer to a deleted item.
    type = pane->grid()->findItem(1351);
    EXPECT_EQ(type->constraints().size(), 5);
    EXPECT_EQ(pane->FindConstraintData(1351, QStringLiteral("MaxiCode")), 1004);
}

// The look-up turns a caption into the value stored with it, which need not be its place in the
// list: 270 gives 270, and the field Photo gives its id 7. It returns -1 for an unknown caption,
// an item without a list and an id the grid does not hold.
TEST_F(PropertyPane, ConstraintLookups)
{
    addField(7, QStringLiteral("Photo"));
    select<CGImg>(ObjectType::Image);
    pane->RefreshFromSelection(0);
    struct Case {
        int item;
        const char *caption;
        int data;
    };
    // The captions are the English ones, so these cases need the language index 0 that TearDown
    // restores.
    const Case cases[] = {
        {1360, "No Border", 255}, {1360, "Dash Dot", 3},    {1370, "270", 270},         {1392, "No Align", 48},
        {1390, "User Set", 3},    {1379, "Photo", 7},       {1379, "", -1},             {1360, "Wavy", -1},
        {1372, "10", -1} /* no list */, {9999, "Solid", -1} /* no item */, {1380, "Grayscale", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.caption);
        EXPECT_EQ(pane->FindConstraintData(c.item, QString::fromUtf8(c.caption)), c.data);
    }
}

// Build count and item address are checked together: if the categories were rebuilt with the same
// contents, the values would look right, but the count would have moved.
TEST_F(PropertyPane, UnchangedKindOfSelectionKeepsTheCategories)
{
    CGTxt &first = select<CGTxt>(ObjectType::Text);
    first.text = QStringLiteral("A");
    pane->RefreshFromSelection(0);
    const int builds = pane->buildCount();
    const PropertyGridItem *textItem = pane->grid()->findItem(1404);
    select<CGTxt>(ObjectType::Text).text = QStringLiteral("A");
    pane->RefreshFromSelection(0);
    EXPECT_EQ(pane->buildCount(), builds);
    EXPECT_EQ(pane->grid()->findItem(1404), textItem);
    EXPECT_EQ(pane->GetItemValue(1404), QStringLiteral("A")) << "values are filled anew";
    // Forcing rebuilds once more although neither the kind nor the values have changed.
    pane->RefreshFromSelection(1);
    EXPECT_EQ(pane->buildCount(), builds + 1);
    // A barcode of the other group rebuilds the type list.
    context.state.SelectionList.clear();
    selectBarcode(BarcodeType::Ean8);
    pane->RefreshFromSelection(0);
    selectBarcode(BarcodeType::Ean13);
    pane->RefreshFromSelection(0);
    // The count is taken with one-dimensional codes selected. The QR Code that follows is a
    // barcode too, so the one further build comes from the change of group alone.
    const int oneDimensional = pane->buildCount();
    context.state.SelectionList.clear();
    selectBarcode(BarcodeType::QrCode);
    pane->RefreshFromSelection(0);
    EXPECT_EQ(pane->buildCount(), oneDimensional + 1);
}

TEST_F(PropertyPane, FillingNeverReportsAnEdit)
{
    // The spy is attached before the first refresh, so it would also catch a signal sent while the
    // pane is built and filled for the first time.
    QSignalSpy edits(pane.get(), &CObjPropertiesPane::gridNotify);
    select<CGTxt>(ObjectType::Text).text = QStringLiteral("Jane");
    pane->RefreshFromSelection(1);
    pane->RefreshFromSelection(0);
    EXPECT_EQ(edits.size(), 0);
    // An operator's edit is reported with the item.
    ASSERT_TRUE(pane->grid()->commitValue(pane->grid()->findItem(1404), QStringLiteral("John")));
    // This has to be a fatal check, since the next two lines index into the recorded signals.
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0][1].toInt(), 1404);
    EXPECT_EQ(edits[0][2].toString(), QStringLiteral("John"));
}

// The interval runs from the last repaint that was carried out. Calls come at 5000, 5050 and 5101:
// the first repaints, the second is skipped, the third is 101 ms after the first and repaints. If
// the skipped call restarted the interval, only 51 ms would have passed and the count would stay
// at 1.
TEST_F(PropertyPane, ForcedRepaintsKeepAHundredMillisecondsApart)
{
    qint64 now = 5000;
    int repaints = 0;
    // The clock and the hook replace real waiting and painting. Both hold references to locals of
    // this test while the pane lives on until TearDown, so nothing may refresh the pane after the
    // body ends.
    pane->setClock([&] { return now; });
    pane->setRepaintHook([&] { ++repaints; });
    pane->RefreshFromSelection(1);
    now += 50;
    pane->RefreshFromSelection(1);
    EXPECT_EQ(repaints, 1);
    now += 51;
    pane->RefreshFromSelection(1);
    EXPECT_EQ(repaints, 2);
}

TEST_F(PropertyPane, TextItemsAndScreensInEnglishAndJapanese)
{
    addField(0, QStringLiteral("Name"));
    CGTxt &text = select<CGTxt>(ObjectType::Text);
    text.text = QStringLiteral("Jane Doe");
    text.fontSize = 12;
    text.styleBits = TextStyle::Bold;
    text.textColor = RGB(0, 112, 192);
    pane->RefreshFromSelection(0);
    EXPECT_EQ(pane->GetItemValue(1399), QStringLiteral("0; 112; 192"));
    // Bold becomes the weight 700. The negative height asks for the character height without the
    // internal leading: 12 points at 96 dots to the inch give -16.
    EXPECT_EQ(pane->fontRecord().weight, 700);
    EXPECT_EQ(pane->fontRecord().height, -MulDiv(12, pane->logicalDpiY(), 72));
    EXPECT_EQ(pane->GetItemValue(1406), QStringLiteral("Middle"));

    const struct {
        const char *suffix;
        int index;
        QString pack;
        QString common;
        QString group;
    } languages[] = {{"eng", 0, QString(), QStringLiteral("Common"), QStringLiteral("Inner Space")},
                     {"jpn", 9, TestPaths::japanesePack(), QStringLiteral("共通"), QStringLiteral("内側の余白")}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.suffix);
        // A new pack for each pass is unloaded at the end of that pass. It has to be alive while
        // the captions are read and the picture is taken.
        LanguagePack pack;
        Utils::SetUiLanguageIndex(language.index);
        ASSERT_TRUE(Utils::LoadTextTables());
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        // The selection is the same in both passes, so an unforced refresh would keep the
        // categories and their captions in the earlier language.
        pane->RefreshFromSelection(1);
        EXPECT_EQ(pane->grid()->findItem(PaneRows::CommonCategory)->caption(), language.common);
        const QList<PropertyGridItem *> typeRows = pane->grid()->findItem(PaneRows::TypeCategory)->children();
        // The list must have an entry before first() is called on it.
        ASSERT_FALSE(typeRows.isEmpty());
        EXPECT_EQ(typeRows.first()->caption(), language.group);
        pane->show();
        // Pending show and layout events run here, so that the picture has the final geometry.
        QCoreApplication::processEvents();
        EXPECT_FALSE(WidgetShot::save(pane.get(), QStringLiteral("property_pane_text_") + QString::fromLatin1(language.suffix)).isNull());
    }
}

} // namespace
