/*
 * Runs the editing and drawing operations of CxxImage on small pictures whose pixels can be worked
 * out by hand. The geometry tests rest on gradient, which writes a pixel's position into its
 * colour, and origin, which reads it back, so a moved pixel still tells where it came from. Other
 * tests change palettes, alpha and light and check the colours together with the storage form that
 * results. The last one paints the same picture through draw and drawClipped and requires
 * identical canvases.
 */
#include "platform/imagekit/CxxImage.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

// A w x h true-colour picture whose pixel (x, y) has red x * 10, green y * 10, blue 7.
CxxImage gradient(int w, int h)
{
    // A position fits its channel up to 25 * 10 = 250, so sizes up to 26 x 26 keep positions
    // distinct; qRgb cuts larger values to eight bits.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 10, 7));
    }
    return CxxImage(image);
}

// Where the pixel that started at (x, y) is found, as (x * 10, y * 10) in red and green.
std::pair<int, int> origin(const CxxImage &picture, int x, int y)
{
    const QRgb c = picture.pixel(x, y);
    return {qRed(c) / 10, qGreen(c) / 10};
}

} // namespace

TEST(PictureOperations, MirrorFlipAndRotateMoveEveryPixel)
{
    // Source is 3 x 2; each row lists where the pixels of the new picture come from.
    struct Case {
        const char *name;
        std::function<bool(CxxImage &)> apply;
        int width, height;
        std::vector<std::pair<int, int>> sources; // row by row of the result
    };
    // After a clockwise quarter turn of the 3 x 2 source, pixel (x, y) comes from (y, 1 - x): (0,
    // 0) is the old lower left corner (0, 1). For 270 it comes from (2 - y, x), so (0, 0) was the
    // upper right corner (2, 0).
    const std::vector<Case> cases = {
        {"mirror", [](CxxImage &p) { p.mirror(); return true; }, 3, 2,
         {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {"flip", [](CxxImage &p) { p.flip(); return true; }, 3, 2,
         {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}}},
        {"rotate 90 clockwise", [](CxxImage &p) { return p.rotate(90); }, 2, 3,
         {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}}},
        {"rotate 180", [](CxxImage &p) { return p.rotate(180); }, 3, 2,
         {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {"rotate 270", [](CxxImage &p) { return p.rotate(270); }, 2, 3,
         {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}},
        {"rotate -90 is 270", [](CxxImage &p) { return p.rotate(-90); }, 2, 3,
         {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}},
        {"rotate 360", [](CxxImage &p) { return p.rotate(360); }, 3, 2,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CxxImage picture = gradient(3, 2);
        picture.alphaCreate();
        picture.setAlpha(0, 0, 17); // the alpha channel travels with its pixel
        ASSERT_TRUE(c.apply(picture));
        ASSERT_EQ(picture.width(), c.width);
        ASSERT_EQ(picture.height(), c.height);
        for (int i = 0; i < int(c.sources.size()); ++i) {
            const int x = i % c.width, y = i / c.width;
            EXPECT_EQ(origin(picture, x, y), c.sources[size_t(i)]) << "at " << x << "," << y;
            // Comparing two truth values checks both ways: the pixel from (0, 0) still has alpha
            // 17, and no other pixel has picked it up.
            EXPECT_EQ(picture.alpha(x, y) == 17, c.sources[size_t(i)] == std::make_pair(0, 0));
        }
    }
}

TEST(PictureOperations, RotationByOtherAnglesIsRefused)
{
    CxxImage picture = gradient(3, 2);
    EXPECT_FALSE(picture.rotate(45));
    EXPECT_EQ(picture.width(), 3);
}

TEST(PictureOperations, FastResampleTakesTheNearestPixel)
{
    CxxImage picture = gradient(4, 2);
    ASSERT_TRUE(picture.resample(2, 1, true));
    ASSERT_EQ(picture.width(), 2);
    ASSERT_EQ(picture.height(), 1);
    // Nearest pixels are exact source colours, never blends.
    for (int x = 0; x < 2; ++x) {
        // Source reds are multiples of 10, so an average such as (0 + 10) / 2 = 5 would leave a
        // remainder and show blending.
        const QRgb c = picture.pixel(x, 0);
        EXPECT_EQ(qRed(c) % 10, 0);
        EXPECT_EQ(qBlue(c), 7);
    }
    // This enlarges the 2 x 1 result of the step before. Each of its pixels now covers a 4 x 4
    // area, so (0, 0) and (1, 1) must have the same origin.
    ASSERT_TRUE(picture.resample(8, 4, true));
    EXPECT_EQ(origin(picture, 0, 0), origin(picture, 1, 1));

    CxxImage palette(QImage(4, 4, QImage::Format_Indexed8));
    EXPECT_FALSE(palette.resample(0, 3, true));
    EXPECT_FALSE(palette.resample(6000, 5000, true)); // above the pixel limit
}

TEST(PictureOperations, LightFollowsTheFormulaAndClamps)
{
    struct Case {
        int value, brightness, contrast, expected;
    };
    // Contrast comes first, around the middle value 128, with the fraction cut off towards zero,
    // and then brightness is added. For 100 with brightness 20 and contrast 20: (100 - 128) * 120
    // / 100 = -33, plus 128 plus 20 is 115; rounding 114.4 would give 114. Contrast -100 turns 0
    // into 128.
    const Case cases[] = {
        {128, 0, 0, 128},  {200, 10, 0, 210},  {250, 10, 0, 255}, {5, -10, 0, 0},
        {200, 0, 50, 236}, {50, 0, 50, 11},    {60, 0, -50, 94},  {127, 0, 33, 127},
        {129, 0, 33, 129}, {0, 0, -100, 128},  {255, 0, 100, 255}, {100, 20, 20, 115},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " b" << c.brightness << " c" << c.contrast);
        QImage image(1, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(c.value, c.value, 255 - c.value));
        CxxImage picture(image);
        picture.light(c.brightness, c.contrast);
        EXPECT_EQ(qRed(picture.pixel(0, 0)), c.expected);
        EXPECT_EQ(qGreen(picture.pixel(0, 0)), c.expected);
    }
}

TEST(PictureOperations, GreyUsesTheLightWeights)
{
    CxxImage picture = gradient(2, 1);
    picture.setPixel(1, 0, qRgb(100, 150, 200));
    picture.greyScale();
    // The weights add up to 1024, so shifting by 10 divides by their sum and white stays 255. Here
    // 144150 >> 10 is 140.
    const int g = (100 * 306 + 150 * 601 + 200 * 117) >> 10;
    EXPECT_EQ(picture.pixel(1, 0), qRgb(g, g, g));

    QImage indexed(2, 1, QImage::Format_Indexed8);
    // Entry 0 is red with alpha 0. The grey goes into the palette while the pixels stay indexes,
    // so this entry becomes 78030 >> 10 = 76 in all three channels.
    indexed.setColorTable({qRgba(255, 0, 0, 0), qRgb(0, 0, 255)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    CxxImage palette(indexed);
    palette.greyScale();
    ASSERT_TRUE(palette.isPalette());
    EXPECT_EQ(palette.pixel(0, 0), qRgb(306 * 255 >> 10, 306 * 255 >> 10, 306 * 255 >> 10));
    EXPECT_EQ(palette.paletteAlpha(0), 0); // transparency survives the grey palette
}

TEST(PictureOperations, PaletteBecomesTrueColourOnFirstPixelWrite)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    CxxImage picture(indexed);
    EXPECT_EQ(picture.bitsPerPixel(), 8);
    // The new colour is not in the two-entry palette, so the picture is widened to 24 bits. The
    // untouched pixel must come through with the colour of entry 0.
    picture.setPixel(0, 0, qRgb(9, 9, 9));
    EXPECT_EQ(picture.bitsPerPixel(), 24);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(1, 2, 3));
    // Outside the picture nothing is read or written.
    picture.setPixel(5, 0, qRgb(1, 1, 1));
    EXPECT_EQ(picture.pixel(-1, 0), qRgb(0, 0, 0));
}

TEST(PictureOperations, DibRowsRunBottomUpAndArePadded)
{
    CxxImage picture = gradient(3, 2); // 9 bytes of pixels, rows of 12
    const QByteArray rows = picture.dibRows24();
    ASSERT_EQ(rows.size(), 24);
    EXPECT_EQ(CxxImage::dibRowSize(3, 24), 12);
    EXPECT_EQ(CxxImage::dibRowSize(4, 32), 16);
    // First stored row is the bottom row (green 10); bytes are blue, green, red.
    EXPECT_EQ(uchar(rows[0]), 7);
    EXPECT_EQ(uchar(rows[1]), 10);
    EXPECT_EQ(uchar(rows[2 + 3]), 10); // red of x = 1
    // Byte 12 + 1 is the green of the first pixel in the second stored row, which is the picture's
    // top row, so 0.
    EXPECT_EQ(uchar(rows[12 + 1]), 0);
    EXPECT_EQ(uchar(rows[9]), 0); // padding
}

TEST(PictureOperations, AlphaChannelIsSeparateFromColours)
{
    CxxImage picture = gradient(2, 2);
    EXPECT_FALSE(picture.hasAlpha());
    EXPECT_EQ(picture.alpha(0, 0), 255);
    picture.alphaCreate();
    ASSERT_TRUE(picture.hasAlpha());
    // Values above 255 are clamped; cut to eight bits, 300 would become 44.
    picture.setAlpha(1, 1, 300);
    EXPECT_EQ(picture.alpha(1, 1), 255);
    picture.setAlpha(1, 1, 40);
    EXPECT_EQ(picture.alpha(1, 1), 40);
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 255);
    EXPECT_EQ(qAlpha(picture.toImage().pixel(1, 1)), 40);
    EXPECT_FALSE(picture.setAlphaChannel(QImage(3, 2, QImage::Format_Grayscale8)));
}

TEST(PictureOperations, DrawBlendsByAlphaAndScales)
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    CxxImage picture(image);
    picture.alphaCreate();
    picture.setAlpha(0, 0, 0);   // fully transparent black
    picture.setAlpha(1, 0, 128); // half red

    QImage canvas(20, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        picture.draw(painter, QRectF(0, 0, 20, 10), false);
    }
    // Each source pixel covers 10 x 10 canvas pixels, and both samples lie well inside. Half red
    // over white keeps red at 255 and leaves green and blue at 255 * (255 - 128) / 255 = 127, with
    // 2 allowed for rounding.
    EXPECT_EQ(canvas.pixel(4, 5), qRgb(255, 255, 255));
    const QRgb half = canvas.pixel(15, 5);
    EXPECT_EQ(qRed(half), 255);
    EXPECT_NEAR(qGreen(half), 127, 2);
    EXPECT_NEAR(qBlue(half), 127, 2);
}

