// The design view's edit and arrange commands on a design: each one done, undone and
// redone against the design's fingerprint, and the edge cases of pasting, drawing
// order, grouping, deleting a background image and the arrange arithmetic.

#include "EditFixture.h"
#include "PictureBytes.h"

#include "view/ClipboardCommands.h"
#include "view/ViewGlobals.h"

#include "document/ImageOrientation.h"
#include "document/editing/ObjectClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>

using namespace EditCommandIds;

namespace {

// The fixture offers one mixed design and keeps pointers to its objects, so tests can name them in
// selections and compare their order in a layer.
class EditCommandsTest : public EditFixture
{
protected:
    // Rectangle, line, text and barcode on side 0, a rectangle on the overlay.
    void buildDesign()
    {
        // The order of creation matters: rectangle, line, text and barcode share layer 0 from back
        // to front. That leaves the rectangle room to go forward and the line and the barcode room
        // to go back.
        rect = add(ObjectType::Rectangle, RECT{10, 10, 110, 50});
        line = add(ObjectType::Line, RECT{200, 20, 400, 80}, Panel::Black);
        label = add(ObjectType::Text, RECT{50, 300, 350, 360});
        text(label).text = QStringLiteral("Name");
        code = add(ObjectType::Barcode, RECT{500, 300, 800, 400}, Panel::Black);
        bar(code).typeTag = BarcodeTypeTable::tagOf(BarcodeType::Code128B);
        bar(code).data = QStringLiteral("12345");
        overlay = add(ObjectType::Rectangle, RECT{600, 20, 700, 120}, Panel::Overlay);
    }
    // Lists side 0 from back to front. The pointers are borrowed, since the design's lists own the
    // objects, and the vector is a snapshot that must be taken again after an order command.
    std::vector<CWObj *> layer(int l) const
    {
        std::vector<CWObj *> out;
        for (const auto &o : DesignState::current().LayerObjectLists[0][std::size_t(l)])
            out.push_back(o.get());
        return out;
    }

    // Null until buildDesign() has run. The tests that add their own objects leave these unset.
    CWObj *rect = nullptr;
    CWObj *line = nullptr;
    CWObj *label = nullptr;
    CWObj *code = nullptr;
    CWObj *overlay = nullptr;
};

} // namespace

