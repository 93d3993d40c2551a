/*
 * Exercises the undo history on a small design: a step is saved, the design is edited by hand, and
 * undo and redo must lead to exactly the states seen before and after. States are mostly compared
 * as byte fingerprints, with pointers checked where the same object has to come back. Property
 * changes come first, then creation, deletion, layer and panel moves and background images, and
 * last the cases where objects outlive a save or a removal. Saving the step before the edit is
 * essential throughout, because a step exchanges its stored values with the live ones.
 */
#include "DesignFixture.h"

#include "document/designfile/DesignFile.h"
#include "document/designfile/MagTracks.h"
#include "document/designfile/UndoPurgeKeeper.h"
#include "document/editing/CUndo.h"
#include "document/editing/PanelMove.h"

#include "document/CGFld.h"
#include "document/FieldList.h"

#include "FakeDesignFileHost.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

class UndoRedo : public DesignFixture
{
protected:
    // Works on the base class's state and host, which are constructed before it and destroyed
    // after it.
    CUndo undo{&state, &host};

    // Writes the design as File > Save does, the undo history keeping what it needs.
    QByteArray save()
    {
        FakeDesignFileHost fileHost;
        // Tells the writer which deleted objects the history still needs; the write changes the
        // design itself, since deleted objects without a step are dropped from its lists.
        UndoPurgeKeeper keeper(undo);
        // A design that was never given magnetic tracks gets them here, ahead of the write. A
        // later save in the same test finds them and leaves them alone.
        if (!state.MagTracks[0])
            MagTracks::ResetMagTracks(state);
        return DesignFile::write(state, fileHost, &keeper);
    }

    // Records the selection under code, edits, then walks undo, redo, undo and checks
    // the design against its state before and after the edit each time.
    void walk(int code, const std::function<void()> &edit)
    {
        // The edit must go through the live objects and leave the history alone: one step is
        // recorded and the same one is walked each time. On return the design is undone and that
        // step waits in the redo list, which some tests use to go on. A failed ASSERT leaves this
        // function, not the calling test.
        const QByteArray before = fingerprint();
        undo.SaveSelection(code);
        edit();
        const QByteArray after = fingerprint();
        // Without this an edit with no effect would pass the later checks, whatever undo did.
        ASSERT_NE(before, after) << "the edit changed nothing";
        ASSERT_EQ(undo.UndoRedo(CUndo::Undo), 1);
        EXPECT_EQ(fingerprint(), before) << "after undo";
        ASSERT_EQ(undo.UndoRedo(CUndo::Redo), 1);
        EXPECT_EQ(fingerprint(), after) << "after redo";
        // The first undo shows that the old values were recorded. This one shows that redo put
        // them back into the step while taking the new ones out.
        ASSERT_EQ(undo.UndoRedo(CUndo::Undo), 1);
        EXPECT_EQ(fingerprint(), before) << "after the second undo";
    }
};

// Wraps an edit of one element class so that cases of different classes fit in one table. The
// function is copied into the wrapper, so the lambda passed in may be a temporary; the class must
// match the object type in the same row.
template<typename E>
std::function<void(CWObj *)> on(std::function<void(E &)> f)
{
    return [f](CWObj *o) { f(el<E>(o)); };
}

} // namespace

