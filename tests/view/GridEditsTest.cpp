// The property pane's edits written by the view: the typed text read, limited and
// applied to every selected object in one step; unreadable values change nothing.

#include "EditFixture.h"

#include "PictureBytes.h"

#include "document/CGFld.h"
#include "document/CGRRect.h"
#include "document/ImagePending.h"
#include "document/FieldList.h"
#include "document/barcode/BarcodeTypeTable.h"
#include "view/GridEdits.h"

#include <functional>

namespace {

// The pane's lists as the tests need them: the entry text is its data value in
// decimal or hex ("0x30"), anything else is no entry.
class FakeConstraints : public GridEdits::GridConstraints
{
public:
    // Base 0 lets toInt() read the prefix, so "48" and "0x30" both give 48. Text that is no number
    // gives -1, which the edits take as no entry and refuse.
    int FindConstraintData(int, const QString &text) const override
    {
        bool ok = false;
        const int value = text.toInt(&ok, 0);
        return ok ? value : -1;
    }
    std::optional<GridEdits::GridFont> fontRecord() const override { return font; }
    // Empty until a test fills it, which stands for a pane that has no font to hand over.
    std::optional<GridEdits::GridFont> font;
};

// These helpers cast without a check, so the caller must know the kind of object. The table of
// cases further down pairs each of them with the kind it needs.
CGBase &elementOf(CWObj *o) { return *o->element(); }
CGImg &imageOf(CWObj *o) { return static_cast<CGImg &>(*o->element()); }
CGTxt &textOf(CWObj *o) { return static_cast<CGTxt &>(*o->element()); }
CGBar &barcodeOf(CWObj *o) { return static_cast<CGBar &>(*o->element()); }

class GridEditsTest : public EditFixture
{
protected:
    // Sends what the pane sends when a value has been typed: the item's number and its text. True
    // means that at least one selected object took the value; false means that nothing was changed
    // and no step recorded.
    bool edit(int item, const QString &text) { return GridEdits::OnGridNotify(model(), pane, GridEdits::ValueChanged, item, text); }

    CWObj *image(RECT r = RECT{0, 0, 400, 200})
    {
        CWObj *obj = add(ObjectType::Image, r);
        // The picture has the same 2:1 shape as the default frame. Reprocess() comes after the
        // bytes are set, because it works on them.
        img(obj).raw = pngBytes(40, 20);
        img(obj).Reprocess();
        return obj;
    }
    CWObj *barcode(BarcodeType type)
    {
        CWObj *obj = add(ObjectType::Barcode, RECT{0, 300, 300, 400});
        bar(obj).typeTag = BarcodeTypeTable::tagOf(type);
        return obj;
    }

    // The edit is one step: undo gives the design before it, redo the design after it.
    void expectOneStep(const QByteArray &before, std::size_t stepsBefore)
    {
        const QByteArray after = fingerprint();
        // Without this check an edit that did nothing would pass the two comparisons below, as all
        // the fingerprints would be equal.
        EXPECT_NE(after, before) << "the edit changed nothing";
        // The count must be right before undo runs. With no new step undo would take back
        // something older, and with two it would take back half the edit.
        ASSERT_EQ(steps(), stepsBefore + 1);
        undo().UndoRedo(CUndo::Undo);
        EXPECT_EQ(fingerprint(), before) << "after undo";
        undo().UndoRedo(CUndo::Redo);
        EXPECT_EQ(fingerprint(), after) << "after redo";
    }