TEST_F(EditCommandsTest, EachCommandUndoesAndRedoesToTheSameDesign)
{
    buildDesign();
    // These are the ribbon's and the colour dialog's answers. They must differ from what the
    // objects already hold, or a command would change nothing and the check for a changed design
    // would fail.
    frame.lineColour = RGB(0, 0, 200);
    frame.fillColour = RGB(0, 200, 0);
    frame.fontColour = RGB(200, 0, 0);
    frame.fontFace = QStringLiteral("Times New Roman");
    frame.comboSize = 20;
    colours.answer = RGB(70, 80, 90);
    struct Case {
        const char *name;
        // Prepares the selection, and for the paste cases the clipboard too. It runs before the
        // first fingerprint, so only the command itself is measured.
        std::function<void()> select;
        int command;
    };
    // The entries capture by reference, so they see the pointers buildDesign() set. Selections are
    // chosen so that the command has something to do: distributing needs objects between the outer
    // ones, and moving to the back needs an object that is not there already.
    const Case cases[] = {
        {"delete two", [&] { select({rect, label}); }, Delete},
        {"cut", [&] { select({line}); }, Cut},
        {"paste a copy", [&] { select({rect, line}); ClipboardCommands::copy(model()); }, Paste},
        {"to back", [&] { select({line}); }, ToBack},
        {"forward", [&] { select({rect}); }, Forward},
        {"backward", [&] { select({code}); }, Backward},
        {"align left", [&] { select({rect, line, label}); }, AlignLeft},
        {"align bottom", [&] { select({rect, code}); }, AlignBottom},
        {"same size", [&] { select({rect, line}); }, SameSize},
        {"centre vertically", [&] { select({rect, code}); }, CenterVertical},
        {"distribute", [&] { select({rect, line, code}); }, DistributeHorizontal},
        {"rotate a text", [&] { select({label}); }, Rotate90},
        {"rotate a rectangle 270", [&] { select({rect}); }, Rotate270},
        {"flip a line", [&] { select({line, rect}); }, FlipHorizontal},
        {"line colour", [&] { select({rect, line}); }, LineColor},
        {"no line", [&] { select({rect}); }, NoLine},
        {"fill colour", [&] { select({rect}); }, FillColor},
        {"no fill", [&] { select({rect, overlay}); }, NoFill},
        {"bold", [&] { select({label}); }, Bold},
        {"right-align text", [&] { select({label, rect}); }, AlignTextRight},
        {"font face", [&] { select({label}); }, FontFace},
        {"font size of a barcode", [&] { select({code}); }, FontSize},
        {"font colour", [&] { select({label}); }, FontColor},
        {"paste at a point", [&] { select({code}); ClipboardCommands::copy(model()); ViewGlobals::instance().PastePoint = POINT{5, 5}; }, PasteAtPoint},
        {"to front", [&] { select({rect}); }, ToFront},
        {"align top", [&] { select({rect, code}); }, AlignTop},
        {"same width", [&] { select({rect, label}); }, SameWidth},
        {"centre horizontally", [&] { select({line}); }, CenterHorizontal},
        {"distribute vertically", [&] { select({rect, line, label}); }, DistributeVertical},
        {"rotate a text half a turn", [&] { select({label}); }, Rotate180},
        {"flip a line vertically", [&] { select({line}); }, FlipVertical},
        {"line colour dialog", [&] { select({rect, code}); }, LineColorDialog},
        {"fill colour dialog", [&] { select({overlay}); }, FillColorDialog},
        {"font colour dialog", [&] { select({label, rect}); }, FontColorDialog},
        {"italic", [&] { select({label}); }, Italic},
        {"underline", [&] { select({label}); }, Underline},
        {"bottom-align text", [&] { select({label}); }, VAlignBottom},
        {"free alignment", [&] { select({label}); }, AlignFree},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        const QByteArray before = fingerprint();
        // Counted anew in each round, so the check is on the difference and does not depend on
        // what earlier rounds left in the list.
        const std::size_t stepsBefore = steps();
        run(c.command);
        const QByteArray after = fingerprint();
        EXPECT_NE(after, before) << "the command changed the design";
        EXPECT_EQ(steps(), stepsBefore + 1) << "one step per command";
        EXPECT_TRUE(model().isModified());
        run(Undo);
        EXPECT_EQ(fingerprint(), before) << "undo";
        run(Redo);
        EXPECT_EQ(fingerprint(), after) << "redo";
        // The closing undo puts the design back as buildDesign() made it, so a case does not build
        // on the one before.
        run(Undo);
    }
}

TEST_F(EditCommandsTest, EveryCommandWithNothingSelectedLeavesTheDesignAndRecordsNothing)
{
    buildDesign();
    frame.fontFace = QStringLiteral("Arial");
    frame.comboSize = 14;
    DesignSelection::ClearSelection(design());
    const QByteArray before = fingerprint();
    // Paste, Undo and Redo are left out because they do not work on a selection.
    for (int id : {Copy, Cut, Delete, ToBack, Backward, Forward, ToFront, Group, Ungroup, AlignLeft, AlignRight,
                   AlignTop, AlignBottom, CenterHorizontal, CenterVertical, DistributeHorizontal, DistributeVertical,
                   SameWidth, SameHeight, SameSize, Rotate90, Rotate180, Rotate270, FlipHorizontal, FlipVertical,
                   LineColor, LineColorDialog, NoLine, FillColor, FillColorDialog, NoFill, FontColor, FontColorDialog,
                   FontFace, FontSize, Bold, Italic, Underline, AlignTextLeft, VAlignBottom, AlignFree,
                   SetDefaultFormat}) {
        SCOPED_TRACE(id);
        // The colour dialog would answer with a real colour, so an unchanged design cannot be
        // explained by a cancelled dialog.
        colours.answer = RGB(1, 2, 3);
        run(id);
        EXPECT_EQ(steps(), 0u);
        EXPECT_EQ(fingerprint(), before);
    }
    // Group must not use up a number when there is nothing to put in the group.
    EXPECT_EQ(design().MaxGroupNumber, 0);
}

