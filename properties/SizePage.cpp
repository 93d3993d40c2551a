#include "SizePage.h"

#include "ObjPropBits.h"

#include "document/CGBase.h"

using namespace ObjPropBits;

namespace SizePage {

void CompareSelection(ObjPropState &state, const CGBase &first, const CGBase &other)
{
    ObjPropMask &same = state.ObjPropSameMask;
    keepIfEqual(same, W1, PropW1::Side, first.side, other.side);
    keepIfEqual(same, W1, PropW1::Panel, first.panel, other.panel);
    keepIfEqual(same, W1, PropW1::Fixed, first.fixed, other.fixed);
    keepIfEqual(same, W1, PropW1::X, first.x, other.x);
    keepIfEqual(same, W1, PropW1::Y, first.y, other.y);
    keepIfEqual(same, W1, PropW1::Width, first.width, other.width);
    keepIfEqual(same, W1, PropW1::Height, first.height, other.height);
    keepIfEqual(same, W1, PropW1::Rotation, first.rotation, other.rotation);

    SizeBlock &read = state.Values.size.read;
    const int keepAspect = read.keepAspect;
    read = SizeBlock();
    read.keepAspect = keepAspect;
    if (same.has(W1, PropW1::X))
        read.left = first.x;
    if (same.has(W1, PropW1::Y))
        read.top = first.y;
    if (same.has(W1, PropW1::Width))
        read.width = first.width;
    if (same.has(W1, PropW1::Height))
        read.height = first.height;
    if (same.has(W1, PropW1::Rotation))
        read.rotation = first.rotation;
}

void GetChanges(ObjPropState &state, const std::array<SpinReading, BoxCount> &boxes)
{
    ObjPropMask &change = state.ObjPropChangeMask;
    clear(change, W1, SizeCleared);
    clear(change, W3, PropW3::BoundField);
    SizeBlock &edited = state.Values.size.edited;
    edited = state.Values.size.read;
    static constexpr std::uint32_t bits[BoxCount] = {PropW1::X, PropW1::Y, PropW1::Width, PropW1::Height,
                                                     PropW1::Rotation};
    int *values[BoxCount] = {&edited.left, &edited.top, &edited.width, &edited.height, &edited.rotation};
    for (int i = 0; i < BoxCount; ++i) {
        if (!boxes[std::size_t(i)].changed)
            continue;
        set(change, W1, bits[i]);
        *values[i] = boxes[std::size_t(i)].position;
    }
}

std::optional<double> scaleForLength(double length, int readLength)
{
    if (readLength == 0)
        return std::nullopt;
    return length * 100.0 / readLength;
}

double lengthForScale(int readLength, double scalePercent)
{
    return readLength * scalePercent / 100.0;
}

} // namespace SizePage
