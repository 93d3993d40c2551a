/*
 * Serves the fixed colour tables and computes theme shades by a round trip through hue, saturation
 * and lightness. A theme cell's column picks the base colour and its row picks a percentage;
 * shade() converts the base to Hsl, moves the lightness alone and converts it back. The tables are
 * built on first use and then shared by reference. Callers must pass a column from 0 to 9 and a
 * row no higher than 5.
 */
#include "ColorTables.h"

#include <algorithm>
#include <cmath>

namespace ColorTables {

const std::array<ThemeColumn, ThemeColumns> &themeColumns()
{
    // White only has darker shades and black only lighter ones, because lightness 1 cannot rise
    // and lightness 0 stays 0 when scaled.
    static const std::array<ThemeColumn, ThemeColumns> table{{
        {"Background 1", "White", RGB(255, 255, 255), {-5, -15, -25, -35, -50}},
        {"Text 1", "Black", RGB(0, 0, 0), {50, 35, 25, 15, 5}},
        {"Background 2", "Tan", RGB(238, 236, 225), {-10, -25, -50, -75, -90}},
        {"Text 2", "Dark Blue", RGB(31, 73, 125), {80, 60, 40, -25, -50}},
        {"Accent 1", "Blue", RGB(79, 129, 189), {80, 60, 40, -25, -50}},
        {"Accent 2", "Red", RGB(192, 80, 77), {80, 60, 40, -25, -50}},
        {"Accent 3", "Olive Green", RGB(155, 187, 89), {80, 60, 40, -25, -50}},
        {"Accent 4", "Purple", RGB(128, 100, 162), {80, 60, 40, -25, -50}},
        {"Accent 5", "Aqua", RGB(75, 172, 198), {80, 60, 40, -25, -50}},
        {"Accent 6", "Orange", RGB(247, 150, 70), {80, 60, 40, -25, -50}},
    }};
    return table;
}

const std::array<NamedColor, 10> &standardColors()
{
    static const std::array<NamedColor, 10> table{{
        {"Dark Red", RGB(192, 0, 0)},
        {"Red", RGB(255, 0, 0)},
        {"Orange", RGB(255, 192, 0)},
        {"Yellow", RGB(255, 255, 0)},
        {"Light Green", RGB(146, 208, 80)},
        {"Green", RGB(0, 176, 80)},
        {"Light Blue", RGB(0, 176, 240)},
        {"Blue", RGB(0, 112, 192)},
        {"Dark Blue", RGB(0, 32, 96)},
        {"Purple", RGB(112, 48, 160)},
    }};
    return table;
}

const std::array<NamedColor, 10> &pickerStandardColors()
{
    // Copies the gallery table so that the other nine entries stay in step with it; index 4 is
    // Light Green, whose red goes from 146 to 130.
    static const std::array<NamedColor, 10> table = [] {
        std::array<NamedColor, 10> colors = standardColors();
        colors[4].color = RGB(130, 208, 80);
        return colors;
    }();
    return table;
}

int shadeOf(int column, int row)
{
    // Row 0 is the base colour, so row 1 reads shades[0].
    return row <= 0 ? 0 : themeColumns()[std::size_t(column)].shades[std::size_t(row - 1)];
}

COLORREF themeColor(int column, int row)
{
    return shade(themeColumns()[std::size_t(column)].base, shadeOf(column, row));
}

QString themeCaption(int column, int row)
{
    const ThemeColumn &c = themeColumns()[std::size_t(column)];
    QString caption = QString::fromLatin1(c.name) + QStringLiteral(", ") + QString::fromLatin1(c.group);
    const int p = shadeOf(column, row);
    // The sign becomes a word, so the number is printed without it.
    if (p != 0)
        caption += QStringLiteral(", %1 %2%").arg(p < 0 ? QStringLiteral("Darker") : QStringLiteral("Lighter")).arg(std::abs(p));
    return caption;
}

COLORREF shade(COLORREF color, int percent)
{
    // Skipping the conversion returns the base colour exactly, with no rounding.
    if (percent == 0)
        return color;
    Hsl hsl = toHsl(color);
    // White at -5 gets lightness 0.95 and becomes RGB(242, 242, 242); black at 50 gets 0.5 and
    // becomes RGB(128, 128, 128).
    if (percent < 0)
        hsl.l = hsl.l * (1.0 + percent / 100.0);
    else
        hsl.l = hsl.l + (1.0 - hsl.l) * percent / 100.0;
    return fromHsl(hsl);
}

Hsl toHsl(COLORREF color)
{
    const double r = GetRValue(color) / 255.0, g = GetGValue(color) / 255.0, b = GetBValue(color) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    Hsl hsl;
    hsl.l = (hi + lo) / 2.0;
    const double d = hi - lo;
    // A grey has no hue, and d is a divisor below, so hue and saturation stay 0.
    if (d == 0.0)
        return hsl;
    hsl.s = hsl.l <= 0.5 ? d / (hi + lo) : d / (2.0 - hi - lo);
    double h;
    // The hue is counted in sixths of the circle; adding 6 keeps it from going negative when blue
    // exceeds green.
    if (hi == r)
        h = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (hi == g)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    hsl.h = h / 6.0;
    return hsl;
}

namespace {

double hueChannel(double p, double q, double t)
{
    // The callers shift the hue by a third at most, so one wrap is enough.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

BYTE toByte(double v)
{
    // Clamping comes before the cast, which would otherwise wrap an out-of-range value.
    return BYTE(std::clamp(std::floor(v * 255.0 + 0.5), 0.0, 255.0));
}

} // namespace

COLORREF fromHsl(const Hsl &hsl)
{
    if (hsl.s == 0.0)
        return RGB(toByte(hsl.l), toByte(hsl.l), toByte(hsl.l));
    // q is the highest channel and p the lowest. Pure red has l 0.5 and s 1, which gives q 1 and p
    // 0.
    const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
    const double p = 2 * hsl.l - q;
    return RGB(toByte(hueChannel(p, q, hsl.h + 1.0 / 3)), toByte(hueChannel(p, q, hsl.h)),
               toByte(hueChannel(p, q, hsl.h - 1.0 / 3)));
}

} // namespace ColorTables
