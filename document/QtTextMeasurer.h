#pragma once

// Text measuring with Qt's font metrics of the fonts the text element draws with.

#include "TextMeasurer.h"

class QtTextMeasurer : public TextMeasurer
{
public:
    int lineHeight(const TextFont &font) const override;
    int averageCharWidth(const TextFont &font) const override;
    std::vector<int> extents(const TextFont &font, QStringView text) const override;
    // Stops measuring at the first character that does not fit.
    int fitCount(const TextFont &font, QStringView text, int maxExtent) const override;
    // Distance from the top of a line to its baseline.
    static qreal ascent(const TextFont &font);
};
