/*
 * Adapts the width-independent loops to 256-bit registers and divides each row between a wide and
 * a narrow form. A unit picks a Dot for Lanes16, pairs that with an 8-sample type in WideForms,
 * and calls the static passes; these run the wide type up to the last multiple of 16 and the
 * narrow one over what remains. The weighting takes a separate path through wideWeightPass, in
 * groups of 8 and then 4 floats. No state is kept between calls, but column counts are rounded up,
 * so rows need room past `cols`.
 */
#pragma once

// The 16-sample and 8-float operations and the wide tables' column split,
// for the translation units built with AVX2 or more; `Build` keeps their
// instantiations apart. Dot supplies acc + pmaddwd(a,
// b), so a unit may fuse the two where its instruction set can.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "adaptfilt/ASRSimdKernels.h"
#include "adaptfilt/ASRWeightKernels.h"

namespace asr_simd {

// 16 samples per register; unpacking, pmaddwd and packing stay within each
// 128-bit lane, so every lane computes what the 8-sample form computes.
template <class Dot>
struct Lanes16 {
    using Reg = __m256i;
    static constexpr unsigned kLanes = 16;
    static Reg zero() { return _mm256_setzero_si256(); }
    static Reg load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(int16_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // An aligned load: an address that is not a multiple of 16 faults. Sample loads and stores
    // have no such need, as they start at any column.
    static Reg taps(const int16_t* p)
    {
        return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static Reg add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    // Dot must wrap on 32-bit overflow as a plain add does; a saturating form would break equality
    // with the 8-sample sums. Its type is also what separates the instantiations, so units built
    // with different flags need different Dot types.
    static Reg dot(Reg acc, Reg a, Reg b) { return Dot::dot(acc, a, b); }
    static Reg unpackLo(Reg a, Reg b) { return _mm256_unpacklo_epi16(a, b); }
    static Reg unpackHi(Reg a, Reg b) { return _mm256_unpackhi_epi16(a, b); }
    static Reg pack32(Reg lo, Reg hi) { return _mm256_packs_epi32(lo, hi); }
    // `shift` is a run-time value, hence the count in a register. Results beyond int16_t are
    // clamped by the pack: a shifted sum of 40000 is stored as 32767.
    static Reg shiftPack(Reg lo, Reg hi, int shift, int bias)
    {
        const __m128i count = _mm_cvtsi32_si128(shift);
        const __m256i b = _mm256_set1_epi32(bias);
        return _mm256_packs_epi32(_mm256_sra_epi32(_mm256_add_epi32(lo, b), count),
                                  _mm256_sra_epi32(_mm256_add_epi32(hi, b), count));
    }
    // Single precision carries 24 significant bits, so large sums are rounded when converted. The
    // 8-sample form does the same steps in the same order, which keeps the two equal; changing one
    // alone would make columns depend on which form handled them.
    static Reg amplitude(Reg c, Reg d)
    {
        const __m256 cf = _mm256_cvtepi32_ps(c);
        const __m256 df = _mm256_cvtepi32_ps(d);
        __m256 r = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(cf, cf), _mm256_mul_ps(df, df)));
        // The limit is the largest float below 2^31. From 2^31 up the conversion would return the
        // most negative int32 instead of a large amplitude.
        r = _mm256_min_ps(r, _mm256_set1_ps(2147483520.0f));
        return _mm256_srai_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(r), _mm256_set1_epi32(4194304)),
                                 23);
    }
};

