// The draw tool and Edit Data on the offscreen view: sizes of a click, the snapped first
// corner, Shift lines, the ribbon's font boxes, panels the printer offers, Escape, the
// data typed after drawing joining the drawing's undo step; the "Input Data" dialog
// in English and Japanese; and what Edit Data does to the design and its fields.

#include "GestureFixture.h"
#include "ShotLanguages.h"
#include "WidgetShot.h"

#include "view/EditDataCommand.h"
#include "view/ui/CInputValueDlg.h"

#include "document/CGBar.h"
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/FieldList.h"
#include "document/TextMeasurer.h"
#include "document/barcode/BarcodeTypeTable.h"

#include "foundation/controls/ui/ControlIds.h"
#include "foundation/texts/LanguagePack.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The fixture records every data-entry request and answers it without a window, so a test can
// check what the view offered as well as what it did with the reply.
class DrawToolTest : public GestureFixture
{
protected:
    DrawToolTest()
    {
        // The entry is copied before the reply is written into it, so entries shows what the view
        // offered and not what was typed. Returning false plays Cancel, and returning true with
        // text set plays OK.
        view().setDataEntryRunner([this](DataEntry &entry) {
            entries.push_back(entry);
            if (!typed)
                return false;
            entry.text = *typed;
            return true;
        });
    }
    // Picks the tool through its command id, the way the ribbon does. The number must be a valid
    // index into DrawTools. The first test's table shows the order, from 0 for a rectangle to 7
    // for a two-dimensional barcode.
    void choose(int shapeKind) { model().ChooseTool(ViewCommandIds::DrawTools[std::size_t(shapeKind)]); }
    // Looks at layer 0 of side 0 alone, which holds both the colour and the black panel. The list
    // keeps ownership. An empty layer gives null, so tests assert on the result before they use
    // it.
    CWObj *newest() { return state().LayerObjectLists[0][0].empty() ? nullptr : state().LayerObjectLists[0][0].back().get(); }
    CToolBase *current() { return ViewGlobals::instance().CurrentTool; }

    std::vector<DataEntry> entries;
    // No value means that the next dialog is cancelled. An empty string would still count as OK.
    std::optional<QString> typed;
};

TEST_F(DrawToolTest, AClickMakesTheObjectInItsDefaultSize)
{
    start();
    // The height depends on the fonts of the machine, so it is measured here from a default text
    // object instead of being written down as a number.
    const int textHeight = [] {
        CGTxt probe;
        DesignState design;
        return probe.CalcTextSize(TextMeasurer::standard(), design, QStringLiteral(" 1Ag|")).cy;
    }();
    struct Case {
        const char *name;
        int kind;
        int type;
        QSize size;
        // Commands the view is expected to send once the object exists. Only the image has one,
        // while text and barcodes ask for data through the runner and are counted in the next
        // field.
        std::vector<int> followUps;
        std::size_t entries;
    };
    // The image size agrees with 300 units per inch: 30 mm is 354.3 units and 40 mm is 472.4, with
    // the fraction dropped.
    const Case cases[] = {
        {"rectangle", 0, ObjectType::Rectangle, {240, 160}, {}, 0},
        {"rounded rectangle", 1, ObjectType::RoundRect, {240, 160}, {}, 0},
        {"oval", 2, ObjectType::Oval, {240, 160}, {}, 0},
        {"line", 3, ObjectType::Line, {240, 0}, {}, 0},
        {"image: 30 x 40 mm, then its picture", 4, ObjectType::Image, {354, 472}, {ViewCommandIds::ImagePicture}, 0},
        {"text, then its data", 5, ObjectType::Text, {280, textHeight}, {}, 1},
        {"barcode, then its data", 6, ObjectType::Barcode, {240, 80}, {}, 1},
        {"two-dimensional barcode", 7, ObjectType::Barcode, {240, 80}, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below expect exactly one undo step and one selected object, so whatever the
        // previous case left has to go first.
        clearCard();
        sent.clear();
        entries.clear();
        choose(c.kind);
        // Pressing and releasing on the same point is a click. There is no dragged extent to use,
        // so the object takes its default size with its top left corner on the point.
        drag(POINT{100, 120}, POINT{100, 120});
        CWObj *obj = newest();
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->objectType(), c.type);
        EXPECT_EQ(frameOf(obj).left, 100);
        EXPECT_EQ(frameOf(obj).top, 120);
        EXPECT_EQ(obj->element()->width, c.size.width());
        EXPECT_EQ(obj->element()->height, c.size.height());
        EXPECT_FALSE(obj->isTracking());
        EXPECT_EQ(sent, c.followUps);
        EXPECT_EQ(entries.size(), c.entries);
        EXPECT_EQ(state().SelectionList, std::vector<CWObj *>{obj});
        // Creating the object and asking for its data share one step. For text and barcodes the
        // runner cancels here, and the drawing's own step must survive that.
        EXPECT_EQ(undo().undoList().size(), 1u);
        EXPECT_FALSE(undo().grouping()) << "grouping ends with the follow-up";
        EXPECT_EQ(current(), &ViewGlobals::instance().SelectTool());
        EXPECT_TRUE(model().isModified());
    }
    // The card is cleared at the start of a round and not at its end, so newest() is still the
    // barcode from the last case. Its type was checked there, which makes the cast valid.
    EXPECT_EQ(static_cast<CGBar *>(newest()->element())->typeTag, BarcodeTypeTable::tagOf(BarcodeType::QrCode))
        << "the two-dimensional tool makes a two-dimensional barcode";
}

