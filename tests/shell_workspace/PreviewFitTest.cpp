// How a card preview control shows a rendered page: the fit of landscape and portrait
// pages, the white card area, the dotted frame of a portrait page and the page whose
// data begins with four zero bytes.

#include "shell/workspace/PreviewFit.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage filled(int width, int height, QRgb colour)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(colour);
    return page;
}

} // namespace

TEST(PreviewFitTest, PagesTakeTheirPlaceInTheCardArea)
{
    const struct {
        const char *what;
        QSize control;
        QSize page;
        PreviewFit::Placement expected;
    } cases[] = {
        // W 200, H 126: t = ceil(200 * 636 / 1012) = 126, top = 63 - 63.
        {"the usual 1012 page is centred at its own height", {204, 130}, {1012, 636}, {{0, 0, 200, 126}, false}},
        {"1012 wide in a tall area", {204, 304}, {1012, 636}, {{0, 87, 200, 126}, false}},
        {"1040 wide fills the whole area", {204, 304}, {1040, 664}, {{0, 0, 200, 300}, false}},
        // t = ceil(126 * 636 / 1012) = 80; left = 100 - 40.
        {"a portrait page at full height, centred, framed", {204, 130}, {636, 1012}, {{60, 0, 80, 126}, true}},
        {"a square page counts as portrait", {104, 54}, {300, 300}, {{25, 0, 50, 50}, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PreviewFit::place(PreviewFit::cardArea(c.control), c.page), c.expected);
    }
    EXPECT_TRUE(PreviewFit::cardArea({4, 100}).isEmpty()) << "a control of 4 pixels has no card area";
    EXPECT_TRUE(PreviewFit::render({0, 0}, filled(1012, 636, 0xFF0000FF), {1012, 636}, 0xFFFDFDFD).isNull());
}

TEST(PreviewFitTest, RenderPaintsTheAreaWhiteStretchesThePageAndFramesAPortrait)
{
    const QRgb background = 0xFFFDFDFD;
    const QImage landscape = PreviewFit::render({204, 304}, filled(1012, 636, 0xFF2060A0), {1012, 636}, background);
    ASSERT_EQ(landscape.size(), QSize(204, 304));
    EXPECT_EQ(landscape.pixel(100, 50), 0xFFFFFFFFu) << "above the centred page the area is white";
    EXPECT_EQ(landscape.pixel(100, 150), 0xFF2060A0u);
    EXPECT_EQ(landscape.pixel(202, 150), background) << "the 4 pixels beside the card area are the pane's";

    const QImage portrait = PreviewFit::render({204, 130}, filled(636, 1012, 0xFF2060A0), {1012, 636}, background);
    EXPECT_EQ(portrait.pixel(100, 60), 0xFF2060A0u) << "the card size turns with the page";
    EXPECT_EQ(portrait.pixel(30, 60), 0xFFFFFFFFu);
    // The dotted outline one pixel outside the page: some of its dots show the frame colour.
    int dots = 0;
    for (int y = 0; y < 126; ++y)
        dots += portrait.pixel(59, y) == PreviewFit::FrameColour;
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 126) << "dotted, not solid";

    const QImage none = PreviewFit::render({204, 130}, QImage(), {1012, 636}, background);
    EXPECT_EQ(none.pixel(100, 60), 0xFFFFFFFFu) << "no page: white";
}

TEST(PreviewFitTest, ALandscapePageNotOfTheUsualWidthCoversTheWholeCardArea)
{
    const QRgb page = 0xFF2060A0;
    const QRgb background = 0xFFFDFDFD;
    const struct {
        const char *what;
        QSize page;
        QSize card;
    } cases[] = {
        {"a 1040 page of a 1040 card", {1040, 664}, {1040, 664}},
        {"a 1040 page while the usual card size stands", {1040, 664}, {1012, 636}},
        {"a page narrower than the card", {1000, 600}, {1012, 636}},
        {"a wide, low page", {1040, 400}, {1040, 664}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage shown = PreviewFit::render({204, 304}, filled(c.page.width(), c.page.height(), page), c.card,
                                                background);
        // The card area is 200 x 300: its four corners and its centre show the page.
        for (const QPoint at : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 299), QPoint(199, 299), QPoint(100, 150)})
            EXPECT_EQ(shown.pixel(at), page) << at.x() << "," << at.y();
        EXPECT_EQ(shown.pixel(201, 299), background);
        EXPECT_EQ(shown.pixel(199, 301), background);
    }
}

TEST(PreviewFitTest, APageWhoseDataBeginsWithFourZeroBytesShowsWhite)
{
    // The data's first bytes are the bottom row's first pixel and the next one's blue.
    QImage page = filled(3, 2, 0xFF808080);
    EXPECT_FALSE(PreviewFit::startsWithFourZeroBytes(page));
    page.setPixel(0, 1, 0xFF000000);
    EXPECT_FALSE(PreviewFit::startsWithFourZeroBytes(page)) << "the next pixel's blue is not zero";
    page.setPixel(1, 1, 0xFFFFFF00);
    EXPECT_TRUE(PreviewFit::startsWithFourZeroBytes(page));
    page.setPixel(0, 0, 0xFF000000);
    page.setPixel(0, 1, 0xFF000001);
    EXPECT_FALSE(PreviewFit::startsWithFourZeroBytes(page)) << "the top row is stored last";

    QImage blank = filled(1012, 636, 0xFF2060A0);
    blank.setPixel(0, 635, 0xFF000000);
    blank.setPixel(1, 635, 0xFF000000);
    const QImage shown = PreviewFit::render({204, 304}, blank, {1012, 636}, 0xFFFDFDFD);
    EXPECT_EQ(shown.pixel(100, 150), 0xFFFFFFFFu);
}
