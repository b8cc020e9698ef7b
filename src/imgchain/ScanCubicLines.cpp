#include "imgchain/ScanCubicLines.h"

#include "imgchain/ScanConvertTables.h"

#include "platform/CheckedByHand.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// A pixel over the four lines -1 .. +2 and the two samples 0, 1 at its base,
// with the four line taps of its line fraction and its sample weight ws:
//   smooth: col(c) = (sum over lines r of tap(r) * sample(r, c)) >> 8
//           out    = (col(1) * ws + col(0) * (255 - ws)) >> 8
//   sharp:  col(c) = (sum over lines r of tap(r) * sample(r, c)) >> 7
//           out    = clamp((col(1) * ws + col(0) * (255 - ws)) / 255, 0, 255)
// A smooth fraction's four taps sum to at most 255, so each column's sum
// stays below 65536: both columns are summed at once, one in each 16-bit half.
// Under the thread checker the pixel loops tell it what each run reads and
// writes, once a run and once a frame, and are not checked pixel by pixel.

namespace
{
// Samples 0 and 1 of a line, in the low and the high half.
KVZ_CHECKED_BY_HAND std::uint32_t cubicLinesPair(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 16;
}

KVZ_CHECKED_BY_HAND std::uint8_t cubicLinesSmoothPixel(std::uint32_t taps, const std::uint8_t* p, int stride, int ws)
{
    const std::uint32_t sum = (taps & 0xFF) * cubicLinesPair(p - stride) + (taps >> 8 & 0xFF) * cubicLinesPair(p) +
                              (taps >> 16 & 0xFF) * cubicLinesPair(p + stride) +
                              (taps >> 24) * cubicLinesPair(p + 2 * stride);
    const int col0 = int((sum & 0xFFFF) >> 8), col1 = int(sum >> 24);
    return static_cast<std::uint8_t>((col1 * ws + col0 * (255 - ws)) >> 8);
}

KVZ_CHECKED_BY_HAND std::uint8_t cubicLinesSharpPixel(std::uint32_t taps, const std::uint8_t* p, int stride, int ws)
{
    int col[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        for (int r = 0; r < 4; ++r)
            col[c] += int(static_cast<std::int8_t>(taps >> (8 * r))) * p[(r - 1) * stride + c];
        col[c] >>= 7;
    }
    const int pixel = (col[1] * ws + col[0] * (255 - ws)) / 255;
    return static_cast<std::uint8_t>(pixel < 0 ? 0 : pixel > 255 ? 255 : pixel);
}

template <bool Sharp>
KVZ_CHECKED_BY_HAND void cubicLinesRun(const std::uint32_t* taps, const std::uint8_t* padded, int stride,
                                       const std::uint32_t* index, const std::uint8_t* weights, std::uint8_t* out,
                                       int from, int length)
{
    for (int j = from; j < length; ++j) {
        const std::uint32_t t = taps[weights[2 * j + 1]];
        const std::uint8_t* p = padded + index[j];
        const int ws = weights[2 * j];
        out[j] = Sharp ? cubicLinesSharpPixel(t, p, stride, ws) : cubicLinesSmoothPixel(t, p, stride, ws);
    }
}

#if defined(__x86_64__)
// Samples 0 and 1 of one line of eight pixels, in the low bytes of each lane.
KVZ_CHECKED_BY_HAND __attribute__((target("avx2"))) __m256i cubicLinesPairs(const std::uint8_t* const* p, int offset)
{
    std::uint16_t v[8];
    for (int i = 0; i < 8; ++i)
        std::memcpy(&v[i], p[i] + offset, 2);
    return _mm256_setr_epi32(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

// Eight pixels at a time. Each line's two samples are spread into the
// halves of a 32-bit lane and multiplied by the line's tap in 16 bits (at
// most 170 * 255 smooth, 127 * 255 sharp); smooth sums stay in 16 bits,
// sharp ones are widened to 32. The samples and taps are loaded one by one:
// on some processors a gather instruction costs more than the eight loads.
template <bool Sharp>
KVZ_CHECKED_BY_HAND __attribute__((target("avx2"))) void
cubicLinesRunAvx2(const std::uint32_t* taps, const std::uint8_t* padded, int stride, const std::uint32_t* index,
                  const std::uint8_t* weights, std::uint8_t* out, int length)
{
    // Sample 0 of each lane into the low half, sample 1 into the high half.
    const __m256i pairOf = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1, -1,
                                            4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
    // Tap r of each lane in both 16-bit halves: in the low bytes (smooth,
    // unsigned) or in the high bytes, to be shifted down with its sign.
    __m256i tapOf[4];
    for (int r = 0; r < 4; ++r) {
        const char b[4] = {char(r), char(4 + r), char(8 + r), char(12 + r)};
        if (Sharp)
            tapOf[r] = _mm256_setr_epi8(-1, b[0], -1, b[0], -1, b[1], -1, b[1], -1, b[2], -1, b[2], -1, b[3], -1, b[3],
                                        -1, b[0], -1, b[0], -1, b[1], -1, b[1], -1, b[2], -1, b[2], -1, b[3], -1, b[3]);
        else
            tapOf[r] = _mm256_setr_epi8(b[0], -1, b[0], -1, b[1], -1, b[1], -1, b[2], -1, b[2], -1, b[3], -1, b[3], -1,
                                        b[0], -1, b[0], -1, b[1], -1, b[1], -1, b[2], -1, b[2], -1, b[3], -1, b[3], -1);
    }
    const __m256i lowByte = _mm256_set1_epi32(0xFF);
    const __m256i full = _mm256_set1_epi32(255);
    // The low byte of each 32-bit lane, gathered into the low eight bytes.
    const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8,
                                              12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i halves = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
    int j = 0;
    for (; j + 8 <= length; j += 8) {
        const std::uint8_t* p[8];
        for (int i = 0; i < 8; ++i)
            p[i] = padded + index[j + i];
        // ws in the low half of each lane, the line fraction in the high half.
        const __m256i w =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 2 * j)));
        const __m256i t = _mm256_setr_epi32(
            int(taps[weights[2 * j + 1]]), int(taps[weights[2 * j + 3]]), int(taps[weights[2 * j + 5]]),
            int(taps[weights[2 * j + 7]]), int(taps[weights[2 * j + 9]]), int(taps[weights[2 * j + 11]]),
            int(taps[weights[2 * j + 13]]), int(taps[weights[2 * j + 15]]));
        __m256i columns;
        if (Sharp) {
            __m256i col0 = _mm256_setzero_si256(), col1 = _mm256_setzero_si256();
            for (int r = 0; r < 4; ++r) {
                const __m256i line = cubicLinesPairs(p, (r - 1) * stride);
                const __m256i tap = _mm256_srai_epi16(_mm256_shuffle_epi8(t, tapOf[r]), 8);
                const __m256i product = _mm256_mullo_epi16(_mm256_shuffle_epi8(line, pairOf), tap);
                col0 = _mm256_add_epi32(col0, _mm256_srai_epi32(_mm256_slli_epi32(product, 16), 16));
                col1 = _mm256_add_epi32(col1, _mm256_srai_epi32(product, 16));
            }
            // Both columns (within -1012 .. 1012) back in the halves of a lane.
            columns = _mm256_blend_epi16(_mm256_srai_epi32(col0, 7), _mm256_slli_epi32(_mm256_srai_epi32(col1, 7), 16),
                                         0xAA);
        } else {
            __m256i sum = _mm256_setzero_si256();
            for (int r = 0; r < 4; ++r) {
                const __m256i line = cubicLinesPairs(p, (r - 1) * stride);
                sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(_mm256_shuffle_epi8(line, pairOf),
                                                               _mm256_shuffle_epi8(t, tapOf[r])));
            }
            columns = _mm256_srli_epi16(sum, 8);
        }
        const __m256i ws = _mm256_and_si256(w, lowByte);
        const __m256i mix = _mm256_or_si256(_mm256_sub_epi32(full, ws), _mm256_slli_epi32(ws, 16));
        __m256i pixels = _mm256_madd_epi16(columns, mix);
        if (Sharp) {
            // Clamped to 0 .. 255 * 255 first, the division by 255 is exact
            // as a multiplication by 32897 / 2^23, and the result in range.
            pixels = _mm256_min_epi32(_mm256_max_epi32(pixels, _mm256_setzero_si256()), _mm256_set1_epi32(65025));
            pixels = _mm256_srli_epi32(_mm256_mullo_epi32(pixels, _mm256_set1_epi32(32897)), 23);
        } else {
            pixels = _mm256_srli_epi32(pixels, 8);
        }
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, lowBytes), halves);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm256_castsi256_si128(packed));
    }
    // Said outright: the compiler leaves it out here, and code without AVX
    // that runs after upper register halves were left in use, such as the
    // maths library's, runs several times slower.
    _mm256_zeroupper();
    cubicLinesRun<Sharp>(taps, padded, stride, index, weights, out, j, length);
}

