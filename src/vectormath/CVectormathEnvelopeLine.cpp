#include "vectormath/CVectormath.h"

#include <emmintrin.h>

#include <cstddef>
#include <vector>

// Every form below adds the products of a window as Envelope does: four lane
// sums over whole groups of four taps, the leftover taps summed in order
// apart and added to lane 0, then (lane 0 + lane 1) + (lane 2 + lane 3), and
// the magnitude of the two; so each output is Envelope's bit for bit.

namespace
{
struct Broadcast
{
    __m128 v;
};

// Without decimation, 4 * R neighbouring windows from window k read
// neighbouring samples: a register holds one lane of four windows.
template <int R>
void neighbourSums(const float* in, const Broadcast* taps, int count, int k, __m128* sums)
{
    __m128 lane[4][R];
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < R; ++r)
            lane[j][r] = _mm_setzero_ps();
    const int whole = count & ~3;
    for (int t = 0; t < whole; t += 4)
        for (int j = 0; j < 4; ++j) {
            const float* x = in + k + t + j;
            for (int r = 0; r < R; ++r)
                lane[j][r] = _mm_add_ps(lane[j][r], _mm_mul_ps(_mm_loadu_ps(x + 4 * r), taps[t + j].v));
        }
    for (int r = 0; r < R; ++r) {
        __m128 rest = _mm_setzero_ps();
        for (int t = whole; t < count; ++t)
            rest = _mm_add_ps(rest, _mm_mul_ps(_mm_loadu_ps(in + k + t + 4 * r), taps[t].v));
        const __m128 first = _mm_add_ps(lane[0][r], rest);
        sums[r] = _mm_add_ps(_mm_add_ps(first, lane[1][r]), _mm_add_ps(lane[2][r], lane[3][r]));
    }
}

// With decimation, four windows `d` apart from `in`: each window's lane sums
// as Envelope makes them, then turned so that a register holds one lane of
// the four windows.
__m128 decimatedSums(const float* in, const float* taps, int count, int d)
{
    const int whole = count & ~3;
    __m128 lane[4];
    for (int w = 0; w < 4; ++w) {
        const float* x = in + std::ptrdiff_t(w) * d;
        __m128 acc = _mm_setzero_ps();
        for (int t = 0; t < whole; t += 4)
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(x + t), _mm_loadu_ps(taps + t)));
        lane[w] = acc;
    }
    _MM_TRANSPOSE4_PS(lane[0], lane[1], lane[2], lane[3]);
    __m128 rest = _mm_setzero_ps();
    for (int t = whole; t < count; ++t) {
        const __m128 x = _mm_setr_ps(in[t], in[d + t], in[2 * d + t], in[3 * d + t]);
        rest = _mm_add_ps(rest, _mm_mul_ps(x, _mm_set1_ps(taps[t])));
    }
    const __m128 first = _mm_add_ps(lane[0], rest);
    return _mm_add_ps(_mm_add_ps(first, lane[1]), _mm_add_ps(lane[2], lane[3]));
}

__m128 magnitude4(__m128 sI, __m128 sQ)
{
    return _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(sQ, sQ), _mm_mul_ps(sI, sI)));
}

int neighbourEnvelopes(const float* inI, const float* inQ, const float* weights, int count, float* out,
                       int outCount)
{
    thread_local std::vector<Broadcast> taps;
    taps.resize(std::size_t(count));
    for (int t = 0; t < count; ++t)
        taps[std::size_t(t)].v = _mm_set1_ps(weights[t]);
    int k = 0;
    for (; k + 8 <= outCount; k += 8) {
        __m128 sI[2], sQ[2];
        neighbourSums<2>(inI, taps.data(), count, k, sI);
        neighbourSums<2>(inQ, taps.data(), count, k, sQ);
        _mm_storeu_ps(out + k, magnitude4(sI[0], sQ[0]));
        _mm_storeu_ps(out + k + 4, magnitude4(sI[1], sQ[1]));
    }
    for (; k + 4 <= outCount; k += 4) {
        __m128 sI, sQ;
        neighbourSums<1>(inI, taps.data(), count, k, &sI);
        neighbourSums<1>(inQ, taps.data(), count, k, &sQ);
        _mm_storeu_ps(out + k, magnitude4(sI, sQ));
    }
    return k;
}

int decimatedEnvelopes(const float* inI, const float* inQ, const float* weights, int count, int d, float* out,
                       int outCount)
{
    int k = 0;
    for (; k + 4 <= outCount; k += 4) {
        const std::ptrdiff_t at = std::ptrdiff_t(k) * d;
        _mm_storeu_ps(out + k, magnitude4(decimatedSums(inI + at, weights, count, d),
                                          decimatedSums(inQ + at, weights, count, d)));
    }
    return k;
}
} // namespace

void CVectormath::EnvelopeLine(const float* inI, const float* inQ, const float* weights, int count, int decimation,
                               float* out, int outCount)
{
    if (outCount < 1)
        return;
    int k = 0;
    if (count >= 1 && decimation >= 1)
        k = decimation == 1 ? neighbourEnvelopes(inI, inQ, weights, count, out, outCount)
                            : decimatedEnvelopes(inI, inQ, weights, count, decimation, out, outCount);
    for (; k < outCount; ++k) {
        const std::ptrdiff_t at = std::ptrdiff_t(k) * decimation;
        out[k] = Envelope(inI + at, inQ + at, weights, count);
    }
}
