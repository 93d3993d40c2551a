// The image edit dialog's value rules: slider positions, the zoom box's percentages
// and the quarter-turn snap of a typed rotation.

#include "properties/ImageEditValues.h"

#include <gtest/gtest.h>

using namespace ImageEditValues;

// The brightness cases lie on one line of 5 units a position (50 * 5 - 256 = -6), but the way back
// is not its inverse: brightness 0 sits at position 50, which reads as -6.
TEST(ImageEditValuesTest, SliderPositionsAndValues)
{
    EXPECT_EQ(brightnessOfSlider(50), -6);
    EXPECT_EQ(brightnessOfSlider(0), -256);
    EXPECT_EQ(brightnessOfSlider(100), 244);
    EXPECT_EQ(sliderOfBrightness(0), 50);
    EXPECT_EQ(sliderOfBrightness(-256), 0);
    EXPECT_EQ(contrastOfSlider(0), -100);
    EXPECT_EQ(contrastOfSlider(100), 100);
    EXPECT_EQ(sliderOfContrast(0), 50);
    EXPECT_EQ(sliderOfContrast(-100), 0);
}

// Stepping rounds up to a multiple before it moves, so 52 becomes 55 and then 60 or 50. Snapping
// only rounds down, so 179 in steps of 90 gives 90.
TEST(ImageEditValuesTest, SliderSteps)
{
    struct Case {
        const char *name;
        int position, step, direction, expected;
    };
    const Case stepped[] = {
        {"on a multiple: one step up", 50, 5, 1, 55},
        {"between multiples: rounded up, then one step", 52, 5, 1, 60},
        {"between multiples, down: rounded up, then one step back", 52, 5, -1, 50},
        {"clamped at the top", 100, 5, 1, 100},
        {"clamped at the bottom", 0, 5, -1, 0},
    };
    for (const Case &c : stepped) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(steppedPosition(c.position, c.step, c.direction, 0, 100), c.expected);
    }
    EXPECT_EQ(snappedPosition(179, 90, 0, 270), 90) << "a dragged thumb snaps down";
    EXPECT_EQ(snappedPosition(12345, 1000, 1000, 100000), 12000);
}

TEST(ImageEditValuesTest, ZoomBoxTexts)
{
    // Values are hundredths of a percent held to 1000..100000, so a typed 5 becomes 10 % and a
    // number too long for an int ends at 1000 %. Text without digits gives the minimum.
    struct Case {
        const char16_t *typed;
        int value;
        const char16_t *shown;
    };
    const Case cases[] = {
        {u"12.5", 1250, u"12.5"},   {u"12.25", 1225, u"12.25"}, {u"5", 1000, u"10"},
        {u"2000", 100000, u"1000"}, {u"100", 10000, u"100"},    {u"", 1000, u"10"},
        {u"  \t150.05", 15005, u"150.05"}, {u"33.333", 3333, u"33.33"}, {u"45%", 4500, u"45"},
        {u"abc", 1000, u"10"},      {u"99999999999999", 100000, u"1000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        const int value = zoomOfText(QStringView(c.typed));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(zoomText(value), QString::fromUtf16(c.shown));
    }
}

// The ranges are uneven: 45 and 135 both give 90, 225 still gives 180, but 271 already gives 0.
// Angles outside one turn count as their equal inside it, 450 as 90.
TEST(ImageEditValuesTest, TypedRotationsSnapToQuarterTurns)
{
    const std::pair<int, int> cases[] = {{135, 90}, {136, 180}, {271, 0},  {-90, 270}, {44, 0},  {45, 90},
                                         {225, 180}, {226, 270}, {270, 270}, {359, 0},  {450, 90}, {-1, 0}};
    for (const auto &[typed, snapped] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(snappedRotation(typed), snapped);
    }
    EXPECT_EQ(integerOfText(u" -90x"), -90);
    EXPECT_EQ(integerOfText(u"x"), 0);
}
