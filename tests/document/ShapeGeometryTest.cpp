/*
 * Tests the drawable shapes from bounds to output: normalised edges and flips, copied properties,
 * distance and hit results, outlines, panel colours and the clip record. The shapes share CGBase,
 * so bounds, panel and copying are tested once, while distance and outline are tested per shape.
 * SetBounds comes first in the geometry tests, since the results derive from the stored frame.
 * Colours also depend on flags in DesignState, which are read when the colour is requested.
 */
#include "document/CGLine.h"
#include "document/CGOval.h"
#include "document/CGRRect.h"
#include "document/CGRect.h"
#include "document/DesignState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes a size, whereas SetBounds takes edges, so the far corner is x + w, y + h.
template<typename T>
std::unique_ptr<T> makeShape(int x, int y, int w, int h, int lineWidth, bool fill)
{
    auto s = std::make_unique<T>();
    s->SetBounds(x, y, x + w, y + h, true);
    s->lineWidth = std::uint16_t(lineWidth);
    s->fill = fill ? 1 : 0;
    return s;
}

} // namespace

TEST(CGBase, SetBoundsExchangesReversedEdgesAndTogglesFlips)
{
    CGRect r;
    r.SetBounds(100, 50, 20, 10, true);
    EXPECT_EQ(r.rect(), (RECT{20, 10, 100, 50}));
    EXPECT_EQ(r.flipX, 1);
    EXPECT_EQ(r.flipY, 1);
    // The same reversed edges again: the frame is the same, but each reversal toggles its flip, so
    // both return to 0. The next call reverses only the horizontal edges and sets flipX alone.
    r.SetBounds(100, 50, 20, 10, true);
    EXPECT_EQ(r.flipX, 0);
    EXPECT_EQ(r.flipY, 0);
    r.SetBounds(RECT{5, 60, 0, 70}, true);
    EXPECT_EQ(r.rect(), (RECT{0, 60, 5, 70}));
    EXPECT_EQ(r.flipX, 1);
    EXPECT_EQ(r.flipY, 0);
}

// SetPanel returns its argument, not the value it stored: 4 comes back as 4 while GetPanel reports
// 2. One rectangle goes through all rows, so the order matters: the rows for 4, 8 and -1 start
// from a stored 2.
TEST(CGBase, SetPanelTakesOnlyColourAndBlack)
{
    struct Case {
        int panel;
        int stored;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 2}, {8, 2}, {-1, 2}};
    CGRect r;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.panel);
        EXPECT_EQ(r.SetPanel(c.panel), c.panel);
        EXPECT_EQ(r.GetPanel(), c.stored);
    }
}

TEST(CGBase, CopyBasePropsKeepsKindTagAndTolerance)
{
    CGRect source;
    source.SetBounds(1, 2, 30, 40, true);
    source.side = 3;
    // Written directly, because SetPanel would not store 8.
    source.panel = 8;
    source.group = 6;
    source.flipX = 1;
    source.laserAngle = -25;
    source.reservedBlock[12] = 77;
    // Differs from the 3 that the target keeps, which shows that the tolerance belongs to the
    // element and is not copied.
    source.hitTolerance = 9;
    CGOval target;
    target.CopyBaseProps(source);
    EXPECT_EQ(target.kindTag, KindTag::Oval);
    EXPECT_EQ(target.hitTolerance, 3);
    EXPECT_EQ(target.rect(), source.rect());
    EXPECT_EQ(target.side, 3);
    EXPECT_EQ(target.panel, 8);
    EXPECT_EQ(target.group, 6);
    EXPECT_EQ(target.flipX, 1);
    EXPECT_EQ(target.laserAngle, -25);
    EXPECT_EQ(target.reservedBlock[12], 77);

    CGRRect rounded;
    rounded.radius = 45;
    CGRRect copy;
    copy.CopyProps(rounded);
    EXPECT_EQ(copy.radius, 45);
}

