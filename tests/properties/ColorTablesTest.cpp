/*
 * Checks the colour arithmetic and the tables behind the pickers: shading through HSL, the
 * conversion there and back, the captions and the two standard palettes. A theme colour is
 * addressed by column and row, where row 0 is the base colour and the rows below are its shades.
 */
#include "properties/ColorTables.h"

#include <gtest/gtest.h>

using namespace ColorTables;

namespace {

// White at 50 % darker drops from lightness 1 to 0.5, and 0.5 * 255 = 127.5 rounds to 128; black
// at 50 % lighter climbs to the same grey.
TEST(ColorTables, ShadesChangeOnlyTheLightness)
{
    // Expected colours computed with Python's colorsys (HLS) and rounding half up.
    struct Case {
        const char *name;
        int column, row;
        COLORREF expected;
    } cases[] = {
        {"White, row 5: 50% darker is mid grey", 0, 5, RGB(128, 128, 128)},
        {"Black, row 1: 50% lighter is mid grey", 1, 1, RGB(128, 128, 128)},
        {"Accent 1, row 3: 40% lighter", 4, 3, RGB(149, 179, 215)},
        {"Accent 6, row 4: 25% darker", 9, 4, RGB(228, 108, 10)},
        {"a base cell is the base colour", 6, 0, RGB(155, 187, 89)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(themeColor(c.column, c.row), c.expected);
    }
}

TEST(ColorTables, ZeroShadeLeavesAnyColourAsItIs)
{
    for (const COLORREF c : {RGB(1, 2, 3), RGB(255, 0, 128), RGB(79, 129, 189), RGB(0, 0, 0)})
        EXPECT_EQ(shade(c, 0), c);
}

TEST(ColorTables, HslRoundTripKeepsEveryGreyAndThemeColour)
{
    // Greys have three equal channels and so no hue, the special case of the conversion, which is
    // why all 256 are tried.
    for (int v = 0; v < 256; ++v) {
        const COLORREF grey = RGB(BYTE(v), BYTE(v), BYTE(v));
        EXPECT_EQ(fromHsl(toHsl(grey)), grey) << v;
    }
    for (const ThemeColumn &c : themeColumns())
        EXPECT_EQ(fromHsl(toHsl(c.base)), c.base) << c.name;
}

TEST(ColorTables, CaptionsNameColourGroupAndShade)
{
    struct Case {
        int column, row;
        const char *caption;
    } cases[] = {
        {0, 1, "White, Background 1, Darker 5%"},
        {0, 0, "White, Background 1"},
        {1, 1, "Black, Text 1, Lighter 50%"},
        {4, 3, "Blue, Accent 1, Lighter 40%"},
        {2, 5, "Tan, Background 2, Darker 90%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(themeCaption(c.column, c.row), QString::fromLatin1(c.caption));
}

TEST(ColorTables, PickerAndGalleryDifferOnlyInLightGreen)
{
    for (std::size_t i = 0; i < standardColors().size(); ++i) {
        SCOPED_TRACE(standardColors()[i].name);
        const bool lightGreen = QString::fromLatin1(standardColors()[i].name) == u"Light Green";
        // The comparison runs both ways: "Light Green" must differ between the palettes, and every
        // other entry must match.
        EXPECT_EQ(standardColors()[i].color == pickerStandardColors()[i].color, !lightGreen);
    }
    EXPECT_EQ(pickerStandardColors()[4].color, RGB(130, 208, 80));
}

} // namespace
