#pragma once

// Measures text for the text element's layout. Font metrics here differ from those
// the designs were made with, so the layout asks this interface and tests give it
// fixed metrics.

#include "TextFont.h"

#include <QStringView>

#include <vector>

class TextMeasurer
{
public:
    virtual ~TextMeasurer();

    // The character height (ascent + descent): the pitch of the lines.
    virtual int lineHeight(const TextFont &font) const = 0;
    virtual int averageCharWidth(const TextFont &font) const = 0;
    // Extent of the first i + 1 characters, for every i.
    virtual std::vector<int> extents(const TextFont &font, QStringView text) const = 0;

    int width(const TextFont &font, QStringView text) const;
    // The advance of each character; they add up to the width.
    std::vector<int> advances(const TextFont &font, QStringView text) const;
    // How many leading characters fit within maxExtent (may be 0).
    virtual int fitCount(const TextFont &font, QStringView text, int maxExtent) const;

    // The measurer drawing uses: Qt's metrics of the substituted fonts.
    static const TextMeasurer &standard();
};