TEST_F(UndoRedo, ExchangeStepsRestoreWhatTheyRecorded)
{
    struct Case {
        const char *name;
        int code;
        int type;
        std::function<void(CWObj *)> edit;
    };
    // Each edit keeps to fields its code exchanges, as a change beyond them would stay after undo
    // and fail the walk. Many rows set a single field; those with several, such as content and
    // frame of a barcode, show that the step takes them together. The grid panel row goes from
    // Colour to Black, which share a layer, so no list has to change.
    const std::vector<Case> cases{
        {"move", UndoTypeCode::Move, ObjectType::Rectangle, on<CGBase>([](CGBase &e) { e.x += 40; e.y -= 5; })},
        {"resize", UndoTypeCode::Resize, ObjectType::Oval, on<CGBase>([](CGBase &e) { e.width = 33; e.height = 7; })},
        {"rotate", UndoTypeCode::Rotate, ObjectType::Line, on<CGBase>([](CGBase &e) { e.rotation = 90; })},
        {"corner radius", UndoTypeCode::CornerRadius, ObjectType::RoundRect, on<CGRRect>([](CGRRect &e) { e.radius = 45; })},
        {"property dialog on a text, content included", UndoTypeCode::PropertyDialog, ObjectType::Text,
         on<CGTxt>([](CGTxt &t) {
             t.fontSize = 30;
             t.text = QStringLiteral("new words");
             t.lineColor = 0x0000FF;
             t.fill = 0;
             t.marginTop = 9;
         })},
        {"property dialog on a barcode, data included", UndoTypeCode::PropertyDialog, ObjectType::Barcode,
         on<CGBar>([](CGBar &b) {
             b.data = QStringLiteral("12345");
             b.barColor = 0x00FF00;
             b.size = 20;
             b.setPostalCode(QStringLiteral("9021"));
         })},
        {"line formatting", UndoTypeCode::LineFill8, ObjectType::Rectangle, on<CGBase>([](CGBase &e) {
             e.lineColor = 0x123456;
             e.lineWidth = 5;
             e.lineStyle = 3;
         })},
        {"fill formatting", UndoTypeCode::LineFill11, ObjectType::Oval, on<CGBase>([](CGBase &e) {
             e.fill = 0;
             e.fillColor = 0x00FF00;
         })},
        {"field binding of a text", UndoTypeCode::FieldBinding, ObjectType::Text, on<CGTxt>([](CGTxt &t) {
             t.fieldId = 3;
             t.text = QStringLiteral("bound value");
         })},
        {"field manager on a barcode", UndoTypeCode::FieldManager, ObjectType::Barcode, on<CGBar>([](CGBar &b) {
             b.fieldId = 2;
             b.data = QStringLiteral("ABC");
         })},
        {"grid line colour", UndoTypeCode::GridFormat14, ObjectType::Line, on<CGBase>([](CGBase &e) { e.lineColor = 0xFF; })},
        {"grid panel", UndoTypeCode::GridPanel, ObjectType::Rectangle, on<CGBase>([](CGBase &e) { e.panel = Panel::Black; })},
        {"image contrast", UndoTypeCode::ImageContrast, ObjectType::Image, on<CGImg>([](CGImg &i) { i.contrast = 40; })},
        {"image brightness", UndoTypeCode::ImageBrightness, ObjectType::Image, on<CGImg>([](CGImg &i) { i.brightness = -20; })},
        {"image grey", UndoTypeCode::ImageGrey, ObjectType::Image, on<CGImg>([](CGImg &i) { i.grey = 1; })},
        {"image auto effect", UndoTypeCode::ImageAutoEffect, ObjectType::Image, on<CGImg>([](CGImg &i) { i.autoEffect = 1; })},
        {"image alignment", UndoTypeCode::ImageAlign, ObjectType::Image, on<CGImg>([](CGImg &i) { i.alignment = 0x22; })},
        {"image scale", UndoTypeCode::ImageScale, ObjectType::Image, on<CGImg>([](CGImg &i) { i.scaleX = 5000; i.scaleY = 7000; })},
        {"image position", UndoTypeCode::ImagePosition, ObjectType::Image, on<CGImg>([](CGImg &i) {
             i.offsetX = 12;
             i.offsetY = -8;
             i.alignment = 0x34;
         })},
        {"image portrait", UndoTypeCode::ImagePortrait, ObjectType::Image, on<CGImg>([](CGImg &i) { i.findPortrait = 1; })},
        {"image zoom", UndoTypeCode::ImageZoom, ObjectType::Image, on<CGImg>([](CGImg &i) {
             i.zoomMethod = 3;
             i.scaleX = 20000;
             i.offsetX = 4;
         })},
        {"image flip", UndoTypeCode::ImageFlip, ObjectType::Image, on<CGImg>([](CGImg &i) { i.flipX = 1; })},
        {"image rotation", UndoTypeCode::ImageRotate, ObjectType::Image, on<CGImg>([](CGImg &i) { i.rotation = 270; })},
        {"image opacity", UndoTypeCode::ImageOpacity, ObjectType::Image, on<CGImg>([](CGImg &i) { i.opacity = 40; })},
        {"text font size", UndoTypeCode::Font38, ObjectType::Text, on<CGTxt>([](CGTxt &t) { t.fontSize = 40; })},
        {"barcode size by the font command", UndoTypeCode::Font39, ObjectType::Barcode, on<CGBar>([](CGBar &b) { b.size = 30; })},
        {"text style", UndoTypeCode::TextStyle, ObjectType::Text, on<CGTxt>([](CGTxt &t) { t.styleBits = TextStyle::Bold | TextStyle::Underline; })},
        {"text face", UndoTypeCode::TextFont, ObjectType::Text, on<CGTxt>([](CGTxt &t) { t.setFaceName(QStringLiteral("Courier New")); })},
        {"text margins", UndoTypeCode::TextMargins, ObjectType::Text, on<CGTxt>([](CGTxt &t) { t.marginLeft = 20; t.marginBottom = 1; })},
        {"text options", UndoTypeCode::TextOptions, ObjectType::Text, on<CGTxt>([](CGTxt &t) { t.textOptions = 5; })},
        {"text colour", UndoTypeCode::Color, ObjectType::Text, on<CGTxt>([](CGTxt &t) { t.textColor = 0xFF0000; })},
        {"bar colour by the colour command", UndoTypeCode::Color, ObjectType::Barcode, on<CGBar>([](CGBar &b) { b.barColor = 0xFF; })},
        {"text alignment", UndoTypeCode::TextAlign, ObjectType::Text, on<CGTxt>([](CGTxt &t) { t.alignment = 0x22; })},
        {"text content", UndoTypeCode::TextContent, ObjectType::Text, on<CGTxt>([](CGTxt &t) { t.text = QStringLiteral("other"); })},
        {"barcode format", UndoTypeCode::BarcodeFormat47, ObjectType::Barcode, on<CGBar>([](CGBar &b) {
             b.typeTag = BarcodeTag::fromBytes("QR\0\0\0\0\0\0");
             b.size = 8;
         })},
        {"barcode option", UndoTypeCode::BarcodeListOption, ObjectType::Barcode, on<CGBar>([](CGBar &b) { b.option1 = 7; })},
        {"barcode flags", UndoTypeCode::BarcodeFlags, ObjectType::Barcode, on<CGBar>([](CGBar &b) { b.flags ^= BarcodeFlag::ShowText | BarcodeFlag::FitToFrame; })},
        {"barcode colour", UndoTypeCode::BarcodeColor, ObjectType::Barcode, on<CGBar>([](CGBar &b) { b.barColor = 0x808080; })},
        {"barcode content with its frame", UndoTypeCode::BarcodeContent, ObjectType::Barcode, on<CGBar>([](CGBar &b) {
             b.data = QStringLiteral("HELLO");
             b.width = 400;
         })},
        {"barcode postal code", UndoTypeCode::BarcodePostalCode, ObjectType::Barcode, on<CGBar>([](CGBar &b) { b.setPostalCode(QStringLiteral("12345")); })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The steps of the previous case point to objects of the old design, so the history is
        // emptied along with it before new objects are made.
        state.reset();
        undo.ClearUndo();
        CWObj *obj = add(c.type);
        // A second object, selected but never edited. It is a rectangle even under image, text and
        // barcode codes, so the step also has to cope with an object its code means nothing to,
        // and the walk shows that this one is left as it was.
        CWObj *other = add(ObjectType::Rectangle, 0, Panel::Colour, RECT{300, 300, 400, 400});
        select({other, obj});
        walk(c.code, [&] { c.edit(obj); });
    }
}

// The image counterpart of the dialog steps above: undo takes back the contrast alone, while name,
// bytes and pixel size stay as edited. Those belong to the step for a new picture.
TEST_F(UndoRedo, PropertyDialogOnAnImageLeavesPictureSizeAndNameAsTheyAre)
{
    CWObj *obj = add(ObjectType::Image);
    auto &img = el<CGImg>(obj);
    img.raw = pngBytes(4, 3);
    img.setFileName(QStringLiteral("old.png"));
    img.Reprocess();
    select({obj});
    undo.SaveSelection(UndoTypeCode::PropertyDialog);
    img.contrast = 50;
    img.setFileName(QStringLiteral("new.png"));
    img.raw = pngBytes(8, 6, Qt::blue);
    img.pixelWidth = 640;
    img.pixelHeight = 480;
    img.Reprocess();
    // Read after Reprocess rather than taken as 640 and 480, as processing may set the pixel size
    // from the new bytes. What counts is that undo does not alter whatever stands here.
    const std::int32_t width = img.pixelWidth;
    const std::int32_t height = img.pixelHeight;
    undo.UndoRedo(CUndo::Undo);
    EXPECT_EQ(img.contrast, 0);
    EXPECT_EQ(img.pixelWidth, width);
    EXPECT_EQ(img.pixelHeight, height);
    EXPECT_EQ(img.fileName, QStringLiteral("new.png"));
    EXPECT_EQ(img.raw, pngBytes(8, 6, Qt::blue));
}

// A picture put in place of another comes back on undo, bytes and all, whatever it
// was loaded from.
TEST_F(UndoRedo, NewPictureUndoRestoresTheOldBytes)
{
    CWObj *obj = add(ObjectType::Image);
    auto &img = el<CGImg>(obj);
    img.raw = pngBytes(4, 3);
    img.Reprocess();
    select({obj});
    // Reprocess is part of the edit, so the fingerprint after it describes the new picture in its
    // processed state, and redo has to reach that state too.
    walk(UndoTypeCode::ImageNewPicture, [&] {
        img.raw = pngBytes(5, 5, Qt::green);
        img.Reprocess();
    });
    EXPECT_EQ(img.raw, pngBytes(4, 3));
}

TEST_F(UndoRedo, MovingTwiceInOneStepKeepsThePositionFromBeforeTheFirstMove)
{
    CWObj *obj = add(ObjectType::Rectangle);
    select({obj});
    undo.SaveSelection(UndoTypeCode::Move);
    el<CGBase>(obj).x = 50;
    // The leading 0 adds to the newest step instead of opening one, where the tests elsewhere pass
    // 1. The object is already in that step with x = 10, so the 50 it has now is not recorded:
    // undo goes from 90 straight to 10, and redo back to 90.
    undo.SaveUndo(0, UndoTypeCode::Move, obj, nullptr);
    el<CGBase>(obj).x = 90;
    ASSERT_EQ(undo.undoList().size(), 1u);
    EXPECT_EQ(undo.undoList().back()->items().size(), 1u);
    undo.UndoRedo(CUndo::Undo);
    EXPECT_EQ(el<CGBase>(obj).x, 10);
    undo.UndoRedo(CUndo::Redo);
    EXPECT_EQ(el<CGBase>(obj).x, 90);
}

TEST_F(UndoRedo, CreationAndDeletionToggleTheDeletedFlagAndTheSelection)
{
    CWObj *kept = add(ObjectType::Oval);
    // A created object is in its list from the start; undone, it stays there deleted.
    CWObj *pasted = add(ObjectType::Text);
    // Marked deleted before the first fingerprint, because that is how an undone creation leaves
    // it: present in its list and flagged. Were it added later, the lists would differ and no undo
    // could match.
    pasted->setDeleted(true);
    select({kept});
    const QByteArray before = fingerprint();
    pasted->setDeleted(false);
    // The selection handed over is the one from before the creation, with kept in it; undo has to
    // restore it, and redo has to select pasted again.
    undo.SaveUndo(1, UndoTypeCode::Create, pasted, &state.SelectionList);
    select({pasted});
    const QByteArray after = fingerprint();

    // A step changes its code as it crosses from one list to the other. Undoing the creation
    // leaves a Delete step in the redo list, and redoing that puts a Create step back in the undo
    // list.
    const std::vector<std::pair<int, int>> moves{{CUndo::Undo, UndoTypeCode::Delete},
                                                 {CUndo::Redo, UndoTypeCode::Create},
                                                 {CUndo::Undo, UndoTypeCode::Delete}};
    for (const auto &[direction, code] : moves) {
        SCOPED_TRACE(direction == CUndo::Undo ? "undo" : "redo");
        undo.UndoRedo(direction);
        const auto &list = direction == CUndo::Undo ? undo.redoList() : undo.undoList();
        EXPECT_EQ(list.back()->code(), code);
        EXPECT_EQ(pasted->isDeleted(), direction == CUndo::Undo);
        EXPECT_EQ(fingerprint(), direction == CUndo::Undo ? before : after);
    }

    // Cut: the object is deleted; undo brings it back selected.
    undo.UndoRedo(CUndo::Redo);
    // The redo just above left pasted in place, so the cut starts from a design with both objects
    // and picks the older one.
    select({kept});
    undo.SaveSelection(UndoTypeCode::Delete);
    kept->setDeleted(true);
    state.SelectionList.clear();
    undo.UndoRedo(CUndo::Undo);
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_EQ(state.SelectionList, std::vector<CWObj *>{kept});
}

// Two steps are saved without an edit between them, since availability depends on the steps in the
// lists and not on what they hold. An empty history makes UndoRedo return 0.
TEST_F(UndoRedo, CommandAvailabilityFollowsTheStateWord)
{
    CWObj *obj = add(ObjectType::Rectangle);
    select({obj});
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.UndoRedo(CUndo::Undo), 0);
    undo.SaveSelection(UndoTypeCode::Move);
    undo.SaveSelection(UndoTypeCode::Resize);

    struct Step {
        int direction;
        int state;
        bool canUndo;
        bool canRedo;
    };
    // With two steps, the first undo leaves one on each side, hence Both, and the second leaves
    // just redo. The two redos mirror this, ending at UndoOnly, after which a further redo returns
    // 0.
    const std::vector<Step> steps{
        {CUndo::Undo, CUndo::Both, true, true},
        {CUndo::Undo, CUndo::RedoOnly, false, true},
        {CUndo::Redo, CUndo::Both, true, true},
        {CUndo::Redo, CUndo::UndoOnly, true, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(undo.UndoRedo(steps[i].direction), 1);
        EXPECT_EQ(undo.stateWord(), steps[i].state);
        EXPECT_EQ(undo.canUndo(), steps[i].canUndo);
        EXPECT_EQ(undo.canRedo(), steps[i].canRedo);
    }
    EXPECT_EQ(undo.UndoRedo(CUndo::Redo), 0);

    // A new step after an undo throws the redo steps away.
    undo.UndoRedo(CUndo::Undo);
    // At this point one step is on each side. The new one makes two to undo and none to redo, so
    // the state word goes from Both to UndoOnly.
    undo.SaveSelection(UndoTypeCode::Rotate);
    EXPECT_TRUE(undo.redoList().empty());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.stateWord(), CUndo::UndoOnly);
}

