#pragma once

// The vector loop of TintComposer::composeRow, written once over a vector type and its
// operations and compiled per instruction set (SSE2 always, AVX2 in a unit of its own).
// Internal linkage, so no unit's instructions stand in for another's.

#include "CardRenderer.h"
#include "TintComposer.h"

namespace {

// dst * (255 - w) + src * w per channel with each channel in a 16-bit lane (products
// and the rounding (t + (t >> 8) + 0x80) >> 8 fit); returns how many pixels it did.
template <typename V, typename Ops>
int composeRowVector(QRgb *row, const QRgb *inverse, const QRgb *overlay, const QRgb *fluorescent, int width,
                     TintComposer::Untouched &untouched)
{
    constexpr int step = int(sizeof(V) / sizeof(QRgb));
    constexpr unsigned weight = TintComposer::weightOf(CardRenderer::TintAlpha);
    const V a = Ops::set16(short(weight));
    const V b = Ops::set16(short(255 - weight));
    const V half = Ops::set16(0x80);
    const V zero = Ops::zero();
    const V opaque = Ops::set32(int(0xff000000));
    const V blue = Ops::set32(int(CardRenderer::FluorescentTint));
    const V overlayColour = Ops::set32(int(untouched.overlayColour));
    const V fluorescentColour = Ops::set32(int(untouched.fluorescentColour));
    V overlayDiffers = zero;
    V fluorescentDiffers = zero;
    const auto blend = [&](V d, V s) {
        const V t = Ops::add16(Ops::mul16(s, a), Ops::mul16(d, b));
        return Ops::shr8(Ops::add16(Ops::add16(t, Ops::shr8(t)), half));
    };
    int x = 0;
    for (; x + step <= width; x += step) {
        V d = Ops::load(row + x);
        if (inverse)
            d = Ops::bitOr(d, Ops::load(inverse + x));
        if (overlay || fluorescent) {
            // The pack and unpack work within each 128-bit half: the pixel order stays.
            V low = Ops::unpackLow(d, zero);
            V high = Ops::unpackHigh(d, zero);
            if (overlay) {
                const V s = Ops::load(overlay + x);
                overlayDiffers = Ops::bitOr(overlayDiffers, Ops::bitXor(s, overlayColour));
                low = blend(low, Ops::unpackLow(s, zero));
                high = blend(high, Ops::unpackHigh(s, zero));
            }
            if (fluorescent) {
                const V drawn = Ops::load(fluorescent + x);
                fluorescentDiffers = Ops::bitOr(fluorescentDiffers, Ops::bitXor(drawn, fluorescentColour));
                const V s = Ops::bitOr(drawn, blue);
                low = blend(low, Ops::unpackLow(s, zero));
                high = blend(high, Ops::unpackHigh(s, zero));
            }
            d = Ops::bitOr(Ops::pack(low, high), opaque);
        }
        Ops::store(row + x, d);
    }
    untouched.overlay = untouched.overlay && Ops::isZero(overlayDiffers);
    untouched.fluorescent = untouched.fluorescent && Ops::isZero(fluorescentDiffers);
    return x;
}

} // namespace
