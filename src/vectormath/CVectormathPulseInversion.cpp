#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"

#include <cstring>

using namespace vectormath_detail;

namespace
{
constexpr short kClipMark = 1023; // 32767 >> 5

// 0xFFFF where a sample sits at a limit of the 16-bit range.
__m128i atLimit(__m128i v)
{
    return _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(32767)),
                        _mm_cmpeq_epi16(v, _mm_set1_epi16(-32768)));
}

__m128i clipMarks8(__m128i a, __m128i b)
{
    return _mm_and_si128(_mm_and_si128(atLimit(a), atLimit(b)), _mm_set1_epi16(kClipMark));
}

// ---- BlendTwoRF2D -------------------------------------------------------------

struct Fade
{
    int startGroup; // floor(startSample / 8)
    int endGroup;   // floor(endSample / 8)
    int s8;         // first sample of the fade region
    float slope;    // weight lost per sample inside the fade region
    float wEnd;     // weight of the inverted line past the fade region
};

Fade makeFade(int startSample, int endSample, int percent)
{
    Fade f{};
    f.startGroup = startSample >> 3; // arithmetic shift: floor division
    f.endGroup = endSample >> 3;
    f.s8 = 8 * f.startGroup;
    const int length = 8 * f.endGroup - f.s8;
    // Only used when the fade region is not empty (length > 0).
    f.slope = length > 0 ? (static_cast<float>(percent) / static_cast<float>(length)) / 100.0f : 0.0f;
    f.wEnd = 1.0f - static_cast<float>(percent) / 100.0f;
    return f;
}

// sat16(a + round(w * b)) with w * b in single precision, ties to even.
__m128i addWeighted(__m128i a, __m128i b, __m128 wLo, __m128 wHi)
{
    const __m128i bLo = _mm_cvtps_epi32(_mm_mul_ps(wLo, _mm_cvtepi32_ps(widenLo16(b))));
    const __m128i bHi = _mm_cvtps_epi32(_mm_mul_ps(wHi, _mm_cvtepi32_ps(widenHi16(b))));
    return _mm_packs_epi32(_mm_add_epi32(widenLo16(a), bLo), _mm_add_epi32(widenHi16(a), bHi));
}

__m128i blendGroup(__m128i a, __m128i b, int group, const Fade& f)
{
    if (group < f.startGroup)
        return _mm_adds_epi16(a, b);
    if (group < f.endGroup) {
        // Weights of the eight positions at once from a position vector.
        const __m128 t0 = _mm_set1_ps(static_cast<float>(8 * group - f.s8));
        const __m128 slope = _mm_set1_ps(f.slope);
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 wLo = _mm_sub_ps(one, _mm_mul_ps(_mm_add_ps(t0, _mm_setr_ps(0, 1, 2, 3)), slope));
        const __m128 wHi = _mm_sub_ps(one, _mm_mul_ps(_mm_add_ps(t0, _mm_setr_ps(4, 5, 6, 7)), slope));
        return addWeighted(a, b, wLo, wHi);
    }
    const __m128 wEnd = _mm_set1_ps(f.wEnd);
    return addWeighted(a, b, wEnd, wEnd);
}

// ---- InterpRFHarm2 / InterpRFHarm4 --------------------------------------------

// Pair sums of pair p and p + 1 at one position.
struct PairSums
{
    int s0;
    int s1;
};

PairSums pairSumsAt(const short* pairs, int samples, int p, int i)
{
    const short* a = pairs + std::ptrdiff_t(2 * p) * samples + i;
    const std::ptrdiff_t line = samples;
    return {sat16(int(a[0]) + a[line]), sat16(int(a[2 * line]) + a[3 * line])};
}

// Interpolated lines of one block: weights w of the next pair in quarters
// (Factor 2: w = 2 -> (S0 + S1) >> 1; Factor 4: w = 1, 2, 3).
template <int Factor>
void interpScalar(short* out, std::ptrdiff_t samples, PairSums s)
{
    out[0] = static_cast<short>(s.s0);
    if constexpr (Factor == 2) {
        out[samples] = static_cast<short>((s.s0 + s.s1) >> 1);
    } else {
        out[samples] = static_cast<short>((3 * s.s0 + s.s1) >> 2);
        out[2 * samples] = static_cast<short>((s.s0 + s.s1) >> 1);
        out[3 * samples] = static_cast<short>((s.s0 + 3 * s.s1) >> 2);
    }
}