TEST_F(UndoRedo, GroupingAddsToTheNewestStepAndNeedsOne)
{
    CWObj *obj = add(ObjectType::Image);
    undo.setGrouping(true);
    // With grouping on there must be a step to add to. The history is empty, so the call returns 0
    // and records nothing; in particular it does not open a step by itself.
    EXPECT_EQ(undo.SaveUndo(1, UndoTypeCode::Create, obj, nullptr), 0);
    EXPECT_TRUE(undo.undoList().empty());

    undo.setGrouping(false);
    undo.SaveUndo(1, UndoTypeCode::Create, obj, nullptr);
    undo.setGrouping(true);
    // Joins the Create step even though the first argument is 1. The count of steps stays 1 and
    // the step keeps the code it was opened with, so one undo covers both the creation and the
    // load.
    EXPECT_EQ(undo.SaveUndo(1, UndoTypeCode::ImageNewPicture, obj, nullptr), 1);
    el<CGImg>(obj).raw = QByteArrayLiteral("loaded");
    undo.setGrouping(false);
    ASSERT_EQ(undo.undoList().size(), 1u);
    EXPECT_EQ(undo.undoList().back()->code(), UndoTypeCode::Create);
    // Undoing the creation takes the new object away with its picture.
    undo.UndoRedo(CUndo::Undo);
    EXPECT_TRUE(obj->isDeleted());
}

