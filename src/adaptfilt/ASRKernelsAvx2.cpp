// Built with -mavx2; the filter calls it only on processors that have AVX2.
#include "adaptfilt/ASRKernelsAvx2.h"

#include <immintrin.h>

#include "adaptfilt/ASRSimdKernels.h"
#include "adaptfilt/ASRWeightKernels.h"

namespace asr_avx2 {

namespace {

using Narrow = asr_simd::Lanes8<1>;

// 16 samples per register; unpacking, pmaddwd and packing stay within each
// 128-bit lane, so every lane computes what the 8-sample form computes.
struct Lanes16 {
    using Reg = __m256i;
    static constexpr unsigned kLanes = 16;
    static Reg zero() { return _mm256_setzero_si256(); }
    static Reg load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(int16_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // `p` must be 16-byte aligned, which the alignas(16) kernel tables give at steps of 8 values.
    // Both lanes get the same 8 taps, so all 16 columns are weighted by the same tap pair.
    static Reg taps(const int16_t* p)
    {
        return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
    }
    // Wraps instead of saturating: 20000 + 20000 gives -25536. The folded passes therefore need
    // each mirrored pair of samples to sum within int16_t.
    static Reg add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    static Reg add32(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
    static Reg madd(Reg a, Reg b) { return _mm256_madd_epi16(a, b); }
    static Reg unpackLo(Reg a, Reg b) { return _mm256_unpacklo_epi16(a, b); }
    static Reg unpackHi(Reg a, Reg b) { return _mm256_unpackhi_epi16(a, b); }
    static Reg pack32(Reg lo, Reg hi) { return _mm256_packs_epi32(lo, hi); }
    // The unpacking leaves columns 0 to 3 and 8 to 11 in `lo`, 4 to 7 and 12 to 15 in `hi`;
    // packing by lane puts them back in column order without a permute. The shift rounds down, so
    // with shift 15 a sum of 49152 gives 1 at bias 0 and 2 at bias 16384.
    static Reg shiftPack(Reg lo, Reg hi, int shift, int bias)
    {
        const __m128i count = _mm_cvtsi32_si128(shift);
        const __m256i b = _mm256_set1_epi32(bias);
        return _mm256_packs_epi32(_mm256_sra_epi32(_mm256_add_epi32(lo, b), count),
                                  _mm256_sra_epi32(_mm256_add_epi32(hi, b), count));
    }
    // Adding 2^22, half of 2^23, makes the final shift round to nearest: c = 3 x 2^23 and d = 4 x
    // 2^23 have the root 5 x 2^23 and give 5.
    static Reg amplitude(Reg c, Reg d)
    {
        const __m256 cf = _mm256_cvtepi32_ps(c);
        const __m256 df = _mm256_cvtepi32_ps(d);
        __m256 r = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(cf, cf), _mm256_mul_ps(df, df)));
        r = _mm256_min_ps(r, _mm256_set1_ps(2147483520.0f));
        return _mm256_srai_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(r), _mm256_set1_epi32(4194304)),
                                 23);
    }
};

// Eight floats per register, for the weighting.
struct Floats8 {
    using Reg = __m256;
    static constexpr unsigned kLanes = 8;
    static Reg set1(float v) { return _mm256_set1_ps(v); }
    static Reg load(const float* p) { return _mm256_loadu_ps(p); }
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
    // Yields a mask, all ones where a > b and all zeros elsewhere; a NaN on either side gives
    // zeros.
    static Reg greater(Reg a, Reg b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static Reg bitAnd(Reg a, Reg b) { return _mm256_and_ps(a, b); }
    // `valid` is a lane mask, not a number. It is applied after the conversion, so a lane that is
    // masked out stores 0 even if its value was NaN or too large to convert.
    static void storeRounded(int16_t* p, Reg v, Reg valid)
    {
        const __m256i r = _mm256_and_si256(_mm256_castps_si256(valid), _mm256_cvtps_epi32(v));
        // The two halves are packed as separate 128-bit registers because a 256-bit pack would
        // interleave them by lane.
        const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
    }
};

// Column groups of 8 up to `cols`: as many as possible 16 at a time, then
// the odd one 8 wide.
struct Split {
    unsigned wide;
    unsigned end;
};

// 20 columns give wide = 16 and end = 24; 25 give 32 for both, leaving nothing for the narrow
// form. Up to 7 columns past `cols` are computed and stored, so each row needs that room.
Split splitColumns(unsigned cols)
{
    const unsigned end = (cols + 7) & ~7u;
    return {end & ~15u, end};
}

template <int N>
void symmetricPassOf(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                     std::ptrdiff_t s, std::ptrdiff_t step, const int16_t* pairs,
                     const int16_t* folded, bool fold, int shift, int bias)
{
    // The wide columns of all rows are written before the narrow ones are read, so `out` must not
    // overlap the input.
    const Split c = splitColumns(cols);
    asr_simd::symmetricPassGroups<N, Lanes16>(in, out, rows, 0, c.wide, s, step, pairs, folded,
                                              fold, shift, bias);
    asr_simd::symmetricPassGroups<N, Narrow>(in, out, rows, c.wide, c.end, s, step, pairs, folded,
                                             fold, shift, bias);
}

}  // namespace

