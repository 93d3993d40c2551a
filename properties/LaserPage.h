#pragma once

// The rules of the laser page without its window: the engraving power, speed and angle
// the page shows for the selection, and the gather.

#include "ObjPropState.h"

#include <optional>

namespace LaserPage {

// Spin edit limits.
constexpr int PowerMin = 10, PowerMax = 100, SpeedMin = 10, SpeedMax = 2000, AngleMin = 20, AngleMax = 35;

// The angle as the page shows it: the sign list ("+" 0, "-" 1) and the magnitude.
struct ShownAngle
{
    int sign = 0;
    int magnitude = 0;
};
ShownAngle showAngle(int angle);

// The page's boxes: a value when the box holds one (shared by the selection, or typed).
struct Controls
{
    std::optional<int> power, speed, angle;
    int sign = 0;
};

// Clears the laser change bits, starts the edited values from the read ones, and sets
// each bit whose box holds a value (the angle negated with "-").
void GetChanges(ObjPropState &state, const Controls &controls);

} // namespace LaserPage