TEST_F(UndoRedo, LayerOrderIsExchangedOnTheSideItWasRecordedOn)
{
    // The host's side is 1 while the step is saved and goes to 0 within the edit. If undo asked
    // the host for the side instead of the step, it would reorder side 0 and the walk would fail.
    host.side = 1;
    CWObj *a = add(ObjectType::Rectangle, 1);
    CWObj *b = add(ObjectType::Oval, 1);
    CWObj *c = add(ObjectType::Line, 1);
    select({b});
    auto &list = state.LayerObjectLists[1][0];
    // The last entry is the front: a, b, c becomes a, c, b, and the undo that closes the walk
    // gives a, b, c again.
    walk(UndoTypeCode::LayerOrder, [&] {
        // Bring b to the front.
        std::swap(list[1], list[2]);
        host.side = 0;
    });
    EXPECT_EQ(list[0].get(), a);
    EXPECT_EQ(list[1].get(), b);
    EXPECT_EQ(list[2].get(), c);

    // An object made after the order was saved stays in the list (it is undone by
    // its own step, not dropped by the order step).
    undo.UndoRedo(CUndo::Redo);
    // The redone order is a, c, b and d is appended to it. The saved order knows nothing of d, so
    // undo arranges the three it knows and keeps d behind them, at index 3.
    CWObj *d = add(ObjectType::Oval, 1);
    undo.UndoRedo(CUndo::Undo);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3].get(), d);
}

TEST_F(UndoRedo, PanelMoveTakesTheObjectToTheLayerOfItsPanel)
{
    CWObj *obj = add(ObjectType::Text);
    select({obj});
    walk(UndoTypeCode::PanelMove, [&] {
        auto &layers = state.LayerObjectLists[0];
        el<CGBase>(obj).panel = Panel::Overlay;
        // Ownership goes over to the other list and leaves an empty pointer behind, so the old
        // list is cleared; a null entry left there would be met by whatever runs through the
        // layer. This works because the text is the sole object in it.
        layers[1].push_back(std::move(layers[0][0]));
        layers[0].clear();
    });
    EXPECT_EQ(state.LayerObjectLists[0][0].size(), 1u);
    // The walk ended undone, so this one redo is enough to look at the moved state: the object has
    // to be in the overlay layer, and the same pointer, not a copy.
    undo.UndoRedo(CUndo::Redo);
    EXPECT_TRUE(state.LayerObjectLists[0][0].empty());
    ASSERT_EQ(state.LayerObjectLists[0][1].size(), 1u);
    EXPECT_EQ(state.LayerObjectLists[0][1][0].get(), obj);
}

