#pragma once

// The colours the colour galleries and the colour picker offer: ten theme colours with
// five shades each, and ten standard colours. A shade changes only the lightness of its
// base colour; captions name the colour, its group and the shade.

#include "platform/win/WinTypes.h"

#include <QString>

#include <array>

namespace ColorTables {

struct NamedColor {
    const char *name;
    COLORREF color;
};

struct ThemeColumn {
    const char *group;
    const char *name;
    COLORREF base;
    std::array<int, 5> shades; // percent per row 1-5: negative darker, positive lighter
};

constexpr int ThemeColumns = 10;
constexpr int ThemeRows = 6; // the base row, then five shade rows

const std::array<ThemeColumn, ThemeColumns> &themeColumns();
// The ribbon galleries' standard colours.
const std::array<NamedColor, 10> &standardColors();
// The picker's standard colours: its Light Green is a little redder than the gallery's.
const std::array<NamedColor, 10> &pickerStandardColors();

// The shade percentage of a theme cell; 0 in row 0.
int shadeOf(int column, int row);
// The colour of a theme cell.
COLORREF themeColor(int column, int row);
// "White, Background 1, Darker 5%"; row 0 has no shade part.
QString themeCaption(int column, int row);

// Lightness changed by percent: p < 0 darker (L × (1 + p/100)), p > 0 lighter
// (L + (1 − L) × p/100); 0 leaves the colour as it is.
COLORREF shade(COLORREF color, int percent);

struct Hsl {
    double h = 0, s = 0, l = 0; // each 0..1
};
Hsl toHsl(COLORREF color);
// Channels rounded half up onto 0..255.
COLORREF fromHsl(const Hsl &hsl);

} // namespace ColorTables
