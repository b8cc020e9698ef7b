// The image stages: border extension, resampling, the separable and
// two-dimensional filters, the directional amplitudes and the tensor smoothing.
// Filters compute whole groups of 8 columns; the row stride leaves room for
// the group that overhangs a level's last column.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "adaptfilt/ASRFilter.h"
#include "adaptfilt/ASRSimdKernels.h"
#include "adaptfilt/ASRWideKernels.h"
#include "adaptfilt/Sse2Mac.h"

using namespace asr_simd;

namespace {

using Sse2 = Lanes8<0>;

// Must stay at or above 37, the number of taps in the diagonal band, because arranged() does not
// check n against it.
constexpr int kMaxArrangedTaps = 40;

struct alignas(16) Pairs {
    int16_t v[kMaxArrangedTaps / 2 * 8];
};

Pairs arranged(const int16_t* taps, int n)
{
    // Zero-initialised, so the entries that arrangePairs leaves unwritten hold no stray
    // coefficients.
    Pairs p{};
    arrangePairs(taps, n, p.v);
    return p;
}

int16_t truncToShort(float v)
{
    // Truncates toward zero, so -2.75 becomes -2. The narrowing does not saturate; callers pass
    // means or weighted averages of 16-bit samples, which stay in range.
    return static_cast<int16_t>(static_cast<int>(std::trunc(v)));
}

template <typename T>
void borderImage(unsigned w, unsigned h, unsigned s, int bx, int by, const T* src, T* dst)
{
    const unsigned width = w + 2 * bx;
    for (unsigned y = 0; y < h + 2 * by; ++y) {
        // Rows above and below the image repeat its first and last row: with by = 2, output rows
        // 0, 1 and 2 all read row 0. The subtraction is done in int because y - by would wrap in
        // unsigned arithmetic.
        const int sy = std::clamp(static_cast<int>(y) - by, 0, static_cast<int>(h) - 1);
        const T* in = src + static_cast<std::size_t>(sy) * s;
        T* out = dst + static_cast<std::size_t>(y) * s;
        std::fill(out, out + bx, in[0]);
        // Source and destination share the stride s, which must hold w + 2 bx samples, and they
        // must not overlap, because the top border is written before the later source rows are
        // read.
        std::memcpy(out + bx, in, w * sizeof(T));
        std::fill(out + bx + w, out + width, in[w - 1]);
    }
}

// Bilinear sample at (y, x); positions past the level's last row or column
// take the edge sample.
int16_t bilinear(const int16_t* in, unsigned w, unsigned h, unsigned s, float y, float x)
{
    const float fy = std::floor(y);
    const float fx = std::floor(x);
    // The fractions are taken before the indices are clamped. Past the edge both indices name the
    // same sample and the weights still sum to 1, so x = 4.5 in a row of 5 returns sample 4.
    const float ay = y - fy;
    const float ax = x - fx;
    const int y0 = std::clamp(static_cast<int>(fy), 0, static_cast<int>(h) - 1);
    const int x0 = std::clamp(static_cast<int>(fx), 0, static_cast<int>(w) - 1);
    const int y1 = std::min(y0 + 1, static_cast<int>(h) - 1);
    const int x1 = std::min(x0 + 1, static_cast<int>(w) - 1);
    const int16_t* r0 = in + static_cast<std::size_t>(y0) * s;
    const int16_t* r1 = in + static_cast<std::size_t>(y1) * s;
    const float v = r0[x0] * (1.0f - ax) * (1.0f - ay) + r0[x1] * ax * (1.0f - ay) +
                    r1[x0] * (1.0f - ax) * ay + r1[x1] * ax * ay;
    return truncToShort(v);
}

void copyLevel(unsigned w, unsigned h, unsigned s, const int16_t* src, int16_t* dst)
{
    // Copies only the level's own columns; what lies between w and the stride in the destination
    // is left as it was.
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<std::size_t>(y) * s, src + static_cast<std::size_t>(y) * s,
                    w * sizeof(int16_t));
}

// The largest magnitude in a rows x cols region.
int peakMagnitude(const int16_t* image, unsigned rows, unsigned cols, std::size_t s)
{
    // Maximum and minimum are tracked separately because the magnitude of -32768 does not fit in
    // 16 bits. It is formed only after widening to int at the end.
    __m128i hi = _mm_set1_epi16(0);
    __m128i lo = _mm_set1_epi16(0);
    int peak = 0;
    for (unsigned y = 0; y < rows; ++y) {
        const int16_t* row = image + y * s;
        unsigned x = 0;
        for (; x + 8 <= cols; x += 8) {
            hi = _mm_max_epi16(hi, load(row + x));
            lo = _mm_min_epi16(lo, load(row + x));
        }
        // The last cols % 8 samples are read singly, so values beyond the region cannot raise the
        // peak and needlessly switch off folding in the callers.
        for (; x < cols; ++x)
            peak = std::max(peak, std::abs(static_cast<int>(row[x])));
    }
    alignas(16) int16_t h[8];
    alignas(16) int16_t l[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(h), hi);
    _mm_store_si128(reinterpret_cast<__m128i*>(l), lo);
    for (int i = 0; i < 8; ++i)
        peak = std::max({peak, static_cast<int>(h[i]), -static_cast<int>(l[i])});
    return peak;
}

