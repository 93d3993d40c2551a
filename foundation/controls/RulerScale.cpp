/*
 * Turns a range of card dots into ruler ticks, in one walk upwards from 0 and one downwards from
 * -1. Each position is computed from the tick's index instead of by adding up the spacing, so
 * rounding errors do not accumulate along the ruler.
 */
#include "RulerScale.h"

#include <cmath>

int RulerTick::startAcross(int thickness) const
{
    // For a thickness of 30 the ticks start at 20, 21 and 27, so labelled ones are the longest.
    switch (kind) {
    case Labelled: return 2 * thickness / 3;
    case Half: return 7 * thickness / 10;
    case Small: break;
    }
    return 9 * thickness / 10;
}

namespace RulerScale {

float dotsPerMillimetre(int resolution)
{
    // The ruler has always used 25.39 mm per inch; its ticks keep that spacing.
    return float(resolution) / 25.39f;
}

namespace {

RulerTick makeTick(int index, int position)
{
    // Tens are tested first because they are multiples of 5 too.
    const RulerTick::Kind kind = index % 10 == 0 ? RulerTick::Labelled
                               : index % 5 == 0  ? RulerTick::Half
                                                 : RulerTick::Small;
    return {index, position, kind};
}

int positionOf(long long index, float spacing)
{
    return int(double(index) * double(spacing) + 0.5);
}

} // namespace

std::vector<RulerTick> ticks(float spacing, int first, int last)
{
    std::vector<RulerTick> result;
    // Written as a negated comparison so that a NaN spacing is rejected as well; an infinite one
    // or a reversed range also gives no ticks.
    if (!(spacing > 0.0f) || !std::isfinite(spacing) || last < first)
        return result;

    // Start just before the visible part instead of walking up to it from 0.
    long long i = first > 0 ? std::max(0LL, (long long)(double(first) / spacing) - 1) : 0;
    for (;; ++i) {
        const int p = positionOf(i, spacing);
        if (p > last)
            break;
        if (p >= first)
            result.push_back(makeTick(int(i), p));
    }
    // The mirror of the upward start: with last -95 and spacing 10 the walk begins at -8, which is
    // still past the range and skipped.
    long long j = last < 0 ? std::min(-1LL, (long long)(double(last) / spacing) + 1) : -1;
    for (;; --j) {
        const int p = positionOf(j, spacing);
        if (p < first)
            break;
        if (p <= last)
            result.push_back(makeTick(int(j), p));
    }
    return result;
}

} // namespace RulerScale
