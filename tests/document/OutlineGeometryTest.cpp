/*
 * Checks the geometry behind outlines: dashing of lines and curves, splitting and measuring of
 * Bezier curves, and distances from a point to a line, an ellipse and a rounded rectangle.
 * DashPatternForStyle fills a list of alternating dash and gap lengths, which DashPen walks while
 * adding moves and lines to a QPainterPath. Curves use the length search that the SBezier test
 * covers on its own. The distance tests work in whole units, with half the line width taken off.
 */
#include "PathText.h"

#include "document/CDistance.h"
#include "document/CDistanceLine.h"
#include "document/CDistanceRoundRect.h"
#include "document/DashPen.h"
#include "document/SBezier.h"

#include <gtest/gtest.h>

#include <cmath>

// Each entry is a base length times the line width: style 3 is 6, 2, 2, 2, so width 2 gives 12, 4,
// 4, 4. The return value is the number of entries, 0 for a continuous line.
TEST(DashPattern, EntriesScaleWithTheLineWidth)
{
    struct Case {
        const char *name;
        int width, style;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"continuous", 3, 0, {}},
        {"style 1", 1, 1, {6, 2}},
        {"style 2", 1, 2, {2, 2}},
        {"style 3 at width 2", 2, 3, {12, 4, 4, 4}},
        {"style 5", 1, 5, {6, 2, 2, 2, 2, 2, 2, 2}},
        {"style 6 has wider gaps than 1", 1, 6, {6, 4}},
        {"style 7", 2, 7, {4, 8}},
        {"style 10", 1, 10, {6, 4, 2, 4, 2, 4, 2, 4}},
        {"style 11 draws as 10", 1, 11, {6, 4, 2, 4, 2, 4, 2, 4}},
        {"style 254 draws as 10", 1, 254, {6, 4, 2, 4, 2, 4, 2, 4}},
        {"width 0 gives zero entries", 0, 1, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> pattern;
        EXPECT_EQ(DashPatternForStyle(pattern, c.width, c.style), int(c.expected.size()));
        EXPECT_EQ(pattern, c.expected);
    }
}

