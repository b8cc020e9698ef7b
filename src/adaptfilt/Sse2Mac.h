#pragma once

// SSE2 building blocks of the speckle filter: eight 16-bit samples per vector,
// products of sample pairs with tap pairs summed in 32 bits (pmaddwd).
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace asr_simd {

// Adjacent taps paired, each pair repeated four times across a vector of 8
// samples; an odd last tap is paired with 0.
inline void arrangePairs(const int16_t* taps, int n, int16_t* pairs)
{
    for (int p = 0; p < (n + 1) / 2; ++p) {
        const int16_t second = 2 * p + 1 < n ? taps[2 * p + 1] : int16_t{0};
        for (int lane = 0; lane < 4; ++lane) {
            pairs[8 * p + 2 * lane] = taps[2 * p];
            pairs[8 * p + 2 * lane + 1] = second;
        }
    }
}

struct Acc {
    __m128i lo = _mm_setzero_si128();
    __m128i hi = _mm_setzero_si128();
};

inline __m128i load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i pairAt(const int16_t* pairs, int p)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(pairs + 8 * p));
}

// acc += pairs of (a, b) lanes times one tap pair.
inline void mac(Acc& acc, __m128i a, __m128i b, __m128i taps)
{
    acc.lo = _mm_add_epi32(acc.lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), taps));
    acc.hi = _mm_add_epi32(acc.hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), taps));
}

// Sum over k < n of tap[k] x p[k x step + lane], taps arranged in pairs.
inline Acc macRun(const int16_t* p, std::ptrdiff_t step, const int16_t* pairs, int n)
{
    Acc acc;
    for (int k = 0; k < n; k += 2) {
        const __m128i b = k + 1 < n ? load(p + (k + 1) * step) : _mm_setzero_si128();
        mac(acc, load(p + k * step), b, pairAt(pairs, k / 2));
    }
    return acc;
}

// Saturated ((sum + bias) >> shift), arithmetic shift, as 8 samples.
inline __m128i shiftPack(const Acc& acc, int shift, int bias)
{
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m128i b = _mm_set1_epi32(bias);
    const __m128i lo = _mm_sra_epi32(_mm_add_epi32(acc.lo, b), count);
    const __m128i hi = _mm_sra_epi32(_mm_add_epi32(acc.hi, b), count);
    return _mm_packs_epi32(lo, hi);
}

}  // namespace asr_simd