// Half the line width comes off the distance: at width 9, a point 6 above the edge gives 6 - 4 =
// 2. Outside the reach of tolerance plus half width the answer is the fixed 1000. Inside, the true
// distance is returned, such as 10, and a hit, 0x8000, needs 3 or less.
TEST(CGBase, RectangleDistanceAndHits)
{
    // 100..300 x 100..200, tolerance 3.
    struct Case {
        const char *name;
        int lineWidth;
        bool fill;
        int x, y, distance, hit;
    };
    const Case cases[] = {
        {"inside, unfilled, 10 from the nearest edge", 1, false, 150, 110, 10, 0},
        {"inside, filled", 1, true, 150, 110, 0, 0x8000},
        {"2 left and 2 above the top-left corner", 1, false, 98, 98, 2, 0x8000},
        {"3 above the top edge", 1, false, 150, 97, 3, 0x8000},
        {"4 above the top edge is out of reach", 1, false, 150, 96, 1000, 0},
        {"beside the right edge", 1, false, 302, 150, 2, 0x8000},
        {"a wide line reaches further", 9, false, 150, 94, 2, 0x8000},
        {"on the edge of a wide line", 9, false, 104, 150, 0, 0x8000},
        {"far away", 1, true, 0, 0, 1000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = makeShape<CGRect>(100, 100, 200, 100, c.lineWidth, c.fill);
        EXPECT_EQ(r->GetDistance(c.x, c.y), c.distance);
        EXPECT_EQ(r->HitTest(c.x, c.y), c.hit);
    }
}

// The ellipse has its centre at (200, 150) and half axes 100 and 50. Filling gives 0 only within
// the ellipse: (101, 101) is in the box but still 42 away. A point well outside the box gives 1000
// before any ellipse matters.
TEST(CGOval, DistanceToTheEllipse)
{
    struct Case {
        const char *name;
        bool fill;
        int x, y, distance;
    };
    const Case cases[] = {
        {"centre, filled", true, 200, 150, 0},
        {"centre, unfilled", false, 200, 150, 50},
        {"left end", false, 100, 150, 0},
        {"top", false, 200, 100, 0},
        {"corner of the box is far from the ellipse", true, 101, 101, 42},
        {"outside the box", true, 0, 0, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = makeShape<CGOval>(100, 100, 200, 100, 1, c.fill);
        EXPECT_EQ(o->GetDistance(c.x, c.y), c.distance);
    }
}

// The stored radius is a percentage: 40 % of half the shorter side, 50, makes 20. Line width 1 has
// a whole-number half of 0, so 30 below the top edge stays 30.
TEST(CGRRect, DistanceUsesCornersOfTheRadius)
{
    // 0..200 x 0..100, radius 40 % of half the shorter side: corners of 20.
    struct Case {
        const char *name;
        bool fill;
        int x, y, distance;
    };
    const Case cases[] = {
        {"top edge", false, 100, 0, 0},
        {"inside, unfilled", false, 100, 30, 30},
        {"inside, filled", true, 100, 30, 0},
        {"on the top-left arc", false, 6, 6, 0},
        {"beyond reach", false, -10, 50, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = makeShape<CGRRect>(0, 0, 200, 100, 1, c.fill);
        r->radius = 40;
        EXPECT_EQ(r->GetDistance(c.x, c.y), c.distance);
    }
}

// The frame is always stored with ordered edges, so the flips alone carry the direction. flipX
// exchanges the x values of start and end, flipY the y values; both together reverse the line
// without moving it.
TEST(CGLine, RunsBetweenTheCornersTheFlipsChoose)
{
    struct Case {
        const char *name;
        int flipX, flipY;
        POINT start, end;
    };
    const Case cases[] = {
        {"no flips: top-left to bottom-right", 0, 0, {10, 20}, {110, 70}},
        {"both flips: the same diagonal, reversed", 1, 1, {110, 70}, {10, 20}},
        {"flip X: top-right to bottom-left", 1, 0, {110, 20}, {10, 70}},
        {"flip Y: bottom-left to top-right", 0, 1, {10, 70}, {110, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CGLine line;
        line.SetBounds(10, 20, 110, 70, true);
        line.flipX = c.flipX;
        line.flipY = c.flipY;
        EXPECT_EQ(line.startPoint(), c.start);
        EXPECT_EQ(line.endPoint(), c.end);
    }
}

TEST(CGLine, DistanceFollowsTheFlippedDiagonal)
{
    struct Case {
        const char *name;
        int flipX;
        int x, y, distance;
    };
    const Case cases[] = {
        {"on the main diagonal", 0, 10, 10, 0},
        {"10 across and 10 down from it", 0, 50, 60, 7},
        {"the main diagonal is far from a flipped line", 1, 10, 10, 56},
        {"on the flipped diagonal", 1, 50, 50, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CGLine line;
        line.SetBounds(0, 0, 100, 100, true);
        line.flipX = c.flipX;
        EXPECT_EQ(line.GetDistance(c.x, c.y), c.distance);
    }
}

TEST(Outline, ShapesGiveTheirEntries)
{
    CGRect rect;
    rect.SetBounds(0, 0, 200, 100, true);
    Outline r;
    // Asserted, because the entries below are read by index. The count includes the closing entry.
    ASSERT_EQ(rect.GetOutline(r), 6);
    EXPECT_EQ(r.points[2], (POINT{200, 100}));
    EXPECT_EQ(r.types[0], PolyDrawType::MoveTo);
    EXPECT_EQ(r.types[5], 3); // line-and-close
    EXPECT_FALSE(r.hasRegions);
    EXPECT_EQ(r.bounds, (RECT{0, 0, 200, 100}));

    CGRRect rounded;
    rounded.SetBounds(0, 0, 200, 100, true);
    Outline rr;
    ASSERT_EQ(rounded.GetOutline(rr), 18);
    // r = 50 * 20 / 100 = 10; g = MulDiv(5, 9, 10) = 5 (4.5 rounds up).
    const POINT expected[17] = {{0, 10},   {0, 5},     {5, 0},    {10, 0},    {190, 0},   {195, 0},
                                {200, 5},  {200, 10},  {200, 90}, {200, 95},  {195, 100}, {190, 100},
                                {10, 100}, {5, 100},   {0, 95},   {0, 90},    {0, 10}};
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rr.points[size_t(i)], expected[i]);
    }
    EXPECT_EQ(rr.types[17], PolyDrawType::CloseFigure);
    ASSERT_TRUE(rr.hasRegions);
    EXPECT_TRUE(rr.fillRegion.contains(QPointF(100, 50)));
    // The corner is cut off: (1, 1) is about 12.7 from the arc's centre (10, 10), more than the
    // radius 10.
    EXPECT_FALSE(rr.fillRegion.contains(QPointF(1, 1)));
    // A total width of 5 reaches 2.5 to either side of the edge, so -2 is in and -4 is out.
    EXPECT_TRUE(rr.widenedRegion().contains(QPointF(100, -2))); // width 1 + 4 around the edge
    EXPECT_FALSE(rr.widenedRegion().contains(QPointF(100, -4)));

    CGOval oval;
    oval.SetBounds(0, 0, 200, 100, true);
    Outline ov;
    ASSERT_EQ(oval.GetOutline(ov), 14);
    // kw = trunc(200 * 0.27614) = 55, kh = 27.
    EXPECT_EQ(ov.points[0], (POINT{0, 50}));
    // The control points lie kh or kw from the middle of each side: 50 - 27 = 23 down the left
    // edge, then 100 - 55 = 45 and 100 + 55 = 155 along the top.
    EXPECT_EQ(ov.points[1], (POINT{0, 23}));
    EXPECT_EQ(ov.points[2], (POINT{45, 0}));
    EXPECT_EQ(ov.points[4], (POINT{155, 0}));
    EXPECT_EQ(ov.points[12], (POINT{0, 50}));
    EXPECT_EQ(ov.types[13], 5); // Bezier-and-close
}

// The colour panel passes colours through and the black panel turns them to grey, with a different
// weight per channel: red gives 83, blue 43. Overlay and fluorescent reduce the colour to black or
// white, with grey 128 the first light value, and flag 0 inverts the outcome.
TEST(PanelColour, EachPanelHasItsRule)
{
    struct Case {
        const char *name;
        COLORREF color;
        int panel, flag;
        COLORREF expected;
    };
    const Case cases[] = {
        {"colour panel keeps the colour", RGB(255, 0, 0), 1, 1, RGB(255, 0, 0)},
        {"black panel: red is grey 83", RGB(255, 0, 0), 2, 1, RGB(83, 83, 83)},
        {"black panel: white stays white", RGB(255, 255, 255), 2, 1, RGB(255, 255, 255)},
        {"black panel: blue is grey 43", RGB(0, 0, 255), 2, 0, RGB(43, 43, 43)},
        {"overlay, flag 0: dark red inverted to white", RGB(255, 0, 0), 4, 0, RGB(255, 255, 255)},
        {"overlay, flag 1: dark red is black", RGB(255, 0, 0), 4, 1, RGB(0, 0, 0)},
        {"overlay: grey 128 is light", RGB(128, 128, 128), 4, 1, RGB(255, 255, 255)},
        {"overlay: grey 127 is dark", RGB(127, 127, 127), 4, 1, RGB(0, 0, 0)},
        {"fluorescent, flag 1: yellow is light", RGB(255, 255, 0), 8, 1, RGB(255, 255, 255)},
        {"fluorescent, flag 0: yellow inverted to black", RGB(255, 255, 0), 8, 0, RGB(0, 0, 0)},
        {"no panel yet: as stored", RGB(1, 2, 3), 0, 0, RGB(1, 2, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CGBase::PanelOutputColor(c.color, c.panel, c.flag), c.expected);
    }
}

TEST(PanelColour, ElementsReadTheDocumentsFlags)
{
    DesignState state;
    CGRect r;
    r.panel = Panel::Overlay;
    r.fillColor = RGB(255, 0, 0);
    r.lineColor = RGB(255, 255, 0);
    // The stored colours never change here. Switching the flag alone exchanges black and white for
    // both fill and line.
    state.OverlayPanelFlag = 0;
    EXPECT_EQ(r.GetFillColor(state), RGB(255, 255, 255));
    EXPECT_EQ(r.GetLineColor(state), RGB(0, 0, 0));
    state.OverlayPanelFlag = 1;
    EXPECT_EQ(r.GetFillColor(state), RGB(0, 0, 0));
    EXPECT_EQ(r.GetLineColor(state), RGB(255, 255, 255));
}

TEST(ClipRecord, BaseAndRoundRectRecords)
{
    CGRRect r;
    r.SetBounds(10, 20, 110, 70, true);
    r.side = 1;
    r.panel = 2;
    r.fixed = 1;
    r.radius = 33;
    r.laserAngle = -20;

    // With no buffer the call returns the size needed. The qualified call bypasses the override
    // and gives the base part, 70 bytes; the rounded rectangle adds 4 for its radius.
    EXPECT_EQ(r.CGBase::SaveToRecord(nullptr, 0), 70);
    EXPECT_EQ(r.SaveToRecord(nullptr, 0), 74);

    std::uint8_t small[74];
    std::fill(std::begin(small), std::end(small), 0xEE);
    // One byte short of 74 already yields 0, although the base part would fit.
    EXPECT_EQ(r.SaveToRecord(small, 73), 0);
    EXPECT_EQ(r.SaveToRecord(small, 60), 0);
    EXPECT_EQ(small[0], 0xEE); // nothing written when the room is short of the base

    std::uint8_t rec[74] = {};
    ASSERT_EQ(r.SaveToRecord(rec, 74), 74);
    // Assembles a little-endian value byte by byte, since fields such as those at 10 and 14 are
    // not aligned to four bytes.
    const auto i32 = [&](int at) { return std::int32_t(rec[at] | rec[at + 1] << 8 | rec[at + 2] << 16 | rec[at + 3] << 24); };
    // The leading size is that of the whole record, not the 70 of the base part.
    EXPECT_EQ(i32(0), 74);
    EXPECT_EQ(i32(4), KindTag::RoundRect);
    EXPECT_EQ(rec[8], 1);
    EXPECT_EQ(rec[9], 2);
    EXPECT_EQ(i32(10), 1);
    EXPECT_EQ(i32(14), 10);
    // The record holds width, not the right edge: 110 - 10 = 100.
    EXPECT_EQ(i32(22), 100);
    EXPECT_EQ(rec[36], 1); // line width
    EXPECT_EQ(i32(46), 0xFFFFFF);
    EXPECT_EQ(i32(66), -20);
    EXPECT_EQ(i32(70), 33);
}