// Adds one half and then truncates toward zero, so negatives round differently from positives:
// half(3) is 2 but half(-3) is -1. doubleBothInterior has to reproduce this exactly.
int16_t half(int v) { return truncToShort(static_cast<float>(v) * 0.5f + 0.5f); }
int16_t quarter(int v) { return truncToShort(static_cast<float>(v) * 0.25f + 0.5f); }

}  // namespace

// One pass of a symmetric kernel: out(y, x) = saturated((the sum over k of
// tap[k] x in(y, x + k x step) + bias) >> shift), step 1 along the rows or
// the stride down the columns. Mirrored samples are summed first wherever
// their sums fit in 16 bits.
void ASRFilter::symmetricPass(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                              std::ptrdiff_t step, const Taps& taps, int shift, int bias) const
{
    const std::ptrdiff_t s = m_stride;
    const unsigned span = static_cast<unsigned>(taps.length) - 1;
    const bool along = step == 1;
    // The scan covers every sample the taps reach, not just the output area. A 15-tap pass along
    // the rows reads 14 columns beyond the last output column.
    const int peak = peakMagnitude(in, along ? rows : rows + span, along ? cols + span : cols, m_stride);
    // Holds up to a peak of 16383, where two mirrored samples sum to at most 32766. At 16384 the
    // sum could be 32768, which overflows a 16-bit lane.
    const bool fold = 2 * peak <= 32767;
    // The wide kernels are optional and may decline a length by returning false, in which case the
    // 128-bit path below does the work.
    if (m_wide && m_wide->symmetricPass(taps.length, in, out, rows, cols, s, step, taps.pairs,
                                        taps.folded, fold, shift, bias))
        return;
    // Turns the run-time length into a compile-time constant for the lengths that withRegisterTaps
    // covers, and reports whether it found one.
    const bool inRegisters = withRegisterTaps(taps.length, [&](auto n) {
        symmetricPassGroups<decltype(n)::value, Sse2>(in, out, rows, 0, cols, s, step, taps.pairs,
                                                      taps.folded, fold, shift, bias);
    });
    if (!inRegisters)
        tapRun(in, out, rows, cols, step, taps.pairs, taps.length, shift, bias);
}

void ASRFilter::tapRun(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                       std::ptrdiff_t step, const int16_t* pairs, int n, int shift, int bias) const
{
    // The step is an arbitrary sample offset, so the same routine runs along rows, down columns
    // or, from diagonalAmplitude, along a diagonal.
    if (m_wide)
        m_wide->tapRunPass(in, out, rows, cols, m_stride, step, pairs, n, shift, bias);
    else
        tapRunPass<Sse2>(in, out, rows, 0, cols, m_stride, step, pairs, n, shift, bias);
}

void ASRFilter::amplitudeRun(const int16_t* in, int16_t* out, Level lv, const std::ptrdiff_t* offs,
                             int n, const int16_t* pairsC, const int16_t* pairsD) const
{
    // Both tap sets share one offset table, so entry i of pairsC and of pairsD must refer to the
    // same samples, in the order of offs.
    if (m_wide)
        m_wide->amplitudePass(in, out, lv.h, lv.w, m_stride, offs, n, pairsC, pairsD);
    else
        amplitudePass<Sse2>(in, out, lv.h, 0, lv.w, m_stride, offs, n, pairsC, pairsD);
}

// ---- Levels -----------------------------------------------------------------

ASRFilter::Level ASRFilter::levelOf(unsigned f) const
{
    // Rounds up so that a partial last block still gets a sample: 5 columns with f = 2 give 3. The
    // factor must not be 0.
    return {(m_columns + f - 1) / f, (m_rows + f - 1) / f};
}

ASRFilter::Level ASRFilter::levelOf(float fx, float fy) const
{
    const auto w = static_cast<unsigned>(std::ceil(static_cast<float>(m_columns) / fx));
    const auto h = static_cast<unsigned>(std::ceil(static_cast<float>(m_rows) / fy));
    // Factors below 1 would otherwise give a level larger than the image, and very large ones must
    // still leave one sample. Both image dimensions must be at least 1 for the clamp to be valid.
    return {std::clamp(w, 1u, m_columns), std::clamp(h, 1u, m_rows)};
}

ASRFilter::Level ASRFilter::halfOf(Level lv) const { return {(lv.w + 1) / 2, (lv.h + 1) / 2}; }

ASRFilter::Level ASRFilter::structureLevel() const
{
    // Uses the separate column and row factors, whereas the classic variant applies m_firstFactor
    // to both axes. Buffers prepared for one level do not fit filters run at the other unless the
    // sizes agree.
    const Level r1 = levelOf(m_columnFactor, m_rowFactor);
    return {(r1.w + m_secondFactor - 1) / m_secondFactor, (r1.h + m_secondFactor - 1) / m_secondFactor};
}

ASRFilter::Level ASRFilter::structureLevelClassic() const
{
    // Both divisions round up: 641 columns with factors 2 and 1 give 321, then 321 again.
    const Level first = levelOf(m_firstFactor);
    return {(first.w + m_secondFactor - 1) / m_secondFactor,
            (first.h + m_secondFactor - 1) / m_secondFactor};
}

// ---- Border extension -------------------------------------------------------

