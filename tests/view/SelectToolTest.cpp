// The select tool driven by mouse and keys on the offscreen view: moves with the dead
// zone and the axis lock, copy-drags, resizing several objects, the corner radius,
// picture pans, nudges, Escape, rubber bands, groups, background editing, the right
// button, and gestures on what cannot be edited. Each gesture is compared with the
// design before it, after undo and after redo.

#include "GestureFixture.h"
#include "PictureBytes.h"
#include "WidgetShot.h"

#include "document/CGImg.h"
#include "document/CGRRect.h"
#include "document/CGTrack.h"
#include "document/CGTxt.h"

#include <QImage>

#include <functional>

namespace {

// Drives the select tool with mouse and key events and checks what each gesture does to frames,
// selection and undo list. During a move a twin shows the new place, and the object itself changes
// only on release, as one step. Tests with a table of cases set the selection anew for each case
// and empty the undo list where a case may add a step. The last object in the selection is the
// primary one: its handles are dragged and the other selected objects follow.
class SelectToolTest : public GestureFixture
{
protected:
    // Where a selected object's handle of that code is.
    static POINT handleAt(CWObj *obj, std::uint32_t code)
    {
        const CGTrackBar &bar = obj->track().handle(CGTrack::HandleIndexFromCode(code));
        return POINT{bar.x, bar.y};
    }
    // An image with a picture, fitted to its frame.
    CWObj *addImage(const RECT &r)
    {
        CWObj *obj = add(ObjectType::Image, r);
        auto *img = static_cast<CGImg *>(obj->element());
        img->LoadFromMemory(pngBytes(200, 100, Qt::darkCyan));
        img->Reprocess();
        return obj;
    }
};

TEST_F(SelectToolTest, MovesWaitForTheDeadZoneAndShiftLocksOneAxis)
{
    start();
    CWObj *box = add(ObjectType::Rectangle, RECT{100, 100, 200, 180});
    struct Case {
        const char *name;
        POINT by;
        Qt::KeyboardModifiers modifiers;
        POINT moved;
    };
    // The dead zone ends at 8 units, and a move that leaves it counts in full: 8 units of mouse
    // move the box by 8, not by 0. With Shift the longer way wins and the other axis is dropped,
    // so (30, 10) becomes (30, 0).
    const Case cases[] = {
        {"7 units in both axes stay in the dead zone", {7, -7}, {}, {0, 0}},
        {"8 units move", {8, 0}, {}, {8, 0}},
        {"Shift (30, 10) moves across", {30, 10}, Qt::ShiftModifier, {30, 0}},
        {"Shift (10, 30) moves down", {10, 30}, Qt::ShiftModifier, {0, 30}},
        {"Shift (20, 20): a tie moves across", {20, 20}, Qt::ShiftModifier, {20, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select({box});
        undo().ClearUndo();
        const QByteArray before = fingerprint();
        // The box is not put back between cases, so its frame is read anew. The earlier moves add
        // up to at most 38 across and 30 down, which puts its corner at (138, 130), so the grab
        // point (150, 140) still lies inside it.
        const RECT was = frameOf(box);
        const POINT from{150, 140};
        drag(from, POINT{from.x + c.by.x, from.y + c.by.y}, c.modifiers);
        const RECT now = frameOf(box);
        EXPECT_EQ(now.left - was.left, c.moved.x);
        EXPECT_EQ(now.top - was.top, c.moved.y);
        EXPECT_EQ(now.right - now.left, was.right - was.left);
        if (c.moved.x == 0 && c.moved.y == 0) {
            EXPECT_TRUE(undo().undoList().empty()) << "nothing moved: no step";
            EXPECT_EQ(fingerprint(), before);
            EXPECT_FALSE(model().isModified());
        } else {
            EXPECT_EQ(undo().undoList().size(), 1u);
            EXPECT_TRUE(model().isModified());
            expectUndoRedo(before, fingerprint());
        }
        // Cleared so that the next case's check of the flag tells of its own gesture alone.
        model().SetModifiedFlag(false);
    }
}

TEST_F(SelectToolTest, ShiftPressedOrReleasedMidDragTakesEffectAtOnce)
{
    start();
    CWObj *box = add(ObjectType::Rectangle, RECT{100, 100, 200, 180});
    select({box});
    press(POINT{150, 140});
    // The mouse has gone 40 across and 20 down, so the twin's top is 100 + 20 = 120. Shift drops
    // the shorter way, the 20 down, and the top returns to 100; letting go of Shift brings the 20
    // back. Both changes come from the key event alone, with the mouse where it was.
    moveTo(POINT{190, 160});
    EXPECT_EQ(box->twin()->element()->y, 120) << "the twin follows both axes";
    key(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(box->twin()->element()->y, 100) << "Shift locks the axis without a mouse move";
    keyUp(Qt::Key_Shift);
    EXPECT_EQ(box->twin()->element()->y, 120);
    release(POINT{190, 160});
    EXPECT_EQ(frameOf(box).left, 140);
    EXPECT_EQ(frameOf(box).top, 120);
}

TEST_F(SelectToolTest, CtrlDragCopiesTheSelectionAndOneUndoRemovesTheCopies)
{
    start();
    CWObj *box = add(ObjectType::Rectangle, RECT{100, 100, 200, 180});
    CWObj *text = add(ObjectType::Text, RECT{300, 100, 500, 160});
    static_cast<CGTxt *>(text->element())->text = QStringLiteral("Copy me");
    select({box, text});
    // The way is 40 right and 60 down, so the box's copy lands at (140, 160) and the text's left
    // edge at 340. The copies follow the sources in the layer's list, in the order of the
    // selection.
    drag(POINT{150, 140}, POINT{190, 200}, Qt::ControlModifier);

    EXPECT_EQ(frameOf(box).left, 100) << "the sources stay";
    EXPECT_EQ(frameOf(text).left, 300);
    const CardObjectList &layer = state().LayerObjectLists[0][0];
    ASSERT_EQ(layer.size(), 4u);
    CWObj *boxCopy = layer[2].get();
    CWObj *textCopy = layer[3].get();
    EXPECT_EQ(frameOf(boxCopy).left, 140);
    EXPECT_EQ(frameOf(boxCopy).top, 160);
    EXPECT_EQ(frameOf(textCopy).left, 340);
    EXPECT_EQ(static_cast<CGTxt *>(textCopy->element())->text, QStringLiteral("Copy me"));
    EXPECT_EQ(state().SelectionList, (std::vector<CWObj *>{boxCopy, textCopy})) << "the copies are selected";
    EXPECT_FALSE(box->isTracking());
    ASSERT_EQ(undo().undoList().size(), 1u) << "the move's step gave way to the copy's";

    // Undo marks the copies deleted instead of destroying them, so the plain pointers can still be
    // read here and redo brings back the same objects.
    undo().UndoRedo(CUndo::Undo);
    EXPECT_TRUE(boxCopy->isDeleted());
    EXPECT_TRUE(textCopy->isDeleted());
    EXPECT_FALSE(box->isDeleted());
    EXPECT_EQ(frameOf(box).left, 100);
    undo().UndoRedo(CUndo::Redo);
    EXPECT_FALSE(boxCopy->isDeleted());
}

TEST_F(SelectToolTest, ResizingScalesTheOtherSelectedObjects)
{
    start();
    struct Case {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        int dragTo;
        // The other two frames' left and right edges afterwards.
        RECT second;
        RECT third;
    };
    // The primary is 100 units wide (300-400); its right edge handle goes to dragTo.
    // Its new right edge is dragTo + 1, so 449 makes it 150 wide: factor 1.5; 250
    // crosses its left edge and makes it 50 wide (250-300): factor 0.5.
    const Case cases[] = {
        {"right edge: each keeps its left edge", {}, 449, {100, 0, 160, 0}, {500, 0, 800, 0}},
        // About the centre the primary grows on both sides: 250-450, factor 2.
        {"Ctrl: each keeps its centre", Qt::ControlModifier, 449, {120 - 40, 0, 120 + 40, 0}, {600 - 200, 0, 600 + 200, 0}},
        {"past the left edge: each lies beyond its left edge", {}, 250, {100 - 20, 0, 100, 0}, {500 - 100, 0, 500, 0}},
    };
    // The expected edges are width times factor. At 1.5 the 40 wide object becomes 60 (100 to 160)
    // and the 200 wide one 300 (500 to 800). With Ctrl, at 2, they become 80 and 400 about their
    // centres 120 and 600. Past the left edge, at 0.5, they become 20 and 100 and flip to the
    // left: 80 to 100 and 400 to 500.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearCard();
        CWObj *second = add(ObjectType::Rectangle, RECT{100, 300, 140, 340});
        CWObj *third = add(ObjectType::Rectangle, RECT{500, 300, 700, 340});
        CWObj *primary = add(ObjectType::Rectangle, RECT{300, 100, 400, 200});
        select({second, third, primary});
        undo().ClearUndo();
        const QByteArray before = fingerprint();
        const POINT handle = handleAt(primary, HandleCode::Right);
        drag(handle, POINT{c.dragTo, handle.y}, c.modifiers);
        EXPECT_EQ(frameOf(second).left, c.second.left);
        EXPECT_EQ(frameOf(second).right, c.second.right);
        EXPECT_EQ(frameOf(third).left, c.third.left);
        EXPECT_EQ(frameOf(third).right, c.third.right);
        EXPECT_EQ(frameOf(second).bottom - frameOf(second).top, 40) << "the height keeps its factor 1";
        EXPECT_FALSE(primary->isTracking());
        EXPECT_EQ(undo().undoList().size(), 1u);
        expectUndoRedo(before, fingerprint());
    }
}

TEST_F(SelectToolTest, TheRadiusHandleSetsAPercentOfHalfTheShorterSide)
{
    start();
    struct Case {
        const char *name;
        RECT frame;
        int dragToRight; // units right of the left edge
        int radius;
    };
    // The frame is 200 x 100, so half the shorter side is 50. The mouse's distance from the left
    // edge is measured against it: 25 / 50 gives 50 percent, 90 is held at 100 percent and -30 at
    // 0.
    const Case cases[] = {
        {"25 of 50", {100, 100, 300, 200}, 25, 50},
        {"beyond 50", {100, 100, 300, 200}, 90, 100},
        {"left of the frame", {100, 100, 300, 200}, -30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearCard();
        CWObj *round = add(ObjectType::RoundRect, c.frame);
        select({round});
        undo().ClearUndo();
        const QByteArray before = fingerprint();
        const POINT handle = handleAt(round, HandleCode::Radius);
        drag(handle, POINT{c.frame.left + c.dragToRight, handle.y});
        EXPECT_EQ(static_cast<CGRRect *>(round->element())->radius, c.radius);
        // An unchanged radius leaves no step, so this count holds only while the radii in the
        // table differ from the one a new round rectangle starts with.
        ASSERT_EQ(undo().undoList().size(), 1u);
        expectUndoRedo(before, fingerprint());
    }
}

TEST_F(SelectToolTest, AZeroHeightFrameKeepsItsRadius)
{
    start();
    // A frame without height has no half side to divide by.
    CWObj *flat = add(ObjectType::RoundRect, RECT{100, 100, 300, 100});
    auto *r = static_cast<CGRRect *>(flat->element());
    r->radius = 37;
    select({flat});
    const QByteArray before = fingerprint();
    const POINT handle = handleAt(flat, HandleCode::Radius);
    // On a frame with some height, 40 units would change the radius. Here half the shorter side is
    // 0, so the tool has to keep the 37 instead of dividing.
    drag(handle, POINT{handle.x + 40, handle.y});
    EXPECT_EQ(r->radius, 37);
    EXPECT_EQ(fingerprint(), before);
    EXPECT_TRUE(undo().undoList().empty()) << "an unchanged radius leaves no step";
}

TEST_F(SelectToolTest, AltDragPansTheClickedImageWhileATextIsPrimary)
{
    start();
    CWObj *image = addImage(RECT{100, 100, 400, 300});
    CWObj *text = add(ObjectType::Text, RECT{500, 100, 700, 160});
    // The image is not selected when the pan begins. Alt picks the image under the mouse, so the
    // gesture has to change the selection as well as the picture.
    select({text});
    auto *img = static_cast<CGImg *>(image->element());
    const QRect picture = img->GetPictureRect();
    // This first pan also takes the image from zoom method 0 to 3, so only a change of the
    // picture's rectangle is checked, not an exact distance.
    drag(POINT{200, 200}, POINT{230, 190}, Qt::AltModifier);
    EXPECT_NE(img->GetPictureRect(), picture);
    EXPECT_EQ(img->zoomMethod, 3) << "the picture keeps the scale it was panned at";
    EXPECT_EQ(img->alignment, 0x34);
    EXPECT_EQ(state().SelectionList.back(), image) << "the panned image is primary";
    EXPECT_EQ(frameOf(text).left, 500) << "the text is left alone";
    EXPECT_EQ(frameOf(image).left, 100) << "the frame stays";
    ASSERT_EQ(undo().undoList().size(), 1u);
    // The design between the two pans, used twice below: undoing the second pan has to return to
    // it, and so has redoing the first.
    const QByteArray after = fingerprint();

    // A second pan moves the picture by exactly the mouse's way.
    const QRect panned = img->GetPictureRect();
    drag(POINT{200, 200}, POINT{220, 230}, Qt::AltModifier);
    EXPECT_EQ(img->GetPictureRect().topLeft(), panned.topLeft() + QPoint(20, 30));
    undo().UndoRedo(CUndo::Undo);
    EXPECT_EQ(fingerprint(), after);

    // Undoing the first pan has to bring back zoom method and alignment along with the picture's
    // place; restoring the place alone would leave 3 and 0x34.
    undo().UndoRedo(CUndo::Undo);
    EXPECT_EQ(img->GetPictureRect(), picture);
    EXPECT_EQ(img->zoomMethod, 0);
    EXPECT_EQ(img->alignment, 0x11);
    undo().UndoRedo(CUndo::Redo);
    EXPECT_EQ(fingerprint(), after);
}

TEST_F(SelectToolTest, ArrowKeysNudgeWithOneStepPerHeldKeyAndLeaveFixedObjects)
{
    start();
    CWObj *box = add(ObjectType::Rectangle, RECT{100, 100, 200, 180});
    CWObj *pinned = add(ObjectType::Oval, RECT{300, 100, 400, 180});
    pinned->element()->fixed = 1;
    view().setFocus();
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int presses; // the first press, then held repeats
        POINT moved;
    };
    // A plain arrow moves 8 units, Ctrl doubles that to 16 and Shift cuts it to 1. A held key
    // sends one press and three repeats, so 4 x 8 = 32 units to the left.
    const Case cases[] = {
        {"right", Qt::Key_Right, {}, 1, {8, 0}},
        {"Ctrl+right", Qt::Key_Right, Qt::ControlModifier, 1, {16, 0}},
        {"Shift+up", Qt::Key_Up, Qt::ShiftModifier, 1, {0, -1}},
        {"left held for three repeats", Qt::Key_Left, {}, 4, {-32, 0}},
        {"Alt+down only looks", Qt::Key_Down, Qt::AltModifier, 1, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select({box, pinned});
        undo().ClearUndo();
        const QByteArray before = fingerprint();
        const RECT was = frameOf(box);
        if (c.modifiers & Qt::AltModifier)
            key(Qt::Key_Alt, c.modifiers);
        // Presses after the first are marked as repeats, like those of a held key, and have to
        // join the first press's step instead of adding their own.
        for (int i = 0; i < c.presses; ++i)
            key(c.key, c.modifiers, i > 0);
        keyUp(c.key, c.modifiers);
        if (c.modifiers & Qt::AltModifier)
            keyUp(Qt::Key_Alt);
        EXPECT_EQ(frameOf(box).left - was.left, c.moved.x);
        EXPECT_EQ(frameOf(box).top - was.top, c.moved.y);
        EXPECT_EQ(frameOf(pinned).left, 300) << "fixed objects stay";
        if (c.moved.x == 0 && c.moved.y == 0) {
            EXPECT_TRUE(undo().undoList().empty());
            continue;
        }
        EXPECT_EQ(undo().undoList().size(), 1u) << "one step for the whole key sequence";
        expectUndoRedo(before, fingerprint());
    }
}

TEST_F(SelectToolTest, EscapeRestoresEverythingAndLeavesNoStep)
{
    start();
    CWObj *box = add(ObjectType::Rectangle, RECT{100, 100, 200, 180});
    CWObj *other = add(ObjectType::Rectangle, RECT{300, 300, 360, 340});
    CWObj *image = addImage(RECT{500, 100, 800, 300});
    struct Case {
        const char *name;
        CWObj *primary;
        POINT from;
        POINT to;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"move", box, {150, 140}, {250, 260}, {}},
        {"copy-move", box, {150, 140}, {250, 260}, Qt::ControlModifier},
        {"resize", box, {200, 140}, {320, 140}, {}},
        {"pan", image, {600, 200}, {650, 240}, Qt::AltModifier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select({other, c.primary});
        undo().ClearUndo();
        const QByteArray before = fingerprint();
        // A start at x = 200 picks out the resize case, which takes the handle's real place from
        // the track. That works as long as no other case starts at 200 and the box is selected in
        // this one.
        const POINT from = c.from.x == 200 ? handleAt(box, HandleCode::Right) : c.from;
        press(from, c.modifiers);
        // Moving 30 units leaves the dead zone, so the gesture is under way when Escape comes. The
        // button is still down then, and the release that follows must not finish the gesture that
        // was given up.
        moveTo(POINT{from.x + 30, from.y + 30}, c.modifiers);
        moveTo(c.to, c.modifiers);
        key(Qt::Key_Escape, c.modifiers);
        release(c.to, c.modifiers);
        EXPECT_EQ(fingerprint(), before);
        EXPECT_TRUE(undo().undoList().empty());
        EXPECT_FALSE(box->isTracking());
        EXPECT_FALSE(other->isTracking());
        EXPECT_EQ(state().LayerObjectLists[0][0].size(), 3u) << "no copy left behind";
    }
}

TEST_F(SelectToolTest, ClicksBandsAndGroupsSelect)
{
    start();
    CWObj *a = add(ObjectType::Rectangle, RECT{100, 100, 200, 180});
    CWObj *b = add(ObjectType::Rectangle, RECT{300, 100, 400, 180});
    CWObj *c = add(ObjectType::Oval, RECT{500, 100, 600, 180});
    CWObj *d = add(ObjectType::Oval, RECT{100, 400, 200, 480});
    b->element()->group = 7;
    d->element()->group = 7;
    struct Case {
        const char *name;
        std::function<void()> gesture;
        std::vector<CWObj *> selected;
    };
    // A drag that ends where it starts is a click. Objects b and d share group 7: a click on b
    // brings d along, but a band round a and b does not. A band has to enclose an object whole; up
    // to (150, 150) it only cuts into a.
    const Case cases[] = {
        {"a band over part of an object selects nothing", [&] { drag({90, 90}, {150, 150}); }, {}},
        {"a band round two objects selects both", [&] { drag({90, 90}, {410, 190}); }, {a, b}},
        {"a click on a group member selects the group", [&] { drag({550, 140}, {550, 140}); drag({350, 140}, {350, 140}); },
         {b, d}},
        {"Shift+click adds", [&] { drag({150, 140}, {150, 140}); drag({550, 140}, {550, 140}, Qt::ShiftModifier); },
         {c, a}},
        {"Ctrl+click on a selected object takes it out",
         [&] { drag({90, 90}, {410, 190}); drag({150, 140}, {150, 140}, Qt::ControlModifier); }, {b}},
        {"a click on empty space empties the selection", [&] { drag({150, 140}, {150, 140}); drag({800, 500}, {800, 500}); },
         {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        DesignSelection::ClearSelection(state());
        k.gesture();
        std::vector<CWObj *> sorted = state().SelectionList;
        std::vector<CWObj *> expected = k.selected;
        // The order of selecting is not checked here, so both lists are sorted by address before
        // they are compared.
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
        EXPECT_TRUE(undo().undoList().empty()) << "selecting records nothing";
    }
}

TEST_F(SelectToolTest, TheRubberBandAndTheMovingTwinShowOnTheView)
{
    start();
    CWObj *box = add(ObjectType::Rectangle, RECT{100, 100, 300, 240});
    box->element()->fillColor = RGB(200, 40, 40);
    add(ObjectType::Oval, RECT{400, 300, 560, 420});
    press(POINT{60, 60});
    moveTo(POINT{600, 460});
    const QImage band = WidgetShot::save(view().viewport(), QStringLiteral("select_rubber_band"));
    const QColor highlight = view().palette().color(QPalette::Highlight);
    int dotsOnTheTopEdge = 0;
    // Each point in the highlight colour adds 1. A dotted line has gaps, so the check asks for
    // more than 50 of the 400 points, not for all of them.
    for (int x = 100; x < 500; ++x)
        dotsOnTheTopEdge += band.pixelColor(clientOf(POINT{x, 60})) == highlight;
    EXPECT_GT(dotsOnTheTopEdge, 50) << "the band is drawn dotted in the highlight colour";
    release(POINT{600, 460});
    EXPECT_EQ(state().SelectionList.size(), 2u);
    const QImage after = WidgetShot::grab(view().viewport());
    EXPECT_NE(after.pixelColor(clientOf(POINT{200, 60})), highlight) << "the band goes with the button";

    select({box});
    // Grabbed at (200, 170) and taken 300 to the right, the twin covers 400 to 600 and leaves the
    // grab point free. The box's own colour there shows that the object has not moved yet; the
    // release puts it at 100 + 300 = 400.
    press(POINT{200, 170});
    moveTo(POINT{500, 200});
    const QImage moving = WidgetShot::save(view().viewport(), QStringLiteral("select_moving_twin"));
    EXPECT_EQ(moving.pixelColor(clientOf(POINT{200, 170})), QColor(200, 40, 40)) << "the object stays until the end";
    EXPECT_EQ(frameOf(box).left, 100);
    release(POINT{500, 200});
    EXPECT_EQ(frameOf(box).left, 400);
}

TEST_F(SelectToolTest, EmptySpaceEndsBackgroundEditing)
{
    start();
    model().SetBackgroundMode(0, true);
    drag(POINT{700, 500}, POINT{700, 500});
    EXPECT_EQ(model().BackgroundEditMode[0], 0);
    model().SetBackgroundMode(0, true);
    key(Qt::Key_Escape);
    EXPECT_EQ(model().BackgroundEditMode[0], 0) << "Escape ends it as well";
}

TEST_F(SelectToolTest, TheRightButtonSelectsThenOpensTheMenu)
{
    start();
    CWObj *a = add(ObjectType::Rectangle, RECT{100, 100, 200, 180});
    CWObj *b = add(ObjectType::Rectangle, RECT{300, 100, 400, 180});
    struct Case {
        const char *name;
        std::vector<CWObj *> before;
        POINT at;
        Qt::KeyboardModifiers modifiers;
        std::vector<CWObj *> after;
    };
    // Order counts here, as the last object is the primary one. From {b, a}, a right click on b
    // keeps both and moves b to the end, giving {a, b}. The menu is asked for in every case, also
    // over empty space, where the selection ends up empty.
    const Case cases[] = {
        {"an unselected object becomes the only one", {a}, {350, 140}, {}, {b}},
        {"a selected one becomes primary, the rest stay", {b, a}, {350, 140}, {}, {a, b}},
        {"Shift adds the object", {a}, {350, 140}, Qt::ShiftModifier, {a, b}},
        {"empty space empties the selection", {a, b}, {800, 500}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignSelection::ClearSelection(state());
        for (CWObj *o : c.before)
            DesignSelection::AddToSelection(state(), o, true);
        const int menusBefore = menus;
        press(c.at, c.modifiers, Qt::RightButton);
        release(c.at, c.modifiers, Qt::RightButton);
        EXPECT_EQ(state().SelectionList, c.after);
        EXPECT_EQ(menus, menusBefore + 1);
    }
}

TEST_F(SelectToolTest, ADoubleClickAsksForTheObjectsProperties)
{
    start();
    add(ObjectType::Rectangle, RECT{100, 100, 200, 180});
    // Qt reports a double click as press, release, double click, release: the double click event
    // comes in place of the second press.
    const auto doubleClick = [this](POINT p) {
        press(p);
        release(p);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        release(p);
    };
    doubleClick(POINT{150, 140});
    EXPECT_EQ(sent, std::vector<int>{ViewCommandIds::ObjectProperties});
    sent.clear();
    doubleClick(POINT{800, 500});
    EXPECT_TRUE(sent.empty()) << "nothing selected: nothing to show";
}

TEST_F(SelectToolTest, GesturesOnWhatCannotBeEditedLoseNothing)
{
    start();
    CWObj *gone = add(ObjectType::Rectangle, RECT{100, 100, 200, 180});
    // A deleted object stays in the layer's list, which is why three objects are counted after
    // each gesture.
    gone->setDeleted(true);
    CWObj *pinned = add(ObjectType::Rectangle, RECT{300, 100, 400, 180});
    pinned->element()->fixed = 1;
    CWObj *backdrop = addImage(RECT{500, 300, 700, 500});
    static_cast<CGImg *>(backdrop->element())->background = 1;
    struct Case {
        const char *name;
        std::function<void()> gesture;
    };
    const Case cases[] = {
        {"drag a deleted object", [&] { drag({150, 140}, {250, 240}); }},
        {"drag a fixed object", [&] { drag({350, 140}, {450, 240}); }},
        {"resize a fixed object",
         [&] {
             // The loop empties the selection before each gesture, so a gesture that needs a
             // selected object selects it itself.
             select({pinned});
             drag(handleAt(pinned, HandleCode::Right), {600, 140});
         }},
        {"drag a background image", [&] { drag({600, 400}, {650, 450}); }},
        {"nudge a fixed object",
         [&] {
             select({pinned});
             key(Qt::Key_Right);
             keyUp(Qt::Key_Right);
         }},
        {"nudge with nothing selected",
         [&] {
             DesignSelection::ClearSelection(state());
             key(Qt::Key_Down);
             keyUp(Qt::Key_Down);
         }},
        {"Escape with nothing going on", [&] { key(Qt::Key_Escape); }},
        {"background editing on", [&] {
             // Nothing in the loop switches background editing off again, so it would also be on
             // in any case placed after this one.
             model().SetBackgroundMode(0, true);
             drag({350, 140}, {450, 240});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignSelection::ClearSelection(state());
        undo().ClearUndo();
        c.gesture();
        // Frames are compared with the values they were created with, not with those of the case
        // before, so a change made by one case would also show in the cases after it.
        EXPECT_EQ(frameOf(gone).left, 100);
        EXPECT_EQ(frameOf(pinned).left, 300);
        EXPECT_EQ(frameOf(pinned).right, 400);
        EXPECT_EQ(frameOf(backdrop).left, 500);
        EXPECT_TRUE(undo().undoList().empty());
        EXPECT_EQ(state().LayerObjectLists[0][0].size(), 3u);
    }
    // An empty card.
    clearCard();
    const QByteArray empty = fingerprint();
    // With no objects left these drags are bands that catch nothing, and Ctrl finds nothing to
    // copy.
    drag({100, 100}, {300, 300});
    drag({100, 100}, {300, 300}, Qt::ControlModifier);
    key(Qt::Key_Left);
    EXPECT_EQ(fingerprint(), empty);
    EXPECT_TRUE(undo().undoList().empty());
}

} // namespace