bool cubicLinesHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// What a run of `length` pixels reads and writes: its indices, weights and
// pixels, and the taps its line fractions pick.
KVZ_CHECKED_BY_HAND void tellCubicRun(const std::uint32_t* taps, const std::uint32_t* index,
                                      const std::uint8_t* weights, std::uint8_t* out, int length)
{
#if defined(__SANITIZE_THREAD__)
    if (length <= 0)
        return;
    std::uint8_t lastTap = 0;
    for (int j = 0; j < length; ++j)
        lastTap = weights[2 * j + 1] > lastTap ? weights[2 * j + 1] : lastTap;
    __tsan_read_range(index, sizeof(std::uint32_t) * static_cast<unsigned long>(length));
    __tsan_read_range(weights, 2 * static_cast<unsigned long>(length));
    __tsan_read_range(taps, sizeof(std::uint32_t) * (lastTap + 1ul));
    __tsan_write_range(out, static_cast<unsigned long>(length));
#else
    (void)taps, (void)index, (void)weights, (void)out, (void)length;
#endif
}

// What the runs read of the padded lines: lines -1 .. +2 about every
// pixel's samples, from the first the indices name to the last.
KVZ_CHECKED_BY_HAND void tellCubicLines(const ScanConvertTables& t, const std::uint8_t* padded,
                                        const std::uint32_t* index, const ScanRun* runs, int runCount)
{
#if defined(__SANITIZE_THREAD__)
    std::size_t pixels = 0;
    for (int r = 0; r < runCount; ++r)
        pixels += static_cast<std::size_t>(runs[r].length > 0 ? runs[r].length : 0);
    if (pixels == 0)
        return;
    std::uint32_t lowest = index[0], highest = index[0];
    for (std::size_t j = 0; j < pixels; ++j) {
        lowest = index[j] < lowest ? index[j] : lowest;
        highest = index[j] > highest ? index[j] : highest;
    }
    const int stride = t.paddedStride();
    const std::uint8_t* first = padded + lowest - stride;
    __tsan_read_range(first, static_cast<unsigned long>(padded + highest + 2 * stride + 2 - first));
#else
    (void)t, (void)padded, (void)index, (void)runs, (void)runCount;
#endif
}