void ASRFilter::borderLevel(Level lv, int bx, int by, const int16_t* src, int16_t* dst) const
{
    // The level's sample (0, 0) lands at row by, column bx of the destination. The filters rely on
    // this offset, since they address their first tap at the output position and need the border
    // to centre the kernel.
    borderImage(lv.w, lv.h, m_stride, bx, by, src, dst);
}

bool ASRFilter::rvz_imBorder_short(int bx, int by, unsigned f, const int16_t* src, int16_t* dst)
{
    borderLevel(levelOf(f), bx, by, src, dst);
    return true;
}

bool ASRFilter::rvz_imBorder_new_short(int bx, int by, float fx, float fy, const int16_t* src,
                                       int16_t* dst)
{
    borderLevel(levelOf(fx, fy), bx, by, src, dst);
    return true;
}

bool ASRFilter::rvz_imBorder(int bx, int by, unsigned f, const float* src, float* dst)
{
    const Level lv = levelOf(f);
    borderImage(lv.w, lv.h, m_stride, bx, by, src, dst);
    return true;
}

// ---- Decimation -------------------------------------------------------------

bool ASRFilter::rvz_decimate_short(const int16_t* src, int16_t* dst)
{
    return rvz_custom_decimate_short(src, dst, 2, 2);
}

bool ASRFilter::rvz_custom_decimate_short(const int16_t* src, int16_t* dst, unsigned rowStep,
                                          unsigned colStep)
{
    if (rowStep == 0 || colStep == 0)
        return false;
    // Rounding up keeps the last index in range: 5 columns with step 2 read columns 0, 2 and 4.
    // Samples are picked without averaging, so any smoothing has to come first.
    const unsigned w = (m_columns + colStep - 1) / colStep;
    const unsigned h = (m_rows + rowStep - 1) / rowStep;
    for (unsigned i = 0; i < h; ++i) {
        const int16_t* in = src + static_cast<std::size_t>(i) * rowStep * m_stride;
        int16_t* out = dst + static_cast<std::size_t>(i) * m_stride;
        for (unsigned j = 0; j < w; ++j)
            out[j] = in[j * colStep];
    }
    return true;
}

bool ASRFilter::rvz_deciAxialSamplesOnly_short(const int16_t* src, int16_t* dst)
{
    const unsigned h = (m_rows + 1) / 2;
    // Halves the rows only and keeps every column; 5 rows yield rows 0, 2 and 4.
    for (unsigned i = 0; i < h; ++i)
        std::memcpy(dst + static_cast<std::size_t>(i) * m_stride,
                    src + static_cast<std::size_t>(2 * i) * m_stride, m_columns * sizeof(int16_t));
    return true;
}

bool ASRFilter::rvz_custom_float_decimate_short(const int16_t* src, int16_t* dst, float fy,
                                                float fx)
{
    // The factors arrive here as (fy, fx), but levelOf takes the column factor first. Swapping
    // them would transpose the scaling without a compile error.
    const Level out = levelOf(fx, fy);
    if (fx == 1.0f && fy == 1.0f) {  // every weight but the first is 0
        copyLevel(out.w, out.h, m_stride, src, dst);
        return true;
    }
    for (unsigned i = 0; i < out.h; ++i) {
        // The position is computed afresh from the index rather than accumulated, so rounding
        // errors do not grow down the image.
        const float y = static_cast<float>(i) * fy;
        int16_t* row = dst + static_cast<std::size_t>(i) * m_stride;
        for (unsigned j = 0; j < out.w; ++j)
            row[j] = bilinear(src, m_columns, m_rows, m_stride, y, static_cast<float>(j) * fx);
    }
    return true;
}

void ASRFilter::downSampleLevel(Level in, const int16_t* src, int16_t* dst) const
{
    // The vector part handles whole groups and hands its stopping column to the scalar part. Both
    // must round alike, or a seam would appear at that column.
    const unsigned done = halveInterior(in, src, dst);
    halveLevel(in, src, dst, done);
}

// The 2 x 2 means of the level's whole pairs of columns, 8 at a time;
// returns the first output column left to halveLevel.
unsigned ASRFilter::halveInterior(Level in, const int16_t* src, int16_t* dst) const
{
    // A group turns 16 input columns into 8 outputs. With 37 columns, 2 groups produce outputs 0
    // to 15 and halveLevel adds 16 to 18.
    const unsigned groups = in.w / 16;
    const __m128i ones = _mm_set1_epi16(1);
    // trunc(sum / 4): arithmetic shift after adding 3 to negative sums.
    auto quarterOf = [](__m128i sum) {
        // The added 3 makes the shift truncate toward zero as truncToShort does: a sum of -6
        // becomes -3, and -3 >> 2 is -1, the truncation of -1.5.
        return _mm_srai_epi32(_mm_add_epi32(sum, _mm_and_si128(_mm_srai_epi32(sum, 31), _mm_set1_epi32(3))), 2);
    };
    for (unsigned i = 0; i < halfOf(in).h; ++i) {
        const int16_t* r0 = src + static_cast<std::size_t>(2 * i) * m_stride;
        // With an odd number of rows the last row has no partner and is averaged with itself.
        const int16_t* r1 = src + static_cast<std::size_t>(std::min(2 * i + 1, in.h - 1)) * m_stride;
        int16_t* row = dst + static_cast<std::size_t>(i) * m_stride;
        for (unsigned g = 0; g < groups; ++g) {
            const unsigned x = 16 * g;
            // pmaddwd by ones: the 32-bit sums of horizontally adjacent samples.
            const __m128i lo = _mm_add_epi32(_mm_madd_epi16(load(r0 + x), ones),
                                             _mm_madd_epi16(load(r1 + x), ones));
            const __m128i hi = _mm_add_epi32(_mm_madd_epi16(load(r0 + x + 8), ones),
                                             _mm_madd_epi16(load(r1 + x + 8), ones));
            // Saturation does not act here, because a mean of four 16-bit samples always fits in
            // 16 bits.
            store(row + 8 * g, _mm_packs_epi32(quarterOf(lo), quarterOf(hi)));
        }
    }
    return 8 * groups;
}

