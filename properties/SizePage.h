#pragma once

// The rules of the size page without its window: the compare the selection scan runs
// for every object, the gather from the five value boxes, and the width/height against
// scale arithmetic of its linked updates.

#include "ObjPropState.h"

#include <optional>

class CGBase;

// What the page reads off one value box: its changed state and its integer position.
struct SpinReading {
    bool changed = false;
    int position = 0;
};

namespace SizePage {

// The boxes the gather reads, in the size block's order.
enum Box { Left, Top, Width, Height, Rotation, BoxCount };

void CompareSelection(ObjPropState &state, const CGBase &first, const CGBase &other);
void GetChanges(ObjPropState &state, const std::array<SpinReading, BoxCount> &boxes);

// The scale in percent a typed length gives against the read length (both in the same
// unit); nothing when the read length is 0 because the selection differs.
std::optional<double> scaleForLength(double length, int readLength);
// The length a scale in percent gives: read length × scale / 100.
double lengthForScale(int readLength, double scalePercent);

} // namespace SizePage
