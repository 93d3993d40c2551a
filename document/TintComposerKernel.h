#pragma once

// The vector loop of TintComposer::composeRow, written once over a vector type and its
// operations and compiled per instruction set (SSE2 always, AVX2 in a unit of its own).
// Internal linkage, so no unit's instructions stand in for another's.

#include "CardRenderer.h"
#include "TintComposer.h"

#include <algorithm>

namespace {

// dst * (255 - w) + src * w per channel with each channel in a 16-bit lane (products
// and the rounding (t + (t >> 8) + 0x80) >> 8 fit); returns how many pixels it did
// (all of them).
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
    const bool overlayFlat = untouched.overlayFlat;
    const bool fluorescentFlat = untouched.fluorescentFlat;
    V overlayDiffers = zero;
    V fluorescentDiffers = zero;
    const auto blend = [&](V d, V s) {
        const V t = Ops::add16(Ops::mul16(s, a), Ops::mul16(d, b));
        return Ops::shr8(Ops::add16(Ops::add16(t, Ops::shr8(t)), half));
    };
    // Cards are mostly flat: a chunk whose inputs all equal the last pixel of the chunk
    // before gets that pixel's result without the arithmetic. The result is a function
    // of the inputs alone, so this changes no pixel; a repeated surface pixel was
    // already checked against its row colour when it was first seen.
    V lastRow = zero, lastInverse = zero, lastOverlay = zero, lastFluorescent = zero, lastResult = zero;
    bool haveLast = false;
    // Inlined at both uses: called, it would keep the vectors above in memory.
    const auto chunk = [&](QRgb *out, const QRgb *inverseAt, const QRgb *overlayAt,
                           const QRgb *fluorescentAt) __attribute__((always_inline)) {
        const V in = Ops::load(out);
        const V inv = inverse ? Ops::load(inverseAt) : zero;
        const V over = !overlay ? zero : overlayFlat ? overlayColour : Ops::load(overlayAt);
        const V fluo = !fluorescent ? zero : fluorescentFlat ? fluorescentColour : Ops::load(fluorescentAt);
        if (haveLast) {
            V same = Ops::equal32(in, lastRow);
            if (inverse)
                same = Ops::bitAnd(same, Ops::equal32(inv, lastInverse));
            if (overlay && !overlayFlat)
                same = Ops::bitAnd(same, Ops::equal32(over, lastOverlay));
            if (fluorescent && !fluorescentFlat)
                same = Ops::bitAnd(same, Ops::equal32(fluo, lastFluorescent));
            if (Ops::allOnes(same)) {
                Ops::store(out, lastResult);
                return;
            }
        }
        V d = Ops::bitOr(in, inv);
        if (overlay || fluorescent) {
            // The pack and unpack work within each 128-bit half: the pixel order stays.
            V low = Ops::unpackLow(d, zero);
            V high = Ops::unpackHigh(d, zero);
            if (overlay) {
                overlayDiffers = Ops::bitOr(overlayDiffers, Ops::bitXor(over, overlayColour));
                low = blend(low, Ops::unpackLow(over, zero));
                high = blend(high, Ops::unpackHigh(over, zero));
            }
            if (fluorescent) {
                fluorescentDiffers = Ops::bitOr(fluorescentDiffers, Ops::bitXor(fluo, fluorescentColour));
                const V s = Ops::bitOr(fluo, blue);
                low = blend(low, Ops::unpackLow(s, zero));
                high = blend(high, Ops::unpackHigh(s, zero));
            }
            d = Ops::bitOr(Ops::pack(low, high), opaque);
        }
        Ops::store(out, d);
        lastRow = Ops::lastLane(in);
        lastInverse = Ops::lastLane(inv);
        lastOverlay = Ops::lastLane(over);
        lastFluorescent = Ops::lastLane(fluo);
        lastResult = Ops::lastLane(d);
        haveLast = true;
    };
    int x = 0;
    for (; x + step <= width; x += step)
        chunk(row + x, inverse + (inverse ? x : 0), overlay + (overlay ? x : 0), fluorescent + (fluorescent ? x : 0));
    // The last few pixels as one chunk padded with pixels that change nothing: the
    // surfaces' padding is their row colour, so it never counts as drawn on.
    if (const int rest = width - x; rest > 0) {
        QRgb out[step] = {}, inv[step] = {}, over[step], fluo[step];
        std::fill_n(over, step, untouched.overlayColour);
        std::fill_n(fluo, step, untouched.fluorescentColour);
        std::copy_n(row + x, rest, out);
        if (inverse)
            std::copy_n(inverse + x, rest, inv);
        if (overlay)
            std::copy_n(overlay + x, rest, over);
        if (fluorescent)
            std::copy_n(fluorescent + x, rest, fluo);
        chunk(out, inv, over, fluo);
        std::copy_n(out, rest, row + x);
        x = width;
    }
    untouched.overlay = untouched.overlay && Ops::isZero(overlayDiffers);
    untouched.fluorescent = untouched.fluorescent && Ops::isZero(fluorescentDiffers);
    return x;
}

} // namespace