void ASRFilter::halveLevel(Level in, const int16_t* src, int16_t* dst, unsigned firstColumn) const
{
    const Level out = halfOf(in);
    for (unsigned i = 0; i < out.h; ++i) {
        const int16_t* r0 = src + static_cast<std::size_t>(2 * i) * m_stride;
        const int16_t* r1 = src + static_cast<std::size_t>(std::min(2 * i + 1, in.h - 1)) * m_stride;
        int16_t* row = dst + static_cast<std::size_t>(i) * m_stride;
        for (unsigned j = firstColumn; j < out.w; ++j) {
            // In an odd-width level the last column pairs with itself, so its result is the mean
            // of the two rows alone.
            const unsigned j1 = std::min(2 * j + 1, in.w - 1);
            const int sum = r0[2 * j] + r0[j1] + r1[2 * j] + r1[j1];
            // The sum is at most 131072 in magnitude, which a float holds exactly, so this matches
            // the integer arithmetic of halveInterior bit for bit.
            row[j] = truncToShort(static_cast<float>(sum) * 0.25f);
        }
    }
}

bool ASRFilter::rvz_downSample_new_short(const int16_t* src, int16_t* dst)
{
    // The source is the already reduced level, and the result is half that size in each direction,
    // rounded up.
    downSampleLevel(levelOf(m_columnFactor, m_rowFactor), src, dst);
    return true;
}

bool ASRFilter::rvz_downSample_short(const int16_t* src, int16_t* dst)
{
    downSampleLevel(levelOf(m_firstFactor), src, dst);
    return true;
}

// ---- Interpolation ----------------------------------------------------------

// Doubles the rows and/or columns of a level into an `out`-sized image: even
// positions take the level's samples, odd ones the rounded mean of their two
// (or four) neighbours; the last pair of an even-sized axis repeats its
// sample. An odd-sized axis ends on the level's last (ceiling) sample, which
// sits exactly on the image's last row or column.
void ASRFilter::doubleLevel(Level out, bool doubleRows, bool doubleCols, const int16_t* src,
                            int16_t* dst, unsigned firstColumn) const
{
    struct Tap {
        unsigned index;
        bool blend;
    };
    auto tapOf = [](unsigned o, bool doubled, unsigned size) {
        if (!doubled)
            return Tap{o, false};
        const unsigned i = o / 2;
        // A blend needs an odd position and a following sample in the level, which has (size + 1)
        // / 2 entries. For size 6, position 5 maps to sample 2 of 3 and has no neighbour, so it
        // repeats that sample.
        return Tap{i, (o & 1u) != 0 && i + 1 < (size + 1) / 2};
    };
    for (unsigned oy = 0; oy < out.h; ++oy) {
        const Tap ty = tapOf(oy, doubleRows, out.h);
        const int16_t* r0 = src + static_cast<std::size_t>(ty.index) * m_stride;
        // Without a row blend r1 equals r0, so the row after the level's last one is never
        // touched.
        const int16_t* r1 = ty.blend ? r0 + m_stride : r0;
        int16_t* row = dst + static_cast<std::size_t>(oy) * m_stride;
        for (unsigned ox = firstColumn; ox < out.w; ++ox) {
            const Tap tx = tapOf(ox, doubleCols, out.w);
            const unsigned x0 = tx.index;
            const unsigned x1 = tx.blend ? x0 + 1 : x0;
            if (ty.blend && tx.blend)
                row[ox] = quarter(r0[x0] + r0[x1] + r1[x0] + r1[x1]);
            else if (ty.blend)
                row[ox] = half(r0[x0] + r1[x0]);
            else if (tx.blend)
                row[ox] = half(r0[x0] + r0[x1]);
            else
                row[ox] = r0[x0];
        }
    }
}