TEST(PictureOperations, PaletteToTrueColourKeepsTheLook)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 0)});
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    CxxImage picture(indexed);
    // Brightness is set while the picture still has a palette, and the conversion must carry it
    // over: (200, 100, 0) becomes (210, 110, 10).
    picture.light(10, 0);
    picture.increaseBpp24();
    EXPECT_FALSE(picture.isPalette());
    EXPECT_EQ(picture.pixel(0, 0), qRgb(210, 110, 10));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(20, 30, 40));
}

// A picture drawn again at the same place comes from what the first draw stretched; it
// must give exactly the pixels a plain draw gives, whatever the mapping and clip, and
// follow a change of the picture or of the mapping at once.
TEST(PictureOperations, KeptStretchedPictureDrawsLikeAPlainDraw)
{
    QImage image(120, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 53) & 0xFF, (x ^ y) & 0xFF));
    CxxImage picture(image);
    picture.alphaCreate();
    for (int x = 0; x < 120; x += 7)
        picture.setAlpha(x, x, 90); // some half-transparent pixels

    const QRectF target(20, 30, 52, 72);
    QPainterPath rect;
    rect.addRect(QRectF(20, 30, 45, 72));
    QPainterPath rounded;
    rounded.addRoundedRect(target, 9, 9);
    struct Case {
        const char *name;
        QTransform mapping;
        const QPainterPath *clip;
    };
    // The scale applies before the shift, so 200 % puts the target's lower edge at 2 * 102 + 5 =
    // 209, below the canvas height of 180. At 33 % the left edge falls at 6.6, between two pixels,
    // where a slightly different placement would show.
    const Case cases[] = {
        {"100 %, cut at the right", QTransform(), &rect},
        {"75 %, scrolled", QTransform::fromTranslate(7, 13).scale(0.75, 0.75), &rect},
        {"33 %, rounded corners", QTransform::fromScale(0.33, 0.33), &rounded},
        {"200 %, rounded, partly off the device", QTransform::fromTranslate(-30, 5).scale(2, 2), &rounded},
        {"137 %, rounded", QTransform::fromTranslate(3, 1).scale(1.37, 1.37), &rounded},
    };
    qreal ratio = 1.0; // of a high-DPI canvas
    // Captures are by reference, so a changed ratio or picture affects the next call. The two
    // branches differ in who applies the clip: drawClipped takes the path, while draw relies on
    // the painter's.
    const auto paint = [&](const Case &c, bool kept) {
        QImage canvas((QSizeF(160, 180) * ratio).toSize(), QImage::Format_RGB32);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(qRgb(10, 200, 60));
        QPainter painter(&canvas);
        painter.setTransform(c.mapping);
        if (kept) {
            picture.drawClipped(painter, target, *c.clip, true);
        } else {
            painter.setClipPath(*c.clip);
            picture.draw(painter, target, true);
        }
        painter.end();
        return canvas;
    };
    for (const qreal r : {1.0, 2.0, 1.5}) {
        ratio = r;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(ratio);
            const QImage plain = paint(c, false);
            EXPECT_EQ(paint(c, true), plain) << "first draw";
            EXPECT_EQ(paint(c, true), plain) << "drawn from what was kept";
        }
    }
    // A drag: the picture stretched again at every step, over what the steps before
    // left on the surface it is stretched on.
    for (const qreal r : {1.0, 2.0}) {
        ratio = r;
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE(step);
            SCOPED_TRACE(ratio);
            const Case dragged{"dragged", QTransform::fromTranslate(3 * step, -2 * step).scale(0.75, 0.75), &rounded};
            EXPECT_EQ(paint(dragged, true), paint(dragged, false));
        }
    }
    ratio = 1.0;
    // A changed picture shows at once.
    picture.setAlpha(60, 60, 0);
    // Column 60 of 120 lands at 20 + 60 * 52 / 120 = 46, left of the clip's edge at 65, so the
    // change is inside what is compared.
    picture.setAlpha(61, 60, 0);
    EXPECT_EQ(paint(cases[0], true), paint(cases[0], false));
}
