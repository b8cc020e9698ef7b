/*
 * Blends three or five byte inputs per element towards the one farthest from mid-grey, and
 * averages 2x2 neighbourhoods of a byte image. Both ExtremumFilter overloads gather their input
 * pointers into an array and share extremum, which takes groups of 16 and then single elements.
 * extremumGroup and extremumOne must stay in step, tie rule included, or an element's result would
 * depend on its position in the line. Filter2x2 stands apart and has its own grouped and single
 * loops.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"

#include <cstring>

using namespace vectormath_detail;

// The extremum output blends E (the input farthest from mid-grey, distance M)
// with the mean A of the other inputs: (A * (128 - M) + E * M) >> 7. The
// weights sum to the divisor, so a flat mid-grey neighbourhood (M = 0) gives
// A, a full-scale extreme (M = 128) gives E itself, and the result always
// lies between A and E. Every element, in a group or left over, follows it.
namespace
{
constexpr int kMidGrey = 127;
constexpr int kExtremumPrefetchAhead = 1024;

int distance(int v)
{
    // The range is lopsided: 0 is 127 away and 255 is 128 away, so the weight 128 - m stays at 0
    // or above.
    return v > kMidGrey ? v - kMidGrey : kMidGrey - v;
}

template <int N>
unsigned char extremumOne(const unsigned char* const in[N], int i)
{
    int m = -1;
    int e = 0;
    int sum = 0;
    for (int r = 0; r < N; ++r) {
        const int v = in[r][i];
        sum += v;
        if (distance(v) >= m) { // later inputs win ties
            m = distance(v);
            e = v;
        }
    }
    // Taking e out of the sum leaves two or four inputs, so a shift gives their mean, rounded
    // down; this holds only for N of 3 or 5. For 100, 127 and 227, e is 227, m is 100 and a is 227
    // >> 1 = 113, giving (113 * 28 + 227 * 100) >> 7 = 202.
    const int a = (sum - e) >> (N == 3 ? 1 : 2);
    return static_cast<unsigned char>((a * (128 - m) + e * m) >> 7);
}

__m128i distance16(__m128i v)
{
    const __m128i mid = _mm_set1_epi8(char(kMidGrey));
    // Saturating subtraction gives 0 in one direction and the difference in the other, so the OR
    // is the absolute difference without widening.
    return _mm_or_si128(_mm_subs_epu8(v, mid), _mm_subs_epu8(mid, v));
}

__m128i blendHalf(__m128i a, __m128i e, __m128i m)
{
    // The weights add up to 128 and a and e are at most 255, so the sum peaks at 32640 and fits 16
    // bits.
    const __m128i weightA = _mm_sub_epi16(_mm_set1_epi16(128), m);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, weightA), _mm_mullo_epi16(e, m)), 7);
}

template <int N>
void extremumGroup(unsigned char* dst, const unsigned char* const in[N], int i)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i v[N];
    __m128i d[N];
    __m128i m = zero;
    __m128i sumLo = zero;
    __m128i sumHi = zero;
    for (int r = 0; r < N; ++r) {
        prefetchNta(in[r] + i + kExtremumPrefetchAhead);
        v[r] = loadu(in[r] + i);
        d[r] = distance16(v[r]);
        m = _mm_max_epu8(m, d[r]);
        sumLo = _mm_add_epi16(sumLo, _mm_unpacklo_epi8(v[r], zero));
        sumHi = _mm_add_epi16(sumHi, _mm_unpackhi_epi8(v[r], zero));
    }
    // The pick needs the final m, hence a second loop. In each lane m equals at least one of the
    // distances, so the starting zero is replaced.
    __m128i e = zero;
    for (int r = 0; r < N; ++r) { // later inputs overwrite earlier ones on ties
        const __m128i hit = _mm_cmpeq_epi8(d[r], m);
        e = _mm_or_si128(_mm_and_si128(hit, v[r]), _mm_andnot_si128(hit, e));
    }
    const int shift = N == 3 ? 1 : 2;
    const __m128i eLo = _mm_unpacklo_epi8(e, zero);
    const __m128i eHi = _mm_unpackhi_epi8(e, zero);
    const __m128i aLo = _mm_srl_epi16(_mm_sub_epi16(sumLo, eLo), _mm_cvtsi32_si128(shift));
    const __m128i aHi = _mm_srl_epi16(_mm_sub_epi16(sumHi, eHi), _mm_cvtsi32_si128(shift));
    const __m128i lo = blendHalf(aLo, eLo, _mm_unpacklo_epi8(m, zero));
    const __m128i hi = blendHalf(aHi, eHi, _mm_unpackhi_epi8(m, zero));
    storeu(dst + i, _mm_packus_epi16(lo, hi));
}

template <int N>
void extremum(unsigned char* dst, const unsigned char* const in[N], int count)
{
    // A count of 0 or less writes nothing. Each step loads its inputs before it stores, so dst may
    // be one of the input arrays itself.
    int i = 0;
    for (; i + 16 <= count; i += 16)
        extremumGroup<N>(dst, in, i);
    for (; i < count; ++i)
        dst[i] = extremumOne<N>(in, i);
}

__m128i pairSum(const unsigned char* p)
{
    // Sums for columns 0..7, each with its right neighbour. The second load makes p[16] part of
    // the bytes read.
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = loadu(p);
    const __m128i b = loadu(p + 1);
    return _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
}

__m128i pairSumHi(const unsigned char* p)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = loadu(p);
    const __m128i b = loadu(p + 1);
    return _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
}
} // namespace

void CVectormath::ExtremumFilter(unsigned char* dst, const unsigned char* in0, const unsigned char* in1,
                                 const unsigned char* in2, int count)
{
    // The argument order matters on ties: 126 and 128 are equally far from mid-grey, and the later
    // one becomes the extreme.
    const unsigned char* const in[3] = {in0, in1, in2};
    extremum<3>(dst, in, count);
}

void CVectormath::ExtremumFilter(unsigned char* dst, const unsigned char* in0, const unsigned char* in1,
                                 const unsigned char* in2, const unsigned char* in3,
                                 const unsigned char* in4, int count)
{
    const unsigned char* const in[5] = {in0, in1, in2, in3, in4};
    extremum<5>(dst, in, count);
}

void CVectormath::Filter2x2(unsigned char* dst, const unsigned char* src, int cols, int rows)
{
    if (cols <= 0 || rows <= 0)
        return;
    // The last row and last column lack a neighbour and keep this 0, as does a whole image of one
    // row or one column. dst must not overlap src, which would be cleared before it is read.
    std::memset(dst, 0, std::size_t(rows) * std::size_t(cols));
    if (rows < 2)
        return;
    for (int y = 0; y + 1 < rows; ++y) {
        const unsigned char* top = src + y * cols;
        const unsigned char* below = top + cols;
        unsigned char* out = dst + y * cols;
        // Counting from cols - 1 leaves room for the read of column x + 16. With 33 columns
        // grouped is 32 and the last column read is 32; with 32 columns it is 16, and the single
        // loop handles 16..30.
        const int grouped = ((cols - 1) >> 4) * 16;
        int x = 0;
        for (; x < grouped; x += 16) {
            prefetchNta(top + x + kExtremumPrefetchAhead);
            prefetchNta(below + x + kExtremumPrefetchAhead);
            // All four bytes are summed before the one shift, at most 1020, so the mean is rounded
            // down once, as in the single loop.
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(pairSum(top + x), pairSum(below + x)), 2);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(pairSumHi(top + x), pairSumHi(below + x)), 2);
            storeu(out + x, _mm_packus_epi16(lo, hi));
        }
        for (; x + 1 < cols; ++x)
            out[x] = static_cast<unsigned char>((top[x] + top[x + 1] + below[x] + below[x + 1]) >> 2);
    }
}