TEST_F(UndoRedo, BackgroundColourIsExchangedOnTheSideItWasRecordedOn)
{
    host.side = 2;
    COLORREF &color = state.BackgroundObjectLists[2].color;
    const QByteArray before = fingerprint();
    // A background colour belongs to no object, so the object and selection are null and the old
    // colour goes in as the last argument. It is passed before the assignment below, while the
    // reference still shows the old value.
    undo.SaveUndo(1, UndoTypeCode::BackgroundColor, nullptr, nullptr, color);
    color = 0x00FF00;
    host.side = 0;
    undo.UndoRedo(CUndo::Undo);
    EXPECT_EQ(fingerprint(), before);
    // Side 0 is the current one during the undo and must keep its white.
    EXPECT_EQ(state.BackgroundObjectLists[0].color, 0xFFFFFFu);
    undo.UndoRedo(CUndo::Redo);
    EXPECT_EQ(color, 0x00FF00u);
}

namespace {

// A background image on a side, as the background command leaves it.
CWObj *putBackground(DesignState &state, int side)
{
    // The frame is the full card, 1012 by 636, whatever card size the test sets in the host.
    OwnedPtr<CWObj> obj = CreateCardObject(side, Panel::Colour, 0, ObjectType::Image, RECT{0, 0, 1012, 636},
                                           LineSettings{}, FillSettings{});
    auto &img = static_cast<CGImg &>(*obj->element());
    img.background = 1;
    img.raw = pngBytes(6, 4);
    img.Reprocess();
    img.setFileName(QStringLiteral("bg.png"));
    CWObj *raw = obj.get();
    state.BackgroundObjectLists[size_t(side)].objects.push_back(std::move(obj));
    // current is a plain pointer to an object that the list beside it owns, so the two have to be
    // set and emptied together.
    state.BackgroundObjectLists[size_t(side)].current = raw;
    return raw;
}

} // namespace

TEST_F(UndoRedo, UndoingABackgroundImageTakesItOffAndRedoPutsTheSameObjectBack)
{
    host.side = 1;
    host.backgroundMode[1] = true;
    // Taken before the image exists and with nothing selected; after both undos the design has to
    // come back to exactly this, without a trace of the image.
    const QByteArray before = fingerprint();
    CWObj *bg = putBackground(state, 1);
    undo.SaveUndo(1, UndoTypeCode::BackgroundImageAdd, bg, nullptr);
    // A newer step refers to the background image.
    select({bg});
    undo.SaveSelection(UndoTypeCode::ImageContrast);
    el<CGImg>(bg).contrast = 30;
    const QByteArray after = fingerprint();

    // The contrast step is undone first, then the add step, which takes the image out of the
    // design. The contrast step now sits in the redo list and still refers to the image, so the
    // object has to live on outside the lists.
    undo.UndoRedo(CUndo::Undo);
    undo.UndoRedo(CUndo::Undo);
    EXPECT_FALSE(host.backgroundMode[1]) << "background editing is left";
    EXPECT_TRUE(state.BackgroundObjectLists[1].objects.empty());
    EXPECT_EQ(state.BackgroundObjectLists[1].current, nullptr);
    EXPECT_EQ(fingerprint(), before);

    // Hidden in between, so that the check below shows that redo turns the background on again.
    host.backgroundVisible[1] = false;
    undo.UndoRedo(CUndo::Redo);
    undo.UndoRedo(CUndo::Redo);
    ASSERT_EQ(state.BackgroundObjectLists[1].objects.size(), 1u);
    EXPECT_EQ(state.BackgroundObjectLists[1].objects[0].get(), bg);
    EXPECT_TRUE(host.backgroundVisible[1]);
    // The selection counts in the fingerprint, so it is set by hand to what it was when after was
    // taken; the comparison then rests on the objects and not on how redo selects.
    state.SelectionList.clear();
    select({bg});
    EXPECT_EQ(fingerprint(), after);
}

TEST_F(UndoRedo, UndoingTheRemovalOfABackgroundImagePutsItBackOnItsSide)
{
    host.side = 0;
    host.panel = Panel::Black;
    // Larger than the frame the image is made with. Undo puts the image back fitted to the card as
    // it is then, so width and height become 1040 and 664, while contrast, bytes and name are
    // those it was removed with.
    host.card = SIZE{1040, 664};
    CWObj *bg = putBackground(state, 0);
    el<CGImg>(bg).contrast = 12;
    undo.SaveUndo(1, UndoTypeCode::BackgroundImageRemove, bg, nullptr);
    // The view then empties the side's entry: the step already holds the image.
    state.BackgroundObjectLists[0].current = nullptr;
    state.BackgroundObjectLists[0].objects.clear();

    undo.UndoRedo(CUndo::Undo);
    ASSERT_EQ(state.BackgroundObjectLists[0].objects.size(), 1u);
    CWObj *back = state.BackgroundObjectLists[0].objects[0].get();
    EXPECT_EQ(back, bg);
    EXPECT_EQ(state.BackgroundObjectLists[0].current, back);
    const auto &img = el<CGImg>(back);
    EXPECT_EQ(img.background, 1);
    EXPECT_EQ(img.contrast, 12);
    EXPECT_EQ(img.raw, pngBytes(6, 4));
    EXPECT_EQ(img.fileName, QStringLiteral("bg.png"));
    EXPECT_EQ(img.width, 1040);
    EXPECT_EQ(img.height, 664);
    EXPECT_TRUE(host.backgroundVisible[0]);
    // As with creation and deletion, the code turns round: undoing a removal leaves an add step
    // for redo, and its item refers to the returned image.
    EXPECT_EQ(undo.redoList().back()->code(), UndoTypeCode::BackgroundImageAdd);
    EXPECT_EQ(undo.redoList().back()->items().front().object, back);

    undo.UndoRedo(CUndo::Redo);
    EXPECT_TRUE(state.BackgroundObjectLists[0].objects.empty());
}

