/*
 * Splits an 8-bit image into a smooth and a detail band, joins them again, and computes magnitude
 * spectra from a sine and cosine table. SeparateBands puts border pixels wholly into the smooth
 * band and runs inner rows through a 5x5 binomial blur, twelve columns at a time with a scalar
 * tail. The two bands add up to 128 times the pixel, which CombineBands relies on when it shifts
 * their sum right by 7. On the spectrum side, CreateFFTCoeffs has to run first, and FFTmagnitude
 * must get the table built for the same n.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"
#include "vectormath/Sse2Reductions.h"

#include <cmath>
#include <cstdint>

using namespace vectormath_detail;

namespace
{
// Half the reach of the five-tap kernel: a pixel closer than this to an edge lacks a full
// neighbourhood.
constexpr int kBorder = 2;
constexpr int kPrefetchAhead = 1024;

// Putting the whole pixel into low keeps low + high at 128 times the pixel here too. The largest
// value, 255 * 128 = 32640, still fits a short.
void borderPixels(const unsigned char* in, short* low, short* high, int from, int to)
{
    for (int x = from; x < to; ++x) {
        low[x] = static_cast<short>(in[x] * 128);
        high[x] = 0;
    }
}

// 1 4 6 4 1 over five values.
template <typename T>
T binomial(T a, T b, T c, T d, T e)
{
    return static_cast<T>(a + 4 * b + 6 * c + 4 * d + e);
}

// Sums down five columns, then across them. The weights total 16 * 16 = 256, so the result lies in
// 0 .. 65280.
int interiorPixel(const unsigned char* const rows[5], int x)
{
    int v[5];
    for (int j = 0; j < 5; ++j) {
        const int c = x - kBorder + j;
        v[j] = binomial<int>(rows[0][c], rows[1][c], rows[2][c], rows[3][c], rows[4][c]);
    }
    return binomial<int>(v[0], v[1], v[2], v[3], v[4]);
}

__m128i widenBytes(__m128i v, bool upper)
{
    const __m128i zero = _mm_setzero_si128();
    return upper ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero);
}

// Sums for eight neighbouring columns, starting at c0 or, with upper set, at c0 + 8. Sixteen bytes
// are read from each row either way. The weights total 16, so a lane reaches at most 4080.
__m128i verticalSum(const unsigned char* const rows[5], int c0, bool upper)
{
    __m128i r[5];
    for (int j = 0; j < 5; ++j)
        r[j] = widenBytes(loadu(rows[j] + c0), upper);
    const __m128i four = _mm_slli_epi16(_mm_add_epi16(r[1], r[3]), 2);
    const __m128i six = _mm_add_epi16(_mm_slli_epi16(r[2], 2), _mm_slli_epi16(r[2], 1));
    return _mm_add_epi16(_mm_add_epi16(r[0], r[4]), _mm_add_epi16(four, six));
}

// Lanes j.. of lo continued by hi: the column sums j places further on.
template <int J>
__m128i laneShift(__m128i lo, __m128i hi)
{
    // The byte shifts need compile-time counts, hence the template parameter. J = 1 gives lanes 1
    // to 7 of lo followed by lane 0 of hi.
    if constexpr (J == 0)
        return lo;
    else
        return _mm_or_si128(_mm_srli_si128(lo, 2 * J), _mm_slli_si128(hi, 16 - 2 * J));
}

// Lane j combines column sums j to j + 4, so eight results draw on twelve sums: all of lo and the
// first four of hi.
__m128i horizontalSum(__m128i lo, __m128i hi)
{
    const __m128i four = _mm_slli_epi16(_mm_add_epi16(laneShift<1>(lo, hi), laneShift<3>(lo, hi)), 2);
    const __m128i c = laneShift<2>(lo, hi);
    const __m128i six = _mm_add_epi16(_mm_slli_epi16(c, 2), _mm_slli_epi16(c, 1));
    return _mm_add_epi16(_mm_add_epi16(lo, laneShift<4>(lo, hi)), _mm_add_epi16(four, six));
}

// Twelve outputs at columns x .. x + 11 from input columns x - 2 .. x + 13.
// Every sum stays below 65536, so 16-bit lanes read as unsigned are exact.
void interiorStep(const unsigned char* const rows[5], short* low, short* high, int x)
{
    const int c0 = x - kBorder;
    const __m128i vLo = verticalSum(rows, c0, false);
    const __m128i vHi = verticalSum(rows, c0, true);
    const __m128i sFirst = horizontalSum(vLo, vHi);
    // No column sums exist past the sixteenth, so zeros fill in and lanes 4 to 7 are incomplete.
    // That is why the stores below write just the lower four lanes.
    const __m128i sLast = horizontalSum(vHi, _mm_setzero_si128());
    const __m128i centre = loadu(rows[2] + c0);
    // Two lanes on from c0 is column x, which lines the pixel up with its own blur. The shift by 7
    // gives it the same factor of 128 as low.
    const __m128i gFirst = _mm_slli_epi16(laneShift<2>(widenBytes(centre, false), widenBytes(centre, true)), 7);
    const __m128i gLast = _mm_slli_epi16(laneShift<2>(widenBytes(centre, true), _mm_setzero_si128()), 7);
    // The shift must be logical: a sum such as 65280 has its top bit set, and an arithmetic shift
    // would turn it negative. Halved, it is 32640.
    const __m128i lowFirst = _mm_srli_epi16(sFirst, 1);
    const __m128i lowLast = _mm_srli_epi16(sLast, 1);
    storeu(low + x, lowFirst);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(low + x + 8), lowLast);
    // Subtracting the halved value, rounding included, keeps low + high exact. For sum 25601 and
    // pixel 200, low is 12800 and high is 25600 - 12800 = 12800.
    storeu(high + x, _mm_sub_epi16(gFirst, lowFirst));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(high + x + 8), _mm_sub_epi16(gLast, lowLast));
}

// Needs two rows above and below y and a width of at least five; SeparateBands tests both before
// calling.
void interiorRow(const unsigned char* image, short* low, short* high, int width, int y)
{
    const unsigned char* const rows[5] = {image + (y - 2) * width, image + (y - 1) * width,
                                          image + y * width, image + (y + 1) * width,
                                          image + (y + 2) * width};
    const int row = y * width;
    for (const unsigned char* r : rows)
        prefetchNta(r + kPrefetchAhead);
    borderPixels(rows[2], low + row, high + row, 0, kBorder);
    const int last = width - kBorder - 1; // last interior column
    int x = kBorder;
    // A step reads up to column x + 13, and this bound keeps that inside the row. For width 16,
    // last is 13 and one step covers columns 2 to 13.
    for (; x + 11 <= last; x += 12)
        interiorStep(rows, low + row, high + row, x);
    for (; x <= last; ++x) {
        const int s = interiorPixel(rows, x);
        low[row + x] = static_cast<short>(s >> 1);
        high[row + x] = static_cast<short>(rows[2][x] * 128 - (s >> 1));
    }
    borderPixels(rows[2], low + row, high + row, width - kBorder, width);
}

// Adds in 32 bits because two shorts can total more than a short holds. The arithmetic shift
// rounds down, as the scalar loop in CombineBands does.
__m128i sumWide(__m128i low, __m128i high, bool upper)
{
    const __m128i l = upper ? widenHi16(low) : widenLo16(low);
    const __m128i h = upper ? widenHi16(high) : widenLo16(high);
    return _mm_srai_epi32(_mm_add_epi32(l, h), 7);
}

__m128i combineEight(const short* low, const short* high)
{
    const __m128i l = loadu(low);
    const __m128i h = loadu(high);
    // The shifted sums lie in -512 .. 511, so this pack does not clip; clamping to a byte is left
    // to CombineBands.
    return _mm_packs_epi32(sumWide(l, h, false), sumWide(l, h, true));
}

// Accepts 16, 32, 64 and so on; 48 fails because size steps from 32 to 64. The 64-bit size can
// double past the largest int without overflow.
bool isTransformLength(int n)
{
    std::int64_t size = 16;
    while (size < n)
        size *= 2;
    return size == n;
}
} // namespace

void CVectormath::SeparateBands(const unsigned char* image, short* low, short* high, int width,
                                int height)
{
    if (width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        const bool interiorRowY = y >= kBorder && y < height - kBorder && width > 2 * kBorder;
        if (interiorRowY) {
            interiorRow(image, low, high, width, y);
            continue;
        }
        prefetchNta(image + y * width + kPrefetchAhead);
        borderPixels(image + y * width, low + y * width, high + y * width, 0, width);
    }
}

void CVectormath::CombineBands(unsigned char* image, const short* low, const short* high, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(low + i + kPrefetchAhead / 2);
        prefetchNta(high + i + kPrefetchAhead / 2);
        const __m128i first = combineEight(low + i, high + i);
        const __m128i second = combineEight(low + i + 8, high + i + 8);
        // The unsigned pack clamps to 0 .. 255, which the scalar tail does by hand.
        storeu(image + i, _mm_packus_epi16(first, second));
    }
    for (; i < count; ++i) {
        const int v = (int(low[i]) + int(high[i])) >> 7;
        image[i] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

float* CVectormath::CreateFFTCoeffs(int n)
{
    // 8 * n bytes must fit the allocator's unsigned int size.
    if (n < 1 || n > 0x1FFFFFFE / 4)
        return nullptr;
    // Holds n cosines followed by n sines. The block passes to the caller, who must check for null
    // because FFTmagnitude reads the table untested.
    auto* table = static_cast<float*>(aligned_malloc(8u * unsigned(n), 16));
    if (!table)
        return nullptr;
    for (int k = 0; k < n; ++k) {
        const double angle = 6.283185307179586 * k / n;
        table[k] = float(std::cos(angle));
        table[n + k] = float(std::sin(angle));
    }
    return table;
}

// Evaluates the transform directly, so work grows with n squared. An unsupported length returns 1
// and leaves magnitudes unwritten; otherwise n values are stored and the largest is returned. The
// signal is reread for each group of four bins, so magnitudes must not overlap it.
float CVectormath::FFTmagnitude(float* magnitudes, const float* signal, const float* coeffs, int n)
{
    if (!isTransformLength(n))
        return 1.0f;
    // Bins 4m .. 4m + 3 side by side: each lane walks the table with its own
    // stride (its bin number), modulo n.
    const unsigned mask = unsigned(n) - 1;
    __m128 largest = _mm_setzero_ps();
    for (int bin = 0; bin < n; bin += 4) {
        __m128 re = _mm_setzero_ps();
        __m128 im = _mm_setzero_ps();
        unsigned idx[4] = {0, 0, 0, 0};
        for (int k = 0; k < n; ++k) {
            const __m128 x = _mm_set1_ps(signal[k]);
            const __m128 c = _mm_setr_ps(coeffs[idx[0]], coeffs[idx[1]], coeffs[idx[2]], coeffs[idx[3]]);
            const __m128 s = _mm_setr_ps(coeffs[n + idx[0]], coeffs[n + idx[1]], coeffs[n + idx[2]],
                                         coeffs[n + idx[3]]);
            re = _mm_add_ps(re, _mm_mul_ps(x, c));
            im = _mm_add_ps(im, _mm_mul_ps(x, s));
            // The mask acts as modulo because n is a power of two. With n = 16, bin 5 reads
            // entries 0, 5, 10, 15, 4.
            for (unsigned lane = 0; lane < 4; ++lane)
                idx[lane] = (idx[lane] + unsigned(bin) + lane) & mask;
        }
        const __m128 mag = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im)));
        _mm_storeu_ps(magnitudes + bin, mag);
        // maxps keeps its second operand when the first is NaN: NaN bins are
        // left out of the maximum.
        largest = _mm_max_ps(mag, largest);
    }
    return laneMax(largest);
}
