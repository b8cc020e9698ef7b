/*
 * Filters rows of 16-bit I, Q and optional P samples with a decimating FIR and writes sqrt(I*I +
 * Q*Q), plus the signed P sum where P is given. Float taps go through detectFloat, the plain
 * reference, or detectFloatSimd, which first splits each row into decimation phases. 16-bit taps
 * go through detectSimd, whose step functions make whole groups of outputs and whose leftover loop
 * repeats the same wrapping arithmetic singly. The public methods just choose path, tap count and
 * decimation. Strides count elements, and the window of output k starts at sample k * decimation
 * of its row.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/EnvelopeFloatParts.h"
#include "vectormath/Sse2LineHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace vectormath_detail;

namespace
{
// ---- reference forms --------------------------------------------------------

// Float FIR over one window, products and partial sums rounded to single
// precision in tap order.
float firFloat(const short* in, const float* taps, int tapCount)
{
    float sum = 0.0f;
    for (int t = 0; t < tapCount; ++t)
        sum += static_cast<float>(in[t]) * taps[t];
    return sum;
}

// Reads (outSamples - 1) * decimation + tapCount samples of a row and writes outSamples floats;
// later elements of the row keep their content, unlike in detectSimd. Filtered values I = 3, Q = 4
// and P = 2 give 5 + 2 = 7. P keeps its sign, so an output can fall below zero.
void detectFloat(const short* inI, const short* inQ, const short* inP, float* out, const float* taps,
                 int lines, int inStride, int outStride, int outSamples, int tapCount, int decimation)
{
    for (int line = 0; line < lines; ++line) {
        const std::ptrdiff_t rowIn = std::ptrdiff_t(line) * inStride;
        float* row = out + std::ptrdiff_t(line) * outStride;
        for (int k = 0; k < outSamples; ++k) {
            const std::ptrdiff_t base = rowIn + std::ptrdiff_t(k) * decimation;
            const float sI = firFloat(inI + base, taps, tapCount);
            const float sQ = firFloat(inQ + base, taps, tapCount);
            float value = std::sqrt(sQ * sQ + sI * sI);
            if (inP)
                value += firFloat(inP + base, taps, tapCount);
            row[k] = value;
        }
    }
}

// ---- float SIMD form ----------------------------------------------------------
//
// Each lane computes one output with the reference's own operations in the
// reference's order (product rounded, then added, tap by tap), so the result
// is the same bit for bit at every decimation. A row is first split into its
// decimation phases as floats: output k's tap t then reads phase t % d at
// k + t / d, and four neighbouring outputs read four neighbouring floats.

// Whole groups of the first `count` samples split by SSE2 where the decimation
// allows (1, 2 and multiples of 4); the number of groups done.
int envelopeSplitGroups(const short* in, int count, int decimation, float* out, std::ptrdiff_t stride)
{
    // Counts whole groups, so the vector loads never run past a short last group, which the caller
    // splits in scalar code. Decimations such as 3 or 6 match no branch and return 0.
    const int groups = count / decimation;
    int m = 0;
    if (decimation == 1) {
        for (; m + 8 <= groups; m += 8) {
            const __m128i v = loadu(in + m);
            _mm_storeu_ps(out + m, _mm_cvtepi32_ps(widenLo16(v)));
            _mm_storeu_ps(out + m + 4, _mm_cvtepi32_ps(widenHi16(v)));
        }
    } else if (decimation == 2) {
        for (; m + 4 <= groups; m += 4) {
            const __m128i v = loadu(in + 2 * m);
            // Each 32-bit lane holds an even sample in its low half and the following odd one in
            // its high half. Shifting left and then right sign-extends the even one; the right
            // shift alone yields the odd one.
            _mm_storeu_ps(out + m, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16)));
            _mm_storeu_ps(out + stride + m, _mm_cvtepi32_ps(_mm_srai_epi32(v, 16)));
        }
    } else if (decimation % 4 == 0) {
        for (; m + 4 <= groups; m += 4)
            for (int g = 0; g < decimation; g += 4) {
                __m128 r[4];
                for (int j = 0; j < 4; ++j) {
                    // Loads just four samples of group m + j. After the transpose r[j] holds phase
                    // g + j of four neighbouring groups, ready to be stored as a run.
                    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + (m + j) * decimation + g));
                    r[j] = _mm_cvtepi32_ps(widenLo16(v));
                }
                _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
                for (int j = 0; j < 4; ++j)
                    _mm_storeu_ps(out + (g + j) * stride + m, r[j]);
            }
    }
    return m;
}

// The phases of the first `count` samples of `in`, in `store`.
EnvelopePhases envelopeSplitPhases(const short* in, int count, int decimation, std::vector<float>& store,
                                   std::size_t offset)
{
    // Slots per phase, rounded up. With count = 10 and decimation = 4 it is 3: phase 0 gets
    // samples 0, 4 and 8, while phase 2 gets 2 and 6 and its third slot keeps old content. The
    // four-lane blocks do not read such a slot, since it belongs to no output's window.
    const std::ptrdiff_t stride = (count + decimation - 1) / decimation;
    float* out = store.data() + offset;
    const int done = envelopeSplitGroups(in, count, decimation, out, stride);
    for (int p = 0; p < decimation; ++p) {
        float* phase = out + p * stride;
        // Starts at the first group the vector code left, or at the beginning when done is 0.
        for (int s = done * decimation + p, m = done; s < count; s += decimation, ++m)
            phase[m] = static_cast<float>(in[s]);
    }
    // The result points into store, so store must not be resized while the phases are in use.
    return {out, stride};
}

// Float sums of R*4 neighbouring outputs from k on, tap by tap in order, for
// C components at once (I and Q, and P): their independent chains of
// additions overlap.
template <int C, int R>
struct EnvelopeSums
{
    // Component c is 0 for I, 1 for Q and 2 for P; register r holds outputs k + 4r to k + 4r + 3.
    __m128 acc[C][R];

    EnvelopeSums(const EnvelopePhases* in, EnvelopeTapOffsets taps, int k)
    {
        for (int c = 0; c < C; ++c)
            for (int r = 0; r < R; ++r)
                acc[c][r] = _mm_setzero_ps();
        for (int t = 0; t < taps.count; ++t) {
            const __m128 tap = _mm_set1_ps(taps.taps[t]);
            for (int c = 0; c < C; ++c) {
                // offsets[t] is the place of tap t for output 0, and adding k moves it to output
                // k. With decimation 4, t = 6 and k = 3 the sample is 18, which is phase 2, slot 1
                // + 3 = 4.
                const float* x = in[c].data + taps.offsets[t] + k;
                for (int r = 0; r < R; ++r)
                    acc[c][r] = _mm_add_ps(acc[c][r], _mm_mul_ps(_mm_loadu_ps(x + 4 * r), tap));
            }
        }
    }
};

template <int C, int R>
void envelopeFloatBlock(const EnvelopePhases* phases, EnvelopeTapOffsets taps, int k, float* row)
{
    const EnvelopeSums<C, R> s(phases, taps, k);
    for (int r = 0; r < R; ++r) {
        const __m128 sI = s.acc[0][r], sQ = s.acc[1][r];
        __m128 value = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(sQ, sQ), _mm_mul_ps(sI, sI)));
        if constexpr (C == 3)
            value = _mm_add_ps(value, s.acc[2][r]);
        _mm_storeu_ps(row + k + 4 * r, value);
    }
}

bool envelopeHasAvx2()
{
    // A local static is set once even when several threads arrive together, so the processor is
    // queried a single time.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Eight lanes where `wide` (the processor has AVX2); four for what is left.
template <int C>
int envelopeFloatBlocks(const EnvelopePhases* phases, EnvelopeTapOffsets taps, int outSamples, float* row,
                        bool wide)
{
    // k is the first output still to be made. Without AVX2, 23 outputs take one block of 16 and
    // one of 4, and the caller computes the last 3.
    int k = wide ? envelopeFloatBlocksAvx2(phases, C, taps, outSamples, row) : 0;
    for (; k + 16 <= outSamples; k += 16)
        envelopeFloatBlock<C, 4>(phases, taps, k, row);
    for (; k + 4 <= outSamples; k += 4)
        envelopeFloatBlock<C, 1>(phases, taps, k, row);
    return k;
}

void detectFloatSimd(const short* inI, const short* inQ, const short* inP, float* out, const float* taps,
                     int lines, int inStride, int outStride, int outSamples, int tapCount, int decimation,
                     bool wide)
{
    if (lines < 1 || outSamples < 1)
        return;
    // The split divides by decimation and takes remainders by it, so such values go to the
    // reference loop instead.
    if (tapCount < 1 || decimation < 1) {
        detectFloat(inI, inQ, inP, out, taps, lines, inStride, outStride, outSamples, tapCount, decimation);
        return;
    }
    // Exactly the samples the reference reads of a row, no more.
    const int count = (outSamples - 1) * decimation + tapCount;
    // Room for one component: decimation phases of equal, rounded-up length.
    const std::size_t size = std::size_t(decimation) * std::size_t((count + decimation - 1) / decimation);
    // One store per thread, kept between frames: no allocation after the first.
    thread_local std::vector<float> store;
    thread_local std::vector<std::ptrdiff_t> offsets;
    if (store.size() < 3 * size)
        store.resize(3 * size);
    offsets.resize(std::size_t(tapCount));
    // Must equal the stride envelopeSplitPhases works out, or the offsets would land in the wrong
    // phase.
    const std::ptrdiff_t stride = std::ptrdiff_t(size) / decimation;
    for (int t = 0; t < tapCount; ++t)
        offsets[std::size_t(t)] = (t % decimation) * stride + t / decimation;
    const EnvelopeTapOffsets tapOffsets{taps, offsets.data(), tapCount};
    for (int line = 0; line < lines; ++line) {
        const std::ptrdiff_t rowIn = std::ptrdiff_t(line) * inStride;
        float* row = out + std::ptrdiff_t(line) * outStride;
        EnvelopePhases phases[3] = {envelopeSplitPhases(inI + rowIn, count, decimation, store, 0),
                                    envelopeSplitPhases(inQ + rowIn, count, decimation, store, size),
                                    {nullptr, 0}};
        if (inP)
            phases[2] = envelopeSplitPhases(inP + rowIn, count, decimation, store, 2 * size);
        int k = inP ? envelopeFloatBlocks<3>(phases, tapOffsets, outSamples, row, wide)
                    : envelopeFloatBlocks<2>(phases, tapOffsets, outSamples, row, wide);
        // At most three outputs remain; they are computed from the original shorts with the
        // reference's operations.
        for (; k < outSamples; ++k) {
            const std::ptrdiff_t base = rowIn + std::ptrdiff_t(k) * decimation;
            const float sI = firFloat(inI + base, taps, tapCount);
            const float sQ = firFloat(inQ + base, taps, tapCount);
            float value = std::sqrt(sQ * sQ + sI * sI);
            if (inP)
                value += firFloat(inP + base, taps, tapCount);
            row[k] = value;
        }
    }
}

// ---- SIMD forms -------------------------------------------------------------

enum class TapLayout { DoubledQuads, Flat };

// Q15 tap t of a table in the given layout.
int tapAt(const short* taps, TapLayout layout, int t)
{
    // A doubled table holds each four taps twice in eight slots: tap 5 is read at 8 * 1 + 1 = 9,
    // in the first copy.
    return layout == TapLayout::Flat ? taps[t] : taps[8 * (t / 4) + t % 4];
}

// Fixed-point FIR of one window: 32-bit sum that wraps modulo 2^32.
std::int32_t firFixed(const short* in, const short* taps, TapLayout layout, int tapCount)
{
    // Unsigned because signed overflow is undefined in C++; this sum wraps just as the 32-bit
    // vector additions do.
    std::uint32_t sum = 0;
    for (int t = 0; t < tapCount; ++t)
        sum += static_cast<std::uint32_t>(int(in[t]) * tapAt(taps, layout, t));
    return static_cast<std::int32_t>(sum);
}

float shiftedComponent(std::int32_t sum)
{
    // The shift rounds down before the conversion: 49152 gives 1 and -1 gives -1.
    return static_cast<float>(sum >> 15);
}

// The one-at-a-time path for outputs after the last whole step.
float envelopeOne(const short* inI, const short* inQ, const short* inP, const short* taps,
                  TapLayout layout, int tapCount)
{
    // Mirrors magnitude4 and addComponent operation by operation, so leftover outputs follow the
    // same rounding as those made by the steps. A change to one needs the same change in the
    // other.
    const float fI = shiftedComponent(firFixed(inI, taps, layout, tapCount));
    const float fQ = shiftedComponent(firFixed(inQ, taps, layout, tapCount));
    float value = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(fQ * fQ + fI * fI)));
    if (inP)
        value += shiftedComponent(firFixed(inP, taps, layout, tapCount));
    return value;
}

// Four wrapped 32-bit sums -> four envelope floats.
__m128 magnitude4(__m128i sumI, __m128i sumQ)
{
    const __m128 fI = _mm_cvtepi32_ps(_mm_srai_epi32(sumI, 15));
    const __m128 fQ = _mm_cvtepi32_ps(_mm_srai_epi32(sumQ, 15));
    return _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(fQ, fQ), _mm_mul_ps(fI, fI)));
}

__m128 addComponent(__m128 value, __m128i sumP)
{
    return _mm_add_ps(value, _mm_cvtepi32_ps(_mm_srai_epi32(sumP, 15)));
}

// Decimation 4, Q doubled-quad registers. One madd of 8 samples at
// base + 8p + 4q with quad q gives [two partials of output 2p, two of 2p+1].
template <int Q>
struct Dec4Taps
{
    // The table must be 16-byte aligned and hold 8 * Q shorts, 24 for 12 taps. Both copies of a
    // quad must be equal: the first serves even outputs, the second odd ones, and the leftover
    // path reads the first.
    __m128i reg[Q];
    explicit Dec4Taps(const short* taps)
    {
        for (int q = 0; q < Q; ++q)
            reg[q] = _mm_load_si128(reinterpret_cast<const __m128i*>(taps + 8 * q));
    }

    // Partial pairs of outputs 2p and 2p+1 (p = 0..3) of the step at `in`.
    __m128i pairSums(const short* in, int p) const
    {
        // Output 2p + 1 starts 4 samples after output 2p, so one load of 8 covers the same quad of
        // both windows. For p = 3 the last load ends at sample 4Q + 27, exactly where the window
        // of the step's eighth output ends.
        __m128i acc = _mm_setzero_si128();
        for (int q = 0; q < Q; ++q)
            acc = _mm_add_epi32(acc, _mm_madd_epi16(loadu(in + 8 * p + 4 * q), reg[q]));
        return acc;
    }

    // Wrapped sums of outputs 4h .. 4h+3 of the step (h = 0 or 1).
    __m128i sums4(const short* in, int h) const
    {
        // a holds two partials each for outputs 4h and 4h + 1, and b for 4h + 2 and 4h + 3. The
        // shuffles gather the first partials in even and the second ones in odd. The casts to
        // float change no bits.
        const __m128 a = _mm_castsi128_ps(pairSums(in, 2 * h));
        const __m128 b = _mm_castsi128_ps(pairSums(in, 2 * h + 1));
        const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_add_epi32(even, odd);
    }
};

// Horizontal sums of four vectors: [sum a0, sum a1, sum a2, sum a3].
__m128i horizontalSums4(__m128i a0, __m128i a1, __m128i a2, __m128i a3)
{
    // t0 holds a0[0]+a0[2], a1[0]+a1[2], a0[1]+a0[3], a1[1]+a1[3]; the last line adds its two
    // halves. Wrapping addition gives the same sum in any order.
    const __m128i t0 = _mm_add_epi32(_mm_unpacklo_epi32(a0, a1), _mm_unpackhi_epi32(a0, a1));
    const __m128i t1 = _mm_add_epi32(_mm_unpacklo_epi32(a2, a3), _mm_unpackhi_epi32(a2, a3));
    return _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1));
}

// Decimation 8, 32 flat taps in four registers.
struct Dec8Taps
{
    // Loaded from 32 taps in plain order, without doubling; the table must be 16-byte aligned.
    __m128i reg[4];
    explicit Dec8Taps(const short* taps)
    {
        for (int r = 0; r < 4; ++r)
            reg[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(taps + 8 * r));
    }

    __m128i windowPartials(const short* in) const
    {
        // Reduces a window of 32 samples to four partials; their sum is the filter output, left
        // for horizontalSums4 to finish.
        __m128i acc = _mm_madd_epi16(loadu(in), reg[0]);
        for (int r = 1; r < 4; ++r)
            acc = _mm_add_epi32(acc, _mm_madd_epi16(loadu(in + 8 * r), reg[r]));
        return acc;
    }

    // Wrapped sums of the four outputs whose windows start at in, in+8, ...
    __m128i sums4(const short* in) const
    {
        // The windows overlap, 32 long and 8 apart, so one call reads 56 samples.
        return horizontalSums4(windowPartials(in), windowPartials(in + 8), windowPartials(in + 16),
                               windowPartials(in + 24));
    }
};

struct RowInputs
{
    const short* i;
    const short* q;
    const short* p; // null in the plain forms
};

template <int Q>
int dec4Steps(const Dec4Taps<Q>& taps, RowInputs in, float* row, int outSamples)
{
    int k = 0;
    // A step starts only with eight outputs left to make, which keeps its reads within the windows
    // of this row's outputs.
    for (; k + 8 <= outSamples; k += 8) {
        const std::ptrdiff_t base = std::ptrdiff_t(k) * 4;
        for (int h = 0; h < 2; ++h) {
            __m128 value = magnitude4(taps.sums4(in.i + base, h), taps.sums4(in.q + base, h));
            if (in.p)
                value = addComponent(value, taps.sums4(in.p + base, h));
            _mm_storeu_ps(row + k + 4 * h, value);
        }
    }
    return k;
}

int dec8Steps(const Dec8Taps& taps, RowInputs in, float* row, int outSamples)
{
    int k = 0;
    // Four outputs per step here; up to three are left for envelopeOne.
    for (; k + 4 <= outSamples; k += 4) {
        const std::ptrdiff_t base = std::ptrdiff_t(k) * 8;
        __m128 value = magnitude4(taps.sums4(in.i + base), taps.sums4(in.q + base));
        if (in.p)
            value = addComponent(value, taps.sums4(in.p + base));
        _mm_storeu_ps(row + k, value);
    }
    return k;
}

struct SimdGeometry
{
    int lines;
    int inStride;
    int outStride;
    int outSamples;
};

// Runs the steps of each row, then the leftover outputs one at a time, then
// clears the row's tail up to outStride.
template <int Decimation, int TapCount, typename Steps>
void detectSimd(RowInputs in, float* out, const short* taps, SimdGeometry g, Steps steps)
{
    // Has to agree with the register type behind steps, because the leftover loop reads the same
    // table through tapAt.
    constexpr TapLayout layout = Decimation == 8 ? TapLayout::Flat : TapLayout::DoubledQuads;
    for (int line = 0; line < g.lines; ++line) {
        const std::ptrdiff_t rowIn = std::ptrdiff_t(line) * g.inStride;
        // Null has to stay null: with rowIn added it would pass the later tests for P.
        const RowInputs row{in.i + rowIn, in.q + rowIn, in.p ? in.p + rowIn : nullptr};
        float* rowOut = out + std::ptrdiff_t(line) * g.outStride;
        // steps returns how many outputs it made. Of 21 outputs at decimation 4 it makes 16, and
        // the loop below makes 5.
        int k = steps(row, rowOut, g.outSamples);
        for (; k < g.outSamples; ++k) {
            const std::ptrdiff_t base = std::ptrdiff_t(k) * Decimation;
            rowOut[k] = envelopeOne(row.i + base, row.q + base, row.p ? row.p + base : nullptr, taps,
                                    layout, TapCount);
        }
        // Leaves no old content between the outputs and the next row; does nothing when outStride
        // is not larger than outSamples.
        for (k = g.outSamples; k < g.outStride; ++k)
            rowOut[k] = 0.0f;
    }
}

template <int TapCount>
void detectDec4(RowInputs in, float* out, const short* taps, SimdGeometry g)
{
    // Returns before the registers are loaded, so the tap table is not touched when there are no
    // lines.
    if (g.lines < 1)
        return;
    const Dec4Taps<TapCount / 4> regs(taps);
    detectSimd<4, TapCount>(in, out, taps, g, [&regs](RowInputs row, float* rowOut, int n) {
        return dec4Steps(regs, row, rowOut, n);
    });
}

void detectDec8(RowInputs in, float* out, const short* taps, SimdGeometry g)
{
    if (g.lines < 1)
        return;
    const Dec8Taps regs(taps);
    detectSimd<8, 32>(in, out, taps, g, [&regs](RowInputs row, float* rowOut, int n) {
        return dec8Steps(regs, row, rowOut, n);
    });
}
} // namespace

void CVectormath::EnvelopDetectGen(const short* inI, const short* inQ, float* out, const float* taps,
                                   int lines, int inStride, int outStride, int outSamples,
                                   int tapCount, int decimation)
{
    detectFloat(inI, inQ, nullptr, out, taps, lines, inStride, outStride, outSamples, tapCount,
                decimation);
}

void CVectormath::EnvelopDetectGenPI(const short* inI, const short* inQ, const short* inP,
                                     float* out, const float* taps, int lines, int inStride,
                                     int outStride, int outSamples, int tapCount, int decimation)
{
    detectFloat(inI, inQ, inP, out, taps, lines, inStride, outStride, outSamples, tapCount,
                decimation);
}

// Does the same work as EnvelopDetectGenPI, with the same arguments.
void CVectormath::EvelopDetectHarmGen(const short* inI, const short* inQ, const short* inP,
                                      float* out, const float* taps, int lines, int inStride,
                                      int outStride, int outSamples, int tapCount, int decimation)
{
    detectFloat(inI, inQ, inP, out, taps, lines, inStride, outStride, outSamples, tapCount,
                decimation);
}

void CVectormath::EnvelopDetectGenVec(const short* inI, const short* inQ, float* out, const float* taps,
                                      int lines, int inStride, int outStride, int outSamples,
                                      int tapCount, int decimation)
{
    detectFloatSimd(inI, inQ, nullptr, out, taps, lines, inStride, outStride, outSamples, tapCount,
                    decimation, envelopeHasAvx2());
}

void CVectormath::EnvelopDetectGenVecPI(const short* inI, const short* inQ, const short* inP,
                                        float* out, const float* taps, int lines, int inStride,
                                        int outStride, int outSamples, int tapCount, int decimation)
{
    detectFloatSimd(inI, inQ, inP, out, taps, lines, inStride, outStride, outSamples, tapCount,
                    decimation, envelopeHasAvx2());
}

// Stays with the four-lane blocks even where the processor has AVX2. A null inP leaves P out.
void CVectormath::EnvelopDetectGenVecSSE2(const short* inI, const short* inQ, const short* inP,
                                          float* out, const float* taps, int lines, int inStride,
                                          int outStride, int outSamples, int tapCount, int decimation)
{
    detectFloatSimd(inI, inQ, inP, out, taps, lines, inStride, outStride, outSamples, tapCount,
                    decimation, false);
}

// The two unnamed ints are ignored: 12 taps and decimation 4 are built in. taps holds 24 shorts,
// each quad doubled, 16-byte aligned.
void CVectormath::EnvelopDetectGenSSE4(const short* inI, const short* inQ, float* out,
                                       const short* taps, int lines, int inStride, int outStride,
                                       int outSamples, int, int)
{
    detectDec4<12>({inI, inQ, nullptr}, out, taps, {lines, inStride, outStride, outSamples});
}

// 16 taps at decimation 4, given as 32 doubled shorts; the last two ints are ignored.
void CVectormath::EnvelopDetectGenSSED4F4(const short* inI, const short* inQ, float* out,
                                          const short* taps, int lines, int inStride, int outStride,
                                          int outSamples, int, int)
{
    detectDec4<16>({inI, inQ, nullptr}, out, taps, {lines, inStride, outStride, outSamples});
}

// 32 taps at decimation 4, given as 64 doubled shorts; the last two ints are ignored.
void CVectormath::EnvelopDetectGenSSED4F8(const short* inI, const short* inQ, float* out,
                                          const short* taps, int lines, int inStride, int outStride,
                                          int outSamples, int, int)
{
    detectDec4<32>({inI, inQ, nullptr}, out, taps, {lines, inStride, outStride, outSamples});
}

// 32 taps at decimation 8 in plain order, so a doubled table made for EnvelopDetectGenSSED4F8 does
// not fit here.
void CVectormath::EnvelopDetectGenSSED8F4(const short* inI, const short* inQ, float* out,
                                          const short* taps, int lines, int inStride, int outStride,
                                          int outSamples, int, int)
{
    detectDec8({inI, inQ, nullptr}, out, taps, {lines, inStride, outStride, outSamples});
}

// Uses the table layout of EnvelopDetectGenSSE4 for all three inputs; a null inP gives that
// method's result.
void CVectormath::EnvelopDetectGenSSE4PI(const short* inI, const short* inQ, const short* inP,
                                         float* out, const short* taps, int lines, int inStride,
                                         int outStride, int outSamples, int, int)
{
    detectDec4<12>({inI, inQ, inP}, out, taps, {lines, inStride, outStride, outSamples});
}

void CVectormath::EnvelopDetectGenSSED4F4PI(const short* inI, const short* inQ, const short* inP,
                                            float* out, const short* taps, int lines, int inStride,
                                            int outStride, int outSamples, int, int)
{
    detectDec4<16>({inI, inQ, inP}, out, taps, {lines, inStride, outStride, outSamples});
}

void CVectormath::EnvelopDetectGenSSED4F8PI(const short* inI, const short* inQ, const short* inP,
                                            float* out, const short* taps, int lines, int inStride,
                                            int outStride, int outSamples, int, int)
{
    detectDec4<32>({inI, inQ, inP}, out, taps, {lines, inStride, outStride, outSamples});
}

void CVectormath::EnvelopDetectGenSSED8F4PI(const short* inI, const short* inQ, const short* inP,
                                            float* out, const short* taps, int lines, int inStride,
                                            int outStride, int outSamples, int, int)
{
    detectDec8({inI, inQ, inP}, out, taps, {lines, inStride, outStride, outSamples});
}

// Same work as EnvelopDetectGenSSE4, without the two ignored ints.
void CVectormath::EvelopDetectDec4(const short* inI, const short* inQ, float* out, const short* taps,
                                   int lines, int inStride, int outStride, int outSamples)
{
    detectDec4<12>({inI, inQ, nullptr}, out, taps, {lines, inStride, outStride, outSamples});
}

// Same work as EnvelopDetectGenSSE4PI, with 12 doubled taps for I, Q and P alike.
void CVectormath::EvelopDetectHarmDec4(const short* inI, const short* inQ, const short* inP,
                                       float* out, const short* taps, int lines, int inStride,
                                       int outStride, int outSamples)
{
    detectDec4<12>({inI, inQ, inP}, out, taps, {lines, inStride, outStride, outSamples});
}