// Deleted objects leave the saved file; those the steps refer to stay where they stood,
// and undo brings them back there.
TEST_F(UndoRedo, ObjectsDeletedBeforeASaveComeBackToTheirPlace)
{
    CWObj *a = add(ObjectType::Rectangle);
    CWObj *b = add(ObjectType::Text);
    CWObj *c = add(ObjectType::Oval);
    select({b});
    undo.SaveSelection(UndoTypeCode::Delete);
    b->setDeleted(true);
    state.SelectionList.clear();
    // The deleted object is still in its list here, at index 1. The fingerprint after the save has
    // to be equal, so taking it out for the file must be followed by putting it back.
    const QByteArray deleted = fingerprint();

    save();
    EXPECT_EQ(fingerprint(), deleted);

    undo.UndoRedo(CUndo::Undo);
    auto &list = state.LayerObjectLists[0][0];
    // If the save had moved b to the end, the order would be a, c, b, and undoing the deletion
    // would change the stacking.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].get(), a);
    EXPECT_EQ(list[1].get(), b);
    EXPECT_EQ(list[2].get(), c);
    EXPECT_FALSE(b->isDeleted());
    undo.UndoRedo(CUndo::Redo);
    EXPECT_EQ(fingerprint(), deleted);
}

TEST_F(UndoRedo, DeletedObjectsNoStepRefersToGoAtTheNextSave)
{
    CWObj *a = add(ObjectType::Rectangle);
    CWObj *oval = add(ObjectType::Oval);
    auto &list = state.LayerObjectLists[0][0];
    select({a});
    // A creation step for an object that already stands in the list; undoing it flags the object
    // and moves the step to the redo side, which also counts as referring to it.
    undo.SaveUndo(1, UndoTypeCode::Create, a, &state.SelectionList);
    undo.UndoRedo(CUndo::Undo);
    ASSERT_TRUE(a->isDeleted());
    // Deleted with no step to bring it back.
    oval->setDeleted(true);

    // The undone creation stays for its redo step; the oval goes.
    save();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].get(), a);

    // A new step throws the redo step away: the next save drops the object too.
    CWObj *c = add(ObjectType::Line);
    select({c});
    // The list goes from a and the line to the line alone: saving the move empties the redo list,
    // nothing refers to a any longer, and the save that follows destroys it. The pointer a is just
    // compared before that save and not used after it.
    undo.SaveSelection(UndoTypeCode::Move);
    EXPECT_FALSE(undo.RefersTo(a));
    save();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].get(), c);

    undo.ClearUndo();
    EXPECT_TRUE(undo.undoList().empty());
    EXPECT_TRUE(undo.redoList().empty());
    EXPECT_FALSE(undo.canUndo());
}

// Objects a panel command took from their layers come back where they stood, in
// whatever order they were selected; redo puts them at the front of their new layer
// in the order the command gave them.
TEST_F(UndoRedo, PanelMovesKeepTheStackingOrderBothWays)
{
    constexpr int C = Panel::Colour, B = Panel::Black, O = Panel::Overlay, F = Panel::Fluorescent;
    struct Case {
        const char *name;
        std::vector<int> panels; // the objects, each appended to its panel's layer
        std::vector<int> moved;  // the selection, as indexes into the objects
        int panel;
    };
    // Colour and Black share one layer, Overlay and Fluorescent have one each. Order matters when
    // neighbours return to their old indexes: with 1 and 2 taken from 0, 1, 2, 3, putting 2 at
    // index 2 of [0, 3] first gives [0, 3, 2], and 1 at index 1 then gives [0, 1, 3, 2]. In the
    // last case 0 changes its panel and 1 already has it, both within their layer, while 3 comes
    // over from Overlay.
    const std::vector<Case> cases{
        {"one from the middle of its layer", {C, C, C, O, O}, {1}, O},
        {"two adjacent", {C, C, C, C}, {1, 2}, O},
        {"two adjacent, the front one selected first", {C, C, C, C}, {2, 1}, F},
        {"three apart", {C, C, C, C, C, C}, {4, 0, 2}, O},
        {"a whole layer", {O, O, C}, {1, 0}, B},
        {"from two layers at once", {C, C, C, F, F, O}, {3, 1, 0, 4}, O},
        {"one stays in its layer, one leaves another", {C, B, C, O, O}, {3, 0, 1}, B},
    };
    // Lists the addresses layer by layer, which tells whether the very same objects stand in the
    // same places; the fingerprint beside it covers their contents.
    const auto order = [this] {
        std::vector<std::vector<CWObj *>> out;
        for (const CardObjectList &list : state.LayerObjectLists[0]) {
            out.emplace_back();
            for (const auto &o : list)
                out.back().push_back(o.get());
        }
        return out;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before the lists are, so no step is left with the address of a destroyed object.
        undo.ClearUndo();
        for (CardObjectList &list : state.LayerObjectLists[0])
            list.clear();
        std::vector<CWObj *> objects;
        // The types run through in turn, so neighbours differ and a swap shows in the fingerprint
        // as well. Each object goes to its panel's layer, so an index here is not an index in a
        // layer.
        for (size_t i = 0; i < c.panels.size(); ++i)
            objects.push_back(add(int(i) % ObjectType::Count, 0, c.panels[i]));
        std::vector<CWObj *> selection;
        for (int i : c.moved)
            selection.push_back(objects[size_t(i)]);
        const auto before = order();
        const QByteArray beforeBytes = fingerprint();

        // Records its own step, unlike the edits above, so no SaveSelection comes before it.
        MoveObjectsToPanel(undo, state, 0, selection, c.panel);
        const auto after = order();
        const QByteArray afterBytes = fingerprint();
        ASSERT_NE(after, before);
        // A second round catches positions that are right once but are stored wrongly when the
        // step is exchanged.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(undo.UndoRedo(CUndo::Undo), 1);
            EXPECT_EQ(order(), before) << "undo " << round;
            EXPECT_EQ(fingerprint(), beforeBytes) << "undo " << round;
            ASSERT_EQ(undo.UndoRedo(CUndo::Redo), 1);
            EXPECT_EQ(order(), after) << "redo " << round;
            EXPECT_EQ(fingerprint(), afterBytes) << "redo " << round;
        }
    }
}

