/*
 * Finds a template in an 8-bit image in two passes and offers correlations, sums and other
 * reductions over plain arrays. RoughCorrelation scores the given positions on alternate template
 * rows; FineCorrelation scores an 11 by 11 neighbourhood of each candidate on all rows. Both go
 * through scorePosition, which overwrites the caller's patch and scratch buffers, and group their
 * hits with Clusters. Hits are numbered from 1 and FineCorrelation reads candidates from index 1,
 * so rough results can be handed on with their count. The remaining methods are independent of the
 * search and run SSE blocks first, then a scalar loop for leftover elements.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"
#include "vectormath/Sse2Reductions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace vectormath_detail;

namespace
{
// ---- template search ------------------------------------------------------

struct SearchArgs
{
    const unsigned char* image;
    // Overwritten for each scored position; needs (2 * halfHeight + 1) * patchCols bytes. Searches
    // running at the same time need their own patch and scratch.
    unsigned char* patch;
    // Laid out like patch: patchCols bytes per row with no padding between rows.
    const unsigned char* templ;
    // Room for at least four ints, which laneTotal writes.
    int* scratch;
    int halfHeight;
    int imageCols;
    int imageRows;
    int patchCols;
    float templStd;
    float templMean;
};

// Slots are numbered from 1; slot 0 is never opened or written.
struct Clusters
{
    unsigned short* outRow;
    unsigned short* outCol;
    // Read before it is written, so the caller's initial values matter: a slot records a hit only
    // if it beats the score already there. One candidate opens at most one slot, even in the fine
    // search, so inCount + 1 entries are enough for the three arrays.
    unsigned char* scores;
    int threshold;
    int slot = 0;
    // Position of the hit that opened the current slot, not of its best hit; it stays put while
    // better hits arrive.
    int lastRow = -100;
    int lastCol = -100;

    // Groups by (row, col) but stores the report position, so a caller can shift what it reports
    // without changing the grouping. Hits are compared with the newest slot alone, which makes the
    // result depend on the order of calls.
    void offer(int row, int col, int score, int reportRow, int reportCol)
    {
        if (score <= threshold)
            return;
        // Both distances must exceed 15 to open a slot. With one opened at (100, 100), a hit at
        // (110, 300) joins it, while (120, 120) opens another.
        const bool farAway = std::abs(col - lastCol) > 15 && std::abs(row - lastRow) > 15;
        if (slot == 0 || farAway) {
            ++slot;
            lastRow = row;
            lastCol = col;
        }
        // The strict comparison keeps the earlier hit on a tie.
        if (score > scores[slot]) {
            scores[slot] = static_cast<unsigned char>(score);
            outRow[slot] = static_cast<unsigned short>(reportRow);
            outCol[slot] = static_cast<unsigned short>(reportCol);
        }
    }
};

// Columns are not clamped as rows are, so a patch must fit sideways. With 640 image columns and 16
// patch columns, 624 is the last valid col. The 64-bit sum cannot overflow.
bool patchInsideRow(const SearchArgs& s, int col)
{
    return col >= 0 && std::int64_t(col) + s.patchCols <= s.imageCols;
}

// Here row is the top row of the patch, not its middle. Rows outside the image repeat the nearest
// edge row: with 100 image rows, halfHeight 2 and row 98, the sources are 98, 99, 99, 99, 99.
void copyPatch(const SearchArgs& s, int row, int col)
{
    const int rows = 2 * s.halfHeight + 1;
    for (int r = 0; r < rows; ++r) {
        int src = row + r;
        src = src < 0 ? 0 : (src > s.imageRows - 1 ? s.imageRows - 1 : src);
        std::memcpy(s.patch + r * s.patchCols, s.image + std::int64_t(src) * s.imageCols + col,
                    std::size_t(s.patchCols));
    }
}

// Horizontal sum of four 32-bit lanes through the caller's scratch words.
int laneTotal(__m128i v, int* scratch)
{
    storeu(scratch, v);
    // Unsigned addition wraps on overflow, where signed addition would be undefined.
    return int(std::uint32_t(scratch[0]) + std::uint32_t(scratch[1]) + std::uint32_t(scratch[2]) +
               std::uint32_t(scratch[3]));
}

// Comparing with zero turns the absolute-difference instruction into a byte sum. It leaves one
// partial sum in each 64-bit half, so the odd 32-bit lanes stay zero and laneTotal can add all
// four.
int byteSum(const unsigned char* p, int n, int* scratch)
{
    __m128i acc = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16)
        acc = _mm_add_epi32(acc, _mm_sad_epu8(loadu(p + i), _mm_setzero_si128()));
    int total = laneTotal(acc, scratch);
    for (; i < n; ++i)
        total += p[i];
    return total;
}

// Widens to 16 bits before subtracting, since a byte minus its mean may be negative.
__m128i centred(__m128i bytes, bool upper, __m128i mean)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_sub_epi16(upper ? _mm_unpackhi_epi8(bytes, zero) : _mm_unpacklo_epi8(bytes, zero), mean);
}

// Sum over one row of (a - ma) * (b - mb), 32-bit.
int centredProductRow(const unsigned char* a, int ma, const unsigned char* b, int mb, int n, int* scratch)
{
    const __m128i va = _mm_set1_epi16(short(ma));
    const __m128i vb = _mm_set1_epi16(short(mb));
    __m128i acc = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = loadu(a + i);
        const __m128i y = loadu(b + i);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(centred(x, false, va), centred(y, false, vb)));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(centred(x, true, va), centred(y, true, vb)));
    }
    std::uint32_t total = std::uint32_t(laneTotal(acc, scratch));
    for (; i < n; ++i)
        total += std::uint32_t((a[i] - ma) * (b[i] - mb));
    return int(total);
}

// Rounds toward zero, whatever rounding mode is set.
int truncateToInt(float v)
{
    return _mm_cvttss_si32(_mm_set_ss(v));
}

// Score 0..255 of the patch at (row, col): about 255 times the magnitude of
// its normalized cross-correlation with the template.
int scorePosition(const SearchArgs& s, int row, int col, bool everyRow)
{
    copyPatch(s, row, col);
    const int rows = 2 * s.halfHeight + 1;
    const int n = rows * s.patchCols;
    // The patch mean is cut to a whole number so that the deviations stay in 16-bit integers. The
    // spread below is taken around this same value.
    const int pm = truncateToInt(float(byteSum(s.patch, n, s.scratch)) / float(n));
    std::uint32_t spread = 0;
    for (int r = 0; r < rows; ++r)
        spread += std::uint32_t(centredProductRow(s.patch + r * s.patchCols, pm, s.patch + r * s.patchCols, pm,
                                                  s.patchCols, s.scratch));
    // Taken over all rows, even when the cross sum below uses alternate ones. A negative total
    // gives NaN here, which the finite test turns into score 0.
    const float sd = float(std::sqrt(double(float(std::int32_t(spread)) / float(n))));
    const float spreads = sd * s.templStd;
    if (!(spreads != 0.0f) || !std::isfinite(spreads) || !std::isfinite(s.templMean))
        return 0; // a flat patch or template correlates with nothing
    // Folds the scaling to 255 and both deviations into one factor. With sd 20 and templStd 10 it
    // is 255 / 200 = 1.275; a cross sum of 29900 over n = 300 then gives 38122.5 / 299 = 127.5, so
    // the score is 127.
    const float scale = float(255.0 / double(spreads));
    const int tm = truncateToInt(s.templMean);
    std::uint32_t cross = 0;
    for (int r = 0; r < rows; r += everyRow ? 1 : 2)
        cross += std::uint32_t(centredProductRow(s.patch + r * s.patchCols, pm, s.templ + r * s.patchCols, tm,
                                                 s.patchCols, s.scratch));
    const float scaled = float(std::int32_t(cross)) * scale;
    // The divisor follows the number of rows summed: about half the pixels contribute when
    // alternate rows are skipped.
    const double raw = everyRow ? double(scaled / float(n - 1)) : double(scaled) / (n * 0.5 - 1);
    if (std::isnan(raw))
        return 0;
    // Saturate: a score of 256 or more must not wrap to a small one.
    const double magnitude = std::fabs(std::trunc(raw));
    return magnitude >= 255.0 ? 255 : int(magnitude);
}

// Guards the arithmetic further on: a positive patch size keeps n from being zero in the mean, and
// at least one image row gives copyPatch a valid row to clamp to.
bool searchUsable(const SearchArgs& s)
{
    return s.halfHeight >= 0 && s.patchCols > 0 && s.imageRows > 0 && s.imageCols > 0;
}

// ---- mean products of 16-bit sequences ------------------------------------

// Pair sums of products (and of values) accumulated per lane; Acc is float or
// double.
template <typename Acc>
struct ShortSums
{
    Acc a = 0;
    Acc b = 0;
    Acc aa = 0;
    Acc bb = 0;
    Acc ab = 0;
};

template <typename Acc>
struct LaneAcc;

template <>
struct LaneAcc<float>
{
    // Four running float sums. Pair sums beyond 24 significant bits are rounded on conversion, so
    // long inputs lose precision that the double version keeps.
    __m128 v = _mm_setzero_ps();
    void add(__m128i pairs) { v = _mm_add_ps(v, _mm_cvtepi32_ps(pairs)); }
    float total() const { return laneSum(v); }
};

template <>
struct LaneAcc<double>
{
    __m128d lo = _mm_setzero_pd();
    __m128d hi = _mm_setzero_pd();
    void add(__m128i pairs)
    {
        lo = _mm_add_pd(lo, _mm_cvtepi32_pd(pairs));
        // The conversion takes just the two low integers, so the upper pair is moved down first.
        hi = _mm_add_pd(hi, _mm_cvtepi32_pd(_mm_unpackhi_epi64(pairs, pairs)));
    }
    // (l0 + l1) + (l2 + l3)
    double total() const
    {
        return laneSum(lo) + laneSum(hi);
    }
};

// With withMeans false, the blocks skip the plain sums, and a and b then hold just the leftover
// elements. Callers that pass false must not use those two fields.
template <typename Acc>
ShortSums<Acc> shortSums(const short* a, const short* b, int count, bool withMeans)
{
    LaneAcc<Acc> sa, sb, saa, sbb, sab;
    const __m128i ones = _mm_set1_epi16(1);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        prefetchNta(a + i + 512);
        prefetchNta(b + i + 512);
        const __m128i va = loadu(a + i);
        const __m128i vb = loadu(b + i);
        sab.add(_mm_madd_epi16(va, vb));
        saa.add(_mm_madd_epi16(va, va));
        sbb.add(_mm_madd_epi16(vb, vb));
        if (withMeans) {
            // Multiplying by ones adds neighbouring values into 32-bit pairs, so plain sums can
            // share the accumulator used for products.
            sa.add(_mm_madd_epi16(va, ones));
            sb.add(_mm_madd_epi16(vb, ones));
        }
    }
    // The initializers follow the declaration order of ShortSums; reordering its fields would mix
    // up the sums without an error.
    ShortSums<Acc> s{sa.total(), sb.total(), saa.total(), sbb.total(), sab.total()};
    for (; i < count; ++i) {
        s.a += Acc(a[i]);
        s.b += Acc(b[i]);
        s.aa += Acc(a[i] * a[i]);
        s.bb += Acc(b[i] * b[i]);
        s.ab += Acc(a[i] * b[i]);
    }
    return s;
}

template <typename Acc>
Acc rootOf(Acc v)
{
    return Acc(std::sqrt(double(v)));
}

// Means are not removed, so a constant offset in the input changes the result. For {3, 4} and {4,
// 3} it is 24 / sqrt(25 * 25) = 0.96. An all-zero or empty sequence divides zero by zero and
// yields NaN.
template <typename Acc>
Acc normalizedCorrelation(const short* a, const short* b, int count)
{
    const ShortSums<Acc> s = shortSums<Acc>(a, b, count, false);
    return s.ab / rootOf<Acc>(s.aa * s.bb);
}

// Uses expanded squares so that one pass over the data is enough. For {1, 2, 3} and {2, 4, 6} the
// means are 2 and 4, cov is 28 - 24 - 24 + 24 = 4, va is 2 and vb is 8, so the result is 4 /
// sqrt(16) = 1. The input must vary for the quotient to mean anything.
template <typename Acc>
Acc normalizedCovariance(const short* a, const short* b, int count)
{
    const ShortSums<Acc> s = shortSums<Acc>(a, b, count, true);
    const Acc n = Acc(count);
    const Acc ma = s.a / n;
    const Acc mb = s.b / n;
    const Acc cov = s.ab - mb * s.a - ma * s.b + n * ma * mb;
    const Acc va = s.aa - Acc(2) * ma * s.a + n * ma * ma;
    const Acc vb = s.bb - Acc(2) * mb * s.b + n * mb * mb;
    return cov / (rootOf<Acc>(vb) * rootOf<Acc>(va));
}

// ---- centroid ---------------------------------------------------------------

struct RowMoments
{
    std::int64_t sum = 0;
    std::int64_t weighted = 0;
};

// Column weights count from firstCol (1 for firstCol itself).
RowMoments rowMoments(const unsigned char* row, int firstCol, int cols)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    const __m128i w1 = _mm_setr_epi16(9, 10, 11, 12, 13, 14, 15, 16);
    RowMoments m;
    int c = firstCol;
    for (; c + 16 <= cols; c += 16) {
        const __m128i v = loadu(row + c);
        const __m128i sad = _mm_sad_epu8(v, zero);
        const std::int64_t s = _mm_cvtsi128_si32(sad) + _mm_cvtsi128_si32(_mm_srli_si128(sad, 8));
        const __m128i t = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), w0),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), w1));
        alignas(16) int lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), t);
        m.sum += s;
        // The lane weights restart at 1 in each block, so the block's offset times its sum is
        // added. A byte of 10 in the third lane of the second block gives 16 * 10 + 3 * 10 = 190,
        // which is weight 19.
        m.weighted += std::int64_t(c - firstCol) * s + lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }
    for (; c < cols; ++c) {
        m.sum += row[c];
        m.weighted += std::int64_t(c - firstCol + 1) * row[c];
    }
    return m;
}
} // namespace

void CVectormath::RoughCorrelation(unsigned char* image, unsigned short* inRow, unsigned short* inCol,
                                   unsigned short* outRow, unsigned short* outCol, int inCount, int* outCount,
                                   unsigned char* patch, unsigned char* templ, unsigned char* scores,
                                   int halfHeight, int imageCols, int imageRows, int* scratch, int patchCols,
                                   float templStd, float templMean, int threshold)
{
    const SearchArgs s{image, patch, templ, scratch, halfHeight, imageCols, imageRows, patchCols, templStd, templMean};
    Clusters clusters{outRow, outCol, scores, threshold};
    // Unusable dimensions end the loop at once and the reported count is zero.
    for (int i = 0; i < inCount && searchUsable(s); ++i) {
        // Coordinates are read back as signed, so 65535 means -1. A negative row is clamped in
        // copyPatch; a negative column is skipped.
        const int row = short(inRow[i]);
        const int col = short(inCol[i]);
        if (!patchInsideRow(s, col))
            continue;
        clusters.offer(row, col, scorePosition(s, row, col, false), row, col);
    }
    *outCount = clusters.slot;
}

void CVectormath::FineCorrelation(unsigned char* image, unsigned short* inRow, unsigned short* inCol,
                                  unsigned short* outRow, unsigned short* outCol, int inCount, int* outCount,
                                  unsigned char* patch, unsigned char* templ, unsigned char* scores,
                                  int halfHeight, int imageCols, int imageRows, int* scratch, int patchCols,
                                  float templStd, float templMean, int threshold, int colOffset)
{
    const SearchArgs s{image, patch, templ, scratch, halfHeight, imageCols, imageRows, patchCols, templStd, templMean};
    Clusters clusters{outRow, outCol, scores, threshold};
    // Starts at 1 to match the slot numbering that Clusters uses for its output.
    for (int k = 1; k <= inCount && searchUsable(s); ++k) {
        for (int dr = -5; dr <= 5; ++dr) {
            for (int dc = -5; dc <= 5; ++dc) {
                const int row = short(inRow[k]) + dr;
                const int col = short(inCol[k]) + dc;
                if (!patchInsideRow(s, col))
                    continue;
                const int score = scorePosition(s, row, col, true);
                // The reported row moves from the top of the patch to its middle, while grouping
                // still uses the unshifted position.
                clusters.offer(row, col, score, row + halfHeight, col + 4 + colOffset);
            }
        }
    }
    *outCount = clusters.slot;
}

// The sums build up in 64-bit lanes, so long buffers do not overflow them. Up to 63 trailing bytes
// are handled one by one.
long long CVectormath::SumAbsDiff(const unsigned char* a, const unsigned char* b, int count)
{
    __m128i acc[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    int i = 0;
    for (; i + 64 <= count; i += 64) {
        prefetchNta(a + i + 1024);
        prefetchNta(b + i + 1024);
        for (int k = 0; k < 4; ++k)
            acc[k] = _mm_add_epi64(acc[k], _mm_sad_epu8(loadu(a + i + 16 * k), loadu(b + i + 16 * k)));
    }
    const __m128i total = _mm_add_epi64(_mm_add_epi64(acc[0], acc[1]), _mm_add_epi64(acc[2], acc[3]));
    long long sum = _mm_cvtsi128_si64(total) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total));
    for (; i < count; ++i)
        sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    return sum;
}

float CVectormath::SumAbsDiff(const float* a, const float* b, int count)
{
    // Negative zero has just the sign bit set, so and-not with it gives the absolute value. Four
    // lanes are summed separately, so rounding may differ from a plain left-to-right sum.
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 acc = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= count; i += 4)
        acc = _mm_add_ps(acc, _mm_andnot_ps(sign, _mm_sub_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i))));
    float sum = laneSum(acc);
    for (; i < count; ++i)
        sum += std::fabs(a[i] - b[i]);
    return sum;
}

// Mean of the products, with neither means removed nor scaling applied. A count of zero gives NaN.
double CVectormath::Correlation(const short* a, const short* b, int count)
{
    return shortSums<double>(a, b, count, false).ab / double(count);
}

float CVectormath::CorrelationF(const short* a, const short* b, int count)
{
    return shortSums<float>(a, b, count, false).ab / float(count);
}

double CVectormath::NormalizedCorrelation(const short* a, const short* b, int count)
{
    return normalizedCorrelation<double>(a, b, count);
}

float CVectormath::NormalizedCorrelationF(const short* a, const short* b, int count)
{
    return normalizedCorrelation<float>(a, b, count);
}

double CVectormath::NormalizedCovariance(const short* a, const short* b, int count)
{
    return normalizedCovariance<double>(a, b, count);
}

float CVectormath::NormalizedCovarianceF(const short* a, const short* b, int count)
{
    return normalizedCovariance<float>(a, b, count);
}

// Results count from 1 and x is relative to first, not to the image edge. A single lit pixel at
// row 2, column 7 with firstCol 5 gives x = 3 and y = 3. As lit pixels weigh at least 1, the pair
// (0, 0) is left to mean an empty region. Here cols is also the distance between rows.
void CVectormath::Centroid(float& x, float& y, const unsigned char* image, int cols, int rows, int firstCol)
{
    // Columns before 0 do not exist: the region never starts left of the row.
    const int first = firstCol < 0 ? 0 : firstCol;
    float s = 0.0f;
    float sx = 0.0f;
    float sy = 0.0f;
    for (int r = 0; r < rows; ++r) {
        const RowMoments m = rowMoments(image + std::int64_t(r) * cols, first, cols);
        s += float(m.sum);
        sx += float(m.weighted);
        sy += float(std::int64_t(r + 1) * m.sum);
    }
    if (s == 0.0f) { // nothing lit: no centre
        x = 0.0f;
        y = 0.0f;
        return;
    }
    x = sx / s;
    y = sy / s;
}

// Replaces dst with the root of dst squared plus src squared, so 3 and 4 become 5. As dst is also
// an input, a second call with another src adds a further component.
void CVectormath::Distance(float* dst, const float* src, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 d = _mm_loadu_ps(dst + i);
        const __m128 s = _mm_loadu_ps(src + i);
        _mm_storeu_ps(dst + i, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(d, d), _mm_mul_ps(s, s))));
    }
    for (; i < count; ++i)
        dst[i] = std::sqrt(dst[i] * dst[i] + src[i] * src[i]);
}

// Works down columns: dst[j] is the largest magnitude at offset j over all lines, which start
// stride elements apart. Values -7 and 5 give 7. With no lines, dst is filled with zeros.
void CVectormath::MaxAbsoluteValue(short* dst, const short* src, int lines, int stride, int count)
{
    const __m128i zero = _mm_setzero_si128();
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        __m128i largest = zero;
        for (int k = 0; k < lines; ++k) {
            const __m128i v = loadu(src + std::int64_t(k) * stride + j);
            // subs saturates: |-32768| counts as 32767
            largest = _mm_max_epi16(largest, _mm_max_epi16(v, _mm_subs_epi16(zero, v)));
        }
        storeu(dst + j, largest);
    }
    for (; j < count; ++j) {
        int largest = 0;
        for (int k = 0; k < lines; ++k) {
            const int v = std::abs(int(src[std::int64_t(k) * stride + j]));
            largest = v > largest ? v : largest;
        }
        dst[j] = low16(largest);
    }
}