TEST_F(EditCommandsTest, PastesStepFromTheCopyAndAnotherProgramsTextStartsAtZero)
{
    CWObj *a = add(ObjectType::Rectangle, RECT{100, 50, 200, 150});
    CWObj *b = add(ObjectType::Oval, RECT{300, 80, 350, 120});
    select({a, b});
    run(Copy);
    // Pasting selects the new objects in the order they were copied, so index 0 is the copy of a
    // and index 1 the copy of b.
    const auto pastedCorners = [&] {
        std::vector<POINT> corners;
        for (CWObj *obj : design().SelectionList)
            corners.push_back(POINT{el(obj).x, el(obj).y});
        return corners;
    };
    // The first paste is 8 units off in both directions: 100, 50 becomes 108, 58, and b moves from
    // 300 to 308.
    run(Paste);
    ASSERT_EQ(design().SelectionList.size(), 2u);
    EXPECT_EQ(pastedCorners()[0].x, 108);
    EXPECT_EQ(pastedCorners()[0].y, 58);
    EXPECT_EQ(pastedCorners()[1].x, 308) << "the group keeps its layout";
    run(Paste);
    EXPECT_EQ(pastedCorners()[0].x, 116) << "the second paste lands 16 units off";
    EXPECT_EQ(pastedCorners()[0].y, 66);

    // At a point: the union's corner on the point, and the sequence does not advance.
    ViewGlobals::instance().PastePoint = POINT{500, 400};
    // The copied pair has its corner at 100, 50, and that corner goes to 500, 400. Object b was
    // 200 to the right of a, so it lands at 700.
    run(PasteAtPoint);
    EXPECT_EQ(pastedCorners()[0].x, 500);
    EXPECT_EQ(pastedCorners()[0].y, 400);
    EXPECT_EQ(pastedCorners()[1].x, 700);
    // This is the third step of the sequence, 3 x 8 = 24 units off, which puts a at 124. Had the
    // paste at a point counted, it would be 132.
    run(Paste);
    EXPECT_EQ(pastedCorners()[0].x, 124);

    // Another program takes the clipboard: its text pastes where it was made.
    QGuiApplication::clipboard()->setText(QStringLiteral("Visitor"));
    // Starts the paste sequence again at zero. Without it the text would be shifted by the steps
    // already taken and would not sit in the centre.
    ViewGlobals::instance().resetPastePlacement();
    run(Paste);
    ASSERT_EQ(design().SelectionList.size(), 1u);
    CWObj *visitor = design().SelectionList.back();
    const QSize card = model().cardSize();
    EXPECT_EQ(el(visitor).x, (card.width() - el(visitor).width) / 2) << "offset 0: centred as made";
    EXPECT_EQ(static_cast<CGTxt &>(el(visitor)).text, QStringLiteral("Visitor"));
}

TEST_F(EditCommandsTest, APanelTheSideLacksBecomesTheDefaultPanel)
{
    // Copied on a side that offers the fluorescent panel, pasted where there is none.
    design().PanelAllowed[0][3] = 1;
    CWObj *glow = add(ObjectType::Rectangle, RECT{10, 10, 60, 60}, Panel::Fluorescent);
    select({glow});
    run(Copy);
    // The panel is withdrawn between copy and paste, so the clipboard still names a panel the side
    // no longer offers.
    design().PanelAllowed[0][3] = 0;
    run(Paste);
    ASSERT_EQ(design().SelectionList.size(), 1u);
    CWObj *pasted = design().SelectionList.back();
    EXPECT_EQ(el(pasted).GetPanel(), model().document().GetDefaultPanel(-1));
    EXPECT_EQ(layer(CardLayer::ColourAndBlack).back(), pasted) << "into layer 0";
    // The original stays where it was, and the pasted object did not join it there.
    EXPECT_EQ(layer(CardLayer::Fluorescent).size(), 1u);
}

