/*
 * Reduces a rotation and two flips to one state number, so that further turns and mirrors become
 * table lookups.
 */
#include "ImageOrientation.h"

namespace ImageOrientation {

const std::array<std::uint8_t, 16> OrientationStateTable{
    0, 6, 4, 2, 1, 7, 5, 3, 2, 4, 6, 0, 3, 5, 7, 1,
};

const std::array<std::array<std::uint8_t, 8>, 5> OrientationComposeTable{{
    {4, 5, 6, 7, 0, 1, 2, 3}, // mirror horizontally
    {6, 7, 4, 5, 2, 3, 0, 1}, // flip vertically
    {1, 2, 3, 0, 7, 4, 5, 6}, // rotate 90
    {2, 3, 0, 1, 6, 7, 4, 5}, // rotate 180
    {3, 0, 1, 2, 5, 6, 7, 4}, // rotate 270
}};

int stateOf(int rotation, bool flipX, bool flipY)
{
    // Negative angles wrap: -90 becomes 270, quarter 3.
    const int quarter = ((rotation % 360 + 360) % 360) / 90;
    // Rotation 90 with flipX alone gives index 2 + 4 = 6, hence state 5: one quarter turn,
    // mirrored.
    return OrientationStateTable[std::size_t((flipY ? 1 : 0) + 2 * (flipX ? 1 : 0) + 4 * quarter)];
}

int compose(Operation operation, int state)
{
    // The state is masked into range but the operation is not, so a -1 from rotationOperation must
    // not be passed in.
    return OrientationComposeTable[std::size_t(operation)][std::size_t(state & 7)];
}

int rotationOperation(int angle)
{
    switch (angle) {
    case 90:
        return Rotate90;
    case 180:
        return Rotate180;
    case 270:
        return Rotate270;
    default:
        return -1;
    }
}

} // namespace ImageOrientation