// The interior of a doubling in both directions, 16 output columns at a
// time wherever every odd column has its right neighbour in the level;
// returns the first output column left to doubleLevel.
unsigned ASRFilter::doubleBothInterior(Level out, const int16_t* src, int16_t* dst) const
{
    const unsigned levelColumns = (out.w + 1) / 2;
    const unsigned levelRows = (out.h + 1) / 2;
    // At least 9 level columns are needed, since a group loads samples j to j + 8. The early
    // return also keeps levelColumns - 1 from wrapping when there are none.
    if (levelColumns < 9)
        return 0;
    const unsigned groups = (levelColumns - 1) / 8;  // level columns j .. j + 8 all exist
    auto widen = [](__m128i v, bool high) {
        // Interleaving a vector with itself puts each sample in the upper half of a 32-bit lane,
        // and the arithmetic shift then brings it down with its sign.
        const __m128i u = high ? _mm_unpackhi_epi16(v, v) : _mm_unpacklo_epi16(v, v);
        return _mm_srai_epi32(u, 16);
    };
    // trunc((sum + 2^(k-1)) / 2^k), the rounding of r and r4.
    auto roundedShift = [](__m128i sum, int k) {
        const __m128i t = _mm_add_epi32(sum, _mm_set1_epi32(1 << (k - 1)));
        // The bias corrects the shift for negative totals. For k = 2 and a sum of -6, t is -4,
        // adding 3 gives -1, and -1 >> 2 is -1, the same as quarter(-6).
        const __m128i bias = _mm_and_si128(_mm_srai_epi32(t, 31), _mm_set1_epi32((1 << k) - 1));
        return _mm_sra_epi32(_mm_add_epi32(t, bias), _mm_cvtsi32_si128(k));
    };
    for (unsigned oy = 0; oy < out.h; ++oy) {
        const unsigned iy = oy / 2;
        // The same condition as in tapOf; the two must agree so that the columns finished by
        // doubleLevel match their row.
        const bool blendRows = (oy & 1u) != 0 && iy + 1 < levelRows;
        const int16_t* r0 = src + static_cast<std::size_t>(iy) * m_stride;
        const int16_t* r1 = blendRows ? r0 + m_stride : r0;
        int16_t* row = dst + static_cast<std::size_t>(oy) * m_stride;
        for (unsigned g = 0; g < groups; ++g) {
            const unsigned j = 8 * g;
            const __m128i a = load(r0 + j);
            const __m128i b = load(r0 + j + 1);
            const __m128i c = load(r1 + j);
            const __m128i d = load(r1 + j + 1);
            __m128i even[2];
            __m128i odd[2];
            for (int h = 0; h < 2; ++h) {
                const __m128i ac = _mm_add_epi32(widen(a, h), widen(c, h));
                const __m128i bd = _mm_add_epi32(widen(b, h), widen(d, h));
                // Even columns use only the sample at j, blended vertically on odd rows. Odd
                // columns also take the right neighbour, which makes two samples on an unblended
                // row and four on a blended one.
                even[h] = blendRows ? roundedShift(ac, 1) : widen(a, h);
                odd[h] = blendRows ? roundedShift(_mm_add_epi32(ac, bd), 2)
                                   : roundedShift(_mm_add_epi32(widen(a, h), widen(b, h)), 1);
            }
            const __m128i e = _mm_packs_epi32(even[0], even[1]);
            const __m128i o = _mm_packs_epi32(odd[0], odd[1]);
            // Interleaves even and odd results into 16 consecutive outputs starting at column 2j,
            // since each level column yields two.
            store(row + 2 * j, _mm_unpacklo_epi16(e, o));
            store(row + 2 * j + 8, _mm_unpackhi_epi16(e, o));
        }
    }
    return 16 * groups;
}

bool ASRFilter::rvz_interpLinear_short(const int16_t* src, int16_t* dst)
{
    // The interior must report where it stopped, because doubleLevel finishes from that column,
    // including the last pair that has no right neighbour.
    const unsigned done = doubleBothInterior(fullLevel(), src, dst);
    doubleLevel(fullLevel(), true, true, src, dst, done);
    return true;
}

bool ASRFilter::rvz_interpAxialSamplesOnly_short(const int16_t* src, int16_t* dst)
{
    doubleLevel(fullLevel(), true, false, src, dst);
    return true;
}

bool ASRFilter::rvz_custom_interp_short(const int16_t* src, int16_t* dst, unsigned rowFactor,
                                        unsigned colFactor)
{
    // Doublings with proper blending are handled here and just below. The zero test that follows
    // must stay ahead of the divisions in the final copy.
    if (colFactor == 2 && (rowFactor == 1 || rowFactor == 2)) {
        doubleLevel(fullLevel(), rowFactor == 2, true, src, dst);
        return true;
    }
    if (colFactor == 1 && rowFactor == 2) {
        doubleLevel(fullLevel(), true, false, src, dst);
        return true;
    }
    if (rowFactor == 0 || colFactor == 0)
        return false;
    copyLevel(m_columns / colFactor, m_rows / rowFactor, m_stride, src, dst);
    return true;
}

bool ASRFilter::rvz_custom_float_interp_short(const int16_t* src, int16_t* dst, float fy, float fx)
{
    const Level in = levelOf(fx, fy);
    if (fx == 1.0f && fy == 1.0f) {
        copyLevel(m_columns, m_rows, m_stride, src, dst);
        return true;
    }
    for (unsigned i = 0; i < m_rows; ++i) {
        // Divides by the factor, the inverse of the multiplication in
        // rvz_custom_float_decimate_short. With fx = 1.5, image column 4 maps to 2.67 and mixes
        // level columns 2 and 3.
        const float y = static_cast<float>(i) / fy;
        int16_t* row = dst + static_cast<std::size_t>(i) * m_stride;
        for (unsigned j = 0; j < m_columns; ++j)
            row[j] = bilinear(src, in.w, in.h, m_stride, y, static_cast<float>(j) / fx);
    }
    return true;
}

