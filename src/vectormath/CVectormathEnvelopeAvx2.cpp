// Built with -mavx2 -ffp-contract=off; the envelope detector calls it only on
// processors that have AVX2. Same operations in the same order as the SSE2
// and scalar forms, eight outputs a register: the same bits.

#include "vectormath/EnvelopeFloatParts.h"

#include <immintrin.h>

namespace vectormath_detail
{
namespace
{
template <int C, int R>
void envelopeAvx2Block(const EnvelopePhases* in, EnvelopeTapOffsets taps, int k, float* row)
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
int envelopeAvx2Blocks(const EnvelopePhases* phases, EnvelopeTapOffsets taps, int outSamples, float* row)
{
    int k = 0;
    for (; k + 32 <= outSamples; k += 32)
        envelopeAvx2Block<C, 4>(phases, taps, k, row);
    for (; k + 8 <= outSamples; k += 8)
        envelopeAvx2Block<C, 1>(phases, taps, k, row);
    return k;
}
} // namespace

int envelopeFloatBlocksAvx2(const EnvelopePhases* phases, int components, EnvelopeTapOffsets taps,
                            int outSamples, float* row)
{
    return components == 3 ? envelopeAvx2Blocks<3>(phases, taps, outSamples, row)
                           : envelopeAvx2Blocks<2>(phases, taps, outSamples, row);
}
} // namespace vectormath_detail
