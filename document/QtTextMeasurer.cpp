#include "QtTextMeasurer.h"

#include <QFontMetricsF>

#include <cmath>

TextMeasurer::~TextMeasurer() = default;

int TextMeasurer::width(const TextFont &font, QStringView text) const
{
    if (text.isEmpty())
        return 0;
    return extents(font, text).back();
}

std::vector<int> TextMeasurer::advances(const TextFont &font, QStringView text) const
{
    std::vector<int> result = extents(font, text);
    for (size_t i = result.size(); i-- > 1;)
        result[i] -= result[i - 1];
    return result;
}

int TextMeasurer::fitCount(const TextFont &font, QStringView text, int maxExtent) const
{
    const std::vector<int> e = extents(font, text);
    int n = 0;
    while (size_t(n) < e.size() && e[size_t(n)] <= maxExtent)
        ++n;
    return n;
}

const TextMeasurer &TextMeasurer::standard()
{
    static const QtTextMeasurer measurer;
    return measurer;
}

// Ascent and descent are rounded up each, as whole-unit font metrics are: a line cell
// rounded to the nearest unit could end a fraction above the lowest descender, and a
// frame exactly one line high would cut it.
int QtTextMeasurer::lineHeight(const TextFont &font) const
{
    const QFontMetricsF m(toQFont(font));
    return int(std::ceil(m.ascent())) + int(std::ceil(m.descent()));
}

int QtTextMeasurer::averageCharWidth(const TextFont &font) const
{
    return int(std::lround(QFontMetricsF(toQFont(font)).averageCharWidth()));
}

std::vector<int> QtTextMeasurer::extents(const TextFont &font, QStringView text) const
{
    const QFontMetricsF m(toQFont(font));
    std::vector<int> result;
    result.reserve(size_t(text.size()));
    // Prefix widths keep kerning and shaping; rounding the running sum keeps the
    // advances adding up to the rounded width of the line.
    for (qsizetype i = 1; i <= text.size(); ++i)
        result.push_back(int(std::lround(m.horizontalAdvance(text.left(i).toString()))));
    return result;
}

int QtTextMeasurer::fitCount(const TextFont &font, QStringView text, int maxExtent) const
{
    const QFontMetricsF m(toQFont(font));
    int n = 0;
    while (n < text.size() && std::lround(m.horizontalAdvance(text.left(n + 1).toString())) <= maxExtent)
        ++n;
    return n;
}

qreal QtTextMeasurer::ascent(const TextFont &font)
{
    return std::ceil(QFontMetricsF(toQFont(font)).ascent());
}