// Lengths are counted on the longer axis, not along the line, so a dash of 6 at 45 degrees ends at
// (6, 6). There the gap of 4 ends exactly at the end point (10, 10), which leaves a lone move.
TEST(DashPen, StraightLinesCountStepsOnTheMajorAxis)
{
    struct Case {
        const char *name;
        std::vector<int> pattern;
        int x0, y0, x1, y1;
        const char *expected;
    };
    const Case cases[] = {
        {"last dash cut by the end point", {6, 2}, 0, 0, 20, 0, "M0,0 L6,0 M8,0 L14,0 M16,0 L20,0"},
        {"ends exactly where a gap begins", {6, 2}, 0, 0, 14, 0, "M0,0 L6,0 M8,0 L14,0"},
        {"ends inside a gap: nothing more", {6, 2}, 0, 0, 15, 0, "M0,0 L6,0 M8,0 L14,0"},
        {"right to left", {6, 2}, 20, 0, 0, 0, "M20,0 L14,0 M12,0 L6,0 M4,0 L0,0"},
        {"45 degrees: 6 steps are 6 units on each axis", {6, 4}, 0, 0, 10, 10, "M0,0 L6,6 M10,10"},
        {"vertical", {2, 2}, 0, 0, 0, 6, "M0,0 L0,2 M0,4 L0,6"},
        {"no pattern draws one line", {}, 0, 0, 20, 3, "M0,0 L20,3"},
        {"width 0 with a dashed style draws one line", {0, 0}, 0, 0, 20, 0, "M0,0 L20,0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPainterPath path;
        DashPen pen(path);
        pen.setPattern(c.pattern);
        pen.moveTo(c.x0, c.y0);
        pen.lineTo(c.x1, c.y1);
        EXPECT_EQ(pathText(path), QString::fromLatin1(c.expected));
        // The pen's position is the requested end point even when the path stopped earlier, as
        // with the line to 15 whose last dash ends at 14. The next segment starts from there.
        EXPECT_EQ(pen.currentX(), c.x1);
        EXPECT_EQ(pen.currentY(), c.y1);
    }
}

TEST(DashPen, DashesFollowACurveByArcLength)
{
    // A straight "curve" 30 units long: dashes 0-6, 8-14, 16-22, 24-30.
    QPainterPath path;
    DashPen pen(path);
    pen.setPattern({6, 2});
    pen.moveTo(0, 0);
    // Evenly spaced control points on a straight line make the parameter proportional to the
    // length, so the dash starts are known: 0, 8, 16 and 24.
    pen.bezierTo(10, 0, 20, 0, 30, 0);
    std::vector<double> moves;
    for (int i = 0; i < path.elementCount(); ++i) {
        // A move at the very end only starts the next gap.
        if (path.elementAt(i).type == QPainterPath::MoveToElement && path.elementAt(i).x < 29)
            moves.push_back(path.elementAt(i).x);
    }
    ASSERT_EQ(moves.size(), 4u) << pathText(path).toStdString();
    // The dash ends come from a search along the curve, hence a tolerance of one unit.
    EXPECT_NEAR(moves[1], 8, 1);
    EXPECT_NEAR(moves[2], 16, 1);
    EXPECT_NEAR(moves[3], 24, 1);
    EXPECT_NEAR(path.currentPosition().x(), 30, 1);
}

TEST(DashPen, CurveWithZeroWidthDashesEnds)
{
    // A dashed style at line width 0 has only zero entries: the curve is drawn whole.
    QPainterPath path;
    DashPen pen(path);
    std::vector<int> pattern;
    // Dashes of length zero use up none of the curve, so walking them would never reach its end.
    // That is why such a pattern has to be treated as no pattern.
    DashPatternForStyle(pattern, 0, 3);
    pen.setPattern(pattern);
    pen.moveTo(0, 50);
    pen.bezierTo(0, 20, 20, 0, 50, 0);
    EXPECT_EQ(pathText(path), QStringLiteral("M0,50 C0,20 20,0 50,0"));
}

TEST(SBezier, SplitKeepsTheRestAndLengthSearchFindsTheMiddle)
{
    SBezier c;
    c.p[0] = {0, 0};
    c.p[1] = {10, 0};
    c.p[2] = {20, 0};
    c.p[3] = {30, 0};
    // splitAt returns the first part and turns its own object into the remainder, so it works on a
    // copy and c stays whole for the length search below.
    SBezier rest = c;
    const SBezier first = rest.splitAt(0.5);
    EXPECT_DOUBLE_EQ(first.p[3].x, 15);
    EXPECT_DOUBLE_EQ(rest.p[0].x, 15);
    EXPECT_DOUBLE_EQ(rest.p[3].x, 30);

    // The length is passed in and out: the search takes off what the curve covers. Asking for 15
    // of 30 units gives parameter 0.5 and leaves 0; asking for 40 uses up all 30, gives 1.0 and
    // leaves 10.
    int units = 15;
    EXPECT_NEAR(BezierLengthToParam(c, units), 0.5, 0.02);
    EXPECT_EQ(units, 0);

    int tooMany = 40;
    EXPECT_DOUBLE_EQ(BezierLengthToParam(c, tooMany), 1.0);
    EXPECT_EQ(tooMany, 10); // the rest is left for the next piece
}

// The result is the perpendicular distance less half the width in whole numbers. At width 3 a
// point 4 away gives 4 - 1 = 3; at width 9 a point 2 away gives 2 - 4, held at 0. On the diagonal,
// (50, 60) is 10 / sqrt(2) = 7.07 away, cut to 7.
TEST(Distance, LineDistanceIsToTheInfiniteLine)
{
    struct Case {
        const char *name;
        int x1, y1, x2, y2, width, px, py, expected;
    };
    const Case cases[] = {
        {"vertical line, width 3", 50, 0, 50, 100, 3, 54, 10, 3},
        {"horizontal line, width 1", 0, 20, 100, 20, 1, 30, 12, 8},
        {"on the line", 0, 0, 100, 100, 1, 40, 40, 0},
        {"diagonal: 10 across and 10 down make 7", 0, 0, 100, 100, 1, 50, 60, 7},
        {"beyond the end still measures to the line", 0, 0, 10, 0, 1, 500, 3, 3},
        {"half the width is taken off, never below 0", 50, 0, 50, 100, 9, 52, 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CDistanceLine(c.x1, c.y1, c.x2, c.y2, c.width).GetDistance(c.px, c.py), c.expected);
    }
}

TEST(Distance, EllipseDistanceAndInside)
{
    // Centre (0, 0) with half axes 100 and 50. From the centre the nearer outline is 50 away, and
    // (0, 40) has 50 - 40 = 10 left to the top. A point on the outline itself counts as inside.
    const EllipseFrame e{0, 0, 100, 50};
    struct Case {
        const char *name;
        int x, y, distance;
        bool inside;
    };
    const Case cases[] = {
        {"centre: nearest is the top or bottom", 0, 0, 50, true},
        {"inside near the top", 0, 40, 10, true},
        {"on the right end", 100, 0, 0, true},
        {"beyond the box on both axes", 110, 60, 100, false},
        {"beyond the right end: measured to the mirrored outline points", 120, 0, 38, false},
        {"above the top: measured to the mirrored outline points", 0, 55, 45, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EllipseDistance(e, c.x, c.y), c.distance);
        EXPECT_EQ(EllipseContains(e, c.x, c.y), c.inside);
    }
    // A flat ellipse must not give an undefined answer.
    const EllipseFrame flat{0, 0, 0, 0};
    // Both half axes are 0, where dividing by them would yield NaN. Only the sign is checked,
    // because no particular distance is required.
    EXPECT_GE(EllipseDistance(flat, 3, 0), 0);
}

// Half the width, 1, comes off each unfilled distance: 30 below the top edge gives 29, and 10 from
// the left edge gives 9. Near a corner the arc counts: (6, 6) is 19.8 from the arc's centre (20,
// 20), within the line. A filled shape gives 0 throughout its inside.
TEST(Distance, RoundRectEdgesAndCorners)
{
    // 0..200 x 0..100, corners of 20, line width 3 (half 1).
    struct Case {
        const char *name;
        bool fill;
        int x, y, expected;
    };
    const Case cases[] = {
        {"on the top edge", false, 100, 0, 0},
        {"5 below the top edge", false, 100, 5, 4},
        {"inside, filled", true, 100, 50, 0},
        {"inside, unfilled: nearer of the edges", false, 100, 30, 29},
        {"left column between the corners", false, 10, 50, 9},
        {"right column between the corners, filled", true, 195, 50, 0},
        {"on the top-left arc", false, 6, 6, 0},
        {"in the top-left corner, outside the arc", false, 0, 0, 19},
        {"inside the top-left arc, filled", true, 15, 15, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CDistanceRoundRect(3, 20, 20, 0, 0, 200, 100, c.fill).GetDistance(c.x, c.y), c.expected);
    }
}