TEST_F(DrawToolTest, TheFirstCornerSnapsAndShiftStraightensLines)
{
    start();
    // ViewGlobals is shared beyond this test, so the setting is switched off again before the line
    // cases, whose coordinates must not be snapped.
    ViewGlobals::instance().SnapToGrid = true;
    // This is not rounding to the nearest multiple of 8: 13 goes down to 8 although 16 is closer,
    // while 15 goes up to 16.
    const struct {
        POINT from;
        POINT corner;
    } snaps[] = {{{13, 13}, {8, 8}}, {{15, 15}, {16, 16}}};
    for (const auto &s : snaps) {
        choose(0);
        drag(s.from, POINT{200, 150});
        EXPECT_EQ(frameOf(newest()).left, s.corner.x);
        EXPECT_EQ(frameOf(newest()).top, s.corner.y);
    }
    ViewGlobals::instance().SnapToGrid = false;

    struct Case {
        const char *name;
        POINT by;
        bool horizontal;
        bool vertical;
    };
    // Offsets from the press point at 100, 100. The larger direction wins when it clearly
    // dominates. 150 by 130 is close enough to the diagonal that both extents become equal, and
    // the test leaves open which value they take.
    const Case lines[] = {
        {"nearly flat: horizontal", {200, 30}, true, false},
        {"steep: vertical", {30, 200}, false, true},
        {"near the diagonal: 45 degrees", {150, 130}, false, false},
    };
    for (const Case &c : lines) {
        SCOPED_TRACE(c.name);
        clearCard();
        choose(3);
        drag(POINT{100, 100}, POINT{100 + c.by.x, 100 + c.by.y}, Qt::ShiftModifier);
        const CGBase &e = *newest()->element();
        if (c.horizontal)
            EXPECT_EQ(e.height, 0);
        else if (c.vertical)
            EXPECT_EQ(e.width, 0);
        else
            EXPECT_EQ(e.width, e.height);
    }

    clearCard();
    choose(0);
    // The pointer moves 50 right and 20 down from 300, 300. The same distances are added on the
    // opposite side, so the left edge is 300 - 50 = 250 and the top is 300 - 20 = 280.
    drag(POINT{300, 300}, POINT{350, 320}, Qt::ControlModifier);
    EXPECT_EQ(frameOf(newest()).left, 250) << "Ctrl grows the shape about the press point";
    EXPECT_EQ(frameOf(newest()).top, 280);
}