__m128i weightedShift(__m128i s0, __m128i s1, int w0, int w1, int shift)
{
    const __m128i c0 = _mm_set1_epi32(w0);
    const __m128i c1 = _mm_set1_epi32(w1);
    auto half = [&](__m128i x0, __m128i x1) {
        // 32-bit products of small weights: x * w fits, low 32 bits of mul.
        const __m128i sum = _mm_add_epi32(_mm_madd_epi16(x0, c0), _mm_madd_epi16(x1, c1));
        return _mm_srai_epi32(sum, shift);
    };
    // madd over (x, 0) pairs gives x * w exactly.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = half(_mm_unpacklo_epi16(s0, zero), _mm_unpacklo_epi16(s1, zero));
    const __m128i hi = half(_mm_unpackhi_epi16(s0, zero), _mm_unpackhi_epi16(s1, zero));
    return _mm_packs_epi32(lo, hi);
}

template <int Factor>
void interpGroup(short* out, std::ptrdiff_t samples, __m128i s0, __m128i s1)
{
    storeu(out, s0);
    if constexpr (Factor == 2) {
        storeu(out + samples, weightedShift(s0, s1, 1, 1, 1));
    } else {
        storeu(out + samples, weightedShift(s0, s1, 3, 1, 2));
        storeu(out + 2 * samples, weightedShift(s0, s1, 1, 1, 1));
        storeu(out + 3 * samples, weightedShift(s0, s1, 1, 3, 2));
    }
}

template <int Factor>
void interpRFHarm(short* out, const short* pairs, short* clipMarks, int count, int samples)
{
    const int pairCount = count / 2;
    if (pairCount < 1 || samples < 1)
        return;
    const std::ptrdiff_t n = samples;
    const int whole = samples - samples % 8;
    for (int p = 0; p < pairCount; ++p) {
        const short* a = pairs + std::ptrdiff_t(2 * p) * n;
        short* o = out + std::ptrdiff_t(Factor * p) * n;
        short* marks = clipMarks + std::ptrdiff_t(Factor * p) * n;
        for (int i = 0; i < whole; i += 8) {
            const __m128i a0 = loadu(a + i);
            const __m128i b0 = loadu(a + n + i);
            const __m128i s0 = _mm_adds_epi16(a0, b0);
            const __m128i s1 = _mm_adds_epi16(loadu(a + 2 * n + i), loadu(a + 3 * n + i));
            interpGroup<Factor>(o + i, n, s0, s1);
            storeu(marks + i, clipMarks8(a0, b0));
        }
        for (int i = whole; i < samples; ++i)
            interpScalar<Factor>(o + i, n, pairSumsAt(pairs, samples, p, i));
        if constexpr (Factor == 4) {
            for (int k = 1; k < 4; ++k)
                std::memcpy(marks + k * n, marks, std::size_t(samples) * sizeof(short));
        }
    }
}
} // namespace

void CVectormath::BlendTwoRF2D(const short* pairs, short* out, short* clipMarks, int pairCount,
                               int samples, int startSample, int endSample, int percent)
{
    if (pairCount < 1 || samples < 1)
        return;
    const Fade fade = makeFade(startSample, endSample, percent);
    const std::ptrdiff_t n = samples;
    const int groups = samples / 8;
    for (int p = 0; p < pairCount; ++p) {
        const short* a = pairs + std::ptrdiff_t(2 * p) * n;
        const short* b = a + n;
        short* o = out + std::ptrdiff_t(p) * n;
        short* marks = clipMarks + std::ptrdiff_t(p) * n;
        for (int g = 0; g < groups; ++g) {
            const __m128i va = loadu(a + 8 * g);
            const __m128i vb = loadu(b + 8 * g);
            storeu(marks + 8 * g, clipMarks8(va, vb));
            storeu(o + 8 * g, blendGroup(va, vb, g, fade));
        }
    }
}

void CVectormath::InterpRFHarm2(short* out, const short* pairs, short* clipMarks, int count,
                                int samples)
{
    interpRFHarm<2>(out, pairs, clipMarks, count, samples);
}

void CVectormath::InterpRFHarm4(short* out, const short* pairs, short* clipMarks, int count,
                                int samples)
{
    interpRFHarm<4>(out, pairs, clipMarks, count, samples);
}

void CVectormath::ApplyGain(const float* values, const float* gains, int* out, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(values + i + 16); // 64 bytes ahead
        prefetchNta(gains + i + 16);
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(values + i), _mm_loadu_ps(gains + i));
        storeu(out + i, _mm_cvtps_epi32(v)); // rounds to nearest, ties to even
    }
    // The leftovers truncate toward zero; out-of-range values give INT_MIN
    // like the groups do, instead of an undefined conversion.
    for (; i < count; ++i)
        out[i] = _mm_cvttss_si32(_mm_set_ss(values[i] * gains[i]));
}
