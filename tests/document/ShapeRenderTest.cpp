/*
 * Draws the card shapes into an image in memory and compares single pixels with the colours
 * expected there. The tests build shapes, set up a DesignState, let each shape's Draw paint
 * through one QPainter, and read the image back once the painter has ended. The image starts out
 * in the colour Untouched, so a probe can also prove that a place stayed empty. Pixels get 0xFF in
 * their top byte before the comparison, because qRgb values carry full alpha.
 */
#include "document/CGLine.h"
#include "document/CGOval.h"
#include "document/CGRRect.h"
#include "document/CGRect.h"
#include "document/DesignState.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A colour no panel produces, so a probe can tell "nothing drawn" from any output.
const QRgb Untouched = qRgb(0, 128, 0);
// Dark red fill (grey 83) and yellow line (grey 211): they differ on every panel.
const COLORREF FillColour = RGB(255, 0, 0);
// With the weights 42, 64 and 22 over 128, red gives 10710 / 128 = 83 and yellow 27030 / 128 =
// 211. One lies below 128 and the other above it, so a one-bit panel turns them into different
// colours.
const COLORREF LineColour = RGB(255, 255, 0);

// One card side with one shape of each kind, line width 9, all on one panel.
std::vector<std::unique_ptr<CGBase>> cardSide(int panel)
{
    std::vector<std::unique_ptr<CGBase>> shapes;
    // Takes over the shape and sets what the four have in common. The bounds are left, top, right,
    // bottom and lie well apart: the strokes of the first two shapes reach 254.5 and 295.5, so x =
    // 275 between them stays empty.
    const auto add = [&](std::unique_ptr<CGBase> s, RECT r) {
        s->SetBounds(r, true);
        s->panel = std::uint8_t(panel);
        s->lineWidth = 9;
        s->lineColor = LineColour;
        s->fillColor = FillColour;
        shapes.push_back(std::move(s));
    };
    add(std::make_unique<CGRect>(), {50, 50, 250, 170});
    add(std::make_unique<CGRRect>(), {300, 50, 500, 170});
    add(std::make_unique<CGOval>(), {550, 50, 750, 170});
    add(std::make_unique<CGLine>(), {50, 300, 250, 400});
    return shapes;
}

// Paints the shapes in vector order, so a later one would cover an earlier one. The painter is
// ended before the image is returned, as it must let go of its device first.
QImage render(const std::vector<std::unique_ptr<CGBase>> &shapes, const DesignState &state)
{
    QImage image(1012, 636, QImage::Format_RGB32);
    image.fill(Untouched);
    QPainter painter(&image);
    // Card units map one to one onto this image.
    painter.setTransform(QTransform());
    for (const auto &s : shapes)
        s->Draw(painter, state);
    painter.end();
    return image;
}

} // namespace

