#pragma once

// The design view's one-pass composition of a card row: the inverse card mask ORed in,
// then the overlay surface and the fluorescent surface (turned blue) blended over it at
// the tint alpha, each rounded exactly like the raster engine's opacity blend, so the
// pixels equal those of the painter operations one after the other.

#include <QRgb>

namespace TintComposer {

// The raster engine turns a painter's opacity into 256ths and its 32-bit blend takes
// that back to 255ths; the composition uses the same weight.
constexpr unsigned weightOf(int alpha)
{
    return (unsigned(alpha * 256.0 / 255 + 0.5) * 255) >> 8;
}

// Whether a surface row still holds nothing but the given colour: in, the colours its
// prepared row has (and false where that row is not one colour); out, false when the
// drawn row differs, so only such rows need putting back.
// A flat surface row is known to hold nothing but its colour (no object reached it), so
// the pass need neither read nor check it.
struct Untouched {
    QRgb overlayColour = 0;
    QRgb fluorescentColour = 0;
    bool overlay = false;
    bool fluorescent = false;
    bool overlayFlat = false;
    bool fluorescentFlat = false;
};

// Null rows take no part; all rows hold at least width pixels.
void composeRow(QRgb *row, const QRgb *inverse, const QRgb *overlay, const QRgb *fluorescent, int width,
                Untouched &untouched);

} // namespace TintComposer