TEST_F(DrawToolTest, TextTakesTheRibbonsFontOrTheDefaults)
{
    start();
    struct Case {
        const char *name;
        QString face;
        int size;
        QString expectedFace;
        int expectedSize;
    };
    // An empty face and a size of 0 stand for empty ribbon boxes. The last case passes 40 letters
    // and expects the first 31, so the face is shortened and not replaced by the default.
    const Case cases[] = {
        {"empty boxes give the defaults", {}, 0, QStringLiteral("Arial"), 12},
        {"the boxes' font", QStringLiteral("Times New Roman"), 20, QStringLiteral("Times New Roman"), 20},
        {"a face longer than 31 characters is cut", QString(40, QLatin1Char('F')), 9, QString(31, QLatin1Char('F')), 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's frame answers for the ribbon's font boxes, so both values must be in place
        // before the text is drawn.
        frame.fontFace = c.face;
        frame.comboSize = c.size;
        choose(5);
        drag(POINT{100, 100}, POINT{300, 160});
        const auto &text = static_cast<const CGTxt &>(*newest()->element());
        EXPECT_EQ(text.faceName, c.expectedFace);
        EXPECT_EQ(text.fontSize, c.expectedSize);
        EXPECT_EQ(text.fill, 0) << "text frames are not filled";
        EXPECT_EQ(text.lineStyle, LineStyle::None);
    }
}

TEST_F(DrawToolTest, NewObjectsGoOnAPanelTheSideOffers)
{
    struct Case {
        const char *name;
        std::array<int, 4> allowed; // colour, black, overlay, fluorescent
        int kind;
        int panel;
    };
    const Case cases[] = {
        {"black only: a rectangle goes black", {0, 1, 0, 0}, 0, Panel::Black},
        {"colour only: a text goes colour", {1, 0, 0, 0}, 5, Panel::Colour},
        {"both: a barcode stays black", {1, 1, 0, 0}, 6, Panel::Black},
        {"both: an oval takes the side's default", {1, 1, 0, 0}, 2, Panel::Colour},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearCard();
        state().PanelAllowed[0] = c.allowed;
        // This call is the same in every case, so the differences between the resulting panels
        // come from the allowed panels and the kind of shape.
        model().SetCurrentSide(0, Panel::Colour | Panel::Black, Panel::Colour, false);
        choose(c.kind);
        drag(POINT{100, 100}, POINT{300, 200});
        ASSERT_NE(newest(), nullptr);
        EXPECT_EQ(newest()->element()->panel, c.panel);
    }
}

TEST_F(DrawToolTest, EscapeDropsTheObjectOrEndsDrawing)
{
    start();
    // An object that is already there makes the comparison stronger: Escape must drop the shape
    // being drawn and leave the older one as it was.
    add(ObjectType::Oval, RECT{500, 400, 600, 500});
    const QByteArray before = fingerprint();
    choose(0);
    press(POINT{100, 100});
    moveTo(POINT{200, 200});
    key(Qt::Key_Escape);
    // The button is still down when Escape arrives, so the release comes after the drag was given
    // up. It must not finish the shape after all.
    release(POINT{200, 200});
    EXPECT_EQ(fingerprint(), before) << "no object";
    EXPECT_TRUE(undo().undoList().empty()) << "no step";

    // No button is pressed this time, so there is no shape to drop and Escape leaves the drawing
    // tool itself.
    choose(2);
    key(Qt::Key_Escape);
    EXPECT_EQ(current(), &ViewGlobals::instance().SelectTool());
    EXPECT_EQ(fingerprint(), before);

    // A shape kind the program does not know makes nothing.
    ViewGlobals::instance().DrawTool().setShapeKind(9);
    // The tool is made current by hand because choose() can only name kinds that have a command
    // id.
    ViewGlobals::instance().CurrentTool = &ViewGlobals::instance().DrawTool();
    drag(POINT{100, 100}, POINT{200, 200});
    EXPECT_EQ(fingerprint(), before);
    EXPECT_TRUE(undo().undoList().empty());
}

TEST_F(DrawToolTest, TheRightButtonDrawsAndThenOpensTheMenu)
{
    start();
    choose(2);
    press(POINT{100, 100}, {}, Qt::RightButton);
    moveTo(POINT{220, 180}, {}, Qt::RightButton);
    release(POINT{220, 180}, {}, Qt::RightButton);
    ASSERT_NE(newest(), nullptr);
    EXPECT_EQ(newest()->objectType(), ObjectType::Oval);
    // The right and bottom edges lie one past the release point: 220 gives 221 and 180 gives 181.
    EXPECT_EQ(frameOf(newest()).right, 221);
    EXPECT_EQ(frameOf(newest()).bottom, 181);
    // The release both completes the oval and opens the context menu, once.
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(current(), &ViewGlobals::instance().SelectTool());
}

TEST_F(DrawToolTest, OneUndoRemovesATextAndTheDataTypedIntoIt)
{
    start();
    const QByteArray before = fingerprint();
    // With a value set, the runner answers OK, so the text is filled in as part of the drawing
    // gesture.
    typed = QStringLiteral("Hanako Yamada");
    choose(5);
    drag(POINT{100, 100}, POINT{400, 160});
    CWObj *text = newest();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(static_cast<CGTxt *>(text->element())->text, QStringLiteral("Hanako Yamada"));
    ASSERT_EQ(undo().undoList().size(), 1u);
    const QByteArray after = fingerprint();
    // Undo marks the object as deleted and does not destroy it, which is why the text pointer can
    // still be read afterwards.
    undo().UndoRedo(CUndo::Undo);
    EXPECT_TRUE(text->isDeleted());
    EXPECT_TRUE(state().SelectionList.empty());
    // One redo has to bring back the object together with its typed content, so the fingerprint is
    // compared with the one taken after the data was entered.
    undo().UndoRedo(CUndo::Redo);
    EXPECT_EQ(fingerprint(), after);
    (void)before;
}

class InputDataTest : public DrawToolTest
{
protected:
    // Writes content and field number straight into the element, so no undo step is recorded and
    // tests can count from zero. The default of -1 leaves the text unbound to a field.
    CWObj *addText(const RECT &r, const QString &content, int field = -1)
    {
        CWObj *obj = add(ObjectType::Text, r);
        auto &text = static_cast<CGTxt &>(*obj->element());
        text.text = content;
        text.fieldId = field;
        return obj;
    }
    void editData() { router.route(ViewCommandIds::EditData); }
};

TEST_F(InputDataTest, EditDataIsReachedFromTheContextMenu)
{
    start();
    CWObj *text = addText(RECT{100, 100, 400, 160}, QStringLiteral("old"));
    bool offered = false;
    view().setMenuRunner([&](QMenu &, const ContextMenuModel &built) {
        // The command has to be in the menu and must not be in its disabled set. Being listed
        // alone is not enough.
        offered = built.find(ViewCommandIds::EditData) && !built.disabled.count(ViewCommandIds::EditData);
        if (offered)
            router.route(ViewCommandIds::EditData);
    });
    typed = QStringLiteral("typed from the menu");
    // A text answers where its painted text lies: paint, then click in the middle of it.
    WidgetShot::grab(view().viewport());
    // The rectangle is filled in by painting, so it is read after the grab. If it were empty, the
    // click below would miss the text.
    const RECT painted = static_cast<CGTxt *>(text->element())->textRect;
    ASSERT_FALSE(painted.isEmpty());
    const POINT at{(painted.left + painted.right) / 2, (painted.top + painted.bottom) / 2};
    press(at, {}, Qt::RightButton);
    release(at, {}, Qt::RightButton);
    EXPECT_TRUE(offered);
    EXPECT_EQ(static_cast<CGTxt *>(text->element())->text, QStringLiteral("typed from the menu"));
}

TEST_F(InputDataTest, TheDialogShowsTheZipRowOnlyForMaxiCode)
{
    for (const ShotLanguage &language : shotLanguages(QStringLiteral("Input Data"), QStringLiteral("データ入力"))) {
        LanguagePack pack;
        // A language without a pack runs on the program's built-in texts. The others must load
        // before the dialog is built, since its caption is compared with the translated one.
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        for (bool zip : {false, true}) {
            SCOPED_TRACE(std::string(language.name) + (zip ? " with zip" : " without zip"));
            CInputValueDlg dialog(QStringLiteral("ABC-123"), QStringLiteral("1234"), zip);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            EXPECT_EQ(dialog.windowTitle(), language.caption);
            auto *zipEdit = ControlIds::find<QLineEdit>(&dialog, CInputValueDlg::ZipCodeId);
            auto *zipLabel = ControlIds::find<QLabel>(&dialog, CInputValueDlg::ZipLabelId);
            // Both zip controls exist in either form of the dialog. Without zip they are hidden
            // and not left out, so the lookup has to succeed in both rounds.
            ASSERT_TRUE(zipEdit && zipLabel);
            EXPECT_EQ(zipEdit->isVisible(), zip);
            EXPECT_EQ(zipLabel->isVisible(), zip);
            EXPECT_EQ(ControlIds::find<QLineEdit>(&dialog, CInputValueDlg::ContentId)->text(), QStringLiteral("ABC-123"));
            // The picture's name carries language and form, so the four possible combinations of
            // two languages and two forms would not overwrite one another.
            const QString name = QStringLiteral("input_data_%1%2").arg(QLatin1String(language.name),
                                                                       zip ? QStringLiteral("_zip") : QString());
            EXPECT_FALSE(WidgetShot::save(&dialog, name).isNull());
        }
    }
}

TEST_F(InputDataTest, TheZipCodeTakesAtMostFifteenCharacters)
{
    CInputValueDlg dialog(QString(), QString(), true);
    dialog.show();
    auto *zipEdit = ControlIds::find<QLineEdit>(&dialog, CInputValueDlg::ZipCodeId);
    zipEdit->setFocus();
    // Typing goes through real key events, so the field's own limit applies. 16 characters are
    // sent and the last, F, must not arrive.
    QTest::keyClicks(zipEdit, QStringLiteral("1234567890ABCDEF"));
    EXPECT_EQ(zipEdit->text(), QStringLiteral("1234567890ABCDE")) << "the 16th character is refused";
    dialog.accept();
    EXPECT_EQ(dialog.zipCode(), QStringLiteral("1234567890ABCDE"));
}

TEST_F(InputDataTest, OkWritesTheContentAndCancelLeavesNoStep)
{
    start();
    CWObj *text = addText(RECT{100, 100, 400, 160}, QStringLiteral("old"));
    CWObj *maxi = add(ObjectType::Barcode, RECT{100, 300, 300, 500});
    auto &bar = static_cast<CGBar &>(*maxi->element());
    bar.typeTag = BarcodeTypeTable::tagOf(BarcodeType::MaxiCode);
    bar.data = QStringLiteral("maxi");
    bar.postalCode = QStringLiteral("12345");
    // Replaces the fixture's runner, because this test needs a zip code in the reply as well.
    // Entries are still recorded first, so entries[2].zipCode is the old 12345 and not 99999.
    view().setDataEntryRunner([this](DataEntry &entry) {
        entries.push_back(entry);
        if (!typed)
            return false;
        entry.text = *typed;
        entry.zipCode = QStringLiteral("99999");
        return true;
    });

    select({text});
    const QByteArray before = fingerprint();
    editData();
    EXPECT_EQ(fingerprint(), before) << "Cancel changes nothing";
    EXPECT_TRUE(undo().undoList().empty()) << "and leaves no step";
    EXPECT_TRUE(model().isModified()) << "the design is marked modified either way";
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, QStringLiteral("old"));
    EXPECT_FALSE(entries[0].zipEnabled);

    typed = QStringLiteral("new");
    editData();
    EXPECT_EQ(static_cast<CGTxt *>(text->element())->text, QStringLiteral("new"));
    ASSERT_EQ(undo().undoList().size(), 1u);
    expectUndoRedo(before, fingerprint());

    select({maxi});
    // Empties the list so that the Maxi edit leaves exactly one step, which the grouped Cancel at
    // the end is measured against.
    undo().ClearUndo();
    editData();
    // The third request in this test: the cancelled text edit, the accepted text edit and now the
    // barcode.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[2].zipEnabled);
    EXPECT_EQ(entries[2].zipCode, QStringLiteral("12345"));
    EXPECT_EQ(bar.data, QStringLiteral("new"));
    EXPECT_EQ(bar.postalCode, QStringLiteral("99999"));

    // While steps are grouped (right after drawing) Cancel keeps the newest step.
    typed.reset();
    // Outside a group, Cancel takes back the step its own edit opened. Inside a group the newest
    // step belongs to the drawing, so removing it would make the new object impossible to undo.
    undo().setGrouping(true);
    editData();
    undo().setGrouping(false);
    EXPECT_EQ(undo().undoList().size(), 1u);
}