TEST(ShapeRender, EveryPanelFillsInsideStrokesTheOutlineAndLeavesTheRest)
{
    struct Case {
        const char *name;
        int panel, overlayFlag, fluorescentFlag;
        QRgb fill, line;
    };
    // In the first, third, fifth and sixth panel rows that concern a flag, the overlay and
    // fluorescent flags differ, so a panel that followed the other panel's flag would give swapped
    // colours and fail.
    const Case cases[] = {
        {"colour panel: as designed", 1, 0, 1, qRgb(255, 0, 0), qRgb(255, 255, 0)},
        {"black panel: grey", 2, 0, 1, qRgb(83, 83, 83), qRgb(211, 211, 211)},
        {"overlay, flag 0: inverted", 4, 0, 1, qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {"overlay, flag 1: one bit", 4, 1, 1, qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {"fluorescent, flag 1: one bit", 8, 0, 1, qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {"fluorescent, flag 0: inverted", 8, 1, 0, qRgb(255, 255, 255), qRgb(0, 0, 0)},
    };
    struct Probe {
        const char *what;
        int x, y;
        enum { Fill, Line, Background } expect;
    };
    // Edge probes sit exactly on the bounds, which works because the stroke is centred there and
    // reaches 4.5 units to each side. A stroke along the oval's box would cover 545.5 to 554.5, so
    // the probe at 553,53 shows that the curve was drawn and not its box.
    const Probe probes[] = {
        {"rectangle inside", 150, 110, Probe::Fill},
        {"rectangle left edge", 50, 110, Probe::Line},
        {"rectangle bottom edge", 150, 170, Probe::Line},
        {"rectangle closing corner", 50, 50, Probe::Line},
        {"rounded rectangle inside", 400, 110, Probe::Fill},
        {"rounded rectangle left edge", 300, 110, Probe::Line},
        {"rounded rectangle top edge", 400, 50, Probe::Line},
        {"oval inside", 650, 110, Probe::Fill},
        {"oval left end", 550, 110, Probe::Line},
        {"oval top", 650, 50, Probe::Line},
        {"oval box corner, outside the oval", 553, 53, Probe::Background},
        {"line middle", 150, 350, Probe::Line},
        {"beside the line", 200, 320, Probe::Background},
        {"between the shapes", 275, 110, Probe::Background},
        {"card corner", 1000, 620, Probe::Background},
        {"above the shapes", 400, 20, Probe::Background},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        state.OverlayPanelFlag = c.overlayFlag;
        state.FluorescentPanelFlag = c.fluorescentFlag;
        const QImage image = render(cardSide(c.panel), state);
        for (const Probe &p : probes) {
            // Together with the trace of the outer loop, a failure names both the panel row and
            // the probe.
            SCOPED_TRACE(p.what);
            const QRgb expected = p.expect == Probe::Fill ? c.fill : p.expect == Probe::Line ? c.line : Untouched;
            const QRgb got = image.pixel(p.x, p.y) | 0xFF000000;
            EXPECT_EQ(got, expected) << std::hex << "got " << got << ", expected " << expected;
        }
    }
}

// Repeats the scene with outline and fill switched off, and probes places that the first test
// found painted.
TEST(ShapeRender, NoOutlineAndNoFillDrawNothing)
{
    DesignState state;
    std::vector<std::unique_ptr<CGBase>> shapes = cardSide(1);
    for (auto &s : shapes) {
        // Style 255 is what removes the outline. Width 0 alone does not: a dashed shape of style 3
        // at width 0 is still expected to show a thin line.
        s->lineStyle = 255;
        s->lineWidth = 0;
        s->fill = 0;
    }
    const QImage image = render(shapes, state);
    for (const QPoint p : {QPoint(150, 110), QPoint(50, 110), QPoint(300, 110), QPoint(650, 50), QPoint(150, 350)})
        EXPECT_EQ(image.pixel(p) | 0xFF000000, Untouched) << p.x() << "," << p.y();
}

TEST(ShapeRender, DashedOutlinesLeaveGaps)
{
    // Style 1 at width 4: dashes of 24, gaps of 8 along the top edge from x = 0.
    DesignState state;
    std::vector<std::unique_ptr<CGBase>> shapes;
    auto r = std::make_unique<CGRect>();
    r->SetBounds(0, 100, 400, 200, true);
    r->panel = 1;
    r->fill = 0;
    r->lineStyle = 1;
    r->lineWidth = 4;
    r->lineColor = RGB(0, 0, 255);
    shapes.push_back(std::move(r));
    const QImage image = render(shapes, state);
    // One dash and one gap make 32 units, so the dashes cover 0 to 24 and 32 to 56. The probes at
    // 12 and 36 fall into them, and the one at 29 falls into the gap from 24 to 32.
    EXPECT_EQ(image.pixel(12, 100) | 0xFF000000, qRgb(0, 0, 255)) << "inside the first dash";
    EXPECT_EQ(image.pixel(36, 100) | 0xFF000000, qRgb(0, 0, 255)) << "inside the second dash";
    EXPECT_EQ(image.pixel(29, 100) | 0xFF000000, Untouched) << "in the first gap";
}

TEST(ShapeRender, DashedCurveAtWidthZeroDrawsAContinuousLine)
{
    // A dashed style at line width 0 has no length to its dashes; the outline is
    // drawn continuous so that drawing ends.
    DesignState state;
    std::vector<std::unique_ptr<CGBase>> shapes;
    shapes.push_back(std::make_unique<CGOval>());
    shapes.push_back(std::make_unique<CGRRect>());
    // Both shapes get the same frame, so their outlines touch at the middle of each side, where
    // the probes look.
    for (auto &s : shapes) {
        s->SetBounds(100, 100, 300, 200, true);
        s->panel = 1;
        s->fill = 0;
        s->lineStyle = 3;
        s->lineWidth = 0;
        s->lineColor = RGB(0, 0, 255);
    }
    const QImage image = render(shapes, state);
    // The thin line passes somewhere near the top of the oval and the left of both.
    const auto inked = [&](int x, int y) {
        // A thin line may be rounded to the pixel on either side of its coordinate, so a 3 x 3
        // block around the point is searched and one blue pixel is enough.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((image.pixel(x + dx, y + dy) | 0xFF000000) == qRgb(0, 0, 255))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(200, 100));
    EXPECT_TRUE(inked(100, 150));
    EXPECT_TRUE(inked(300, 150));
    EXPECT_TRUE(inked(200, 200));
}

TEST(ShapeRender, CardUnitsGoThroughThePaintersTransform)
{
    // Half scale: the card's 1012 x 636 units on a 506 x 318 device.
    DesignState state;
    QImage image(506, 318, QImage::Format_RGB32);
    image.fill(Untouched);
    QPainter painter(&image);
    painter.setTransform(QTransform::fromScale(0.5, 0.5));
    // The loop keeps the temporary vector, and with it the shapes, alive until its last pass.
    for (const auto &s : cardSide(1))
        s->Draw(painter, state);
    painter.end();
    // Probes are card coordinates halved: the rectangle's inside at 150,110 is looked up at 75,55.
    EXPECT_EQ(image.pixel(75, 55) | 0xFF000000, qRgb(255, 0, 0)) << "rectangle inside";
    EXPECT_EQ(image.pixel(25, 55) | 0xFF000000, qRgb(255, 255, 0)) << "rectangle left edge, 4.5 device pixels wide";
    EXPECT_EQ(image.pixel(325, 55) | 0xFF000000, qRgb(255, 0, 0)) << "oval inside";
    // In card units this is x = 260. The stroke ends at 254.5, or 127.25 on the device, so 130 is
    // just clear of it.
    EXPECT_EQ(image.pixel(130, 55) | 0xFF000000, Untouched) << "right of the rectangle";
}
