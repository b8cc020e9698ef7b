// Built with -mavx2 -ffp-contract=off; the envelope detector calls it only on
// processors that have AVX2. Same operations in the same order as the SSE2
// and scalar forms, eight outputs a register: the same bits.

#include "vectormath/EnvelopeFloatParts.h"

#include "platform/CheckedByHand.h"

#include <immintrin.h>

#include <algorithm>
#include <vector>

// Under the thread checker every 32-byte load is checked as a range, and each
// input sample is loaded once per tap: the checks cost more than the filter.
// There the loops go unchecked and the function tells the checker once what
// it reads and writes, the same bytes from the same thread with no
// synchronisation between: every access is checked as before, once.
namespace vectormath_detail
{
namespace
{
template <int C, int R>
KVZ_CHECKED_BY_HAND void envelopeAvx2Block(const EnvelopePhases* in, EnvelopeTapOffsets taps, int k, float* row)
{
    __m256 acc[C][R];
    for (int c = 0; c < C; ++c)
        for (int r = 0; r < R; ++r)
            acc[c][r] = _mm256_setzero_ps();
    for (int t = 0; t < taps.count; ++t) {
        const __m256 tap = _mm256_set1_ps(taps.taps[t]);
        for (int c = 0; c < C; ++c) {
            const float* x = in[c].data + taps.offsets[t] + k;
            for (int r = 0; r < R; ++r)
                acc[c][r] = _mm256_add_ps(acc[c][r], _mm256_mul_ps(_mm256_loadu_ps(x + 8 * r), tap));
        }
    }
    for (int r = 0; r < R; ++r) {
        const __m256 sI = acc[0][r], sQ = acc[1][r];
        __m256 value = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(sQ, sQ), _mm256_mul_ps(sI, sI)));
        if constexpr (C == 3)
            value = _mm256_add_ps(value, acc[2][r]);
        _mm256_storeu_ps(row + k + 8 * r, value);
    }
}

template <int C>
KVZ_CHECKED_BY_HAND int envelopeAvx2Blocks(const EnvelopePhases* phases, EnvelopeTapOffsets taps, int outSamples, float* row)
{
    int k = 0;
    for (; k + 32 <= outSamples; k += 32)
        envelopeAvx2Block<C, 4>(phases, taps, k, row);
    for (; k + 8 <= outSamples; k += 8)
        envelopeAvx2Block<C, 1>(phases, taps, k, row);
    return k;
}
} // namespace

KVZ_CHECKED_BY_HAND int envelopeFloatBlocksAvx2(const EnvelopePhases* phases, int components, EnvelopeTapOffsets taps,
                                                int outSamples, float* row)
{
#if defined(__SANITIZE_THREAD__)
    const int done = outSamples / 8 * 8;
    __tsan_read_range(taps.taps, sizeof(float) * std::max(taps.count, 0));
    __tsan_read_range(taps.offsets, sizeof(std::ptrdiff_t) * std::max(taps.count, 0));
    if (done > 0 && taps.count > 0) {
        // Each tap reads `done` floats from its offset on: the union of those
        // runs, merged where they meet.
        std::vector<std::ptrdiff_t> starts(taps.offsets, taps.offsets + taps.count);
        std::sort(starts.begin(), starts.end());
        for (int c = 0; c < components; ++c)
            for (std::size_t i = 0; i < starts.size();) {
                std::ptrdiff_t end = starts[i] + done;
                std::size_t j = i + 1;
                for (; j < starts.size() && starts[j] <= end; ++j)
                    end = starts[j] + done;
                __tsan_read_range(phases[c].data + starts[i], sizeof(float) * (end - starts[i]));
                i = j;
            }
    }
    __tsan_read_range(phases, sizeof(EnvelopePhases) * components);
    __tsan_write_range(row, sizeof(float) * std::max(done, 0));
#endif
    return components == 3 ? envelopeAvx2Blocks<3>(phases, taps, outSamples, row)
                           : envelopeAvx2Blocks<2>(phases, taps, outSamples, row);
}
} // namespace vectormath_detail