    FakeConstraints pane;
};

TEST_F(GridEditsTest, TypedRotationsAndLaserAnglesAreBroughtIntoRange)
{
    // A rotation is brought into one turn and then cut down to a quarter, not rounded: -90 becomes
    // 270, 720 becomes 0, and 359 becomes 270 rather than a full turn.
    const std::pair<int, int> rotations[] = {{100, 90}, {-90, 270}, {359, 270}, {720, 0}, {45, 0}};
    for (const auto &[typed, stored] : rotations)
        EXPECT_EQ(GridEdits::quarterRotation(typed), stored) << typed;
    // Zero stays zero. Any other angle keeps its sign while its size is held between 20 and 35, so
    // -5 becomes -20 and 50 becomes 35.
    const std::pair<int, int> angles[] = {{10, 20}, {-5, -20}, {50, 35}, {0, 0}, {-40, -35}, {25, 25}};
    for (const auto &[typed, stored] : angles)
        EXPECT_EQ(GridEdits::laserAngle(typed), stored) << typed;

    CWObj *rect = add(ObjectType::Rectangle, RECT{300, 300, 400, 340});
    select({rect});
    ASSERT_TRUE(edit(1370, QStringLiteral("100")));
    EXPECT_EQ(el(rect).rotation, 90);
    // A quarter turn swaps width and height about the centre. The frame 100 by 40 at (300, 300)
    // has its centre at (350, 320), so 40 by 100 starts at 350 - 20 = 330 and 320 - 50 = 270.
    EXPECT_EQ((std::array<int, 4>{el(rect).x, el(rect).y, el(rect).width, el(rect).height}),
              (std::array<int, 4>{330, 270, 40, 100}));
    ASSERT_TRUE(edit(1370, QStringLiteral("-90")));
    EXPECT_EQ(el(rect).rotation, 270);
    EXPECT_EQ(el(rect).width, 40) << "90 to 270 is a half turn: no swap";
    ASSERT_TRUE(edit(1363, QStringLiteral("10")));
    EXPECT_EQ(el(rect).laserAngle, 20);
}

TEST_F(GridEditsTest, MalformedValuesAndUnknownItemsLoseNothing)
{
    CWObj *rect = add(ObjectType::Rectangle, RECT{300, 300, 400, 340});
    CWObj *line = add(ObjectType::Line, RECT{0, 0, 100, 0});
    select({rect, line});
    const QByteArray before = fingerprint();
    // The bad values are a colour part above 255, a word, a colour with two parts, an unknown item
    // and a text that is no list entry. All are refused as a whole: the 12 of the first one is not
    // taken over.
    for (const auto &[item, text] : {std::pair{1354, "12; 300; 4"}, std::pair{1357, "red"}, std::pair{1357, "1;2"},
                                     std::pair{9999, "5"}, std::pair{1353, "x"}}) {
        SCOPED_TRACE(std::to_string(item) + " " + text);
        EXPECT_FALSE(edit(item, QString::fromLatin1(text)));
        EXPECT_EQ(fingerprint(), before);
        EXPECT_TRUE(undo().undoList().empty());
    }
    // Numbers that do not read take the item's own default.
    ASSERT_TRUE(edit(1361, QStringLiteral("thick")));
    EXPECT_EQ(el(rect).lineWidth, 1);
    // Unlike colours and list entries, a plain number that cannot be read is no refusal: the edit
    // goes through with 0 for a position, as it did with 1 for the line width.
    ASSERT_TRUE(edit(1367, QStringLiteral("abc")));
    EXPECT_EQ(el(line).x, 0);
    ASSERT_TRUE(edit(1354, QStringLiteral("1; 2; 3")));
    // The text gives red, green, blue, while a COLORREF has red in its lowest byte, so "1; 2; 3"
    // is stored as 0x030201.
    EXPECT_EQ(el(rect).fillColor, COLORREF(0x030201));
    EXPECT_TRUE(edit(1372, QStringLiteral("-5")));
    EXPECT_EQ(el(rect).width, 1) << "at least one dot";

    DesignSelection::ClearSelection(design());
    EXPECT_FALSE(edit(1367, QStringLiteral("5"))) << "nothing selected";
}

TEST_F(GridEditsTest, EachKindOfItemChangesItsObjectsInOneUndoableStep)
{
    struct Case {
        int item;
        const char *text;
        int kind;
        // Tells whether the object took the value, including what the edit must change along with
        // it, such as the zoom method when a picture is scaled by hand.
        std::function<bool(CWObj *)> holds;
    };
    // Values out of range are limited, not refused: radius 140 becomes 100, brightness 300 becomes
    // 255. Scales are kept in hundredths of a percent, so 250.5 is 25050, held between 1 and
    // 65535. Lengths become dots at 300 per inch: 0.59 / 25.4 * 300 is 6.97, stored as 7, and
    // "-0,76" shows that a comma is read too and gives -9. A unit after the number is ignored for
    // sizes and percentages.
    const Case cases[] = {
        {2397, "1", ObjectType::Rectangle, [](CWObj *o) { return elementOf(o).fixed == 1; }},
        {1361, "0.3 mm", ObjectType::Rectangle, [](CWObj *o) { return elementOf(o).lineWidth == 3; }},
        {1360, "255", ObjectType::Rectangle, [](CWObj *o) { return elementOf(o).lineStyle == 255 && elementOf(o).lineWidth == 0; }},
        {1394, "140", ObjectType::RoundRect, [](CWObj *o) { return static_cast<CGRRect &>(elementOf(o)).radius == 100; }},
        {1377, "300", ObjectType::Image, [](CWObj *o) { return imageOf(o).brightness == 255; }},
        {1378, "-150", ObjectType::Image, [](CWObj *o) { return imageOf(o).contrast == -100; }},
        {1388, "40 %", ObjectType::Image, [](CWObj *o) { return imageOf(o).opacity == 40; }},
        {1390, "2", ObjectType::Image, [](CWObj *o) { return imageOf(o).zoomMethod == 2; }},
        {1393, "250.5", ObjectType::Image,
         [](CWObj *o) { return imageOf(o).scaleX == 25050 && imageOf(o).zoomMethod == 3; }},
        {1382, "1000000", ObjectType::Image, [](CWObj *o) { return imageOf(o).scaleY == 65535; }},
        {1382, "0", ObjectType::Image, [](CWObj *o) { return imageOf(o).scaleY == 1; }},
        // Lengths are typed in millimetres, as the pane shows them: 0.59 mm is 7 dots.
        {1391, "0.59 mm", ObjectType::Image,
         [](CWObj *o) { return imageOf(o).alignment == 0x34 && imageOf(o).zoomMethod == 3 && imageOf(o).GetPictureRect().left() == 7; }},
        {1386, "-0,76", ObjectType::Image,
         [](CWObj *o) { return imageOf(o).alignment == 0x34 && imageOf(o).zoomMethod == 3 && imageOf(o).GetPictureRect().top() == -9; }},
        {1399, "0; 0; 255", ObjectType::Text, [](CWObj *o) { return textOf(o).textColor == 0xFF0000; }},
        {1405, "1.02", ObjectType::Text, [](CWObj *o) { return textOf(o).marginTop == 12; }},
        {1402, "5", ObjectType::Text, [](CWObj *o) { return (textOf(o).textOptions & 0xF) == 5; }},
        {1404, "Taro", ObjectType::Text, [](CWObj *o) { return textOf(o).text == QStringLiteral("Taro"); }},
        {1350, "9 pt", ObjectType::Barcode, [](CWObj *o) { return barcodeOf(o).size == 9; }},
        {1346, "2", ObjectType::Barcode, [](CWObj *o) { return barcodeOf(o).flags == 2; }},
        {1343, "1; 2; 3", ObjectType::Barcode, [](CWObj *o) { return barcodeOf(o).barColor == 0x030201; }},
        {1344, "12345", ObjectType::Barcode, [](CWObj *o) { return barcodeOf(o).data == QStringLiteral("12345"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + c.text);
        // An image needs its picture before scale and position mean anything, so it comes from
        // image(). Each case has an object of its own, and values from an earlier case cannot make
        // it pass.
        CWObj *obj = c.kind == ObjectType::Image ? image() : add(c.kind, RECT{100, 100, 300, 200});
        select({obj});
        const QByteArray before = fingerprint();
        // The history grows from case to case, so the step is counted from here and not from zero.
        const std::size_t stepsBefore = steps();
        ASSERT_TRUE(edit(c.item, QString::fromLatin1(c.text)));
        EXPECT_TRUE(c.holds(obj));
        expectOneStep(before, stepsBefore);
    }
}

TEST_F(GridEditsTest, AlignmentHalvesPairIntoTheFreePositionAndOutOfIt)
{
    // A horizontal pick is the bare low nibble, a vertical one is already in the high nibble.
    // Picking free in either half makes the whole byte 0x34. Picking a fixed side out of 0x34
    // centres the other half: 1 gives 0x11 and 0x20 gives 0x21. Otherwise the other half stays, as
    // 0x20 with 2 gives 0x22.
    const struct {
        int present, picked;
        bool horizontal;
        int result;
    } cases[] = {
        {0x11, 4, true, 0x34},  {0x34, 1, true, 0x11},  {0x20, 2, true, 0x22},
        {0x11, 0x30, false, 0x34}, {0x34, 0x20, false, 0x21}, {0x02, 0x10, false, 0x12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GridEdits::pairedAlignment(c.present, c.picked, c.horizontal), c.result) << std::hex << c.present << " " << c.picked;

    CWObj *label = add(ObjectType::Text, RECT{0, 0, 200, 50});
    select({label});
    ASSERT_TRUE(edit(1400, QStringLiteral("4")));
    EXPECT_EQ(text(label).alignment, 0x34);
    ASSERT_TRUE(edit(1400, QStringLiteral("1")));
    EXPECT_EQ(text(label).alignment, 0x11) << "leaving the free position centres vertically";
}

TEST_F(GridEditsTest, BarcodeTypesChangeOnlyWithinTheirGroupAndCodabarOptionsOnlyOnCodabar)
{
    CWObj *qr = barcode(BarcodeType::QrCode);
    CWObj *code39 = barcode(BarcodeType::Code39Ratio2);
    CWObj *codabar = barcode(BarcodeType::Codabar);
    select({qr, code39, codabar});
    ASSERT_TRUE(edit(1342, QStringLiteral("3")));
    ASSERT_TRUE(edit(1341, QStringLiteral("15")));
    // The two options share the top byte of the flags: 3 goes to bits 24 to 27 and 15 to bits 28
    // to 31. The second edit must leave the first one's bits alone.
    EXPECT_EQ(bar(codabar).flags, 0xF3000000u);
    // The edits succeeded because of the Codabar object; the other two were passed over. Joined
    // with or, the flags are zero only if both are.
    EXPECT_EQ(bar(qr).flags | bar(code39).flags, 0u);

    select({qr, code39});
    // Type names are matched without regard to case. In this mixed selection the Code 39 object
    // changes and the QR code, being of the other group, is skipped.
    ASSERT_TRUE(edit(1351, QStringLiteral("code128(b)")));
    EXPECT_EQ(bar(qr).typeTag, BarcodeTypeTable::tagOf(BarcodeType::QrCode));
    EXPECT_EQ(bar(code39).typeTag, BarcodeTypeTable::tagOf(BarcodeType::Code128B));

    select({qr});
    const QByteArray before = fingerprint();
    const std::size_t stepsBefore = steps();
    // With the QR code alone there is no object left to take a Codabar option or a linear type, so
    // the same edits that worked above now return false.
    for (const auto &[item, text] : {std::pair{1342, "3"}, std::pair{1351, "Code 93"}, std::pair{1344, ""}, std::pair{1350, ""}}) {
        SCOPED_TRACE(std::to_string(item) + " " + text);
        EXPECT_FALSE(edit(item, QString::fromLatin1(text)));
        EXPECT_EQ(fingerprint(), before);
        EXPECT_EQ(steps(), stepsBefore);
    }
}

TEST_F(GridEditsTest, AnItemOfAnotherKindLeavesNoStep)
{
    CWObj *label = add(ObjectType::Text, RECT{0, 0, 200, 50});
    CWObj *rect = add(ObjectType::Rectangle, RECT{0, 100, 200, 150});
    select({label, rect});
    const QByteArray before = fingerprint();
    // Two reasons for a refusal are mixed here. Items such as 1377 and 1394 belong to kinds of
    // object that are not selected, while 1402 does fit the text but its value is no entry.
    // Neither may leave an empty step behind.
    for (const auto &[item, text] : {std::pair{1348, "4"}, std::pair{1377, "10"}, std::pair{1394, "50"}, std::pair{1391, "3"},
                                     std::pair{1380, "no such entry"}, std::pair{1402, "-"}}) {
        SCOPED_TRACE(std::to_string(item) + " " + text);
        EXPECT_FALSE(edit(item, QString::fromLatin1(text)));
        EXPECT_EQ(fingerprint(), before);
        EXPECT_TRUE(undo().undoList().empty());
    }
}

TEST_F(GridEditsTest, NewTextReachesTheTextsBoundToItsField)
{
    FieldList::add(design(), createOwned<CGFld>(3, QStringLiteral("NAME"), QStringLiteral("sample")));
    CWObj *edited = add(ObjectType::Text, RECT{0, 0, 200, 50});
    CWObj *other = add(ObjectType::Text, RECT{0, 100, 200, 150});
    // Both texts are bound to field 3 but one is selected. The new text goes into the field's
    // value and from there reaches the other text, which the edit did not address.
    text(edited).fieldId = 3;
    text(other).fieldId = 3;
    select({edited});
    ASSERT_TRUE(edit(1404, QStringLiteral("Hanako")));
    EXPECT_EQ(FieldList::find(design(), 3)->value, QStringLiteral("Hanako"));
    EXPECT_EQ(text(other).text, QStringLiteral("Hanako"));
}

} // namespace

namespace {

TEST_F(GridEditsTest, AutomaticEffectAndPortraitSearchResetWhatTheyOverride)
{
    CWObj *photo = image();
    CWObj *rect = add(ObjectType::Rectangle, RECT{0, 300, 100, 400});
    // Values away from the defaults are needed so that the reset to 0, 0 and 100 can be seen.
    img(photo).SetContrastBrightness(50, 20, true);
    img(photo).SetImageProperty(ImagePropType::Opacity, 40, 0, 0, true);
    // The rectangle has no picture settings. It takes no part in the edits and does not make them
    // fail.
    select({photo, rect});
    QByteArray before = fingerprint();
    ASSERT_TRUE(edit(1375, QStringLiteral("1")));
    EXPECT_EQ(img(photo).autoEffect, 1);
    EXPECT_EQ((std::array<int, 3>{img(photo).brightness, img(photo).contrast, img(photo).opacity}), (std::array<int, 3>{0, 0, 100}));
    expectOneStep(before, 0);

    ASSERT_TRUE(edit(1377, QStringLiteral("30")));
    EXPECT_EQ(img(photo).autoEffect, 0) << "a hand-set brightness ends the automatic effect";
    EXPECT_EQ(img(photo).brightness, 30);

    // Taken again because the two edits so far have changed the design. They are also the 2 steps
    // that expectOneStep() is told about below.
    before = fingerprint();
    ASSERT_TRUE(edit(1376, QStringLiteral("1")));
    EXPECT_EQ(img(photo).findPortrait, 1);
    EXPECT_EQ(img(photo).zoomMethod, 3);
    expectOneStep(before, 2);

    ASSERT_TRUE(edit(1383, QStringLiteral("2")));
    EXPECT_EQ(img(photo).findPortrait, 0) << "a fixed alignment ends the portrait search";
    // The low nibble is the picked 2 and the high one is 1, so the picture ends at the right,
    // centred vertically.
    EXPECT_EQ(img(photo).alignment, 0x12);

    EXPECT_FALSE(edit(1375, QStringLiteral("no entry")));
    // The four edits that were accepted; the refused one is not counted.
    EXPECT_EQ(steps(), 4u);
}

TEST_F(GridEditsTest, TheFontRecordSetsFaceSizeAndStyleOfTheSelectedTexts)
{
    CWObj *label = add(ObjectType::Text, RECT{0, 0, 200, 50});
    CWObj *rect = add(ObjectType::Rectangle, RECT{0, 100, 200, 150});
    select({label, rect});
    // For the font item the typed text is not enough: size and style come from the font record,
    // and without one the edit is refused.
    EXPECT_FALSE(GridEdits::OnGridNotify(model(), pane, GridEdits::ValueChanged, 1398, QStringLiteral("Serif"), 96))
        << "no font record handed over";
    EXPECT_TRUE(undo().undoList().empty());

    // The point size is the height times 72 through the resolution: 40 * 72 / 96 is 30, 25 * 72 /
    // 120 is 15, 50 * 72 / 300 is 12. A weight counts as bold from 600 on, so 599 does not. The
    // three flags after it are italic, underline and strike-out.
    const struct {
        GridEdits::GridFont font;
        int dpi;
        int size;
        int style;
    } cases[] = {
        {{QStringLiteral("Serif"), -40, 700, true, false, true}, 96, 30, TextStyle::Bold | TextStyle::Italic | TextStyle::StrikeOut},
        {{QStringLiteral("Serif"), -25, 599, false, true, false}, 120, 15, TextStyle::Underline},
        {{QString(40, QLatin1Char('F')), -50, 600, false, false, false}, 300, 12, TextStyle::Bold},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        pane.font = c.font;
        // Each case starts from the format the one before it left, so undo has to return to that
        // and not to the new label.
        const QByteArray before = fingerprint();
        const std::size_t stepsBefore = steps();
        ASSERT_TRUE(GridEdits::OnGridNotify(model(), pane, GridEdits::ValueChanged, 1398, c.font.faceName, c.dpi));
        EXPECT_EQ(text(label).faceName, c.font.faceName.left(31));
        EXPECT_EQ(text(label).fontSize, c.size);
        EXPECT_EQ(text(label).styleBits, c.style);
        expectOneStep(before, stepsBefore);
    }
}

// Reports itself as open and notes the calls in the order they arrive. Icon updates are accepted
// without a note, so they never show up in the lists the test compares.
class RecordingFieldManager : public FieldManagerPort
{
public:
    bool isOpen() const override { return true; }
    void rebuildList() override { calls.push_back("rebuild"); }
    void appendBlankRow() override { calls.push_back("blank"); }
    void updateFieldIcons() override {}
    std::vector<std::string> calls;
};

TEST_F(GridEditsTest, APanelEditMovesTheObjectBetweenLayersAndKeepsItsFixedFlag)
{
    CWObj *rect = add(ObjectType::Rectangle, RECT{0, 0, 100, 100});
    // Set beforehand, because the move to another layer must carry the flag along.
    el(rect).fixed = 1;
    select({rect});
    const QByteArray before = fingerprint();
    ASSERT_TRUE(edit(1369, QStringLiteral("4")));
    EXPECT_EQ(el(rect).panel, Panel::Overlay);
    EXPECT_EQ(el(rect).fixed, 1);
    const auto &layers = design().LayerObjectLists[0];
    // An object lives in the layer that belongs to its panel, so changing the panel means taking
    // it out of one list and putting it into the other. A copy left behind would be found here.
    EXPECT_TRUE(layers[CardLayer::ColourAndBlack].empty());
    ASSERT_EQ(layers[CardLayer::Overlay].size(), 1u);
    // The object itself moves, so pointers to it, such as rect and the selection's, still hold
    // after the edit.
    EXPECT_EQ(layers[CardLayer::Overlay].front().get(), rect);
    expectOneStep(before, 0);

    const QByteArray moved = fingerprint();
    // The first two are numbers the pane reads but this side has no use for; "none" already fails
    // as an entry. The count stays at the one step of the move.
    for (const char *panel : {"8", "3", "none"}) {
        SCOPED_TRACE(panel);
        EXPECT_FALSE(edit(1369, QString::fromLatin1(panel))) << "the side offers no such panel";
        EXPECT_EQ(fingerprint(), moved);
        EXPECT_EQ(steps(), 1u);
    }
}

TEST_F(GridEditsTest, AFieldServesEitherPicturesOrTextsAndBarcodes)
{
    RecordingFieldManager fields;
    model().setFieldManager(&fields);
    FieldList::add(design(), createOwned<CGFld>(3, QStringLiteral("PHOTO"), QString()));
    FieldList::add(design(), createOwned<CGFld>(4, QStringLiteral("NAME"), QStringLiteral("Hanako")));
    CWObj *photo = image();
    img(photo).fieldId = 3;
    CWObj *label = add(ObjectType::Text, RECT{0, 300, 200, 350});
    CWObj *code = add(ObjectType::Barcode, RECT{0, 400, 300, 500});
    text(label).fieldId = 4;

    // A field that a picture uses cannot be given to a text or barcode, nor the other way round.
    // Names are found without regard to case, so "photo" meets the field PHOTO.
    const struct {
        std::vector<CWObj *> selected;
        int item;
        const char *name;
    } conflicts[] = {
        {{label}, 1397, "photo"},
        {{code, label}, 1345, "PHOTO"},
        {{photo}, 1379, "name"},
    };
    for (const auto &c : conflicts) {
        SCOPED_TRACE(std::to_string(c.item) + " " + c.name);
        DesignSelection::ClearSelection(design());
        for (CWObj *obj : c.selected)
            DesignSelection::AddToSelection(design(), obj, true);
        // Emptied for each case, so that the check for exactly one message does not see those of
        // the cases before.
        prompt.clear();
        const QByteArray before = fingerprint();
        EXPECT_FALSE(edit(c.item, QString::fromLatin1(c.name)));
        EXPECT_EQ(fingerprint(), before);
        EXPECT_TRUE(undo().undoList().empty());
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_EQ(prompt.requests().front().kind, PromptKind::Error);
    }
    // A refused binding must not touch the field manager's list either.
    EXPECT_TRUE(fields.calls.empty());

    select({code});
    ASSERT_TRUE(edit(1345, QStringLiteral("Name")));
    EXPECT_EQ(bar(code).fieldId, 4);
    EXPECT_EQ(bar(code).data, QStringLiteral("Hanako")) << "the barcode shows the field's sample value";
    // The order counts: the list is rebuilt first and the blank row is then added to the new list.
    EXPECT_EQ(fields.calls, (std::vector<std::string>{"rebuild", "blank"}));
    // A name without a field is no error. It unbinds the object, which -1 stands for, and the edit
    // counts as done.
    ASSERT_TRUE(edit(1345, QStringLiteral("no such field")));
    EXPECT_EQ(bar(code).fieldId, -1);
    // The manager is a local of this test while the model belongs to the fixture and lives longer,
    // so the model must let go of it before the test ends.
    model().setFieldManager(nullptr);
}

} // namespace