// The length becomes a compile-time constant carried in the type of `n`, which fixes the number of
// tap registers. On false `out` is untouched and the caller has to filter by other means.
bool symmetricPass(int length, const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                   std::ptrdiff_t s, std::ptrdiff_t step, const int16_t* pairs,
                   const int16_t* folded, bool fold, int shift, int bias)
{
    return asr_simd::withRegisterTaps(length, [&](auto n) {
        symmetricPassOf<decltype(n)::value>(in, out, rows, cols, s, step, pairs, folded, fold,
                                            shift, bias);
    });
}

// `step` is the distance between the samples of successive taps: 1 filters along a row, `s` down a
// column. The first tap reads the output's own position, so the caller offsets `in` to centre the
// kernel.
void tapRunPass(const int16_t* in, int16_t* out, unsigned rows, unsigned cols, std::ptrdiff_t s,
                std::ptrdiff_t step, const int16_t* pairs, int n, int shift, int bias)
{
    const Split c = splitColumns(cols);
    asr_simd::tapRunPass<Lanes16>(in, out, rows, 0, c.wide, s, step, pairs, n, shift, bias);
    asr_simd::tapRunPass<Narrow>(in, out, rows, c.wide, c.end, s, step, pairs, n, shift, bias);
}

void amplitudePass(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                   std::ptrdiff_t s, const std::ptrdiff_t* offs, int n, const int16_t* pairsC,
                   const int16_t* pairsD)
{
    const Split c = splitColumns(cols);
    asr_simd::amplitudePass<Lanes16>(in, out, rows, 0, c.wide, s, offs, n, pairsC, pairsD);
    asr_simd::amplitudePass<Narrow>(in, out, rows, c.wide, c.end, s, offs, n, pairsC, pairsD);
}

void weightPass(const ASRWeightPass& pass, unsigned cols)
{
    // Weights are rounded up to groups of 4, not 8: 10 columns give end = 12 and wide = 8, so one
    // group of 4 follows the single group of 8.
    const unsigned end = (cols + 3) & ~3u;
    const unsigned wide = end & ~7u;
    asr_simd::weightColumns<Floats8>(pass, 0, wide);
    asr_simd::weightColumns<asr_simd::Floats4<1>>(pass, wide, end);
}

// `p` is the top left sample of the first 15 x 15 window, so output x belongs to the sample 7 rows
// down and 7 + x columns right. For 20 columns, 24 outputs go to each band and columns 0 to 37 of
// 15 rows are read.
void foldedHighPassRow(const int16_t* p, std::ptrdiff_t s, const int16_t* f0, const int16_t* f45,
                       int16_t* out0, int16_t* out45, unsigned cols)
{
    const Split c = splitColumns(cols);
    unsigned x = 0;
    for (; x < c.wide; x += 16)
        asr_simd::foldedHighPass<1, Lanes16>(p + x, s, f0, f45, out0 + x, out45 + x);
    for (; x < c.end; x += 8)
        asr_simd::foldedHighPass<1, Narrow>(p + x, s, f0, f45, out0 + x, out45 + x);
}

}  // namespace asr_avx2
