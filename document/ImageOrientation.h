#pragma once

// Orientation of a picture element as one of eight states: state s is a clockwise
// rotation of (s mod 4) quarter turns, mirrored left to right when s >= 4. The tables
// give an element's state from its rotation and flips, and the state after a mirror,
// a flip or a rotation.

#include <array>
#include <cstdint>

namespace ImageOrientation {

enum Operation : int {
    MirrorHorizontally = 0,
    FlipVertically = 1,
    Rotate90 = 2,
    Rotate180 = 3,
    Rotate270 = 4,
};

// Indexed by flipY + 2 x flipX + 4 x (rotation / 90).
extern const std::array<std::uint8_t, 16> OrientationStateTable;
// [operation][state]
extern const std::array<std::array<std::uint8_t, 8>, 5> OrientationComposeTable;

// The state of rotation (0, 90, 180, 270; other values taken modulo 360 in quarter
// turns) with the two flip flags.
int stateOf(int rotation, bool flipX, bool flipY);
int compose(Operation operation, int state);
// The rotation operation for 90, 180 or 270 degrees; -1 for anything else.
int rotationOperation(int angle);
inline int rotationOfState(int state) { return state % 4 * 90; }
inline bool mirroredInState(int state) { return state >= 4; }

} // namespace ImageOrientation