TEST_F(EditCommandsTest, BadClipboardContentPastesNothingAndRecordsNothing)
{
    CWObj *a = add(ObjectType::Rectangle, RECT{10, 10, 60, 60});
    select({a});
    const QByteArray before = fingerprint();
    struct Case {
        const char *name;
        // Each entry makes its data only when its round runs. The caller owns the result and puts
        // it into a unique_ptr.
        std::function<QMimeData *()> data;
    };
    const Case cases[] = {
        {"damaged private block", [] {
             // The length is given explicitly because the block contains zero bytes, which would
             // otherwise end the string early: 4 leading bytes and the 7 letters of "garbage" make
             // 11.
             auto *d = new QMimeData;
             d->setData(ObjectClipboard::mimeType(), QByteArray("\x05\x00\x00\x00garbage", 11));
             return d;
         }},
        {"a picture above 25 million pixels", [] {
             // 5001 x 5000 is 25,005,000 pixels, just above the limit. One bit per pixel keeps the
             // test image at about 3 MB.
             auto *d = new QMimeData;
             d->setImageData(QImage(5001, 5000, QImage::Format_Mono));
             return d;
         }},
        {"nothing on the clipboard", [] { return new QMimeData; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> data(c.data());
        // The data is handed over directly, so the system clipboard plays no part in the result.
        ClipboardCommands::paste(model(), data.get());
        EXPECT_EQ(fingerprint(), before);
        EXPECT_EQ(steps(), 0u);
        EXPECT_EQ(design().SelectionList, std::vector<CWObj *>{a}) << "the selection stays";
    }
}

TEST_F(EditCommandsTest, OrderCommandsKeepToTheGuardAndTheStepWalk)
{
    CWObj *a = add(ObjectType::Rectangle, RECT{0, 0, 10, 10});
    CWObj *b = add(ObjectType::Rectangle, RECT{0, 0, 10, 10});
    CWObj *c = add(ObjectType::Rectangle, RECT{0, 0, 10, 10});
    CWObj *d = add(ObjectType::Rectangle, RECT{0, 0, 10, 10});

    // An object that cannot go further back blocks the command for the whole selection, even
    // though c on its own could move.
    select({a, c});
    EXPECT_FALSE(stateOf(ToBack).enabled) << "a is backmost";
    run(ToBack);
    EXPECT_EQ(layer(0), (std::vector<CWObj *>{a, b, c, d})) << "nothing moves, though c could";
    EXPECT_EQ(steps(), 0u);

    select({a, b});
    // Both objects have to pass c. Moving a first by one place would merely swap it with b, so the
    // outcome c, a, b, d also shows that the walk does not let selected objects overtake each
    // other.
    run(Forward);
    EXPECT_EQ(layer(0), (std::vector<CWObj *>{c, a, b, d})) << "both past c, a still before b";
    // One step back moves c in front of the pair again, which restores the starting order.
    run(Backward);
    EXPECT_EQ(layer(0), (std::vector<CWObj *>{a, b, c, d}));
    select({b});
    run(ToFront);
    EXPECT_EQ(layer(0), (std::vector<CWObj *>{a, c, d, b}));
    EXPECT_FALSE(stateOf(Forward).enabled);
    EXPECT_TRUE(stateOf(Backward).enabled);
    // Takes back ToFront alone. The forward and backward moves before it cancelled each other out,
    // so the order is again a, b, c, d.
    run(Undo);
    EXPECT_EQ(layer(0), (std::vector<CWObj *>{a, b, c, d}));
}

TEST_F(EditCommandsTest, UngroupGivesTheNumberBackOnlyWhenNoObjectKeepsIt)
{
    CWObj *a = add(ObjectType::Rectangle, RECT{0, 0, 10, 10});
    CWObj *b = add(ObjectType::Rectangle, RECT{20, 0, 30, 10});
    CWObj *c = add(ObjectType::Rectangle, RECT{40, 0, 50, 10});
    // Pretends that four numbers are already issued, so the next group gets 5.
    design().MaxGroupNumber = 4;
    select({a, b});
    run(Group);
    EXPECT_EQ(el(a).group, 5);
    EXPECT_EQ(el(b).group, 5);
    EXPECT_TRUE(model().isModified()) << "group numbers are saved with the design";
    // Grouping is not undoable, although it marks the design as modified.
    EXPECT_EQ(steps(), 0u);
    // Both members lose the number, so nothing uses 5 any more and the counter can fall back to 4.
    // That is why the next group gets 5 again.
    run(Ungroup);
    EXPECT_EQ(el(a).group, 0);
    EXPECT_EQ(el(b).group, 0);
    EXPECT_EQ(design().SelectionList, std::vector<CWObj *>{a}) << "the head stays selected";
    select({b, c});
    run(Group);
    EXPECT_EQ(el(c).group, 5) << "the number is issued again";

    // A member deselected before the ungroup keeps the number: it is not given back.
    select({c});
    run(Ungroup);
    // Only c was ungrouped. If the counter went back to 4 now, the next group would also be
    // numbered 5 and b would silently become part of it.
    EXPECT_EQ(el(b).group, 5);
    EXPECT_EQ(design().MaxGroupNumber, 5);
    select({a});
    // The counter stayed at 5, so this group gets 6.
    run(Group);
    EXPECT_EQ(el(a).group, 6) << "a never joins b's group";
}

TEST_F(EditCommandsTest, DeletingTheBackgroundImageEndsBackgroundEditing)
{
    struct Case {
        const char *name;
        bool withOverlay;
    };
    // The second round deletes an object on the overlay in the same command, which records a step
    // of its own beside the one for the background.
    for (const Case &c : {Case{"background alone", false}, Case{"with an overlay object", true}}) {
        SCOPED_TRACE(c.name);
        DesignState &st = design();
        CWObj *ov = add(ObjectType::Rectangle, RECT{10, 10, 60, 60}, Panel::Overlay);
        OwnedPtr<CWObj> owned = CreateCardObject(0, Panel::Colour, 0, ObjectType::Image, RECT{0, 0, 1012, 636},
                                                 LineSettings{255, 0}, FillSettings{0, 0xFFFFFF, 0});
        // The pointer is taken before the object is moved into the list, because the owner is
        // empty after that.
        CWObj *bg = owned.get();
        static_cast<CGImg &>(*bg->element()).background = 1;
        st.BackgroundObjectLists[0].objects.push_back(std::move(owned));
        // The list of backgrounds and the one in use are kept apart, so a test that fills the list
        // by hand must set both.
        st.BackgroundObjectLists[0].current = bg;
        model().SetBackgroundMode(0, true);
        // Taken with the background in place and its editing switched on, so undo has to restore
        // that state and not just the image object.
        const QByteArray before = fingerprint();
        if (c.withOverlay)
            select({ov, bg});
        else
            select({bg});
        run(Delete);
        EXPECT_EQ(model().BackgroundEditMode[0], 0) << "editing ends";
        EXPECT_EQ(model().BackgroundShown[0], 0) << "the background is hidden";
        EXPECT_TRUE(st.BackgroundObjectLists[0].objects.empty());
        // The background's removal is recorded last, so it is the first step to be undone when
        // both exist.
        EXPECT_EQ(undo().undoList().back()->code(), UndoTypeCode::BackgroundImageRemove);
        EXPECT_EQ(ov->isDeleted(), c.withOverlay) << "every selected object is deleted";
        EXPECT_EQ(steps(), c.withOverlay ? 2u : 1u);
        // One undo per recorded step: the background returns first, and the overlay object needs a
        // second one.
        run(Undo);
        if (c.withOverlay)
            run(Undo);
        EXPECT_EQ(fingerprint(), before) << "undo brings the background and the overlay object back";
        // Cleans up for the second round. The current pointer does not own the image, so it has to
        // be reset once the list that owned it is cleared.
        undo().ClearUndo();
        st.BackgroundObjectLists[0].objects.clear();
        st.BackgroundObjectLists[0].current = nullptr;
        model().SetBackgroundMode(0, false);
    }
}

TEST_F(EditCommandsTest, ArrangeArithmetic)
{
    const QSize card = model().cardSize();
    // The centring case has its expected positions worked out for this width, so another card size
    // must stop the test here.
    ASSERT_EQ(card.width(), 1012);
    struct Case {
        const char *name;
        // The last frame in the list becomes the primary selection, which the align commands take
        // as their reference.
        std::vector<RECT> frames; // selected in this order
        int command;
        std::vector<int> xs;      // afterwards, in the same order
        int primaryIndex;         // the primary selection afterwards
    };
    // Aligning right uses the primary's right edge: 220 - 30 = 190. Distributing evens out the
    // gaps: between 0 and 100, three objects of 10 leave 70, so 35 per gap puts the middle one at
    // 45. In the fourth case the widths add up to 320 in a span of 300, so the gap is -10: 300 -
    // 10 = 290, then 290 + 10 - 10 = 290. Centring moves the pair by (1012 - 200) / 2 = 406.
    const Case cases[] = {
        {"align left keeps the primary", {{30, 0, 60, 10}, {50, 20, 90, 30}, {200, 40, 220, 50}}, AlignLeft,
         {200, 200, 200}, 2},
        {"align right", {{30, 0, 60, 10}, {200, 40, 220, 50}}, AlignRight, {190, 200}, 1},
        {"distribute 0/15/90 -> 45", {{90, 0, 100, 10}, {0, 0, 10, 10}, {15, 0, 25, 10}}, DistributeHorizontal,
         {90, 0, 45}, 0},
        {"leftmost is widest and reaches furthest", {{0, 0, 300, 10}, {20, 0, 30, 10}, {100, 0, 110, 10}},
         DistributeHorizontal, {0, 290, 290}, 2},
        {"centre 200 wide on 1012", {{0, 0, 100, 10}, {150, 0, 200, 10}}, CenterHorizontal, {406, 556}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CWObj *> objects;
        for (const RECT &r : c.frames)
            objects.push_back(add(ObjectType::Rectangle, r));
        DesignSelection::ClearSelection(design());
        // Objects are added one by one so that the order of the selection is exactly that of the
        // table.
        for (CWObj *obj : objects)
            DesignSelection::AddToSelection(design(), obj, true);
        run(c.command);
        for (std::size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(el(objects[i]).x, c.xs[i]) << i;
        // Distributing may change the primary: in both cases it ends up as the object that started
        // with the largest left edge, whatever the order of selection.
        EXPECT_EQ(design().SelectionList.back(), objects[std::size_t(c.primaryIndex)]);
        // The frames of this round must not take part in the next. The objects are marked deleted
        // and stay in the layer.
        for (CWObj *obj : objects)
            obj->setDeleted(true);
    }
}

TEST_F(EditCommandsTest, RotationTurnsTheFrameAboutItsCentre)
{
    CWObj *r = add(ObjectType::Rectangle, RECT{0, 0, 100, 40});
    select({r});
    // The centre is 50, 20 and stays put while width and height change places. The new corner is
    // 50 - 20 = 30 and 20 - 50 = -30, so a frame may reach beyond the card's edge.
    run(Rotate90);
    EXPECT_EQ(el(r).x, 30);
    EXPECT_EQ(el(r).y, -30);
    EXPECT_EQ(el(r).width, 40);
    EXPECT_EQ(el(r).height, 100);
    EXPECT_EQ(el(r).rotation, 90);
    run(Rotate180);
    EXPECT_EQ(el(r).x, 30) << "half a turn keeps the frame";
    EXPECT_EQ(el(r).width, 40);
    // Turns add up: 90 + 180 = 270.
    EXPECT_EQ(el(r).rotation, 270);

    CWObj *t = add(ObjectType::Text, RECT{0, 0, 100, 40});
    // Four different margins, so that each one can be followed through the turn.
    text(t).marginLeft = 1;
    text(t).marginTop = 2;
    text(t).marginRight = 3;
    text(t).marginBottom = 4;
    select({t});
    run(Rotate90);
    // The margins travel clockwise with the text: the old bottom becomes the left, the left
    // becomes the top, the top becomes the right and the right becomes the bottom.
    EXPECT_EQ((std::vector<int>{text(t).marginLeft, text(t).marginTop, text(t).marginRight, text(t).marginBottom}),
              (std::vector<int>{4, 1, 2, 3}));
}

TEST_F(EditCommandsTest, FlipNeedsALineOrAnImageAndMirrorsEveryObject)
{
    CWObj *r = add(ObjectType::Rectangle, RECT{0, 0, 100, 40});
    CWObj *l = add(ObjectType::Line, RECT{0, 0, 100, 40});
    select({r});
    EXPECT_FALSE(stateOf(FlipHorizontal).enabled) << "rectangles only";
    // One line in the selection is enough to enable the command, which then mirrors the rectangle
    // as well.
    select({r, l});
    EXPECT_TRUE(stateOf(FlipVertical).enabled);
    run(FlipHorizontal);
    // The mirroring is kept as a flag on the object. Position and size are not touched.
    EXPECT_EQ(el(r).flipX, 1);
    EXPECT_EQ(el(l).flipX, 1);
    EXPECT_EQ(el(r).x, 0) << "the frame stays";
    EXPECT_EQ(el(r).width, 100);
}

TEST_F(EditCommandsTest, ImageFlipsGoThroughTheEightOrientationStates)
{
    using namespace ImageOrientation;
    const QByteArray png = pngBytes(40, 20);
    // Four rotations, each plain or mirrored, make the eight states. Both flips are tried from
    // every one of them.
    for (int start = 0; start < 8; ++start) {
        for (bool horizontal : {true, false}) {
            SCOPED_TRACE(std::to_string(start) + (horizontal ? " mirrored" : " flipped"));
            CWObj *image = add(ObjectType::Image, RECT{0, 0, 200, 100});
            CGImg &i = img(image);
            i.raw = png;
            i.rotation = rotationOfState(start);
            // States are written with flipX alone. A vertical flip equals a horizontal one plus
            // half a turn, so flipY is not needed and is expected to be 0 after the command.
            i.flipX = mirroredInState(start) ? 1 : 0;
            i.Reprocess();
            // Confirms that the rotation and mirror flag just written read back as the intended
            // state. Otherwise the expected result below would start from the wrong place.
            ASSERT_EQ(ImageOrientation::stateOf(i.rotation, i.flipX, i.flipY), start);
            select({image});
            run(horizontal ? FlipHorizontal : FlipVertical);
            // The flip is applied on top of the present orientation. The order matters, because a
            // mirror and a quarter turn give different pictures when swapped.
            const int expected = compose(horizontal ? MirrorHorizontally : FlipVertically, start);
            EXPECT_EQ(i.rotation, rotationOfState(expected));
            EXPECT_EQ(i.flipX != 0, mirroredInState(expected));
            EXPECT_EQ(i.flipY, 0);
            image->setDeleted(true);
        }
    }
}

TEST_F(EditCommandsTest, TheBackgroundEditLockDisablesTheEditingCommands)
{
    buildDesign();
    // The line is needed in the selection, since flipping would be disabled for rectangles even
    // without the lock.
    select({rect, line});
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "background editing" : "normal editing");
        // The flag is set for side 1 while the selected objects lie on side 0, so the lock does
        // not depend on the side that holds the selection.
        model().BackgroundEditMode[1] = locked ? 1 : 0;
        for (int id : {AlignLeft, CenterHorizontal, DistributeHorizontal, SameSize, FlipHorizontal, LineColor, NoFill,
                       ToFront})
            EXPECT_EQ(stateOf(id).enabled, !locked) << id;
        // The shared selection rule knows no lock.
        for (int id : {Copy, Delete, Rotate90, RibbonArrange, RibbonRotate})
            EXPECT_TRUE(stateOf(id).enabled) << id;
    }
}
