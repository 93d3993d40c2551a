#include "DesignFixture.h"

#include "document/editing/CUndo.h"

#include <functional>

namespace {

class UndoRedo : public DesignFixture
{
protected:
    CUndo undo{&state, &host};

    // Records the selection under code, edits, then walks undo, redo, undo and checks
    // the design against its state before and after the edit each time.
    void walk(int code, const std::function<void()> &edit)
    {
        const QByteArray before = fingerprint();
        undo.SaveSelection(code);
        edit();
        const QByteArray after = fingerprint();
        ASSERT_NE(before, after) << "the edit changed nothing";
        ASSERT_EQ(undo.UndoRedo(CUndo::Undo), 1);
        EXPECT_EQ(fingerprint(), before) << "after undo";
        ASSERT_EQ(undo.UndoRedo(CUndo::Redo), 1);
        EXPECT_EQ(fingerprint(), after) << "after redo";
        ASSERT_EQ(undo.UndoRedo(CUndo::Undo), 1);
        EXPECT_EQ(fingerprint(), before) << "after the second undo";
    }
};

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
        state.reset();
        undo.ClearUndo();
        CWObj *obj = add(c.type);
        CWObj *other = add(ObjectType::Rectangle, 0, Panel::Colour, RECT{300, 300, 400, 400});
        select({other, obj});
        walk(c.code, [&] { c.edit(obj); });
    }
}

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
    pasted->setDeleted(true);
    select({kept});
    const QByteArray before = fingerprint();
    pasted->setDeleted(false);
    undo.SaveUndo(1, UndoTypeCode::Create, pasted, &state.SelectionList);
    select({pasted});
    const QByteArray after = fingerprint();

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
    select({kept});
    undo.SaveSelection(UndoTypeCode::Delete);
    kept->setDeleted(true);
    state.SelectionList.clear();
    undo.UndoRedo(CUndo::Undo);
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_EQ(state.SelectionList, std::vector<CWObj *>{kept});
}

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
    undo.SaveSelection(UndoTypeCode::Rotate);
    EXPECT_TRUE(undo.redoList().empty());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.stateWord(), CUndo::UndoOnly);
}

TEST_F(UndoRedo, GroupingAddsToTheNewestStepAndNeedsOne)
{
    CWObj *obj = add(ObjectType::Image);
    undo.setGrouping(true);
    EXPECT_EQ(undo.SaveUndo(1, UndoTypeCode::Create, obj, nullptr), 0);
    EXPECT_TRUE(undo.undoList().empty());

    undo.setGrouping(false);
    undo.SaveUndo(1, UndoTypeCode::Create, obj, nullptr);
    undo.setGrouping(true);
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
    host.side = 1;
    CWObj *a = add(ObjectType::Rectangle, 1);
    CWObj *b = add(ObjectType::Oval, 1);
    CWObj *c = add(ObjectType::Line, 1);
    select({b});
    auto &list = state.LayerObjectLists[1][0];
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
        layers[1].push_back(std::move(layers[0][0]));
        layers[0].clear();
    });
    EXPECT_EQ(state.LayerObjectLists[0][0].size(), 1u);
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
    undo.SaveUndo(1, UndoTypeCode::BackgroundColor, nullptr, nullptr, color);
    color = 0x00FF00;
    host.side = 0;
    undo.UndoRedo(CUndo::Undo);
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(state.BackgroundObjectLists[0].color, 0xFFFFFFu);
    undo.UndoRedo(CUndo::Redo);
    EXPECT_EQ(color, 0x00FF00u);
}

namespace {

// A background image on a side, as the background command leaves it.
CWObj *putBackground(DesignState &state, int side)
{
    OwnedPtr<CWObj> obj = CreateCardObject(side, Panel::Colour, 0, ObjectType::Image, RECT{0, 0, 1012, 636},
                                           LineSettings{}, FillSettings{});
    auto &img = static_cast<CGImg &>(*obj->element());
    img.background = 1;
    img.raw = pngBytes(6, 4);
    img.Reprocess();
    img.setFileName(QStringLiteral("bg.png"));
    CWObj *raw = obj.get();
    state.BackgroundObjectLists[size_t(side)].objects.push_back(std::move(obj));
    state.BackgroundObjectLists[size_t(side)].current = raw;
    return raw;
}

} // namespace

TEST_F(UndoRedo, UndoingABackgroundImageTakesItOffAndRedoPutsTheSameObjectBack)
{
    host.side = 1;
    host.backgroundMode[1] = true;
    const QByteArray before = fingerprint();
    CWObj *bg = putBackground(state, 1);
    undo.SaveUndo(1, UndoTypeCode::BackgroundImageAdd, bg, nullptr);
    // A newer step refers to the background image.
    select({bg});
    undo.SaveSelection(UndoTypeCode::ImageContrast);
    el<CGImg>(bg).contrast = 30;
    const QByteArray after = fingerprint();

    undo.UndoRedo(CUndo::Undo);
    undo.UndoRedo(CUndo::Undo);
    EXPECT_FALSE(host.backgroundMode[1]) << "background editing is left";
    EXPECT_TRUE(state.BackgroundObjectLists[1].objects.empty());
    EXPECT_EQ(state.BackgroundObjectLists[1].current, nullptr);
    EXPECT_EQ(fingerprint(), before);

    host.backgroundVisible[1] = false;
    undo.UndoRedo(CUndo::Redo);
    undo.UndoRedo(CUndo::Redo);
    ASSERT_EQ(state.BackgroundObjectLists[1].objects.size(), 1u);
    EXPECT_EQ(state.BackgroundObjectLists[1].objects[0].get(), bg);
    EXPECT_TRUE(host.backgroundVisible[1]);
    state.SelectionList.clear();
    select({bg});
    EXPECT_EQ(fingerprint(), after);
}

