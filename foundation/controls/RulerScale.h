#pragma once

// The millimetre ticks of a ruler in card dots: where each tick stands, how long it
// is and which ticks carry a label. Independent of painting so it can be checked.

#include <vector>

struct RulerTick
{
    enum Kind { Small, Half, Labelled };

    int index;    // millimetres from the card's edge, in steps of the tick spacing
    int position; // card dots
    Kind kind;

    // Where the tick starts across a ruler `thickness` thick; it runs to the far edge.
    int startAcross(int thickness) const;
};

namespace RulerScale {

// Dots per millimetre at a printer resolution (dots per inch).
float dotsPerMillimetre(int resolution);

// The ticks between `first` and `last` (card dots, inclusive) at `spacing` dots per
// tick: 0, 1, 2, … upwards, then -1, -2, … downwards. Empty for a spacing that is not
// positive.
std::vector<RulerTick> ticks(float spacing, int first, int last);

} // namespace RulerScale
