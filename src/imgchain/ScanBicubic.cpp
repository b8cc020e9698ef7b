#include "imgchain/ScanBicubic.h"

#include "imgchain/ScanConvertTables.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// A pixel over the lines r = -1 .. +2 and the samples c = -1 .. +2 around
// its base, with the four sample taps of its sample fraction and the four
// line taps of its line fraction:
//   row(r) = (sum over c of sampleTap(c) * sample(r, c)) >> (sharp samples ? 7 : 8)
//   out    = clamp((sum over r of lineTap(r) * row(r)) >> (sharp lines ? 7 : 8), 0, 255)
// Taps are at most 170 smooth and within -128 .. 127 sharp, so a row lies
// within -1020 .. 1020: it fits in 16 bits, and every product and sum in 32.

namespace
{
// Tap r (0 for the neighbour at -1) of a packed four-tap word.
template <bool Sharp>
int scanBicubicTap(std::uint32_t taps, int r)
{
    if constexpr (Sharp)
        return static_cast<std::int8_t>(taps >> (8 * r));
    else
        return int(taps >> (8 * r) & 0xFF);
}

template <bool Sharp>
const std::uint32_t* scanBicubicTaps(const ScanConvertTables& t)
{
    if constexpr (Sharp)
        return t.m_lanczosTaps;
    else
        return t.m_bsplineTaps;
}

template <bool SharpSamples, bool SharpLines>
std::uint8_t scanBicubicPixel(std::uint32_t sampleTaps, std::uint32_t lineTaps, const std::uint8_t* p, int stride)
{
    int across = 0;
    for (int r = 0; r < 4; ++r) {
        const std::uint8_t* line = p + (r - 1) * stride;
        int row = 0;
        for (int c = 0; c < 4; ++c)
            row += scanBicubicTap<SharpSamples>(sampleTaps, c) * line[c - 1];
        across += scanBicubicTap<SharpLines>(lineTaps, r) * (row >> (SharpSamples ? 7 : 8));
    }
    return static_cast<std::uint8_t>(std::clamp(across >> (SharpLines ? 7 : 8), 0, 255));
}

template <bool SharpSamples, bool SharpLines>
void scanBicubicRun(const ScanConvertTables& t, const std::uint8_t* padded, const std::uint32_t* index,
                    const std::uint8_t* weights, std::uint8_t* out, int from, int length)
{
    const std::uint32_t* sampleTaps = scanBicubicTaps<SharpSamples>(t);
    const std::uint32_t* lineTaps = scanBicubicTaps<SharpLines>(t);
    const int stride = t.paddedStride();
    for (int j = from; j < length; ++j)
        out[j] = scanBicubicPixel<SharpSamples, SharpLines>(sampleTaps[weights[2 * j]], lineTaps[weights[2 * j + 1]],
                                                            padded + index[j], stride);
}

#if defined(__x86_64__)
// Packed taps split into 16-bit halves: taps 0 and 2 (even) or 1 and 3
// (odd) of each 32-bit lane, widened with their sign when sharp.
template <bool Sharp>
__attribute__((target("avx2"))) __m256i scanBicubicEvenTaps(__m256i taps)
{
    if constexpr (Sharp)
        return _mm256_srai_epi16(_mm256_slli_epi16(taps, 8), 8);
    else
        return _mm256_and_si256(taps, _mm256_set1_epi16(0xFF));
}

template <bool Sharp>
__attribute__((target("avx2"))) __m256i scanBicubicOddTaps(__m256i taps)
{
    if constexpr (Sharp)
        return _mm256_srai_epi16(taps, 8);
    else
        return _mm256_srli_epi16(taps, 8);
}

// The four samples -1 .. +2 of one line of eight pixels, one pixel a lane.
__attribute__((target("avx2"))) __m256i scanBicubicLine(const std::uint8_t* const* p, int offset)
{
    std::int32_t v[8];
    for (int i = 0; i < 8; ++i)
        std::memcpy(&v[i], p[i] + offset, 4);
    return _mm256_setr_epi32(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

// Eight pixels at a time, one a 32-bit lane. A line's four samples are
// split into two 16-bit pairs (-1, +1 and 0, +2) and multiplied by the
// matching pairs of sample taps, which sums each pair into 32 bits; the
// four rows are paired the same way (-1, +1 and 0, +2) for the line taps.
template <bool SharpSamples, bool SharpLines>
__attribute__((target("avx2"))) void scanBicubicRunAvx2(const ScanConvertTables& t, const std::uint8_t* padded,
                                                        const std::uint32_t* index, const std::uint8_t* weights,
                                                        std::uint8_t* out, int length)
{
    const std::uint32_t* sampleTaps = scanBicubicTaps<SharpSamples>(t);
    const std::uint32_t* lineTaps = scanBicubicTaps<SharpLines>(t);
    const int stride = t.paddedStride();
    const __m256i lowBytes = _mm256_set1_epi16(0xFF);
    const __m256i firstOfHalves = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
    int j = 0;
    for (; j + 8 <= length; j += 8) {
        const std::uint8_t* p[8];
        for (int i = 0; i < 8; ++i)
            p[i] = padded + index[j + i];
        const std::uint8_t* w = weights + 2 * j;
        const __m256i st = _mm256_setr_epi32(int(sampleTaps[w[0]]), int(sampleTaps[w[2]]), int(sampleTaps[w[4]]),
                                             int(sampleTaps[w[6]]), int(sampleTaps[w[8]]), int(sampleTaps[w[10]]),
                                             int(sampleTaps[w[12]]), int(sampleTaps[w[14]]));
        const __m256i lt = _mm256_setr_epi32(int(lineTaps[w[1]]), int(lineTaps[w[3]]), int(lineTaps[w[5]]),
                                             int(lineTaps[w[7]]), int(lineTaps[w[9]]), int(lineTaps[w[11]]),
                                             int(lineTaps[w[13]]), int(lineTaps[w[15]]));
        const __m256i stEven = scanBicubicEvenTaps<SharpSamples>(st), stOdd = scanBicubicOddTaps<SharpSamples>(st);
        __m256i rows[4];
        for (int r = 0; r < 4; ++r) {
            const __m256i line = scanBicubicLine(p, (r - 1) * stride - 1);
            const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_and_si256(line, lowBytes), stEven),
                                                 _mm256_madd_epi16(_mm256_srli_epi16(line, 8), stOdd));
            rows[r] = _mm256_srai_epi32(sum, SharpSamples ? 7 : 8);
        }
        const __m256i rowsEven = _mm256_blend_epi16(rows[0], _mm256_slli_epi32(rows[2], 16), 0xAA);
        const __m256i rowsOdd = _mm256_blend_epi16(rows[1], _mm256_slli_epi32(rows[3], 16), 0xAA);
        const __m256i across =
            _mm256_add_epi32(_mm256_madd_epi16(rowsEven, scanBicubicEvenTaps<SharpLines>(lt)),
                             _mm256_madd_epi16(rowsOdd, scanBicubicOddTaps<SharpLines>(lt)));
        // Saturating to 16 bits and then to unsigned 8 clamps to 0 .. 255.
        const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(across, SharpLines ? 7 : 8), _mm256_setzero_si256());
        const __m256i bytes = _mm256_packus_epi16(words, _mm256_setzero_si256());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, firstOfHalves)));
    }
    // Said outright: without it, code without AVX that runs next (the maths
    // library's, for one) runs several times slower.
    _mm256_zeroupper();
    scanBicubicRun<SharpSamples, SharpLines>(t, padded, index, weights, out, j, length);
}

