/*
 * Checks how a selection's handles are enabled, placed, hit and dragged. A track reaches its
 * element through its owner, so the tests use a small owner whose element they set directly. The
 * drag tests pair an object with a twin: each point first puts the object's rectangle back into
 * the twin, then lets the track change the twin, and a constraint call may follow with the same
 * point. Flips and the active handle carry over from one point to the next, so the order of points
 * within a drag matters.
 */
#include "document/CGLine.h"
#include "document/CGRRect.h"
#include "document/CGRect.h"
#include "document/CGTrack.h"
#include "document/CGTrackOwner.h"
#include "document/ModelCodes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for a card object: its element, type, and for a twin the element of the
// object it belongs to.
struct TestOwner : CGTrackOwner {
    std::unique_ptr<CGBase> element;
    int type = ObjectType::Rectangle;
    // Null makes the owner its own reference. A twin points this at the object's element, which
    // must outlive the owner because only the address is held.
    const CGBase *reference = nullptr;

    CGBase *trackElement() const override { return element.get(); }
    int trackObjectType() const override { return type; }
    const CGBase *trackReferenceElement() const override { return reference ? reference : element.get(); }
};

// An object and its twin during a drag: the select tool arms a handle on the twin's
// track and, before each point, puts the object's rectangle back into the twin.
struct Drag {
    // The twin's reference and the track's owner are addresses of members of this struct, so a
    // Drag has to stay where it was built.
    CGRect object;
    TestOwner twin;
    CGTrack track{255};

    Drag(RECT r, std::uint32_t handle, int type = ObjectType::Rectangle)
    {
        object.SetBounds(r, true);
        twin.element = type == ObjectType::Line ? std::unique_ptr<CGBase>(new CGLine) : std::make_unique<CGRect>();
        // Gives the twin the object's starting state once. Properties set on the object after
        // construction don't reach the twin by themselves.
        twin.element->CopyBaseProps(object);
        twin.type = type;
        twin.reference = &object;
        track.setOwner(&twin);
        track.SetActiveHandle(handle);
        track.setStartHandle(handle);
    }
    // Puts back position and size only. The flips stay as the last point left them, which lets a
    // later point undo a flip when the edge is crossed back.
    void restoreRect()
    {
        CGBase &e = *twin.element;
        e.x = object.x;
        e.y = object.y;
        e.width = object.width;
        e.height = object.height;
    }
    void to(int x, int y)
    {
        restoreRect();
        track.TrackTo(x, y);
    }
    RECT rect() const { return twin.element->rect(); }
    int flipX() const { return twin.element->flipX; }
    int flipY() const { return twin.element->flipY; }
};

} // namespace

// Bit i of the flags enables handle i, with look 1 for enabled and -1 for disabled. 767 is 255 +
// 512, so it adds handle 9 but not handle 8 and gives 9 handles; 129 is 128 + 1, handles 0 and 7.
TEST(CGTrack, HandleFlagsEnableHandles)
{
    struct Case {
        int flags, count;
    };
    for (const Case &c : {Case{255, 8}, Case{767, 9}, Case{129, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.flags);
        CGTrack t(c.flags);
        EXPECT_EQ(t.count(), c.count);
        for (int i = 0; i < CGTrack::HandleCount; ++i)
            EXPECT_EQ(t.handle(i).look, (c.flags & (1 << i)) ? 1 : -1) << "handle " << i;
        EXPECT_EQ(t.trackingMarker(), -1);
        EXPECT_EQ(t.dragOffsetX(), CGTrack::NotSet);
    }
}

TEST(CGTrack, CodesAndIndicesTranslateByTheTable)
{
    // The low four bits are left 1, right 2, top 4 and bottom 8, and corners combine two of them:
    // index 0 is 0x5, left with top, and index 7 is 0xA, right with bottom. Indices 8 to 11 have
    // one bit of their own each.
    const std::uint32_t codes[12] = {0x5, 0x4, 0x6, 0x1, 0x2, 0x9, 0x8, 0xA, 0x10, 0x20, 0x40, 0x80};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CGTrack::HandleCodeFromIndex(i), codes[i]);
        EXPECT_EQ(CGTrack::HandleIndexFromCode(codes[i]), i);
    }
    struct Case {
        const char *name;
        std::uint32_t code;
        int index;
    };
    // Opposite bits cancel each other. 0xD is left, top and bottom, which leaves left, index 3;
    // 0x3 leaves nothing and gives -2. The body is a valid code without a handle, so it has its
    // own answer, -1.
    const Case cases[] = {
        {"both horizontal bits, no vertical", 0x3, -2},
        {"body", 0x8000, -1},
        {"left with both vertical bits", 0xD, 3},
        {"both horizontal bits with top", 0x7, 1},
        {"nothing", 0, -2},
        {"unknown bit", 0x100, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CGTrack::HandleIndexFromCode(c.code), c.index);
    }
    EXPECT_EQ(CGTrack::HandleCodeFromIndex(-1), 0x8000u);
    EXPECT_EQ(CGTrack::HandleCodeFromIndex(12), 0u);
}