template <bool Sharp>
void cubicLinesConvert(const ScanConvertTables& t, bool vector, const std::uint8_t* padded, std::uint8_t* image,
                       const std::uint32_t* index, const std::uint8_t* weights, const ScanRun* runs, int runCount)
{
    const std::uint32_t* taps = Sharp ? t.m_lanczosTaps : t.m_bsplineTaps;
    const int stride = t.paddedStride();
    tellCubicLines(t, padded, index, runs, runCount);
#if defined(__x86_64__)
    if (vector && cubicLinesHasAvx2()) {
        forEachScanRun(t, image, index, weights, runs, runCount,
                       [&](const std::uint32_t* at, const std::uint8_t* w, std::uint8_t* out, int length) {
                           tellCubicRun(taps, at, w, out, length);
                           cubicLinesRunAvx2<Sharp>(taps, padded, stride, at, w, out, length);
                       });
        return;
    }
#endif
    forEachScanRun(t, image, index, weights, runs, runCount,
                   [&](const std::uint32_t* at, const std::uint8_t* w, std::uint8_t* out, int length) {
                       tellCubicRun(taps, at, w, out, length);
                       cubicLinesRun<Sharp>(taps, padded, stride, at, w, out, 0, length);
                   });
}
} // namespace

void ScanCubicLines::convert(const ScanConvertTables& t, bool sharp, const std::uint8_t* padded, std::uint8_t* image,
                             const std::uint32_t* index, const std::uint8_t* weights, const ScanRun* runs,
                             int runCount)
{
    if (sharp)
        cubicLinesConvert<true>(t, true, padded, image, index, weights, runs, runCount);
    else
        cubicLinesConvert<false>(t, true, padded, image, index, weights, runs, runCount);
}

void ScanCubicLines::convertScalar(const ScanConvertTables& t, bool sharp, const std::uint8_t* padded,
                                   std::uint8_t* image, const std::uint32_t* index, const std::uint8_t* weights,
                                   const ScanRun* runs, int runCount)
{
    if (sharp)
        cubicLinesConvert<true>(t, false, padded, image, index, weights, runs, runCount);
    else
        cubicLinesConvert<false>(t, false, padded, image, index, weights, runs, runCount);
}
