// The composition loop with 256-bit vectors; this unit alone is compiled for AVX2 and
// runs only where the processor has it.

#if defined(__x86_64__)

#include "TintComposerKernel.h"

#include <immintrin.h>

namespace {

// Supplies the Ops operations composeRowVector calls: pixel chunks pass through load, unpack,
// blend, pack and store, while equal32, allOnes and lastLane serve its repeat shortcut. It holds
// no state, and one vector covers eight pixels.
struct Avx2 {
    static __m256i set16(short v) { return _mm256_set1_epi16(v); }
    static __m256i set32(int v) { return _mm256_set1_epi32(v); }
    static __m256i zero() { return _mm256_setzero_si256(); }
    static __m256i load(const QRgb *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static void store(QRgb *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
    static __m256i bitOr(__m256i x, __m256i y) { return _mm256_or_si256(x, y); }
    static __m256i bitXor(__m256i x, __m256i y) { return _mm256_xor_si256(x, y); }
    static __m256i bitAnd(__m256i x, __m256i y) { return _mm256_and_si256(x, y); }
    static __m256i equal32(__m256i x, __m256i y) { return _mm256_cmpeq_epi32(x, y); }
    // The mask carries one bit for each of the 32 bytes, so only a full match gives -1.
    static bool allOnes(__m256i x) { return _mm256_movemask_epi8(x) == -1; }
    // Every lane set to the last pixel.
    static __m256i lastLane(__m256i x) { return _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(7)); }
    static bool isZero(__m256i x) { return _mm256_testz_si256(x, x) != 0; }
    static __m256i add16(__m256i x, __m256i y) { return _mm256_add_epi16(x, y); }
    static __m256i mul16(__m256i x, __m256i y) { return _mm256_mullo_epi16(x, y); }
    // The shift must bring in zeros: weighted sums reach 255 * 255 = 65025, which a signed shift
    // would treat as negative.
    static __m256i shr8(__m256i x) { return _mm256_srli_epi16(x, 8); }
    static __m256i unpackLow(__m256i x, __m256i y) { return _mm256_unpacklo_epi8(x, y); }
    static __m256i unpackHigh(__m256i x, __m256i y) { return _mm256_unpackhi_epi8(x, y); }
    static __m256i pack(__m256i x, __m256i y) { return _mm256_packus_epi16(x, y); }
};

} // namespace

// Handles the whole width, tail included, and returns it: 13 pixels make one chunk of eight and
// one padded chunk of five. The caller must have checked for AVX2.
int composeRowAvx2(QRgb *row, const QRgb *inverse, const QRgb *overlay, const QRgb *fluorescent, int width,
                   TintComposer::Untouched &untouched)
{
    return composeRowVector<__m256i, Avx2>(row, inverse, overlay, fluorescent, width, untouched);
}

#endif