TEST(CGTrack, HitTestReachesFourUnits)
{
    TestOwner owner;
    owner.element = std::make_unique<CGRect>();
    owner.element->SetBounds(100, 100, 300, 200, true);
    CGTrack t(255);
    t.setOwner(&owner);
    t.UpdateHandles();

    EXPECT_EQ(t.HitTest(300, 200), 0u) << "handles not shown: nothing hits";
    t.setHandlesShown(true);
    struct Case {
        const char *name;
        int x, y;
        std::uint32_t code;
    };
    // Handles sit at the corners and edge middles of 100,100 to 300,200. The reach of four units
    // counts on both axes, so 304,204 still hits the corner at 300,200 while 305,200 misses it.
    const Case cases[] = {
        {"4 right and 4 below the bottom-right corner", 304, 204, 0xA},
        {"5 right of it", 305, 200, 0},
        {"top centre", 200, 97, 0x4},
        {"left centre", 96, 150, 0x1},
        {"centre handle is not enabled on a rectangle", 200, 150, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.HitTest(c.x, c.y), c.code);
    }

    // Overlapping handles of a tiny object: the last one wins.
    owner.element->SetBounds(0, 0, 4, 4, true);
    // Handle positions are refreshed after the bounds change, before the next hit test. Now all
    // eight handles lie within four units of 2,2, and the one with the highest index, 7, answers
    // with 0xA.
    t.UpdateHandles();
    EXPECT_EQ(t.HitTest(2, 2), 0xAu);
}

TEST(CGTrack, HandlesSitOnTheRectangle)
{
    TestOwner owner;
    auto rr = std::make_unique<CGRRect>();
    rr->SetBounds(0, 0, 200, 100, true);
    owner.element = std::move(rr);
    owner.type = ObjectType::RoundRect;
    CGTrack t(767);
    t.setOwner(&owner);
    t.UpdateHandles();
    // Indices 0 to 7 run row by row around the edge, 8 is the centre and 9 lies above the top
    // edge. Flags 767 leave handle 8 disabled, yet its position is still expected.
    const POINT expected[10] = {{0, 0},   {100, 0}, {200, 0},   {0, 50},  {200, 50},
                                {0, 100}, {100, 100}, {200, 100}, {100, 50}, {10, -15}};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((POINT{t.handle(i).x, t.handle(i).y}), expected[i]);
    }
}

