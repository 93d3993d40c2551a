// The spin edit's value rules without a window: reading typed text, snapping to the
// step grid, stepping inside the limits and formatting.

#include "foundation/controls/SpinValueModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

// Checks a number-entry model purely through its calls, with no widget involved. Several tests run
// a table of cases: each row gets a fresh model, feeds it text or a value and compares what parse,
// snap, text or value gives back, while SCOPED_TRACE names the row that failed. The helper below
// fills in the limits, the step and the unit and leaves the other fields at their defaults, so
// tests about decimals or wrapping set those themselves. The tests share no state and can run in
// any order.
SpinValueModel model(float minimum, float maximum, float step, int unit = SpinValueModel::NoUnit)
{
    SpinValueModel m;
    m.minimum = minimum;
    m.maximum = maximum;
    m.step = step;
    m.unitCode = unit;
    return m;
}

} // namespace

TEST(SpinValueModel, ReadsTheNumberBeforeTheUnit)
{
    struct Case
    {
        const char *name;
        int decimals;
        const char16_t *text;
        float expected;
    };
    // Digits past the decimals setting are cut, not rounded: with 0 decimals 12.7 reads as 12, and
    // with 1 decimal 3.27 reads as 3.2.
    const std::vector<Case> cases = {
        {"unit after a blank", 1, u"12.5 mm", 12.5f},
        {"unit without blank", 1, u"12.5mm", 12.5f},
        {"no unit", 1, u"12.5", 12.5f},
        {"fraction cut at decimals 0", 0, u"12.7", 12.0f},
        {"second fraction digit ends the number", 1, u"3.27", 3.2f},
        {"missing fraction digits are zeros", 2, u"3.2", 3.2f},
        {"plus sign", 0, u"+4", 4.0f},
        {"minus sign", 0, u"-4", -4.0f},
        {"leading junk skipped", 0, u"ab 7", 7.0f},
        {"no digits reads 0", 0, u"mm", 0.0f},
        {"above the maximum", 0, u"99999999", 65535.0f},
        {"below the minimum", 0, u"-99999999", -65536.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The limits stay at their defaults here; the last two rows depend on these being -65536
        // and 65535.
        SpinValueModel m;
        m.decimals = c.decimals;
        EXPECT_FLOAT_EQ(m.parse(QString::fromUtf16(c.text)), c.expected);
    }
}

TEST(SpinValueModel, EmptyTextReadsZeroEvenAboveTheMinimum)
{
    SpinValueModel m = model(5, 100, 1);
    // Empty text is not lifted to the minimum: with limits 5 to 100 the value is 0, so a reader
    // can get a number below the minimum while the field is blank.
    m.setText(QString());
    EXPECT_EQ(m.value(), 0.0f);
}

// A long run of digits (held key, paste) must not overflow into a wrong sign.
TEST(SpinValueModel, EndlessDigitsSaturateAtTheMaximum)
{
    SpinValueModel m;
    m.decimals = 3;
    // 200 digits go far beyond the range of both int and float (about 3.4e38), yet the result must
    // equal the limit exactly, not be an infinity or a wrapped number.
    EXPECT_EQ(m.parse(QString(200, u'9')), m.maximum);
    EXPECT_EQ(m.parse(u'-' + QString(200, u'9')), m.minimum);
    // 1 followed by 40 zeros is 1e40, already past the largest float, and the fraction behind it
    // must not bring the result back below the limit.
    EXPECT_EQ(m.parse(QStringLiteral("1") + QString(40, u'0') + QStringLiteral(".5")), m.maximum);
}

TEST(SpinValueModel, SnapsToTheGridOfTheStep)
{
    struct Case
    {
        const char *name;
        float minimum, step, value, expected;
    };
    // The grid starts at the minimum if that is positive, otherwise at 0. With minimum 2 and step
    // 5 the points are 2, 7, 12: 9.4 is 2.4 past 7, under half a step, and goes down; 9.6 goes up.
    // Below 0 the value is cut towards 0 instead, so -3.6 gives -3.
    const std::vector<Case> cases = {
        {"grid from 0, down", 0, 5, 12, 10},
        {"grid from 0, past half a step", 0, 5, 13, 15},
        {"grid from the minimum, down", 2, 5, 9.4f, 7},
        {"grid from the minimum, up", 2, 5, 9.6f, 12},
        {"below the minimum's grid start", 2, 5, 1, 2},
        {"negative minimum anchors at 0", -10, 1, -3.4f, -3},
        {"negative values never round away", -10, 1, -3.6f, -3},
        {"exact grid point", 0, 0.5f, 2.5f, 2.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpinValueModel m = model(c.minimum, 100, c.step);
        EXPECT_FLOAT_EQ(m.snap(c.value), c.expected);
    }
}

// A step of 0, a negative step or one too small to move a float must end the walk
// along the grid instead of looping for ever.
TEST(SpinValueModel, SnappingEndsForUnusableSteps)
{
    struct Case
    {
        const char *name;
        float step, value;
    };
    // Floats near 60000 lie about 0.004 apart, so adding 1e-9 to one leaves it unchanged and a
    // walk by that step gets no nearer to its goal.
    const std::vector<Case> cases = {
        {"zero step", 0.0f, 50.0f},
        {"negative step", -1.0f, 50.0f},
        {"negative step, negative value", -1.0f, -50.0f},
        {"step lost in precision", 1e-9f, 60000.0f},
        {"step lost in precision, negative", 1e-9f, -60000.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpinValueModel m = model(-65536, 65535, c.step);
        const auto start = std::chrono::steady_clock::now();
        const float snapped = m.snap(c.value);
        // The time limit catches a walk that does end but takes far too long.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The exact result is left open: it must be finite and no farther from 0 than the input,
        // so 50 may come back as 50 or 0 but not as 51.
        EXPECT_TRUE(std::isfinite(snapped));
        EXPECT_LE(std::abs(snapped), std::abs(c.value));
    }
    // With step 0 a step up has nowhere to go, so 50 must stay 50 and not jump to a limit.
    SpinValueModel zero = model(0, 100, 0);
    zero.setValue(50);
    zero.stepUp(); // must return
    EXPECT_FLOAT_EQ(zero.value(), 50);
}

TEST(SpinValueModel, StepsOnTheGridWithinTheLimits)
{
    struct Case
    {
        const char *name;
        bool wrap;
        bool up;
        const char16_t *text;
        const char16_t *expected;
    };
    // A step counts from the nearest grid point, not from the typed number: 12 lies nearest to 10,
    // so up gives 15 and down gives 5. In the same way 93 counts as 95 and goes up to 100.
    const std::vector<Case> cases = {
        {"up from between grid points", false, true, u"12 mm", u"15 mm"},
        {"down from between grid points", false, false, u"12 mm", u"5 mm"},
        {"up at the maximum stays", false, true, u"100 mm", u"100 mm"},
        {"up at the maximum wraps", true, true, u"100 mm", u"0 mm"},
        {"down at the minimum stays", false, false, u"0 mm", u"0 mm"},
        {"down at the minimum wraps", true, false, u"0 mm", u"100 mm"},
        {"up to just under the maximum", false, true, u"93 mm", u"100 mm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpinValueModel m = model(0, 100, 5, SpinValueModel::Millimetre);
        m.wrap = c.wrap;
        m.setText(QString::fromUtf16(c.text));
        if (c.up)
            m.stepUp();
        else
            m.stepDown();
        EXPECT_EQ(m.text(), QString::fromUtf16(c.expected));
    }
}

TEST(SpinValueModel, FormatsWithDisplayDecimalsAndUnit)
{
    struct Case
    {
        const char *name;
        int displayDecimals;
        int unit;
        float value;
        const char16_t *expected;
    };
    // The blank after the number belongs to the format and stays when there is no unit. Code 17
    // matches no unit and formats like NoUnit.
    const std::vector<Case> cases = {
        {"two decimals, millimetres", 2, SpinValueModel::Millimetre, 3.14159f, u"3.14 mm"},
        {"no decimals keeps the blank", 0, SpinValueModel::NoUnit, 7, u"7 "},
        {"percent", 1, SpinValueModel::Percent, 50, u"50.0 %"},
        {"degree sign", 0, SpinValueModel::Degree, 90, u"90 \u00B0"},
        {"speed", 0, SpinValueModel::MillimetrePerSecond, 3, u"3 mm/s"},
        {"frequency", 0, SpinValueModel::Kilohertz, 125, u"125 khz"},
        {"unknown unit", 0, 17, 1, u"1 "},
        {"negative", 1, SpinValueModel::Millimetre, -2.5f, u"-2.5 mm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpinValueModel m;
        m.displayDecimals = c.displayDecimals;
        m.unitCode = c.unit;
        m.setValue(c.value);
        EXPECT_EQ(m.text(), QString::fromUtf16(c.expected));
    }
}

TEST(SpinValueModel, PositionModeKeepsTheExactValueUntilTheTextChanges)
{
    SpinValueModel m;
    m.decimals = 1;
    m.displayDecimals = 1;
    // A position is a whole number scaled by the decimals: 125 with 1 decimal stands for 12.5.
    m.setPos(125);
    EXPECT_EQ(m.text(), QStringLiteral("12.5 "));
    EXPECT_FALSE(m.textMode());
    EXPECT_EQ(m.value(), 12.5f);

    m.displayDecimals = 0;
    m.setPos(125);
    EXPECT_EQ(m.text(), QStringLiteral("12 ")); // rounded by the formatting
    EXPECT_EQ(m.value(), 12.5f);                // the value is the position's

    // Writing back the very same text is enough to leave position mode. From here the value is
    // read from "12 ", so the half is gone.
    m.setText(m.text()); // any change of the text
    EXPECT_TRUE(m.textMode());
    EXPECT_EQ(m.value(), 12.0f);
}

TEST(SpinValueModel, FocusLossSnapsWithoutClampingAgain)
{
    // The grid is 0, 4, 8, 12. 11 is 3 past 8, more than half a step, so the text snaps to 12
    // although the maximum is 11, while value() still keeps to the limit.
    SpinValueModel m = model(0, 11, 4);
    m.setText(QStringLiteral("11"));
    m.focusLost();
    EXPECT_EQ(m.text(), QStringLiteral("12 "));
    EXPECT_EQ(m.value(), 11.0f);

    SpinValueModel mm = model(0, 100, 1, SpinValueModel::Millimetre);
    // Losing the focus with empty text adds the unit but puts in no 0.
    mm.setText(QString());
    mm.focusLost();
    EXPECT_EQ(mm.text(), QStringLiteral(" mm"));
}

TEST(SpinValueModel, StepSelectsTheNumberPart)
{
    SpinValueModel m = model(0, 100, 5, SpinValueModel::Millimetre);
    m.setText(QStringLiteral("12 mm"));
    m.stepUp();
    EXPECT_EQ(m.numberSelectionLength(), 2); // "15"
    // With no unit the length is 0, although the text holds a number here too.
    SpinValueModel plain = model(0, 100, 5);
    plain.setText(QStringLiteral("12"));
    plain.stepUp();
    EXPECT_EQ(plain.numberSelectionLength(), 0);
}

TEST(SpinValueModel, OwnerHearsOfChangesExceptWhileTheUserTypes)
{
    SpinValueModel m;
    EXPECT_TRUE(m.notifyChange(true)) << "the first change always reaches the owner";
    EXPECT_FALSE(m.notifyChange(true)) << "typing";
    EXPECT_TRUE(m.notifyChange(false)) << "text written while the focus is elsewhere";
    // Tab lets one more change through: the next call made with the focus inside gives true, the
    // one after it false again.
    m.tabPressed();
    EXPECT_TRUE(m.notifyChange(true)) << "after Tab";
    EXPECT_FALSE(m.notifyChange(true));

    int heard = 0;
    // The callback asks notifyChange while stepUp is still running, as an owner would. The step
    // must therefore be marked before the text is written, and the mark taken off once the step is
    // over.
    m.onTextWritten = [&] { heard += m.notifyChange(true) ? 1 : 0; };
    m.stepUp();
    EXPECT_EQ(heard, 1) << "a step is told even with the focus inside";
    EXPECT_FALSE(m.isStepping());
}
