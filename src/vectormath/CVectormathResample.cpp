#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"

#include <cstring>
#include <initializer_list>

using namespace vectormath_detail;

namespace
{
// ---- line interpolation -----------------------------------------------------

// Interpolated line between a and b: (wa * a + wb * b) >> shift, with
// (wa, wb, shift) one of (1, 1, 1), (3, 1, 2), (1, 3, 2).
struct Weights
{
    int wa;
    int wb;
    int shift;
};

constexpr Weights kHalf{1, 1, 1};
constexpr Weights kQuarter{3, 1, 2};
constexpr Weights kThreeQuarters{1, 3, 2};

// 16-bit lines: values sign-extended to 32 bits, packed back with signed
// saturation; groups of 8, leftovers one by one.
void interpolateLine(short* dst, const short* a, const short* b, int samples, Weights w)
{
    int i = 0;
    for (; i + 8 <= samples; i += 8) {
        const __m128i va = loadu(a + i);
        const __m128i vb = loadu(b + i);
        // madd of the interleaved (a, b) pairs with (wa, wb): exact 32-bit sums.
        const __m128i coef = _mm_set1_epi32((w.wb << 16) | w.wa);
        const __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(va, vb), coef), w.shift);
        const __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(va, vb), coef), w.shift);
        storeu(dst + i, _mm_packs_epi32(lo, hi));
    }
    for (; i < samples; ++i)
        dst[i] = static_cast<short>((w.wa * a[i] + w.wb * b[i]) >> w.shift);
}

// Byte lines: 16-bit sums, packed with unsigned saturation; groups of 16.
__m128i weighted16(__m128i a, __m128i b, Weights w)
{
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(short(w.wa))),
                                      _mm_mullo_epi16(b, _mm_set1_epi16(short(w.wb))));
    return _mm_srai_epi16(sum, w.shift);
}

void interpolateLine(unsigned char* dst, const unsigned char* a, const unsigned char* b, int samples,
                     Weights w)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= samples; i += 16) {
        const __m128i va = loadu(a + i);
        const __m128i vb = loadu(b + i);
        const __m128i lo = weighted16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), w);
        const __m128i hi = weighted16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), w);
        storeu(dst + i, _mm_packus_epi16(lo, hi));
    }
    for (; i < samples; ++i)
        dst[i] = static_cast<unsigned char>((w.wa * a[i] + w.wb * b[i]) >> w.shift);
}

template <typename T>
void copyLine(T* dst, const T* src, int samples)
{
    std::memcpy(dst, src, std::size_t(samples) * sizeof(T));
}

template <typename T>
void clearLines(T* dst, int count, int samples)
{
    std::memset(dst, 0, std::size_t(count) * std::size_t(samples) * sizeof(T));
}

// Blocks i = 0 .. lines - 2: source line i, then the interpolated lines.
template <int Factor, typename T>
void interpolateBlocks(T* dst, const T* src, int lines, int samples)
{
    const std::ptrdiff_t n = samples;
    for (int i = 0; i + 1 < lines; ++i) {
        const T* a = src + i * n;
        const T* b = a + n;
        T* block = dst + std::ptrdiff_t(Factor) * i * n;
        copyLine(block, a, samples);
        if constexpr (Factor == 2) {
            interpolateLine(block + n, a, b, samples, kHalf);
        } else {
            interpolateLine(block + n, a, b, samples, kQuarter);
            interpolateLine(block + 2 * n, a, b, samples, kHalf);
            interpolateLine(block + 3 * n, a, b, samples, kThreeQuarters);
        }
    }
}

// ---- half-band upsampling ---------------------------------------------------

// Sample k of the line, 0 outside it.
int at(const short* s, int count, int k)
{
    return k < 0 || k >= count ? 0 : s[k];
}

int halfBand8(const short* s, int count, int j)
{
    return (634 * (at(s, count, j) + at(s, count, j + 1)) - 170 * (at(s, count, j - 1) + at(s, count, j + 2)) +
            61 * (at(s, count, j - 2) + at(s, count, j + 3)) - 13 * (at(s, count, j - 3) + at(s, count, j + 4))) >>
           10;
}