// A line has live handles only at its two ends. Equal flips leave the ends on the diagonal of
// handles 0 and 7; a single flip moves them to 2 and 5, and the other pair is then disabled.
TEST(CGTrack, LineHandlesFollowTheFlips)
{
    struct Case {
        const char *name;
        int flipX, flipY;
        bool primaryBefore;
        int mainLook, otherLook;
    };
    const Case cases[] = {
        {"no flips: ends on handles 0 and 7", 0, 0, false, 1, -1},
        {"both flips: the same diagonal", 1, 1, false, 1, -1},
        {"one flip: ends on handles 2 and 5", 1, 0, false, -1, 1},
        {"the primary selection keeps its look", 0, 0, true, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestOwner owner;
        owner.element = std::make_unique<CGLine>();
        owner.element->SetBounds(0, 0, 100, 50, true);
        owner.element->flipX = c.flipX;
        owner.element->flipY = c.flipY;
        owner.type = ObjectType::Line;
        CGTrack t(129);
        t.setOwner(&owner);
        // Only handle 0 gets the look 0, yet handle 7 must show it too after the update: both ends
        // of a line share one look.
        if (c.primaryBefore)
            t.handle(0).look = 0;
        t.UpdateHandles();
        EXPECT_EQ(t.handle(0).look, c.mainLook);
        EXPECT_EQ(t.handle(7).look, c.mainLook);
        EXPECT_EQ(t.handle(2).look, c.otherLook);
        EXPECT_EQ(t.handle(5).look, c.otherLook);
    }
}

TEST(CGTrack, ResizingAcrossTheOppositeEdgeFlips)
{
    Drag d({0, 0, 100, 50}, 0x2);
    // The right edge is pulled past the left edge at 0, so the dragged edge becomes the left one
    // at -10 and the active handle changes from 0x2 to 0x1. The y of 25 has no effect, as the
    // handle has no vertical bit.
    d.to(-10, 25);
    EXPECT_EQ(d.track.GetActiveHandle(), 0x1u);
    EXPECT_EQ(d.rect(), (RECT{-10, 0, 0, 50}));
    EXPECT_EQ(d.flipX(), 1);
    // Crossed now: the base right edge is the object's left.
    d.to(-20, 25);
    EXPECT_EQ(d.track.GetActiveHandle(), 0x1u);
    EXPECT_EQ(d.rect(), (RECT{-20, 0, 0, 50}));
    EXPECT_EQ(d.flipX(), 1);
    // Back over the edge: the flip returns. The extra unit goes to the edge the code
    // names before the edges are exchanged, so the span starts at 1.
    d.to(30, 25);
    EXPECT_EQ(d.track.GetActiveHandle(), 0x2u);
    EXPECT_EQ(d.rect(), (RECT{1, 0, 30, 50}));
    EXPECT_EQ(d.flipX(), 0);
}

TEST(CGTrack, CornerDragTakesTheNewCornerInclusive)
{
    Drag d({0, 0, 100, 50}, 0xA);
    // The right and bottom edges go one past the point, so 150,80 gives 151 and 81. A left or top
    // edge takes the point itself, as -30,-20 shows below.
    d.to(150, 80);
    EXPECT_EQ(d.rect(), (RECT{0, 0, 151, 81}));
    d.to(-30, -20);
    EXPECT_EQ(d.track.GetActiveHandle(), 0x5u);
    EXPECT_EQ(d.rect(), (RECT{-30, -20, 0, 0}));
    EXPECT_EQ(d.flipX(), 1);
    EXPECT_EQ(d.flipY(), 1);
}

TEST(CGTrack, BodyDragKeepsTheGrabOffset)
{
    Drag d({0, 0, 100, 50}, HandleCode::Body);
    d.to(30, 20);
    EXPECT_EQ(d.rect(), (RECT{0, 0, 100, 50})) << "the first point only records the grab";
    EXPECT_EQ(d.track.dragOffsetX(), 30);
    EXPECT_EQ(d.track.dragOffsetY(), 20);
    // The grab offset 30,20 is subtracted from the point: 40 - 30 = 10 and 25 - 20 = 5, with the
    // size unchanged. Arming the body handle again clears the offset, so the next drag records its
    // own.
    d.to(40, 25);
    EXPECT_EQ(d.rect(), (RECT{10, 5, 110, 55}));
    d.track.SetActiveHandle(HandleCode::Body);
    EXPECT_EQ(d.track.dragOffsetX(), CGTrack::NotSet);
}

TEST(CGTrack, ShiftKeepsSquaresAndSnapsLines)
{
    struct Case {
        const char *name;
        int type;
        int x, y;
        RECT expected;
    };
    // The far corner lands on the point itself, 100 and not 101 as in a plain corner drag. A slope
    // of 30 in 100 snaps flat, while 60 in 100 snaps to the diagonal of the larger extent. The
    // line straight down covers a width of zero.
    const Case cases[] = {
        {"line 100 right, 30 down: horizontal", ObjectType::Line, 100, 30, {0, 0, 100, 0}},
        {"line 100 right, 60 down: 45 degrees", ObjectType::Line, 100, 60, {0, 0, 100, 100}},
        {"line 10 right, 100 down: vertical", ObjectType::Line, 10, 100, {0, 0, 0, 100}},
        {"line straight down", ObjectType::Line, 0, 50, {0, 0, 0, 50}},
        {"rectangle becomes a square of the larger extent", ObjectType::Rectangle, 100, 30, {0, 0, 100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drag d({0, 0, 0, 0}, 0xA, c.type);
        d.to(c.x, c.y);
        d.track.ConstrainSquare(c.x, c.y);
        EXPECT_EQ(d.rect(), c.expected);
    }
}

TEST(CGTrack, ShiftKeepsTheAspectOfTheObject)
{
    struct Case {
        const char *name;
        std::uint32_t handle;
        int x, y;
        RECT expected;
    };
    // The object is 200 by 100, a ratio of 2 to 1, so a width of 300 asks for a height of 150, not
    // 120. With the top-left handle the bottom-right corner stays fixed: width 200 - 100 = 100,
    // height 50, hence a top of 50.
    const Case cases[] = {
        {"bottom-right corner, width leads", 0xA, 300, 120, {0, 0, 300, 150}},
        {"top-left corner pulled inwards", 0x5, 100, 0, {100, 50, 200, 100}},
        {"an edge alone changes only its own axis", 0x2, 100, 50, {0, 0, 100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drag d({0, 0, 200, 100}, c.handle);
        d.to(c.x, c.y);
        d.track.ConstrainAspect(c.x, c.y);
        EXPECT_EQ(d.rect(), c.expected);
    }
}

TEST(CGTrack, CtrlResizesAboutTheCentre)
{
    struct Case {
        const char *name;
        std::uint32_t handle;
        int x;
        int objectFlipX;
        RECT expected;
        int flipX;
    };
    // The centre stays at 50 and the opposite edge mirrors the dragged one. The right handle at 80
    // puts the right edge at 81 and the left at 100 - 81 = 19; at 20 the edge is 21, its mirror
    // 79, and the flip toggles relative to the object's own.
    const Case cases[] = {
        {"right handle inwards", 0x2, 80, 0, {19, 0, 81, 50}, 0},
        {"right handle past the centre mirrors", 0x2, 20, 0, {21, 0, 79, 50}, 1},
        {"left handle inwards does not mirror", 0x1, 10, 0, {10, 0, 90, 50}, 0},
        {"left handle past the centre mirrors", 0x1, 70, 0, {30, 0, 70, 50}, 1},
        {"a flipped object keeps its flip", 0x2, 80, 1, {19, 0, 81, 50}, 1},
        {"a flipped object past the centre unflips", 0x2, 20, 1, {21, 0, 79, 50}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drag d({0, 0, 100, 50}, c.handle);
        // The flip goes into both elements because the twin took its copy when the Drag was built.
        d.object.flipX = c.objectFlipX;
        d.twin.element->flipX = c.objectFlipX;
        d.to(c.x, 25);
        d.track.ResizeFromCenter(c.x, 25);
        EXPECT_EQ(d.rect(), c.expected);
        EXPECT_EQ(d.flipX(), c.flipX);
        EXPECT_EQ(d.flipY(), 0);
    }
}
