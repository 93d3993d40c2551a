/*
 * Turns a card-unit text font into a QFont with a substituted family and an optional stretch.
 */
#include "TextFont.h"

#include "FontSubstitution.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

QFont toQFont(const TextFont &font)
{
    QFont f(FontSubstitution::familyFor(font.face));
    // Qt needs a positive pixel size, so a height of 0 becomes 1.
    f.setPixelSize(std::max(1, font.height));
    f.setWeight(font.bold ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    // Sizes are card units: hinting for screen pixels would move glyphs between zooms.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(font.antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    if (font.width > 0) {
        // Measured before any stretch is set: a wanted width of 6 against a natural 8 gives 75
        // percent.
        const qreal natural = QFontMetricsF(f).averageCharWidth();
        if (natural > 0)
            f.setStretch(std::clamp(int(std::lround(100.0 * font.width / natural)), 1, 4000));
    }
    return f;
}