// Eight floats per register, for the weighting.
template <int Build>
struct Floats8 {
    using Reg = __m256;
    static constexpr unsigned kLanes = 8;
    static Reg set1(float v) { return _mm256_set1_ps(v); }
    static Reg load(const float* p) { return _mm256_loadu_ps(p); }
    // Reads exactly 8 samples and widens them with their sign; every int16_t is exact as a float.
    static Reg loadShorts(const int16_t* p)
    {
        return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    }
    static Reg add(Reg a, Reg b) { return _mm256_add_ps(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm256_sub_ps(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm256_mul_ps(a, b); }
    static Reg div(Reg a, Reg b) { return _mm256_div_ps(a, b); }
    static Reg sqrt(Reg a) { return _mm256_sqrt_ps(a); }
    static Reg min(Reg a, Reg b) { return _mm256_min_ps(a, b); }
    static Reg max(Reg a, Reg b) { return _mm256_max_ps(a, b); }
    static Reg greater(Reg a, Reg b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static Reg bitAnd(Reg a, Reg b) { return _mm256_and_ps(a, b); }
    // Rounds by the current mode, by default to nearest with ties to even: 2.5 stores 2 and 3.5
    // stores 4. Values are then saturated to int16_t, and lanes whose mask is zero store 0.
    static void storeRounded(int16_t* p, Reg v, Reg valid)
    {
        const __m256i r = _mm256_and_si256(_mm256_castps_si256(valid), _mm256_cvtps_epi32(v));
        const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
    }
};

// The directional weights of `cols` columns, 8 at a time, then the odd 4.
template <int Build>
void wideWeightPass(const ASRWeightPass& pass, unsigned cols)
{
    // For 13 columns both bounds are 16 and the 4-wide call gets an empty range; for 17 they are
    // 20 and 16, so it handles columns 16 to 19.
    const unsigned end = (cols + 3) & ~3u;
    const unsigned wide = end & ~7u;
    weightColumns<Floats8<Build>>(pass, 0, wide);
    weightColumns<Floats4<Build>>(pass, wide, end);
}

// The stages' column groups of 8 up to `cols`: as many as possible 16 at a
// time (Wide), then the odd one 8 wide (Narrow).
template <class Wide, class Narrow>
struct WideForms {
    // Rounding up to 8 has to come first: 12 columns become 16 and fit one wide group, while
    // rounding 12 straight down to 16s would give 0.
    static unsigned wideEnd(unsigned cols) { return ((cols + 7) & ~7u) & ~15u; }
    static unsigned end(unsigned cols) { return (cols + 7) & ~7u; }

    // With `fold` the taps come from `folded` and are applied to 16-bit sums of mirrored samples,
    // otherwise from `pairs`; both tables must describe the same symmetric kernel.
    static bool symmetricPass(int length, const int16_t* in, int16_t* out, unsigned rows,
                              unsigned cols, std::ptrdiff_t s, std::ptrdiff_t step,
                              const int16_t* pairs, const int16_t* folded, bool fold, int shift,
                              int bias)
    {
        return withRegisterTaps(length, [&](auto n) {
            // The value is read from the type of `n`, so it can serve as a template argument.
            constexpr int kN = decltype(n)::value;
            symmetricPassGroups<kN, Wide>(in, out, rows, 0, wideEnd(cols), s, step, pairs, folded,
                                          fold, shift, bias);
            symmetricPassGroups<kN, Narrow>(in, out, rows, wideEnd(cols), end(cols), s, step,
                                            pairs, folded, fold, shift, bias);
        });
    }

    static void tapRunPass(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                           std::ptrdiff_t s, std::ptrdiff_t step, const int16_t* pairs, int n,
                           int shift, int bias)
    {
        // Both calls get the same origin and differ only in column range, so `in` and `out` are
        // not advanced here.
        asr_simd::tapRunPass<Wide>(in, out, rows, 0, wideEnd(cols), s, step, pairs, n, shift, bias);
        asr_simd::tapRunPass<Narrow>(in, out, rows, wideEnd(cols), end(cols), s, step, pairs, n,
                                     shift, bias);
    }

    // `offs` counts samples from the output's own position and must hold n entries; both kernels
    // share them, so each sample is loaded once for the two sums.
    static void amplitudePass(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                              std::ptrdiff_t s, const std::ptrdiff_t* offs, int n,
                              const int16_t* pairsC, const int16_t* pairsD)
    {
        asr_simd::amplitudePass<Wide>(in, out, rows, 0, wideEnd(cols), s, offs, n, pairsC, pairsD);
        asr_simd::amplitudePass<Narrow>(in, out, rows, wideEnd(cols), end(cols), s, offs, n,
                                        pairsC, pairsD);
    }

    static void foldedHighPassRow(const int16_t* p, std::ptrdiff_t s, const int16_t* f0,
                                  const int16_t* f45, int16_t* out0, int16_t* out45,
                                  unsigned cols)
    {
        // `x` carries over from the wide loop, so the narrow loop runs at most once: 40 columns
        // take two wide steps and one narrow step at 32.
        unsigned x = 0;
        for (; x < wideEnd(cols); x += 16)
            foldedHighPass<1, Wide>(p + x, s, f0, f45, out0 + x, out45 + x);
        for (; x < end(cols); x += 8)
            foldedHighPass<1, Narrow>(p + x, s, f0, f45, out0 + x, out45 + x);
    }
};

}  // namespace asr_simd
