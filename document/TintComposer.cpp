/*
 * Composes one row of pixels in place: the inverse layer is ORed in, then the overlay and the
 * fluorescent layer are blended over the result at one fixed weight. On x86-64 a vector routine
 * handles the row first and reports where it stopped, and the scalar loop finishes from there.
 * Both update the same flags, which record whether a layer still holds just its initial colour.
 */
#include "TintComposer.h"

#include "TintComposerKernel.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#define KALVIO_X86_VECTORS 1
#endif

namespace {

constexpr unsigned Weight = TintComposer::weightOf(CardRenderer::TintAlpha);

// Blends two channels at once, each in a 16-bit slot. The weights add up to 255, so a slot reaches
// at most 255 * 255 = 65025 and does not carry into its neighbour.
QRgb tintPixel(QRgb dst, QRgb src)
{
    constexpr unsigned a = Weight;
    constexpr unsigned b = 255 - Weight;
    unsigned t = (src & 0xff00ff) * a + (dst & 0xff00ff) * b;
    // Divides by 255 with rounding, without a division: 65025 + 254 + 128 is 65407, and shifting
    // right by 8 gives 255.
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    unsigned u = ((src >> 8) & 0xff00ff) * a + ((dst >> 8) & 0xff00ff) * b;
    // Green already sits in its final byte, so it is masked without the last shift.
    u = (u + ((u >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    // The result is opaque whatever alpha the inputs had.
    return u | t | 0xff000000;
}

#ifdef KALVIO_X86_VECTORS
struct Sse2 {
    static __m128i set16(short v) { return _mm_set1_epi16(v); }
    static __m128i set32(int v) { return _mm_set1_epi32(v); }
    static __m128i zero() { return _mm_setzero_si128(); }
    // Unaligned access, so rows need not start on a 16-byte boundary.
    static __m128i load(const QRgb *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static void store(QRgb *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
    static __m128i bitOr(__m128i x, __m128i y) { return _mm_or_si128(x, y); }
    static __m128i bitXor(__m128i x, __m128i y) { return _mm_xor_si128(x, y); }
    static __m128i bitAnd(__m128i x, __m128i y) { return _mm_and_si128(x, y); }
    static __m128i equal32(__m128i x, __m128i y) { return _mm_cmpeq_epi32(x, y); }
    // Takes the top bit of each byte, so it suits comparison results, whose bytes are all zeros or
    // all ones.
    static bool allOnes(__m128i x) { return _mm_movemask_epi8(x) == 0xFFFF; }
    // Every lane set to the last pixel.
    static __m128i lastLane(__m128i x) { return _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3)); }
    static bool isZero(__m128i x) { return _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) == 0xFFFF; }
    static __m128i add16(__m128i x, __m128i y) { return _mm_add_epi16(x, y); }
    // Keeps the low 16 bits of each product, which is enough for two values of up to 255.
    static __m128i mul16(__m128i x, __m128i y) { return _mm_mullo_epi16(x, y); }
    static __m128i shr8(__m128i x) { return _mm_srli_epi16(x, 8); }
    static __m128i unpackLow(__m128i x, __m128i y) { return _mm_unpacklo_epi8(x, y); }
    static __m128i unpackHigh(__m128i x, __m128i y) { return _mm_unpackhi_epi8(x, y); }
    static __m128i pack(__m128i x, __m128i y) { return _mm_packus_epi16(x, y); }
};
#endif

} // namespace

#ifdef KALVIO_X86_VECTORS
int composeRowAvx2(QRgb *row, const QRgb *inverse, const QRgb *overlay, const QRgb *fluorescent, int width,
                   TintComposer::Untouched &untouched);
#endif

void TintComposer::composeRow(QRgb *row, const QRgb *inverse, const QRgb *overlay, const QRgb *fluorescent,
                              int width, Untouched &untouched)
{
    int x = 0;
#ifdef KALVIO_X86_VECTORS
    // The processor is asked once, on the first call.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    x = avx2 ? composeRowAvx2(row, inverse, overlay, fluorescent, width, untouched)
             : composeRowVector<__m128i, Sse2>(row, inverse, overlay, fluorescent, width, untouched);
#endif
    // Without vector support x is still 0 and this loop does the whole row.
    for (; x < width; ++x) {
        QRgb pixel = row[x];
        if (inverse)
            pixel |= inverse[x];
        if (overlay) {
            // Once a pixel differs, the flag stays false for the rest of the row. The pixel is
            // blended either way.
            untouched.overlay = untouched.overlay && overlay[x] == untouched.overlayColour;
            pixel = tintPixel(pixel, overlay[x]);
        }
        if (fluorescent) {
            // The comparison uses the stored pixel, before the tint bits are ORed in.
            untouched.fluorescent = untouched.fluorescent && fluorescent[x] == untouched.fluorescentColour;
            pixel = tintPixel(pixel, fluorescent[x] | CardRenderer::FluorescentTint);
        }
        row[x] = pixel;
    }
}
