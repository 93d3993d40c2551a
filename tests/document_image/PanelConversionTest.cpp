#include "document/PanelConversion.h"

#include "platform/imagekit/CxxImage.h"

#include <gtest/gtest.h>

namespace {

// One row of grey levels as a true-colour picture.
CxxImage greyRow(std::initializer_list<int> levels)
{
    QImage image(int(levels.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (int g : levels)
        image.setPixel(x++, 0, qRgb(g, g, g));
    return CxxImage(image);
}

bool isWhite(const CxxImage &p, int x, int y = 0)
{
    return p.pixel(x, y) == qRgb(255, 255, 255);
}

} // namespace

TEST(PanelConversion, GreyWeightsAndPalettePictures)
{
    EXPECT_EQ(PanelConversion::greyOf(qRgb(255, 0, 0)), 306 * 255 >> 10);
    EXPECT_EQ(PanelConversion::greyOf(qRgb(0, 255, 0)), 601 * 255 >> 10);
    EXPECT_EQ(PanelConversion::greyOf(qRgb(0, 0, 255)), 117 * 255 >> 10);
    EXPECT_EQ(PanelConversion::greyOf(qRgb(255, 255, 255)), 255);

    QImage indexed(1, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 255, 0)});
    indexed.setPixel(0, 0, 0);
    CxxImage palette(indexed);
    PanelConversion::toGrey(palette);
    EXPECT_TRUE(palette.isPalette());
    const int g = 601 * 255 >> 10;
    EXPECT_EQ(palette.pixel(0, 0), qRgb(g, g, g));
}

// Overlay cuts at 128 (128 itself dark); fluorescent at 128 (128 itself light); a
// cleared document flag inverts each.
TEST(PanelConversion, OverlayAndFluorescentMasks)
{
    struct Case {
        const char *name;
        bool fluorescent;
        int flag;
        std::vector<bool> white; // for grey 0, 127, 128, 129, 255
    };
    const Case cases[] = {
        {"overlay, flag set", false, 1, {false, false, false, true, true}},
        {"overlay, flag cleared", false, 0, {true, true, true, false, false}},
        {"fluorescent, flag set", true, 1, {false, false, true, true, true}},
        {"fluorescent, flag cleared", true, 0, {true, true, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CxxImage picture = greyRow({0, 127, 128, 129, 255});
        if (c.fluorescent)
            PanelConversion::toFluorescent(picture, true, c.flag);
        else
            PanelConversion::toOverlay(picture, true, c.flag);
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(isWhite(picture, x), c.white[size_t(x)]) << "x " << x;
            EXPECT_TRUE(isWhite(picture, x) || picture.pixel(x, 0) == qRgb(0, 0, 0));
        }
    }
    // A colour picture is made grey first: pure blue (grey 29) is dark.
    QImage blue(1, 1, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    CxxImage picture(blue);
    PanelConversion::toOverlay(picture, false, 1);
    EXPECT_FALSE(isWhite(picture, 0));
}

TEST(PanelConversion, DitherThresholdAndGreyRibbons)
{
    // Without noise the threshold alone decides: 50 % is 127.
    CxxImage plain = greyRow({0, 126, 127, 200, 255});
    PanelConversion::DitherToBlack(plain, 1, 0, 50, 0, [] { return 0u; });
    const bool expected[] = {false, false, true, true, true};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(isWhite(plain, x), expected[x]) << x;

    // Ribbon types 5 and 6 print the grey level itself.
    for (int ribbon : {5, 6}) {
        SCOPED_TRACE(ribbon);
        QImage colour(1, 1, QImage::Format_RGB32);
        colour.fill(qRgb(200, 100, 50));
        CxxImage picture(colour);
        PanelConversion::DitherToBlack(picture, ribbon, 2, 50, 100, [] { return 7u; });
        const int g = PanelConversion::greyOf(qRgb(200, 100, 50));
        EXPECT_EQ(picture.pixel(0, 0), qRgb(g, g, g));
    }
}

TEST(PanelConversion, DitherNoiseComesFromTheRandomSource)
{
    // noise 50: m = 50 * 128 / 100 + 2 = 66; the noise runs from -33 to +32.
    auto source = [](std::uint32_t value) { return [value] { return value; }; };
    CxxImage low = greyRow({110});
    PanelConversion::DitherToBlack(low, 1, 1, 50, 50, source(65)); // 110 + 32 = 142
    EXPECT_TRUE(isWhite(low, 0));
    CxxImage high = greyRow({150});
    PanelConversion::DitherToBlack(high, 1, 1, 50, 50, source(0)); // 150 - 33 = 117
    EXPECT_FALSE(isWhite(high, 0));
    // A negative noise amount would make the modulus zero; noise is then left out.
    CxxImage odd = greyRow({150});
    PanelConversion::DitherToBlack(odd, 1, 1, 50, -2, source(5));
    EXPECT_TRUE(isWhite(odd, 0));
}

TEST(PanelConversion, DitherErrorDiffusionSpreadsGreyToNeighbours)
{
    // A flat mid grey dithers to a mix; without diffusion it would be all one level.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    CxxImage picture(image);
    PanelConversion::DitherToBlack(picture, 1, 2, 50, 0, [] { return 1u; });
    int whites = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            whites += isWhite(picture, x, y) ? 1 : 0;
    }
    EXPECT_GT(whites, 40);
    EXPECT_LT(whites, 216);

    // The first pixel has no neighbours: 128 against the cut of 127 is white; its
    // right neighbour gets (128 - 255) x 8 / 10 = -101 and turns black.
    EXPECT_TRUE(isWhite(picture, 0, 0));
    EXPECT_FALSE(isWhite(picture, 1, 0));
}