bool scanBicubicHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

template <bool SharpSamples, bool SharpLines>
void scanBicubicConvert(const ScanConvertTables& t, bool vector, const std::uint8_t* padded, std::uint8_t* image,
                        const std::uint32_t* index, const std::uint8_t* weights, const ScanRun* runs, int runCount)
{
#if defined(__x86_64__)
    if (vector && scanBicubicHasAvx2()) {
        forEachScanRun(t, image, index, weights, runs, runCount,
                       [&](const std::uint32_t* at, const std::uint8_t* w, std::uint8_t* out, int length) {
                           scanBicubicRunAvx2<SharpSamples, SharpLines>(t, padded, at, w, out, length);
                       });
        return;
    }
#endif
    forEachScanRun(t, image, index, weights, runs, runCount,
                   [&](const std::uint32_t* at, const std::uint8_t* w, std::uint8_t* out, int length) {
                       scanBicubicRun<SharpSamples, SharpLines>(t, padded, at, w, out, 0, length);
                   });
}

void scanBicubicDispatch(const ScanConvertTables& t, bool sharpSamples, bool sharpLines, bool vector,
                         const std::uint8_t* padded, std::uint8_t* image, const std::uint32_t* index,
                         const std::uint8_t* weights, const ScanRun* runs, int runCount)
{
    if (sharpSamples && sharpLines)
        scanBicubicConvert<true, true>(t, vector, padded, image, index, weights, runs, runCount);
    else if (sharpSamples)
        scanBicubicConvert<true, false>(t, vector, padded, image, index, weights, runs, runCount);
    else if (sharpLines)
        scanBicubicConvert<false, true>(t, vector, padded, image, index, weights, runs, runCount);
    else
        scanBicubicConvert<false, false>(t, vector, padded, image, index, weights, runs, runCount);
}
} // namespace

void ScanBicubic::convert(const ScanConvertTables& t, bool sharpSamples, bool sharpLines, const std::uint8_t* padded,
                          std::uint8_t* image, const std::uint32_t* index, const std::uint8_t* weights,
                          const ScanRun* runs, int runCount)
{
    scanBicubicDispatch(t, sharpSamples, sharpLines, true, padded, image, index, weights, runs, runCount);
}

void ScanBicubic::convertScalar(const ScanConvertTables& t, bool sharpSamples, bool sharpLines,
                                const std::uint8_t* padded, std::uint8_t* image, const std::uint32_t* index,
                                const std::uint8_t* weights, const ScanRun* runs, int runCount)
{
    scanBicubicDispatch(t, sharpSamples, sharpLines, false, padded, image, index, weights, runs, runCount);
}
