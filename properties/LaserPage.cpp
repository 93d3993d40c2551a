/*
 * Splits the signed laser angle into sign and magnitude for display, and gathers the boxes back
 * into change bits and edited values.
 */
#include "LaserPage.h"

#include "ObjPropBits.h"

#include <cstdlib>

namespace LaserPage {

ShownAngle showAngle(int angle)
{
    // -25 shows as sign 1 and 25; zero takes the "+" entry.
    return {angle < 0 ? 1 : 0, std::abs(angle)};
}

void GetChanges(ObjPropState &state, const Controls &controls)
{
    using namespace ObjPropBits;
    ObjPropMask &change = state.ObjPropChangeMask;
    clear(change, W1, Laser);
    LaserBlock &edited = state.Values.laser.edited;
    // An empty box thus keeps the value read, with its change bit off.
    edited = state.Values.laser.read;
    const auto take = [&](const std::optional<int> &box, std::uint32_t bit, int &value, bool negate) {
        if (!box)
            return;
        set(change, W1, bit);
        value = negate ? -*box : *box;
    };
    take(controls.power, PropW1::LaserPower, edited.power, false);
    take(controls.speed, PropW1::LaserSpeed, edited.speed, false);
    take(controls.angle, PropW1::LaserAngle, edited.angle, controls.sign == 1);
}

} // namespace LaserPage