int halfBand4(const short* s, int count, int j)
{
    return (9 * (at(s, count, j) + at(s, count, j + 1)) - (at(s, count, j - 1) + at(s, count, j + 2))) >> 4;
}

// Pair (source, interpolated) of one position, the interpolated value stored
// as the low 16 bits of its 32-bit result.
template <int (*Interp)(const short*, int, int)>
void upsampleOne(short* dst, const short* src, int count, int j)
{
    dst[2 * j] = src[j];
    dst[2 * j + 1] = low16(Interp(src, count, j));
}

// Adds c * (left + right) lane by lane, in 32 bits, for eight positions.
void tapPair(__m128i left, __m128i right, short c, __m128i acc[2])
{
    const __m128i coef = _mm_set1_epi16(c);
    acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi16(left, right), coef));
    acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi16(left, right), coef));
}

// Interpolated values m(j) .. m(j + 7), 32-bit sums, saturated to 16 bits.
__m128i halfBand8Group(const short* s)
{
    __m128i acc[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
    tapPair(loadu(s), loadu(s + 1), 634, acc);
    tapPair(loadu(s - 1), loadu(s + 2), -170, acc);
    tapPair(loadu(s - 2), loadu(s + 3), 61, acc);
    tapPair(loadu(s - 3), loadu(s + 4), -13, acc);
    return _mm_packs_epi32(_mm_srai_epi32(acc[0], 10), _mm_srai_epi32(acc[1], 10));
}

__m128i halfBand4Group(const short* s)
{
    __m128i acc[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
    tapPair(loadu(s), loadu(s + 1), 9, acc);
    tapPair(loadu(s - 1), loadu(s + 2), -1, acc);
    return _mm_packs_epi32(_mm_srai_epi32(acc[0], 4), _mm_srai_epi32(acc[1], 4));
}

// Interleaves eight source samples with their eight interpolated values.
void storeInterleaved(short* dst, __m128i source, __m128i interp)
{
    storeu(dst, _mm_unpacklo_epi16(source, interp));
    storeu(dst + 8, _mm_unpackhi_epi16(source, interp));
}

// ---- transposition ------------------------------------------------------------

constexpr int kWorkPitch = 1024;
constexpr int kDstPitch = 512;

// One interleaving stage over 16 registers: pair (2k, 2k+1) gives its low
// interleave in register k and its high interleave in register k + 8.
template <__m128i (*Lo)(__m128i, __m128i), __m128i (*Hi)(__m128i, __m128i)>
void interleaveStage(__m128i (&v)[16])
{
    __m128i t[16];
    for (int k = 0; k < 8; ++k) {
        t[k] = Lo(v[2 * k], v[2 * k + 1]);
        t[k + 8] = Hi(v[2 * k], v[2 * k + 1]);
    }
    for (int k = 0; k < 16; ++k)
        v[k] = t[k];
}

inline __m128i lo8(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
inline __m128i hi8(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
inline __m128i lo16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
inline __m128i hi16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
inline __m128i lo32(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
inline __m128i hi32(__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); }
inline __m128i lo64(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }
inline __m128i hi64(__m128i a, __m128i b) { return _mm_unpackhi_epi64(a, b); }

void transposeBlock(const unsigned char* work, unsigned char* dst)
{
    __m128i v[16];
    for (int r = 0; r < 16; ++r)
        v[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(work + r * kWorkPitch));
    interleaveStage<lo8, hi8>(v);
    interleaveStage<lo16, hi16>(v);
    interleaveStage<lo32, hi32>(v);
    interleaveStage<lo64, hi64>(v);
    // After the four stages register k holds the block column whose index is
    // k with its four bits reversed.
    static constexpr int kColumnOf[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int k = 0; k < 16; ++k)
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + kColumnOf[k] * kDstPitch), v[k]);
}
} // namespace

void CVectormath::Interpolate2(short* dst, const short* src, int lines, int samples)
{
    if (lines < 1 || samples < 1)
        return; // the finishing lines would lie before dst
    interpolateBlocks<2>(dst, src, lines, samples);
    const std::ptrdiff_t n = samples;
    copyLine(dst + (2 * lines - 2) * n, src + (lines - 1) * n, samples);
    clearLines(dst + (2 * lines - 1) * n, 1, samples);
}

void CVectormath::Interpolate4(short* dst, const short* src, int lines, int samples)
{
    if (lines < 1 || samples < 1)
        return;
    interpolateBlocks<4>(dst, src, lines, samples);
    const std::ptrdiff_t n = samples;
    for (int k = 4; k >= 1; --k)
        copyLine(dst + (4 * lines - k) * n, src + (lines - 1) * n, samples);
}

void CVectormath::Interpolate2_8bit(unsigned char* dst, const unsigned char* src, int lines,
                                    int samples)
{
    if (lines < 1 || samples < 1)
        return;
    interpolateBlocks<2>(dst, src, lines, samples);
    const std::ptrdiff_t n = samples;
    copyLine(dst + (2 * lines - 2) * n, src + (lines - 1) * n, samples);
    copyLine(dst + (2 * lines - 1) * n, src + (lines - 1) * n, samples);
}

void CVectormath::Interpolate4_8bit(unsigned char* dst, const unsigned char* src, int lines,
                                    int samples)
{
    if (lines < 1 || samples < 1)
        return;
    interpolateBlocks<4>(dst, src, lines, samples);
    // The last eight output lines are cleared; with one source line only the
    // four that lie inside dst.
    const int first = lines >= 2 ? 4 * lines - 8 : 0;
    clearLines(dst + std::ptrdiff_t(first) * samples, 4 * lines - first, samples);
}

void CVectormath::Interpolate_8bit(unsigned char* dst, const unsigned char* src, int lines,
                                   int samples, int factorLog2)
{
    if (factorLog2 <= 0) {
        if (lines > 0 && samples > 0)
            std::memcpy(dst, src, std::size_t(lines) * std::size_t(samples));
        return;
    }
    if (factorLog2 == 1)
        Interpolate2_8bit(dst, src, lines, samples);
    else
        Interpolate4_8bit(dst, src, lines, samples);
}

void CVectormath::Upsample2(short* dst, const short* src, int count)
{
    if (count < 9)
        return;
    for (int j : {0, 1, 2, count - 4, count - 3, count - 2, count - 1})
        upsampleOne<halfBand8>(dst, src, count, j);
    int j = 3;
    for (; j + 7 <= count - 5; j += 8) {
        prefetchNta(src + j + 512); // 1024 bytes ahead
        storeInterleaved(dst + 2 * j, loadu(src + j), halfBand8Group(src + j));
    }
    for (; j <= count - 5; ++j)
        upsampleOne<halfBand8>(dst, src, count, j);
}

void CVectormath::Upsample2Fast(short* dst, const short* src, int count)
{
    if (count < 5)
        return;
    for (int j : {0, count - 2, count - 1})
        upsampleOne<halfBand4>(dst, src, count, j);
    // Each group computes m(8g + 1) .. m(8g + 8); its first value is the one
    // carried over from the group before (for the first group, m(0)). A group
    // is taken only while m(8g + 8) is still an interior value, so no sample
    // past the line is read.
    short carry = dst[1];
    int j = 0;
    for (; j + 8 <= count - 3; j += 8) {
        const __m128i next = halfBand4Group(src + j + 1);
        const __m128i interp = _mm_insert_epi16(_mm_slli_si128(next, 2), carry, 0);
        storeInterleaved(dst + 2 * j, loadu(src + j), interp);
        carry = static_cast<short>(_mm_extract_epi16(next, 7));
    }
    for (; j <= count - 3; ++j)
        upsampleOne<halfBand4>(dst, src, count, j);
}

void CVectormath::TransposeImage(unsigned char* src, int cols, int rows, unsigned char* work,
                                 unsigned char* dst)
{
    // The work and output pitches are fixed; a larger image would run past them.
    if (cols < 1 || rows < 1 || cols > kWorkPitch || rows > kDstPitch)
        return;
    for (int r = 0; r < rows; ++r)
        std::memcpy(work + std::ptrdiff_t(r) * kWorkPitch, src + std::ptrdiff_t(r) * cols, std::size_t(cols));
    for (int r0 = 0; r0 < rows; r0 += 16)
        for (int c0 = 0; c0 < cols; c0 += 16)
            transposeBlock(work + std::ptrdiff_t(r0) * kWorkPitch + c0, dst + std::ptrdiff_t(c0) * kDstPitch + r0);
}
