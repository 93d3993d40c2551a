/*
 * Fills the size values from a pair of objects, gathers edits from five value boxes and converts
 * between lengths and scale percentages. CompareSelection clears mask bits where the pair differs
 * and rebuilds the read block. GetChanges copies that block to the edited one and overlays the
 * changed boxes, so the compare has to come first.
 */
#include "SizePage.h"

#include "ObjPropBits.h"
#include "PropertyRows.h"

#include "document/CGBase.h"

using namespace ObjPropBits;

namespace SizePage {

namespace {

// Side, Panel and Fixed name no block field, so they clear their bits without filling a value.
constexpr std::array<PropertyRow<SizeBlock>, 8> SizeRows{{
    propertyRow<SizeBlock, PropW1::Side, &CGBase::side>(),
    propertyRow<SizeBlock, PropW1::Panel, &CGBase::panel>(),
    propertyRow<SizeBlock, PropW1::Fixed, &CGBase::fixed>(),
    propertyRow<SizeBlock, PropW1::X, &CGBase::x, &SizeBlock::left>(),
    propertyRow<SizeBlock, PropW1::Y, &CGBase::y, &SizeBlock::top>(),
    propertyRow<SizeBlock, PropW1::Width, &CGBase::width, &SizeBlock::width>(),
    propertyRow<SizeBlock, PropW1::Height, &CGBase::height, &SizeBlock::height>(),
    propertyRow<SizeBlock, PropW1::Rotation, &CGBase::rotation, &SizeBlock::rotation>(),
}};

} // namespace

void CompareSelection(ObjPropState &state, const CGBase &first, const CGBase &other)
{
    // Lengths read 0 and scales 100 where the selection differs; the keep-aspect flag
    // is not the selection's and stays.
    SizeBlock defaults;
    defaults.keepAspect = state.Values.size.read.keepAspect;
    compareRows(state.ObjPropSameMask, SizeRows, first, other, state.Values.size.read, defaults);
}

void GetChanges(ObjPropState &state, const std::array<SpinReading, BoxCount> &boxes)
{
    ObjPropMask &change = state.ObjPropChangeMask;
    clear(change, W1, SizeCleared);
    clear(change, W3, PropW3::BoundField);
    SizeBlock &edited = state.Values.size.edited;
    // Untouched boxes thus keep their read values in the edited block.
    edited = state.Values.size.read;
    static constexpr std::uint32_t bits[BoxCount] = {PropW1::X, PropW1::Y, PropW1::Width, PropW1::Height,
                                                     PropW1::Rotation};
    // Pointer, bit and box share one index, so the three lists must keep the order of Box.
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
    // A length of 50 against a read length of 200 gives 25 percent.
    return length * 100.0 / readLength;
}

double lengthForScale(int readLength, double scalePercent)
{
    return readLength * scalePercent / 100.0;
}

} // namespace SizePage
