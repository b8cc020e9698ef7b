/*
 * Averages, blends and scales rows of bytes, shorts and floats, mostly to merge several frames or
 * lines into one. The kernels run whole SIMD groups first, then a scalar loop that continues from
 * the same index up to count. Byte pixels are mostly widened to 16-bit lanes, summed or multiplied
 * there, shifted down and packed to bytes again. Weights are fixed point: 16 stands for one where
 * the shift is 4, 256 where it is 8. No state lives here between calls; the running averages keep
 * their history in dst, which must hold valid data before the call.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"

#include <cstdint>
#include <cstring>

using namespace vectormath_detail;

// Averaging kernels. Whole groups (16 bytes, 8 shorts, 4 floats) work in
// 16-bit lanes with saturating packs; the elements left over keep the low
// bits of the 32-bit result. Both agree for every input in the documented
// ranges; outside them the differences below are deliberate and kept.
namespace
{
// Distance in bytes. Loops over 16-bit arrays halve it, because their index counts elements of two
// bytes.
constexpr int kBytePrefetch = 1024;
// Also in bytes: divided by 4 it gives 16 floats of lead.
constexpr int kFloatPrefetch = 64;

// Sixteen pixels in order: lo holds pixels 0 to 7, hi pixels 8 to 15. Masks and packs rely on this
// order.
struct Widened
{
    __m128i lo;
    __m128i hi;
};

Widened widen(__m128i bytes)
{
    const __m128i zero = _mm_setzero_si128();
    return {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
}

__m128i narrow(const Widened& w)
{
    // The pack reads its lanes as signed: 256 to 32767 become 255, but 32768 and above count as
    // negative and become 0. Large sums must be shifted or limited first.
    return _mm_packus_epi16(w.lo, w.hi);
}

// Wraps instead of saturating: 300 becomes 44.
unsigned char low8(std::uint32_t v)
{
    return static_cast<unsigned char>(v & 0xFFu);
}

// Uses memcpy, so dst and src must not overlap. A count of zero or less copies nothing; unchecked,
// a negative one would turn into a huge size.
void copyBytes(unsigned char* dst, const unsigned char* src, int count)
{
    if (count > 0)
        std::memcpy(dst, src, std::size_t(count));
}

// Sum of one pixel group over all sources, in 16-bit lanes.
Widened sumSources(const unsigned char* const* sources, int first, int last, int i)
{
    // Covers sources first to last - 1; an empty range gives zeros. A lane holds up to 257 sources
    // of 255 (65535) before it wraps.
    Widened sum{_mm_setzero_si128(), _mm_setzero_si128()};
    for (int r = first; r < last; ++r) {
        prefetchNta(sources[r] + i + kBytePrefetch);
        const Widened v = widen(loadu(sources[r] + i));
        sum.lo = _mm_add_epi16(sum.lo, v.lo);
        sum.hi = _mm_add_epi16(sum.hi, v.hi);
    }
    return sum;
}

// (sources[r] * weight) >> 4 per source, each term in 16 bits, summed in 16 bits.
Widened sumWeightedSources(const unsigned char* const* sources, int sourceCount,
                           const unsigned short* weights, int i)
{
    Widened sum{_mm_setzero_si128(), _mm_setzero_si128()};
    for (int r = 0; r < sourceCount; ++r) {
        prefetchNta(sources[r] + i + kBytePrefetch);
        const __m128i w = _mm_set1_epi16(short(weights[r]));
        const Widened v = widen(loadu(sources[r] + i));
        // The product is cut to 16 bits before the shift, so a term is at most 4095 and sixteen
        // terms still fit the lane. Shifting each term by itself drops its fraction: two pixels of
        // 5 with weight 8 give 2 + 2 = 4, not 5.
        sum.lo = _mm_add_epi16(sum.lo, _mm_srli_epi16(_mm_mullo_epi16(v.lo, w), 4));
        sum.hi = _mm_add_epi16(sum.hi, _mm_srli_epi16(_mm_mullo_epi16(v.hi, w), 4));
    }
    return sum;
}

// Scalar twin of sumWeightedSources for pixel j. The cast to 16 bits repeats the cut that the lane
// multiplication makes, so the terms match.
std::uint32_t weightedSourcesOne(const unsigned char* const* sources, int sourceCount,
                                 const unsigned short* weights, int j)
{
    std::uint32_t s = 0;
    for (int r = 0; r < sourceCount; ++r)
        s += std::uint16_t(sources[r][j] * weights[r]) >> 4;
    return s;
}

// Full unsigned 16 x 16 -> 32-bit products >> 8, saturated to 0..255.
__m128i mulShift8Sat(__m128i a, __m128i b)
{
    // The low and high halves of each product are computed apart and interleaved into 32-bit
    // values. The pack limits them to 32767; the unsigned byte pack in the caller brings them down
    // to 255.
    const __m128i low = _mm_mullo_epi16(a, b);
    const __m128i high = _mm_mulhi_epu16(a, b);
    const __m128i p0 = _mm_srli_epi32(_mm_unpacklo_epi16(low, high), 8);
    const __m128i p1 = _mm_srli_epi32(_mm_unpackhi_epi16(low, high), 8);
    // Shifted products stay below 2^24: a signed pack is safe.
    return _mm_packs_epi32(p0, p1);
}

// x * wx + y * wy in 16-bit lanes for sixteen pixels; the blend of two
// frames by fixed weights.
Widened weightedPair(const unsigned char* x, __m128i wx, const unsigned char* y, __m128i wy, int i)
{
    prefetchNta(x + i + kBytePrefetch);
    prefetchNta(y + i + kBytePrefetch);
    const Widened a = widen(loadu(x + i));
    const Widened b = widen(loadu(y + i));
    return {_mm_add_epi16(_mm_mullo_epi16(a.lo, wx), _mm_mullo_epi16(b.lo, wy)),
            _mm_add_epi16(_mm_mullo_epi16(a.hi, wx), _mm_mullo_epi16(b.hi, wy))};
}

// Masks for pixels 0 to 7 of the group, matching Widened::lo; masksHi supplies those for
// Widened::hi.
__m128i masksLo(const unsigned short* mask, int i)
{
    return loadu(mask + i);
}

__m128i masksHi(const unsigned short* mask, int i)
{
    return loadu(mask + i + 8);
}

// ---- outer-maximum blends ---------------------------------------------------

// Inner mean a, outer maximum m; both as 16-bit lanes.
struct InnerOuter
{
    Widened a;
    Widened m;
};

// The inner sources are summed and scaled by the mask, which acts as a reciprocal in 1/256 steps:
// three inner pixels totalling 300 with mask 85 give 25500 >> 8 = 99. With two sources there is no
// inner row and a is 0.
InnerOuter innerOuterGroup(const unsigned char* const* sources, int sourceCount,
                           const unsigned short* mask, const unsigned char* select, int i)
{
    const Widened inner = sumSources(sources, 1, sourceCount - 1, i);
    Widened a;
    a.lo = _mm_srli_epi16(_mm_mullo_epi16(inner.lo, masksLo(mask, i)), 8);
    a.hi = _mm_srli_epi16(_mm_mullo_epi16(inner.hi, masksHi(mask, i)), 8);
    // The select byte is ANDed onto the larger outer pixel: 255 keeps it, 0 removes it, other
    // values keep just the bits they share.
    const __m128i outer = _mm_max_epu8(loadu(sources[0] + i), loadu(sources[sourceCount - 1] + i));
    return {a, widen(_mm_and_si128(outer, loadu(select + i)))};
}

struct InnerOuterOne
{
    unsigned a;
    unsigned m;
};

InnerOuterOne innerOuterOne(const unsigned char* const* sources, int sourceCount,
                            const unsigned short* mask, const unsigned char* select, int j)
{
    unsigned s = 0;
    for (int r = 1; r < sourceCount - 1; ++r)
        s += sources[r][j];
    // Both the sum and the product are cut to 16 bits, as in the lanes of innerOuterGroup, so a
    // pixel does not depend on whether it falls in a group or in the remainder.
    const unsigned a = (std::uint16_t(s & 0xFFFFu) * unsigned(mask[j]) & 0xFFFFu) >> 8;
    const unsigned first = sources[0][j];
    const unsigned last = sources[sourceCount - 1][j];
    return {a, (first > last ? first : last) & select[j]};
}

unsigned saturatingBlendOne(unsigned x, unsigned wx, unsigned y, unsigned wy)
{
    const unsigned p = (x * wx > 0xFFFFu ? 0xFFFFu : x * wx);
    const unsigned q = (y * wy > 0xFFFFu ? 0xFFFFu : y * wy);
    const unsigned sum = p + q > 0xFFFFu ? 0xFFFFu : p + q;
    return sum >> 8;
}

// Only the addition saturates; the products keep their low 16 bits. Both callers pass factors of
// at most 255, whose product of 65025 fits, so the result equals that of saturatingBlendOne.
__m128i saturatingBlend(__m128i x, __m128i wx, __m128i y, __m128i wy)
{
    return _mm_srli_epi16(_mm_adds_epu16(_mm_mullo_epi16(x, wx), _mm_mullo_epi16(y, wy)), 8);
}

// The outer pair is the first and the last source. With five sources that is
// sources[0] and sources[4]; with two to four no fifth source exists, and
// with more than five the fifth would be an inner row counted twice.
template <typename Blend, typename BlendOne>
void outerMaximumBlend(unsigned char* dst, const unsigned char* const* sources, int sourceCount,
                       const unsigned short* mask, int count, const unsigned char* select,
                       Blend blend, BlendOne blendOne)
{
    // The general path needs a distinct first and last source, so zero and one source are settled
    // here. A single source is copied without mask, select or blend.
    if (sourceCount <= 0) {
        if (count > 0)
            std::memset(dst, 0, std::size_t(count)); // no source: nothing to show
        return;
    }
    if (sourceCount == 1) {
        copyBytes(dst, sources[0], count);
        return;
    }
    // blend and blendOne must compute the same formula, since the split between them depends only
    // on count.
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const InnerOuter v = innerOuterGroup(sources, sourceCount, mask, select, i);
        storeu(dst + i, _mm_packus_epi16(blend(v.a.lo, v.m.lo), blend(v.a.hi, v.m.hi)));
    }
    for (; i < count; ++i) {
        const InnerOuterOne v = innerOuterOne(sources, sourceCount, mask, select, i);
        dst[i] = static_cast<unsigned char>(blendOne(v.a, v.m));
    }
}

// Averages eight neighbouring columns over all lines; stride counts shorts, not bytes. The sums
// are floats, exact while they stay within 2^24, which 512 lines of extreme samples just reach.
__m128i averageColumns(const short* src, int lines, int stride, int j, __m128 divisor)
{
    __m128 lo = _mm_setzero_ps();
    __m128 hi = _mm_setzero_ps();
    for (int k = 0; k < lines; ++k) {
        const __m128i v = loadu(src + k * stride + j);
        lo = _mm_add_ps(lo, _mm_cvtepi32_ps(widenLo16(v)));
        hi = _mm_add_ps(hi, _mm_cvtepi32_ps(widenHi16(v)));
    }
    // The conversion follows the current rounding mode, by default nearest with ties to even: a
    // mean of 2.75 becomes 3.
    return _mm_packs_epi32(_mm_cvtps_epi32(_mm_div_ps(lo, divisor)), _mm_cvtps_epi32(_mm_div_ps(hi, divisor)));
}

// Products of signed sources and unsigned masks, exact modulo 2^32.
Products32 multiplySignedUnsigned(__m128i s, __m128i m)
{
    const __m128i low = _mm_mullo_epi16(s, m);
    __m128i high = _mm_mulhi_epi16(s, m);
    // A mask of 32768 or more was read as negative: add the missing 65536 * s.
    high = _mm_add_epi16(high, _mm_and_si128(s, _mm_srai_epi16(m, 15)));
    return {_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high)};
}
} // namespace

// Weights are sixteenths and should add up to 16 to keep brightness: 200 * 12 + 100 * 4 = 2800,
// and 2800 >> 4 = 175.
void CVectormath::PersistImage(const unsigned char* current, const unsigned char* previous,
                               unsigned char* dst, int currentWeight, int previousWeight, int count)
{
    const __m128i wc = _mm_set1_epi16(short(currentWeight));
    const __m128i wp = _mm_set1_epi16(short(previousWeight));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const Widened v = weightedPair(current, wc, previous, wp, i);
        // The arithmetic shift keeps a negative total negative, so the pack turns it into 0.
        // Totals must stay within a signed 16-bit lane; weights from 0 up that add to at most 128
        // guarantee that.
        storeu(dst + i, _mm_packus_epi16(_mm_srai_epi16(v.lo, 4), _mm_srai_epi16(v.hi, 4)));
    }
    for (; i < count; ++i) {
        const std::uint32_t v = current[i] * std::uint32_t(currentWeight) + previous[i] * std::uint32_t(previousWeight);
        // Out-of-range results keep their low byte here, whereas the groups clamp to 0 or 255.
        dst[i] = low8(std::uint32_t(std::int32_t(v) >> 4));
    }
}

void CVectormath::TemporalAverage2(unsigned char* dst, const unsigned char* src, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(src + i + kBytePrefetch);
        // This average rounds halves up, the remainder loop rounds down: 1 and 2 give 2 here and 1
        // there.
        storeu(dst + i, _mm_avg_epu8(loadu(dst + i), loadu(src + i)));
    }
    for (; i < count; ++i)
        dst[i] = static_cast<unsigned char>((dst[i] + src[i]) >> 1);
}

// dst is the fourth input as well as the output. The sum is at most 1020, so groups and remainder
// both yield the exact truncated mean.
void CVectormath::TemporalAverage4(unsigned char* dst, const unsigned char* src1, const unsigned char* src2,
                                   const unsigned char* src3, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const unsigned char* const in[4] = {dst, src1, src2, src3};
        const Widened sum = sumSources(in, 0, 4, i);
        storeu(dst + i, narrow({_mm_srli_epi16(sum.lo, 2), _mm_srli_epi16(sum.hi, 2)}));
    }
    for (; i < count; ++i)
        dst[i] = static_cast<unsigned char>((dst[i] + src1[i] + src2[i] + src3[i]) >> 2);
}

// Averages two averages, each rounded up, to avoid widening. Pixels 1, 0, 0, 0 therefore give 1 in
// a group, while the exact sum in the remainder loop gives 0.
void CVectormath::TemporalAverage4Fast(unsigned char* dst, const unsigned char* src1,
                                       const unsigned char* src2, const unsigned char* src3, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(src1 + i + kBytePrefetch);
        prefetchNta(src2 + i + kBytePrefetch);
        prefetchNta(src3 + i + kBytePrefetch);
        const __m128i late = _mm_avg_epu8(loadu(src3 + i), loadu(src2 + i));
        const __m128i early = _mm_avg_epu8(loadu(src1 + i), loadu(dst + i));
        storeu(dst + i, _mm_avg_epu8(late, early));
    }
    for (; i < count; ++i)
        dst[i] = static_cast<unsigned char>((dst[i] + src1[i] + src2[i] + src3[i]) >> 2);
}

// Running average in dst: the new row counts half, and each further call halves the share of the
// older ones.
void CVectormath::Average(float* dst, const float* src, int count)
{
    const __m128 half = _mm_set1_ps(0.5f);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(src + i + kFloatPrefetch / 4);
        _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i)), half));
    }
    for (; i < count; ++i)
        dst[i] = (dst[i] + src[i]) * 0.5f;
}

void CVectormath::Average(float* dst, const float* a, const float* b, int count, float weight)
{
    // weight is the share of a, and b gets the rest. It is not limited, so values outside 0 to 1
    // extrapolate.
    const float rest = 1.0f - weight;
    const __m128 wa = _mm_set1_ps(weight);
    const __m128 wb = _mm_set1_ps(rest);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(a + i + kFloatPrefetch / 4);
        prefetchNta(b + i + kFloatPrefetch / 4);
        _mm_storeu_ps(dst + i, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(b + i), wb), _mm_mul_ps(_mm_loadu_ps(a + i), wa)));
    }
    for (; i < count; ++i)
        dst[i] = b[i] * rest + a[i] * weight;
}

void CVectormath::Average(short* dst, const short* src, int lines, int stride, int count)
{
    if (lines <= 0)
        return; // no rows: no output (and no 0 / 0)
    const float divisor = float(lines);
    int j = 0;
    for (; j + 8 <= count; j += 8)
        storeu(dst + j, averageColumns(src, lines, stride, j, _mm_set1_ps(divisor)));
    // These columns truncate toward zero where averageColumns rounds: a mean of 2.75 gives 2.
    for (; j < count; ++j) {
        float sum = 0.0f;
        for (int k = 0; k < lines; ++k)
            sum += float(src[k * stride + j]);
        // cvttss2si: truncation with a defined result (INT_MIN) for NaN.
        dst[j] = low16(_mm_cvttss_si32(_mm_set_ss(sum / divisor)));
    }
}

void CVectormath::Average2(short* dst, const short* a, const short* b, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i va = loadu(a + i);
        const __m128i vb = loadu(b + i);
        // Adding in 32 bits keeps large pairs from overflowing: 32767 + 32767 halves back to
        // 32767.
        __m128i lo = _mm_add_epi32(widenLo16(va), widenLo16(vb));
        __m128i hi = _mm_add_epi32(widenHi16(va), widenHi16(vb));
        // Division by 2 toward zero: add 1 to negative sums before shifting.
        lo = _mm_srai_epi32(_mm_add_epi32(lo, _mm_srli_epi32(lo, 31)), 1);
        // A sum of -3 becomes -2 and shifts to -1; a plain shift would give -2 and disagree with
        // the division in the remainder loop.
        hi = _mm_srai_epi32(_mm_add_epi32(hi, _mm_srli_epi32(hi, 31)), 1);
        storeu(dst + i, _mm_packs_epi32(lo, hi));
    }
    for (; i < count; ++i)
        dst[i] = static_cast<short>((int(a[i]) + int(b[i])) / 2);
}

// percent is the share of b. At the ends one input is copied and the other is not read.
void CVectormath::WeightedAverage(unsigned char* dst, const unsigned char* a, const unsigned char* b,
                                  int count, int percent)
{
    if (percent <= 0) {
        copyBytes(dst, a, count);
        return;
    }
    if (percent >= 100) {
        copyBytes(dst, b, count);
        return;
    }
    // wb is truncated and wa takes the rest, so they always add up to 256 and equal inputs come
    // out unchanged. For 30 percent they are 76 and 180: a = 100 and b = 200 give 33200 >> 8 =
    // 129.
    const int wb = percent * 256 / 100;
    const int wa = 256 - wb;
    const __m128i va16 = _mm_set1_epi16(short(wa));
    const __m128i vb16 = _mm_set1_epi16(short(wb));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const Widened v = weightedPair(a, va16, b, vb16, i);
        // Sums reach 255 * 256 = 65280, beyond the signed range, so the shift has to be logical.
        storeu(dst + i, _mm_packus_epi16(_mm_srli_epi16(v.lo, 8), _mm_srli_epi16(v.hi, 8)));
    }
    for (; i < count; ++i)
        dst[i] = static_cast<unsigned char>((a[i] * wa + b[i] * wb) >> 8);
}

void CVectormath::ApplyDivisorMask(unsigned char* dst, const unsigned char* src, const unsigned short* mask,
                                   int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(src + i + kBytePrefetch);
        prefetchNta(mask + i + kBytePrefetch / 2);
        const Widened s = widen(loadu(src + i));
        // The mask is read as a signed 16-bit value here.
        const Products32 lo = multiply16(s.lo, masksLo(mask, i));
        const Products32 hi = multiply16(s.hi, masksHi(mask, i));
        // Mask 256 leaves a pixel unchanged. Larger results clamp in the packs: 200 with mask 384
        // gives 300, stored as 255, while the remainder loop keeps the low byte, 44.
        const __m128i w0 = _mm_packs_epi32(_mm_srai_epi32(lo.lo, 8), _mm_srai_epi32(lo.hi, 8));
        const __m128i w1 = _mm_packs_epi32(_mm_srai_epi32(hi.lo, 8), _mm_srai_epi32(hi.hi, 8));
        storeu(dst + i, _mm_packus_epi16(w0, w1));
    }
    for (; i < count; ++i)
        dst[i] = low8((std::uint32_t(src[i]) * mask[i]) >> 8);
}

void CVectormath::MaskAverage(unsigned char* dst, const unsigned char* const* sources, int sourceCount,
                              const unsigned short* mask, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const Widened s = sumSources(sources, 0, sourceCount, i);
        // Only bits 8 to 15 of the product survive, the same bits low8 keeps in the remainder
        // loop, so both agree even when the product overflows a lane.
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(s.lo, masksLo(mask, i)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(s.hi, masksHi(mask, i)), 8);
        storeu(dst + i, _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i) {
        std::uint32_t s = 0;
        for (int r = 0; r < sourceCount; ++r)
            s += sources[r][i];
        dst[i] = low8((s * mask[i]) >> 8);
    }
}

// Two scalings in turn: each source by its weight in sixteenths, then the sum by the pixel's mask
// in 1/256 steps.
void CVectormath::MaskAverage(unsigned char* dst, const unsigned char* const* sources, int sourceCount,
                              const unsigned short* mask, int count, unsigned short* weights)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const Widened s = sumWeightedSources(sources, sourceCount, weights, i);
        storeu(dst + i, _mm_packus_epi16(mulShift8Sat(s.lo, masksLo(mask, i)), mulShift8Sat(s.hi, masksHi(mask, i))));
    }
    // Results above 255 wrap here, while the groups saturate.
    for (; i < count; ++i)
        dst[i] = low8((weightedSourcesOne(sources, sourceCount, weights, i) * mask[i]) >> 8);
}

void CVectormath::MaskAverage(short* dst, const short* const* sources, int sourceCount,
                              const unsigned short* mask, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i m = loadu(mask + i);
        __m128i lo = _mm_setzero_si128();
        __m128i hi = _mm_setzero_si128();
        for (int r = 0; r < sourceCount; ++r) {
            prefetchNta(sources[r] + i + kBytePrefetch / 2);
            const Products32 p = multiplySignedUnsigned(loadu(sources[r] + i), m);
            lo = _mm_add_epi32(lo, p.lo);
            hi = _mm_add_epi32(hi, p.hi);
        }
        // The shift follows the summation, so fractions of the single products still count. It
        // rounds toward minus infinity, as does the scalar shift below.
        storeu(dst + i, _mm_packs_epi32(_mm_srai_epi32(lo, 8), _mm_srai_epi32(hi, 8)));
    }
    for (; i < count; ++i) {
        // Unsigned accumulation wraps with a defined result, like the 32-bit lanes. A single
        // product always fits an int: 32768 * 65535 is below 2^31.
        std::uint32_t s = 0;
        for (int r = 0; r < sourceCount; ++r)
            s += std::uint32_t(std::int32_t(sources[r][i]) * std::int32_t(mask[i]));
        dst[i] = sat16(std::int32_t(s) >> 8);
    }
}

// Without a mask, the weights alone must carry the division: four sources with weight 4 each give
// their mean, apart from the truncation of each term.
void CVectormath::MaskAverageWithDifferentDivisors(unsigned char* dst, const unsigned char* const* sources,
                                                   int sourceCount, int count, unsigned short* weights)
{
    const __m128i limit = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        // The limit comes before the pack because a lane of 32768 or more would otherwise be taken
        // as negative and stored as 0. The remainder loop keeps the low byte instead.
        const Widened s = sumWeightedSources(sources, sourceCount, weights, i);
        // Unsigned min(s, 255): s - max(s - 255, 0).
        const __m128i lo = _mm_sub_epi16(s.lo, _mm_subs_epu16(s.lo, limit));
        const __m128i hi = _mm_sub_epi16(s.hi, _mm_subs_epu16(s.hi, limit));
        storeu(dst + i, _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i)
        dst[i] = low8(weightedSourcesOne(sources, sourceCount, weights, i));
}

// The outer maximum m serves as its own weight, so bright outer pixels dominate and dark ones
// fade: a = 100 and m = 200 give (100 * 55 + 200 * 200) >> 8 = 177. With m = 0 the result is a *
// 255 >> 8, slightly below a.
void CVectormath::AdaptiveAverage(unsigned char* dst, const unsigned char* const* sources, int sourceCount,
                                  const unsigned short* mask, int count, unsigned char* select)
{
    const __m128i full = _mm_set1_epi16(255);
    outerMaximumBlend(
        dst, sources, sourceCount, mask, count, select,
        [full](__m128i a, __m128i m) { return saturatingBlend(a, _mm_sub_epi16(full, m), m, m); },
        [](unsigned a, unsigned m) { return saturatingBlendOne(a, 255 - m, m, m); });
}

// Same path as AdaptiveAverage, but with a fixed share for the outer maximum. The weights add up
// to 255 under a shift of 8, so even equal inputs come out a little darker: 100 gives 99.
void CVectormath::WeightAdjustAverage(unsigned char* dst, const unsigned char* const* sources,
                                      int sourceCount, const unsigned short* mask, int count,
                                      unsigned char* select, unsigned char weight)
{
    const __m128i w = _mm_set1_epi16(weight);
    const __m128i rest = _mm_set1_epi16(short(255 - weight));
    outerMaximumBlend(
        dst, sources, sourceCount, mask, count, select,
        [w, rest](__m128i a, __m128i m) { return saturatingBlend(a, rest, m, w); },
        [weight](unsigned a, unsigned m) { return saturatingBlendOne(a, 255u - weight, m, weight); });
}

// The flag marks pairs in which both inputs already sit at a 16-bit limit, not sums that saturate:
// 20000 + 20000 is stored as 32767 with flag 0, while 32767 + -32768 gives -1 with flag 1023.
void CVectormath::AddSaturate(short* dst, float* clipped, const short* a, const short* b, int count)
{
    const __m128i top = _mm_set1_epi16(32767);
    const __m128i bottom = _mm_set1_epi16(-32768);
    const __m128 flag = _mm_set1_ps(1023.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i va = loadu(a + i);
        const __m128i vb = loadu(b + i);
        storeu(dst + i, _mm_adds_epi16(va, vb));
        const __m128i atA = _mm_or_si128(_mm_cmpeq_epi16(va, top), _mm_cmpeq_epi16(va, bottom));
        const __m128i atB = _mm_or_si128(_mm_cmpeq_epi16(vb, top), _mm_cmpeq_epi16(vb, bottom));
        const __m128i both = _mm_and_si128(atA, atB);
        // Unaligned stores: callers need not align the flags.
        _mm_storeu_ps(clipped + i, _mm_and_ps(_mm_castsi128_ps(widenLo16(both)), flag));
        // The comparison mask is all ones or all zeros, so the AND yields either the exact bits of
        // 1023.0f or 0.0f without a branch.
        _mm_storeu_ps(clipped + i + 4, _mm_and_ps(_mm_castsi128_ps(widenHi16(both)), flag));
    }
    for (; i < count; ++i) {
        dst[i] = sat16(int(a[i]) + int(b[i]));
        const bool limitA = a[i] == 32767 || a[i] == -32768;
        const bool limitB = b[i] == 32767 || b[i] == -32768;
        clipped[i] = limitA && limitB ? 1023.0f : 0.0f;
    }
}