TEST_F(InputDataTest, OkOnAnImageChangesNothingButMarksTheDesign)
{
    start();
    CWObj *image = add(ObjectType::Image, RECT{100, 100, 300, 300});
    select({image});
    const QByteArray before = fingerprint();
    typed = QStringLiteral("ignored");
    // Setting up the image may already have marked the design, so the flag is cleared to show that
    // Edit Data sets it.
    model().SetModifiedFlag(false);
    editData();
    EXPECT_EQ(fingerprint(), before);
    EXPECT_TRUE(undo().undoList().empty());
    EXPECT_TRUE(model().isModified());
    EXPECT_TRUE(entries.at(0).text.isEmpty()) << "the dialog opens empty";

    DesignSelection::ClearSelection(state());
    entries.clear();
    // With an empty selection the command must stop before it asks the runner, hence no recorded
    // entry.
    editData();
    EXPECT_TRUE(entries.empty()) << "nothing selected: no dialog";
}

TEST_F(InputDataTest, ObjectsBoundToTheFieldTakeTheNewContent)
{
    start();
    // Field 3 is the link between the objects below. The edited text, its twin, the barcode, the
    // deleted text and the text on the other side carry its number, and one text does not.
    FieldList::add(state(), createOwned<CGFld>(3, QStringLiteral("NAME"), QStringLiteral("sample")));
    CWObj *edited = addText(RECT{100, 100, 400, 160}, QStringLiteral("sample"), 3);
    CWObj *twin = addText(RECT{100, 200, 400, 260}, QStringLiteral("sample"), 3);
    CWObj *code = add(ObjectType::Barcode, RECT{100, 300, 400, 400});
    static_cast<CGBar *>(code->element())->fieldId = 3;
    CWObj *unbound = addText(RECT{500, 100, 800, 160}, QStringLiteral("keep"));
    CWObj *deleted = addText(RECT{500, 200, 800, 260}, QStringLiteral("sample"), 3);
    deleted->setDeleted(true);
    CWObj *back = add(ObjectType::Text, RECT{100, 100, 400, 160}, Panel::Black, 1);
    static_cast<CGTxt *>(back->element())->fieldId = 3;

    // 1100 characters against a field limit of 1023. The field and the objects fed from it get the
    // shortened value, while the edited text keeps the full 1100.
    const QString longName = QString(1100, QChar(u'名'));
    struct Case {
        const char *name;
        QString content;
        QString fieldValue;
    };
    const Case cases[] = {
        {"short content", QStringLiteral("Taro"), QStringLiteral("Taro")},
        {"content longer than a field holds", longName, longName.left(1023)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select({edited});
        typed = c.content;
        editData();
        const auto content = [](CWObj *obj) {
            // Barcodes and texts keep their content in different members, so the type decides the
            // cast. Other object types must not be passed in.
            if (obj->objectType() == ObjectType::Barcode)
                return static_cast<CGBar *>(obj->element())->data;
            return static_cast<CGTxt *>(obj->element())->text;
        };
        EXPECT_EQ(FieldList::find(state(), 3)->value, c.fieldValue);
        EXPECT_EQ(content(edited), c.content) << "the edited text keeps all it was given";
        EXPECT_EQ(content(twin), c.fieldValue);
        EXPECT_EQ(content(code), c.fieldValue);
        EXPECT_EQ(content(unbound), QStringLiteral("keep"));
        EXPECT_EQ(content(deleted), QStringLiteral("sample")) << "deleted objects are left alone";
        EXPECT_TRUE(content(back).isEmpty()) << "other sides are left alone";
    }
}

} // namespace
