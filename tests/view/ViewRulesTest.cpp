// The zoom, grid, snap and cursor rules of the design view, each as a table of cases.

#include "view/ToolCursor.h"
#include "view/ZoomRules.h"

#include <gtest/gtest.h>

namespace {
const QSize Card(1012, 636);
}

// The second argument of zoomIn and zoomOut is the zoom setting, and Fit makes them round to a ten
// first. From a fitted 133, in goes to 130 and then 140, while out goes to 140 and then 130. A
// typed 133 just gains 10 and becomes 143.
TEST(ZoomRulesTest, EveryZoomSourceStaysWithin20And500)
{
    struct Case {
        const char *name;
        int zoom;
        int expected;
    };
    // Fit takes 20 off each client dimension and uses the smaller ratio: (526 - 20) / 1012 and
    // (338 - 20) / 636 are both 50 %. The huge typed number is beyond a 32-bit int, yet it ends at
    // the upper limit and not at the 100 used for text that is no number.
    const Case cases[] = {
        {"fit: 1032 x 656 client holds the card at 100 %", ZoomRules::fit({1032, 656}, Card), 100},
        {"fit: width decides", ZoomRules::fit({526, 2000}, Card), 50},
        {"fit: height decides", ZoomRules::fit({5000, 338}, Card), 50},
        {"fit into a window smaller than the margin", ZoomRules::fit({10, 10}, Card), 20},
        {"fit into a huge window", ZoomRules::fit({20000, 20000}, Card), 500},
        {"typed 150", ZoomRules::typed(QStringLiteral("150")), 150},
        {"typed with its percent sign", ZoomRules::typed(QStringLiteral(" 75 %")), 75},
        {"typed text that is no number gives 100", ZoomRules::typed(QStringLiteral("abc")), 100},
        {"typed empty box gives 100", ZoomRules::typed(QString()), 100},
        {"typed 0", ZoomRules::typed(QStringLiteral("0")), 20},
        {"typed negative", ZoomRules::typed(QStringLiteral("-40")), 20},
        {"typed huge", ZoomRules::typed(QStringLiteral("99999999999999")), 500},
        {"in at 495", ZoomRules::zoomIn(495, 495), 500},
        {"in at 500 stays", ZoomRules::zoomIn(500, 500), 500},
        {"in from fit 133 rounds down first", ZoomRules::zoomIn(133, ZoomRules::Fit), 140},
        {"out from fit 133 rounds up first", ZoomRules::zoomOut(133, ZoomRules::Fit), 130},
        {"in from fit 87", ZoomRules::zoomIn(87, ZoomRules::Fit), 90},
        {"out from fit 87", ZoomRules::zoomOut(87, ZoomRules::Fit), 80},
        {"out at 25", ZoomRules::zoomOut(25, 25), 20},
        {"in from a typed 133 keeps its units", ZoomRules::zoomIn(133, 133), 143},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.zoom, c.expected);
    }
    EXPECT_EQ(ZoomRules::boxText(150), QStringLiteral("150 %"));
}

TEST(ZoomRulesTest, GridDotsStayAbout16PixelsApart)
{
    // Each pair is a zoom and the step in design units. At 75 % a step of 24 covers 18 pixels, and
    // at 200 % a step of 8 covers 16. No row goes below 8, so at 500 % the dots are 40 pixels
    // apart.
    const std::pair<int, int> cases[] = {{75, 24}, {100, 16}, {200, 8}, {300, 8}, {500, 8}, {20, 128}, {150, 16}};
    for (const auto &[zoom, step] : cases) {
        SCOPED_TRACE(zoom);
        EXPECT_EQ(ZoomRules::gridStep(zoom), step);
    }
}

TEST(ZoomRulesTest, SnapPointRoundsDownAndCatchesTheCardEdges)
{
    struct Case {
        POINT in;
        POINT out;
    };
    // Away from the edges the rows fit adding 1 and then flooring to a multiple of 8: 15 gives 16,
    // 9 gives 8, and -10 becomes -9 and then -16. The edges are the last card positions, 1011 and
    // 635. A point 5 past them is still caught (1016 gives 1011), but one 6 past is not (1017
    // gives 1016).
    const Case cases[] = {
        {{9, 15}, {8, 16}},
        {{7, 0}, {8, 0}},
        // The edge rule is judged on x = 1010 before rounding.
        {{1010, 20}, {1011, 16}},
        {{1016, 640}, {1011, 635}},
        {{1017, 641}, {1016, 640}},
        // Negative points floor, like positive ones.
        {{-3, -9}, {-8, -8}},
        {{-1, -10}, {0, -16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.in.x) + "," + std::to_string(c.in.y));
        const POINT out = ZoomRules::snapPoint(c.in, Card);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
    }
}

TEST(ToolCursorTest, ModeHitAndHandleChooseTheCursor)
{
    using namespace ToolCursor;
    struct Case {
        int mode, hit, handle;
        Shape shape;
    };
    // Mode 1 gives the cross whatever was hit, and modes 2 and -1 give the arrow. In mode 0 the
    // hit decides first, and the handle matters for hits 0 and 2. The same handle can differ
    // between them: 8 is CornerRadius for hit 0 but Arrow for hit 2.
    const Case cases[] = {
        {1, 0, 0, Cross},      {1, 7, 9, Cross},     {0, 1, 0, Cross},          {0, 3, 0, SizeNS},
        {0, 5, 0, SizeNS},     {0, 4, 0, MovePicture}, {0, 6, 0, MoveInFrame},  {0, 7, 0, NoEntry},
        {0, 2, 9, Rotate},     {0, 2, 11, Rotate},   {0, 2, 8, Arrow},          {0, 0, -1, SizeNS},
        {0, 0, 0, SizeNWSE},   {0, 0, 7, SizeNWSE},  {0, 0, 1, SizeWE},         {0, 0, 6, SizeWE},
        {0, 0, 2, SizeNESW},   {0, 0, 5, SizeNESW},  {0, 0, 3, SizeAll},        {0, 0, 4, SizeAll},
        {0, 0, 8, CornerRadius}, {0, 0, 10, Rotate}, {0, 0, -2, Arrow},         {0, 8, 0, Arrow},
        {2, 0, 0, Arrow},      {-1, 1, 0, Arrow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.hit) + "/" + std::to_string(c.handle));
        EXPECT_EQ(choose(c.mode, c.hit, c.handle), c.shape);
    }
    // The four shapes checked first have resource numbers of their own, while SizeAll answers 0.
    EXPECT_EQ(resourceId(MovePicture), 1713);
    EXPECT_EQ(resourceId(Rotate), 1714);
    EXPECT_EQ(resourceId(CornerRadius), 1715);
    EXPECT_EQ(resourceId(MoveInFrame), 1716);
    EXPECT_EQ(resourceId(SizeAll), 0);
}