TEST_F(UndoRedo, UndoingTheRemovalOfABackgroundImageMakesItAgainFromItsCopy)
{
    host.side = 0;
    host.panel = Panel::Black;
    host.card = SIZE{1040, 664};
    CWObj *bg = putBackground(state, 0);
    el<CGImg>(bg).contrast = 12;
    undo.SaveUndo(1, UndoTypeCode::BackgroundImageRemove, bg, nullptr);
    // The view destroys the object it removes.
    state.BackgroundObjectLists[0].current = nullptr;
    state.BackgroundObjectLists[0].objects.clear();

    undo.UndoRedo(CUndo::Undo);
    ASSERT_EQ(state.BackgroundObjectLists[0].objects.size(), 1u);
    CWObj *back = state.BackgroundObjectLists[0].objects[0].get();
    EXPECT_EQ(state.BackgroundObjectLists[0].current, back);
    const auto &img = el<CGImg>(back);
    EXPECT_EQ(img.background, 1);
    EXPECT_EQ(img.contrast, 12);
    EXPECT_EQ(img.raw, pngBytes(6, 4));
    EXPECT_EQ(img.fileName, QStringLiteral("bg.png"));
    EXPECT_EQ(img.width, 1040);
    EXPECT_EQ(img.height, 664);
    EXPECT_TRUE(host.backgroundVisible[0]);
    EXPECT_EQ(undo.redoList().back()->code(), UndoTypeCode::BackgroundImageAdd);
    EXPECT_EQ(undo.redoList().back()->items().front().object, back);

    undo.UndoRedo(CUndo::Redo);
    EXPECT_TRUE(state.BackgroundObjectLists[0].objects.empty());
}

// Deleted objects leave the lists when the design is saved; the steps that refer to
// them keep them, and undo brings them back into their list.
TEST_F(UndoRedo, ObjectsPurgedAtSaveComeBackToTheirList)
{
    CWObj *a = add(ObjectType::Rectangle);
    CWObj *b = add(ObjectType::Text);
    CWObj *c = add(ObjectType::Oval);
    select({b});
    undo.SaveSelection(UndoTypeCode::Delete);
    b->setDeleted(true);
    state.SelectionList.clear();
    const QByteArray deleted = fingerprint();

    // What saving does with the deleted object.
    auto &list = state.LayerObjectLists[0][0];
    OwnedPtr<CWObj> purged = std::move(list[1]);
    list.erase(list.begin() + 1);
    undo.TakePurgedObject(std::move(purged), 0, 0, 1);
    EXPECT_EQ(undo.keptObjectCount(), 1);

    undo.UndoRedo(CUndo::Undo);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].get(), a);
    EXPECT_EQ(list[1].get(), b);
    EXPECT_EQ(list[2].get(), c);
    EXPECT_FALSE(b->isDeleted());
    EXPECT_EQ(undo.keptObjectCount(), 0);
    undo.UndoRedo(CUndo::Redo);
    EXPECT_EQ(fingerprint(), deleted);
}

TEST_F(UndoRedo, PurgedObjectsNoStepRefersToAreDestroyed)
{
    CWObj *a = add(ObjectType::Rectangle);
    add(ObjectType::Oval);
    auto &list = state.LayerObjectLists[0][0];
    select({a});
    undo.SaveUndo(1, UndoTypeCode::Create, a, &state.SelectionList);
    undo.UndoRedo(CUndo::Undo);
    ASSERT_TRUE(a->isDeleted());

    // Saving drops both: the oval no step knows, the undone creation a redo step knows.
    OwnedPtr<CWObj> oval = std::move(list[1]);
    OwnedPtr<CWObj> created = std::move(list[0]);
    list.clear();
    undo.TakePurgedObject(std::move(oval), 0, 0, 1);
    EXPECT_EQ(undo.keptObjectCount(), 0);
    undo.TakePurgedObject(std::move(created), 0, 0, 0);
    EXPECT_EQ(undo.keptObjectCount(), 1);

    // A new step throws the redo step away, and the object with it.
    CWObj *c = add(ObjectType::Line);
    select({c});
    undo.SaveSelection(UndoTypeCode::Move);
    EXPECT_EQ(undo.keptObjectCount(), 0);

    undo.ClearUndo();
    EXPECT_TRUE(undo.undoList().empty());
    EXPECT_TRUE(undo.redoList().empty());
    EXPECT_FALSE(undo.canUndo());
}