namespace {

// Gives an empty string if the file can't be opened or is written short, which the caller asserts
// on. The file is flushed and closed as the local QFile goes out of scope, so the returned path
// can be read at once.
QString writePicture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

// Undoing a picture load used to bring back the bytes but leave the new file name and
// path, and undoing the first load left the picture on show with its pixel size.
TEST_F(UndoRedo, PictureLoadUndoneBringsBackNameAndPathOrNoPictureAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = writePicture(dir, QStringLiteral("first.png"), pngBytes(4, 3));
    const QString second = writePicture(dir, QStringLiteral("second.png"), pngBytes(6, 5, Qt::blue));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    CWObj *obj = add(ObjectType::Image);
    auto &img = el<CGImg>(obj);
    select({obj});
    struct Load {
        const char *name;
        QString path;
    };
    // The second load starts from the state the first one was redone to, so the pair covers undo
    // to an empty image and undo to another picture with the same object and history.
    const Load loads[] = {{"first picture into an empty image", first}, {"another picture over it", second}};
    for (const Load &load : loads) {
        SCOPED_TRACE(load.name);
        // Copied before the load. For the first round this means no picture, no bytes and empty
        // strings, and undo has to restore those as faithfully as a real picture.
        const bool hadPicture = img.hasPicture();
        const QByteArray raw = img.raw;
        const QString name = img.fileName;
        const QString path = img.sourcePath;
        const std::int32_t pixels = img.pixelWidth;
        undo.SaveSelection(UndoTypeCode::ImageNewPicture);
        ASSERT_TRUE(img.LoadFile(load.path));
        const QByteArray loadedRaw = img.raw;
        const QString loadedName = img.fileName;
        const std::int32_t loadedPixels = img.pixelWidth;

        undo.UndoRedo(CUndo::Undo);
        EXPECT_EQ(img.hasPicture(), hadPicture);
        EXPECT_EQ(img.raw, raw);
        EXPECT_EQ(img.fileName, name);
        EXPECT_EQ(img.sourcePath, path);
        EXPECT_EQ(img.pixelWidth, pixels);

        undo.UndoRedo(CUndo::Redo);
        EXPECT_TRUE(img.hasPicture());
        EXPECT_EQ(img.raw, loadedRaw);
        EXPECT_EQ(img.fileName, loadedName);
        // The name and the path are separate fields, and redo must bring back both along with the
        // bytes.
        EXPECT_EQ(img.sourcePath, load.path);
        EXPECT_EQ(img.pixelWidth, loadedPixels);
    }
}

// An image without a picture ignored panel, rotation and zoom changes, and kept them
// pending: the next picture then took a zoom that an undo had already taken back.
TEST_F(UndoRedo, ImageWithoutPictureTakesChangesAndKeepsNothingPending)
{
    CWObj *obj = add(ObjectType::Image);
    auto &img = el<CGImg>(obj);
    ASSERT_FALSE(img.hasPicture());

    // With nothing to process, each setter still has to store its value and leave no pending bit,
    // or the change would be applied a second time when a picture arrives.
    img.SetPanel(Panel::Black);
    EXPECT_EQ(img.panel, Panel::Black);
    img.SetRotation(90, true);
    EXPECT_EQ(img.rotation, 90);
    EXPECT_EQ(img.pending().bits, 0);

    select({obj});
    undo.SaveSelection(UndoTypeCode::ImageZoom);
    img.SetZoom(ZoomMethod::User, 5000, 6000, true);
    EXPECT_EQ(img.zoomMethod, ZoomMethod::User);
    EXPECT_EQ(img.scaleX, 5000);
    EXPECT_EQ(img.scaleY, 6000);
    EXPECT_EQ(img.pending().bits, 0);

    undo.UndoRedo(CUndo::Undo);
    EXPECT_NE(img.zoomMethod, ZoomMethod::User);
    // The test of what was left behind: the zoom of 5000 by 6000 has been undone, so a picture
    // loaded now has to come in under the earlier zoom method.
    ASSERT_TRUE(img.LoadFromMemory(pngBytes(40, 20)));
    img.Reprocess();
    EXPECT_NE(img.zoomMethod, ZoomMethod::User) << "a zoom taken back came in with the picture";
    EXPECT_NE(img.scaleY, 6000);
}

// Undoing a binding change used to rebuild the content from the field's value of now:
// an image whose field names a missing file lost its picture.
TEST_F(UndoRedo, UndoneBindingBringsBackTheContentItExchanged)
{
    // The field's value names a file that does not exist. Content rebuilt from the field would be
    // an image without a picture, or a text and a barcode showing the path, so it can't be
    // mistaken for the stored content.
    OwnedPtr<CGFld> field = createOwned<CGFld>(3, QStringLiteral("Photo"), QStringLiteral("/nowhere/gone.png"));
    FieldList::add(state, std::move(field));
    struct Case {
        const char *name;
        int type;
        std::function<void(CWObj *)> bind;      // bound to field 3 with its stored content
        std::function<bool(CWObj *)> hasStored; // that content is there
        std::function<void(CWObj *)> unbind;
    };
    // The image loses just its field number, while text and barcode also get new content, so the
    // undo has to return the number and the words together.
    const std::vector<Case> cases{
        {"image", ObjectType::Image,
         on<CGImg>([](CGImg &i) {
             i.LoadFromMemory(pngBytes(4, 3));
             i.Reprocess();
             i.fieldId = 3;
         }),
         [](CWObj *o) { return el<CGImg>(o).raw == pngBytes(4, 3) && el<CGImg>(o).hasPicture(); },
         on<CGImg>([](CGImg &i) { i.fieldId = -1; })},
        {"text", ObjectType::Text, on<CGTxt>([](CGTxt &t) { t.text = QStringLiteral("stored"); t.fieldId = 3; }),
         [](CWObj *o) { return el<CGTxt>(o).text == QStringLiteral("stored"); },
         on<CGTxt>([](CGTxt &t) { t.fieldId = -1; t.text = QStringLiteral("typed"); })},
        {"barcode", ObjectType::Barcode, on<CGBar>([](CGBar &b) { b.data = QStringLiteral("STORED"); b.fieldId = 3; }),
         [](CWObj *o) { return el<CGBar>(o).data == QStringLiteral("STORED"); },
         on<CGBar>([](CGBar &b) { b.fieldId = -1; b.data = QStringLiteral("TYPED"); })},
    };
    // Both codes exchange a binding and must behave alike. The design is not reset between cases,
    // as the field was added to it once above; earlier objects stay in the layer, and the new
    // selection keeps them out of the step.
    for (const int code : {int(UndoTypeCode::FieldBinding), int(UndoTypeCode::FieldManager)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, code %2").arg(QLatin1String(c.name)).arg(code).toStdString());
            undo.ClearUndo();
            CWObj *obj = add(c.type);
            c.bind(obj);
            select({obj});
            undo.SaveSelection(code);
            c.unbind(obj);
            undo.UndoRedo(CUndo::Undo);
            EXPECT_EQ(obj->boundFieldId(), 3);
            EXPECT_TRUE(c.hasStored(obj));
        }
    }
}

// The view used to destroy a background image it removed while steps still held its
// address; a new object could take that address, and undo then brought back a fresh
// copy, rewrote the other steps to it and left a destroyed object selected. The step
// owns the removed image now: the very object comes back.
TEST_F(UndoRedo, RemovedBackgroundImageComesBackWhateverTookItsAddress)
{
    host.side = 0;
    CWObj *bg = putBackground(state, 0);
    select({bg});
    undo.SaveSelection(UndoTypeCode::ImageContrast);
    el<CGImg>(bg).contrast = 20;
    // Taken with contrast 20, the state the image is removed in; its later return is measured
    // against these bytes.
    const QByteArray withContrast = stored(*bg, state);
    // Saving the step is itself the removal: the image leaves the side's list, the current pointer
    // and the selection, and the step becomes its owner. In between there is no moment at which
    // nobody owns it.
    undo.SaveUndo(1, UndoTypeCode::BackgroundImageRemove, bg, &state.SelectionList);
    EXPECT_TRUE(state.BackgroundObjectLists[0].objects.empty());
    EXPECT_EQ(state.BackgroundObjectLists[0].current, nullptr);
    EXPECT_TRUE(state.SelectionList.empty());
    // The view then destroys what is left on the side: nothing.
    state.BackgroundObjectLists[0].objects.clear();

    // New objects of the same kind, the likeliest to be given a freed block.
    std::vector<CWObj *> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.push_back(add(ObjectType::Image, 0, Panel::Colour, RECT{400 + i, 10, 500 + i, 110}));
    select({fresh.back()});
    undo.SaveSelection(UndoTypeCode::Move);
    el<CGBase>(fresh.back()).x += 30;

    // Three steps stand in the list: contrast, removal, move. The first undo takes back the move
    // of the last new object, from 437 to 407, and the second returns the background image.
    undo.UndoRedo(CUndo::Undo);
    undo.UndoRedo(CUndo::Undo);
    ASSERT_EQ(state.BackgroundObjectLists[0].objects.size(), 1u);
    EXPECT_EQ(state.BackgroundObjectLists[0].objects[0].get(), bg);
    EXPECT_EQ(state.BackgroundObjectLists[0].current, bg);
    EXPECT_EQ(stored(*bg, state), withContrast);
    const auto &list = state.LayerObjectLists[0][0];
    ASSERT_EQ(list.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(list[i].get(), fresh[i]);
        EXPECT_EQ(el<CGBase>(fresh[i]).x, 400 + int(i));
    }
    // The addresses are compared without being followed, so a stale pointer would fail the check
    // instead of being read.
    for (CWObj *o : state.SelectionList)
        EXPECT_TRUE(o == bg || std::find(fresh.begin(), fresh.end(), o) != fresh.end()) << "a destroyed object is selected";

    // The step from before the removal still has to act on the same object, taking the contrast
    // from 20 back to 0.
    undo.UndoRedo(CUndo::Undo);
    EXPECT_EQ(el<CGImg>(bg).contrast, 0);
    // Every step again, then a new design: nothing refers to a destroyed object.
    while (undo.UndoRedo(CUndo::Redo)) {
    }
    EXPECT_TRUE(state.BackgroundObjectLists[0].objects.empty());
    // Redoing it all removes the background once more and moves the last object again: 400 + 7 +
    // 30 = 437.
    EXPECT_EQ(el<CGBase>(fresh.back()).x, 437);
    // The history is cleared while the design still stands; the step that owns the removed image
    // goes first, then the objects in the lists.
    undo.ClearUndo();
    state.reset();
}