// ---- Isotropic filters ------------------------------------------------------

void ASRFilter::separableFilter(Level lv, const int16_t* pairs, const int16_t* folded, int length,
                                const int16_t* bordered, int16_t* dst, int16_t* temp) const
{
    const unsigned span = static_cast<unsigned>(length) - 1;
    // The row pass runs over span extra rows so that the column pass has its neighbours above and
    // below. A 15-tap kernel needs a border of 7 on each side, and temp must hold lv.h + 14 rows.
    symmetricPass(bordered, temp, lv.h + span, lv.w, 1, {pairs, folded, length}, 15, 0);
    // Removes the remaining border, so dst starts at the level's own first sample. The shift of 15
    // takes out the Q15 scale in each pass, rounding down because the bias is 0.
    symmetricPass(temp, dst, lv.h, lv.w, m_stride, {pairs, folded, length}, 15, 0);
}

bool ASRFilter::rvz_isoFilter2_short_SSE(const int16_t* pairs, const int16_t* folded, int length,
                                         unsigned f, const int16_t* bordered, int16_t* dst,
                                         int16_t* temp)
{
    // The entry points for the isotropic filter differ only in how they pick the level, by an
    // integer factor or by two float factors. The border width must suit the length they are
    // given.
    separableFilter(levelOf(f), pairs, folded, length, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_isoFilter2_short_new_SSE(const int16_t* pairs, const int16_t* folded, int length,
                                             float fx, float fy, const int16_t* bordered,
                                             int16_t* dst, int16_t* temp)
{
    separableFilter(levelOf(fx, fy), pairs, folded, length, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_isoFilter3_short_SSE(const int16_t* pairs, const int16_t* folded, int length,
                                         unsigned f, const int16_t* bordered, int16_t* dst,
                                         int16_t* temp)
{
    separableFilter(levelOf(f), pairs, folded, length, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_isoFilter4_short_SSE(const int16_t* pairs, const int16_t* folded, int length,
                                         unsigned f, const int16_t* bordered, int16_t* dst,
                                         int16_t* temp)
{
    return rvz_isoFilter3_short_SSE(pairs, folded, length, f, bordered, dst, temp);
}

// ---- Directional high-pass --------------------------------------------------

void ASRFilter::highPassFilter(Level lv, const int16_t* arr, const int16_t* bordered,
                               int16_t* dst) const
{
    constexpr int kSize = ASRHighPassKernel::kSize;
    constexpr int kRowPairs = ASRHighPassKernel::kPairsPerRow;
    const std::ptrdiff_t s = m_stride;
    for (unsigned y = 0; y < lv.h; ++y) {
        // Each step writes 8 outputs, so the last group may run past lv.w into the row's padding.
        // Output (y, x) is centred on bordered sample (y + 7, x + 7).
        for (unsigned x = 0; x < lv.w; x += 8) {
            Acc acc;
            for (int i = 0; i < kSize; ++i) {
                // Row sums are added in 32 bits and shifted once at the end, so the result carries
                // a single rounding instead of one for each of the 15 rows.
                const Acc row = macRun(bordered + (y + i) * s + x, 1, arr + i * kRowPairs * 8, kSize);
                acc.lo = _mm_add_epi32(acc.lo, row.lo);
                acc.hi = _mm_add_epi32(acc.hi, row.hi);
            }
            store(dst + y * s + x, shiftPack(acc, 15, 0));
        }
    }
}

// Both high-pass bands. Point-symmetric kernels let each pair of mirrored
// samples share one product, provided their 16-bit sum cannot overflow.
void ASRFilter::highPassPair(Level lv, const int16_t* bordered, int16_t* dst0,
                             int16_t* dst45) const
{
    const ASRHighPassKernel& k0 = m_kernels->hp0;
    const ASRHighPassKernel& k45 = m_kernels->hp45;
    const int peak = peakMagnitude(bordered, lv.h + 14, lv.w + 14, m_stride);
    // Both kernels must be symmetric because the folded routine computes the two bands together.
    // The limit of 16383 is the one symmetricPass uses: twice that still fits in 16 bits.
    if (!k0.pointSymmetric || !k45.pointSymmetric || peak > 16383) {
        highPassFilter(lv, k0.arr, bordered, dst0);
        highPassFilter(lv, k45.arr, bordered, dst45);
        return;
    }
    const std::ptrdiff_t s = m_stride;
    for (unsigned y = 0; y < lv.h; ++y) {
        const int16_t* p = bordered + y * s;
        int16_t* out0 = dst0 + y * s;
        int16_t* out45 = dst45 + y * s;
        if (m_wide) {
            m_wide->foldedHighPassRow(p, s, k0.folded, k45.folded, out0, out45, lv.w);
            continue;
        }
        unsigned x = 0;
        // Takes 16 columns at a time while they fit, then groups of 8. At a width of 37 that
        // covers 0 to 31 in two steps, and one group at 32 overhangs to column 39.
        for (; x + 16 <= lv.w; x += 16)
            foldedHighPass<2, Sse2>(p + x, s, k0.folded, k45.folded, out0 + x, out45 + x);
        for (; x < lv.w; x += 8)
            foldedHighPass<1, Sse2>(p + x, s, k0.folded, k45.folded, out0 + x, out45 + x);
    }
}

// The unnamed integer is ignored: the kernel size is always ASRHighPassKernel::kSize.
bool ASRFilter::rvz_aniFilter1_short_SSE(const int16_t* arr, const int16_t* bordered, int,
                                         unsigned f, int16_t* dst)
{
    highPassFilter(levelOf(f), arr, bordered, dst);
    return true;
}

bool ASRFilter::rvz_aniFilter1_short_new_SSE(const int16_t* arr, const int16_t* bordered, int,
                                             float fx, float fy, int16_t* dst)
{
    highPassFilter(levelOf(fx, fy), arr, bordered, dst);
    return true;
}

// ---- Directional amplitudes -------------------------------------------------

// 0 degrees (vertical = false): smoothing down the columns, quadrature pair
// along the rows; 90 degrees the other way round.
void ASRFilter::axialAmplitude(Level lv, bool vertical, const int16_t* smooth,
                               const int16_t* even, const int16_t* odd, const int16_t* bordered,
                               int16_t* dst, int16_t* temp) const
{
    const std::ptrdiff_t s = m_stride;
    const std::ptrdiff_t across = vertical ? 1 : s;  // smoothing direction
    const std::ptrdiff_t along = vertical ? s : 1;   // quadrature direction
    const Pairs smoothPairs = arranged(smooth, 11);
    const Pairs evenPairs = arranged(even, 13);
    const Pairs oddPairs = arranged(odd, 13);
    // The 13-tap quadrature pair needs 12 more samples along its direction, so the smoothing pass
    // produces them too. To centre the output, the input needs a border of 5 in the smoothing
    // direction and 6 in the quadrature direction.
    const unsigned rows = vertical ? lv.h + 12 : lv.h;
    const unsigned cols = vertical ? lv.w : lv.w + 12;
    // A shift of 8 instead of 15 keeps seven more fractional bits in temp for the amplitude step.
    // The result is saturated to 16 bits.
    tapRun(bordered, temp, rows, cols, across, smoothPairs.v, 11, 8, 0);
    std::array<std::ptrdiff_t, 13> offs{};
    for (int k = 0; k < 13; ++k)
        offs[k] = k * along;
    amplitudeRun(temp, dst, lv, offs.data(), 13, evenPairs.v, oddPairs.v);
}

// 45 degrees (rising = true): smoothing along the rising diagonal, quadrature
// band along the falling one; 135 degrees the other way round. Input bordered
// by 11; the output sample (y, x) is centred on bordered sample (y + 11, x + 11).
void ASRFilter::diagonalAmplitude(Level lv, bool rising, const int16_t* diag, const int16_t* even,
                                  const int16_t* odd, const int16_t* bordered, int16_t* dst,
                                  int16_t* temp) const
{
    const std::ptrdiff_t s = m_stride;
    const Pairs diagPairs = arranged(diag, 11);
    // The rising diagonal starts 10 rows down and moves up one row per tap, so it stays inside the
    // buffer. In both cases the centre tap, k = 5, lies on bordered sample (y + 5, x + 5).
    const int16_t* start = rising ? bordered + 10 * s : bordered;
    const std::ptrdiff_t step = rising ? 1 - s : 1 + s;
    // The band spans 13 rows and 13 columns, hence 12 extra in both directions. Its centre offset
    // of 6 plus the 5 from smoothing makes up the total of 11.
    tapRun(start, temp, lv.h + 12, lv.w + 12, step, diagPairs.v, 11, 9, 0);

    // The band: 13 taps on its diagonal, 12 half-way taps each applied to the
    // two samples beside it. `even` and `odd` are the E and O coefficient
    // arrays in the order diagonal t = -6..6, then half-way t = -6..5.
    std::array<std::ptrdiff_t, 37> offs{};
    std::array<int16_t, 37> e{};
    std::array<int16_t, 37> o{};
    const int sign = rising ? 1 : -1;  // row offset direction of the band
    int n = 0;
    for (int t = -6; t <= 6; ++t, ++n) {
        // For a rising smooth, t = -6 gives offset 0 and t = 6 gives 12 s + 12. With sign -1 the
        // band runs from 12 s at the lower left to 12 at the upper right.
        offs[n] = (6 + sign * t) * s + 6 + t;
        e[n] = even[t + 6];
        o[n] = odd[t + 6];
    }
    for (int t = -6; t <= 5; ++t) {
        // The half-way point between diagonal samples t and t + 1 has two direct neighbours: a
        // takes the row of t and the column of t + 1, and b the reverse.
        const std::ptrdiff_t a = (6 + sign * t) * s + 7 + t;
        const std::ptrdiff_t b = (6 + sign * (t + 1)) * s + 6 + t;
        for (std::ptrdiff_t off : {a, b}) {
            offs[n] = off;
            // Both neighbours receive the same coefficient from entries 13 to 24, so the even and
            // odd arrays must hold 25 values. The list ends with 13 + 2 x 12 = 37 taps.
            e[n] = even[13 + t + 6];
            o[n] = odd[13 + t + 6];
            ++n;
        }
    }
    const Pairs ePairs = arranged(e.data(), 37);
    const Pairs oPairs = arranged(o.data(), 37);
    amplitudeRun(temp, dst, lv, offs.data(), 37, ePairs.v, oPairs.v);
}

bool ASRFilter::rvz_alpha_short_SSE(const int16_t* smooth, const int16_t* even, const int16_t* odd,
                                    const int16_t* bordered, int16_t* dst, int16_t* temp)
{
    // The amplitude entry points differ only in direction and level. This one and the other
    // classic ones must be given images bordered at structureLevelClassic, while the rest expect
    // structureLevel.
    axialAmplitude(structureLevelClassic(), false, smooth, even, odd, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_alpha_short_old_SSE(const int16_t* smooth, const int16_t* even,
                                        const int16_t* odd, const int16_t* bordered, int16_t* dst,
                                        int16_t* temp)
{
    axialAmplitude(structureLevel(), false, smooth, even, odd, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_beta_short_SSE(const int16_t* smooth, const int16_t* even, const int16_t* odd,
                                   const int16_t* bordered, int16_t* dst, int16_t* temp)
{
    axialAmplitude(structureLevelClassic(), true, smooth, even, odd, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_beta_short_old_SSE(const int16_t* smooth, const int16_t* even,
                                       const int16_t* odd, const int16_t* bordered, int16_t* dst,
                                       int16_t* temp)
{
    axialAmplitude(structureLevel(), true, smooth, even, odd, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_gama_short_SSE(const int16_t* diag, const int16_t* even, const int16_t* odd,
                                   const int16_t* bordered, int16_t* dst, int16_t* temp)
{
    diagonalAmplitude(structureLevelClassic(), true, diag, even, odd, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_multiResolution_new_SSE(const int16_t* diag, const int16_t* even,
                                            const int16_t* odd, const int16_t* bordered,
                                            int16_t* dst, int16_t* temp)
{
    diagonalAmplitude(structureLevel(), true, diag, even, odd, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_quater_short_SSE(const int16_t* diag, const int16_t* even, const int16_t* odd,
                                     const int16_t* bordered, int16_t* dst, int16_t* temp)
{
    diagonalAmplitude(structureLevelClassic(), false, diag, even, odd, bordered, dst, temp);
    return true;
}

bool ASRFilter::rvz_highResolution_short_new_SSE(const int16_t* diag, const int16_t* even,
                                                 const int16_t* odd, const int16_t* bordered,
                                                 int16_t* dst, int16_t* temp)
{
    diagonalAmplitude(structureLevel(), false, diag, even, odd, bordered, dst, temp);
    return true;
}

// ---- Tensor smoothing -------------------------------------------------------

// `bordered` holds the amplitude image with a border of F; the result is 128
// times the Gaussian-smoothed amplitude.
void ASRFilter::tensorSmooth(Level lv, const int16_t* bordered, int16_t* out, int16_t* temp) const
{
    const ASRKernel1D& k = m_kernels->tensor;
    const Taps taps{k.pairs, k.folded, k.length};
    // The column pass also covers the left and right borders, because the row pass that follows
    // still needs them.
    const unsigned cols = lv.w + static_cast<unsigned>(k.length) - 1;
    // Shifting Q15 products by 8 leaves the factor of 128, and the bias of 128 rounds to nearest.
    // An amplitude of 255 gives 32640, but 256 would reach 32768 and saturate at 32767.
    symmetricPass(bordered, temp, lv.h, cols, m_stride, taps, 8, 128);
    // Reads only temp, so out may be the same buffer as bordered, which the classic entry point
    // relies on. The bias of 16384 is half of the divisor 32768.
    symmetricPass(temp, out, lv.h, lv.w, 1, taps, 15, 16384);
}

bool ASRFilter::rvz_tensorSpecialFilter_short_SSE(const int16_t* a0, const int16_t* a45,
                                                  const int16_t* a90, const int16_t* a135,
                                                  int16_t* out0, int16_t* out45, int16_t* out90,
                                                  int16_t* out135, int16_t* temp)
{
    // The classic form borders each amplitude image into its output buffer
    // first, then smooths it back in place through the temporary buffer.
    const Level lv = structureLevelClassic();
    // The border must equal half the tensor kernel's span, (length - 1) / 2, or the smoothed image
    // would be shifted against the amplitudes.
    const int f = m_kernels->builtTensorSize;
    const int16_t* in[4] = {a0, a45, a90, a135};
    int16_t* out[4] = {out0, out45, out90, out135};
    for (int d = 0; d < 4; ++d) {
        // Each output buffer must have room for the level plus f samples on every side, and must
        // be distinct from its input because the bordering copies between them.
        borderLevel(lv, f, f, in[d], out[d]);
        tensorSmooth(lv, out[d], out[d], temp);
    }
    return true;
}

bool ASRFilter::rvz_tensorSpecialFilter_new_short_SSE(const int16_t* b0, const int16_t* b45,
                                                      const int16_t* b90, const int16_t* b135,
                                                      int16_t* out0, int16_t* out45, int16_t* out90,
                                                      int16_t* out135, int16_t* temp)
{
    const Level lv = structureLevel();
    // The caller has already bordered these images, so no copy is made here. One temp serves all
    // four, since each call finishes with it before the next begins.
    tensorSmooth(lv, b0, out0, temp);
    tensorSmooth(lv, b45, out45, temp);
    tensorSmooth(lv, b90, out90, temp);
    tensorSmooth(lv, b135, out135, temp);
    return true;
}
