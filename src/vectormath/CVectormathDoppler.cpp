/*
 * Works on short ensembles of I/Q samples: turns them by a growing phase, correlates neighbours,
 * applies a square filter matrix, and takes bounded angles and a weighted sum. MixingClutter,
 * AutoCorrelateSSE and IIRPerformMatrix have SSE2 paths for 8, 10 and 12 samples and scalar code
 * for other counts. In the SSE2 paths 10 samples are handled as three groups of four, so the
 * sample arrays must have 12 accessible elements, and the two extra lanes are masked out. Scalar
 * and vector code add or approximate differently, so their results can differ slightly.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"
#include "vectormath/Sse2Reductions.h"

#include <cmath>

using namespace vectormath_detail;

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

// Truncation toward zero that is exact for every float: values of 2^23 and
// more are whole numbers already, and the 32-bit conversion would overflow.
__m128 truncPs(__m128 v)
{
    const __m128 absV = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    // The comparison is false for NaN as well, so NaN and large lanes return v itself and their
    // useless integer conversion is masked away. Small lanes lose their fraction: 2.7 gives 2 and
    // -2.7 gives -2.
    const __m128 small = _mm_cmplt_ps(absV, _mm_set1_ps(8388608.0f));
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    return _mm_or_ps(_mm_and_ps(small, t), _mm_andnot_ps(small, v));
}

__m128 absPs(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

// Two-stage parabolic sine, good to about 0.0011 on [-pi, pi]; the colour
// path calls it for every depth sample, where library trigonometry is too slow.
__m128 parabolicSin(__m128 theta)
{
    // The first stage is a parabola that is zero at -pi, 0 and pi; the second pulls it towards the
    // sine. For pi/6, y is 0.5556, refine is -0.2469 and the result is 0.5556 - 0.0556 = 0.5.
    // Outside [-pi, pi] the parabola runs away, so callers reduce the angle first.
    const __m128 y = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(1.2732395f), theta),
                                _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(-0.40528473f), theta), absPs(theta)));
    const __m128 refine = _mm_sub_ps(_mm_mul_ps(y, absPs(y)), y);
    return _mm_add_ps(y, _mm_mul_ps(_mm_set1_ps(0.225f), refine));
}

// Phase reduced to one turn and then into [-pi, pi].
__m128 wrapPhase(__m128 theta)
{
    const __m128 twoPi = _mm_set1_ps(kTwoPi);
    // Taking off the whole turns leaves at most about one turn of either sign, so a single
    // correction by twoPi is enough. 10 rad leaves 3.717, which is above pi and ends at -2.566.
    theta = _mm_sub_ps(theta, _mm_mul_ps(twoPi, truncPs(_mm_div_ps(theta, twoPi))));
    const __m128 above = _mm_cmpgt_ps(theta, _mm_set1_ps(kPi));
    const __m128 below = _mm_andnot_ps(above, _mm_cmplt_ps(theta, _mm_set1_ps(-kPi)));
    theta = _mm_sub_ps(theta, _mm_and_ps(above, twoPi));
    return _mm_add_ps(theta, _mm_and_ps(below, twoPi));
}

// Turns samples first to first + 3 by k * phaseStep, with k counted from the start of the
// ensemble. Lanes set in keepMask get their old value written back, but their memory is still read
// and stored.
void rotateGroup(float* re, float* im, int first, float phaseStep, __m128 keepMask)
{
    const __m128 k = _mm_setr_ps(float(first), float(first + 1), float(first + 2), float(first + 3));
    __m128 theta = wrapPhase(_mm_mul_ps(k, _mm_set1_ps(phaseStep)));
    // Zero times an infinite or NaN step is NaN, which would otherwise spoil sample 0.
    if (first == 0) // sample 0 never turns, whatever the step holds
        theta = _mm_and_ps(theta, _mm_castsi128_ps(_mm_setr_epi32(0, -1, -1, -1)));
    // The cosine is taken as sin(theta + pi/2). That sum can reach 1.5 pi, beyond what
    // parabolicSin accepts, so a turn comes off from pi up: 3 becomes 4.571, then -1.712.
    __m128 cosArg = _mm_add_ps(theta, _mm_set1_ps(kHalfPi));
    cosArg = _mm_sub_ps(cosArg, _mm_and_ps(_mm_cmpge_ps(cosArg, _mm_set1_ps(kPi)), _mm_set1_ps(kTwoPi)));
    const __m128 s = parabolicSin(theta);
    const __m128 c = parabolicSin(cosArg);
    const __m128 r = _mm_loadu_ps(re + first);
    const __m128 i = _mm_loadu_ps(im + first);
    const __m128 newR = _mm_sub_ps(_mm_mul_ps(c, r), _mm_mul_ps(s, i));
    const __m128 newI = _mm_add_ps(_mm_mul_ps(c, i), _mm_mul_ps(s, r));
    _mm_storeu_ps(re + first, _mm_or_ps(_mm_and_ps(keepMask, r), _mm_andnot_ps(keepMask, newR)));
    _mm_storeu_ps(im + first, _mm_or_ps(_mm_and_ps(keepMask, i), _mm_andnot_ps(keepMask, newI)));
}

void mixingClutterLibrary(int count, float* re, float* im, float phaseStep)
{
    for (int k = 0; k < count; ++k) {
        // The angle is worked out from k each time instead of by a running sum, so rounding does
        // not build up.
        const float theta = float(k) * phaseStep;
        const float c = float(std::cos(double(theta)));
        const float s = float(std::sin(double(theta)));
        const float r = re[k];
        const float i = im[k];
        re[k] = c * r - s * i;
        im[k] = c * i + s * r;
    }
}

// The three accumulators of the autocorrelation, four lanes each.
struct LagOneSums
{
    // Over neighbours k and k + 1, re gathers I*I' + Q*Q' and im gathers I*Q' - Q*I', so a steady
    // turn between samples shows as the angle of (re, im). power gathers I*I + Q*Q.
    __m128 re = _mm_setzero_ps();
    __m128 im = _mm_setzero_ps();
    __m128 power = _mm_setzero_ps();
};

// Next-sample vector: lanes 1..3 of v followed by lane 0 of the next group.
__m128 shiftedNext(__m128 v, __m128 next)
{
    // With v = 1 2 3 4 and next = 5 6 7 8, carry is 4 4 5 5 and the result is 2 3 4 5.
    const __m128 carry = _mm_shuffle_ps(v, next, _MM_SHUFFLE(0, 0, 3, 3)); // v3 v3 n0 n0
    return _mm_shuffle_ps(v, carry, _MM_SHUFFLE(2, 0, 2, 1));              // v1 v2 v3 n0
}

// Takes 8, 10 or 12 samples: i and q have four slots, for at most three groups and a zero one. The
// four output pointers must not be null, while autoCorrelateAny skips null ones.
void autoCorrelateFixed(int count, const float* inI, const float* inQ, float* variance,
                        float* powerDb, float* corrRe, float* corrIm)
{
    const int groups = (count + 3) / 4;
    __m128 i[4];
    __m128 q[4];
    for (int g = 0; g < groups; ++g) {
        i[g] = _mm_loadu_ps(inI + 4 * g);
        q[g] = _mm_loadu_ps(inQ + 4 * g);
    }
    // Left in, the padding would add to the power and pair with sample 9.
    if (count == 10) { // elements 10 and 11 are padding
        const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
        i[2] = _mm_and_ps(i[2], keep);
        q[2] = _mm_and_ps(q[2], keep);
    }
    // The zero group gives the last sample a zero partner, so it adds to the power but not to the
    // lag products.
    i[groups] = _mm_setzero_ps();
    q[groups] = _mm_setzero_ps();
    LagOneSums sums;
    for (int g = 0; g < groups; ++g) {
        const __m128 i1 = shiftedNext(i[g], i[g + 1]);
        const __m128 q1 = shiftedNext(q[g], q[g + 1]);
        sums.re = _mm_add_ps(sums.re, _mm_add_ps(_mm_mul_ps(i[g], i1), _mm_mul_ps(q[g], q1)));
        sums.im = _mm_add_ps(sums.im, _mm_sub_ps(_mm_mul_ps(i[g], q1), _mm_mul_ps(q[g], i1)));
        sums.power = _mm_add_ps(sums.power, _mm_add_ps(_mm_mul_ps(i[g], i[g]), _mm_mul_ps(q[g], q[g])));
    }
    const float re = laneSum(sums.re);
    const float im = laneSum(sums.im);
    const float r0 = laneSum(sums.power);
    // Turns the power sum into a mean per sample. Adding 1 before the logarithm puts silence at 0
    // dB, and a mean of 99 gives 20 dB. Variance is 1 - |R1| / R0, with silence set to 0 to avoid
    // dividing by zero.
    const float invCount = count == 8 ? 0.125f : (count == 10 ? 0.1f : 0.083333299f);
    *variance = r0 != 0.0f ? 1.0f - float(std::sqrt(double(re * re + im * im))) / r0 : 0.0f;
    *powerDb = 10.0f * float(std::log10(double(r0 * invCount + 1.0f)));
    *corrRe = re;
    *corrIm = im;
}

void autoCorrelateAny(int count, const float* inI, const float* inQ, float* variance,
                      float* powerDb, float* corrRe, float* corrIm)
{
    float re = 0.0f;
    float im = 0.0f;
    float r0 = 0.0f;
    // Here r0 covers the samples that start a pair; the last one's power is left out of variance
    // and added for powerDb below. For I = 1, 1 and Q = 0, 0, re and r0 are 1, variance is 0 and
    // the mean power is 1, or 3.01 dB.
    for (int k = 0; k + 1 < count; ++k) {
        re += inI[k] * inI[k + 1] + inQ[k] * inQ[k + 1];
        im += inI[k] * inQ[k + 1] - inQ[k] * inI[k + 1];
        r0 += inI[k] * inI[k] + inQ[k] * inQ[k];
    }
    if (variance)
        *variance = r0 != 0.0f ? 1.0f - float(std::sqrt(double(re * re + im * im))) / r0 : 0.0f;
    if (powerDb) {
        // An empty ensemble has no power: 0 dB rather than 0/0.
        float ratio = 0.0f;
        if (count >= 1) {
            const float all = r0 + (inI[count - 1] * inI[count - 1] + inQ[count - 1] * inQ[count - 1]);
            ratio = all / float(count);
        }
        *powerDb = 10.0f * float(std::log10(double(ratio + 1.0f)));
    }
    if (corrRe)
        *corrRe = re;
    if (corrIm)
        *corrIm = im;
}

// Row r of the matrix times the ensemble, lane l holding the products of
// columns l, l + 4 and l + 8 summed in that order.
template <int Count>
__m128 matrixRowTimes(const float* row, const __m128* in)
{
    constexpr int groups = (Count + 3) / 4;
    __m128 acc = _mm_mul_ps(_mm_loadu_ps(row), in[0]);
    for (int g = 1; g < groups; ++g) {
        // Row 9 of a 10-wide matrix ends at element 99: never read past it.
        const __m128 m = (Count == 10 && g == 2)
                             ? _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(row + 8)))
                             : _mm_loadu_ps(row + 4 * g);
        acc = _mm_add_ps(acc, _mm_mul_ps(m, in[g]));
    }
    return acc;
}

// laneSum of each of four vectors at once, one per lane, added in the same
// order ((0 + 1) + (2 + 3)) so that the sums do not change.
__m128 laneSumsOfFour(__m128 v[4])
{
    __m128 a = v[0];
    __m128 b = v[1];
    __m128 c = v[2];
    __m128 d = v[3];
    // After the transpose a holds lane 0 of the four inputs, b lane 1 and so on, so lane n of the
    // result is the sum for v[n].
    _MM_TRANSPOSE4_PS(a, b, c, d);
    return _mm_add_ps(_mm_add_ps(a, b), _mm_add_ps(c, d));
}

// The size is a template argument so that every loop unrolls.
template <int Count>
void iirFixed(const float* inI, const float* inQ, float* outI, float* outQ, const float* matrix)
{
    constexpr int groups = (Count + 3) / 4;
    __m128 i[groups];
    __m128 q[groups];
    for (int g = 0; g < groups; ++g) {
        i[g] = _mm_loadu_ps(inI + 4 * g);
        q[g] = _mm_loadu_ps(inQ + 4 * g);
    }
    if constexpr (Count == 10) {
        const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
        i[2] = _mm_and_ps(i[2], keep);
        q[2] = _mm_and_ps(q[2], keep);
    }
    // For 10 this is 8: a third block of four would use matrix rows 10 and 11, which do not exist,
    // and write two floats too many, so rows 8 and 9 go singly.
    constexpr int whole = Count / 4 * 4;
    for (int r = 0; r < whole; r += 4) {
        __m128 accI[4];
        __m128 accQ[4];
        for (int k = 0; k < 4; ++k) {
            const float* row = matrix + (r + k) * Count;
            accI[k] = matrixRowTimes<Count>(row, i);
            accQ[k] = matrixRowTimes<Count>(row, q);
        }
        _mm_storeu_ps(outI + r, laneSumsOfFour(accI));
        _mm_storeu_ps(outQ + r, laneSumsOfFour(accQ));
    }
    for (int r = whole; r < Count; ++r) {
        const float* row = matrix + r * Count;
        outI[r] = laneSum(matrixRowTimes<Count>(row, i));
        outQ[r] = laneSum(matrixRowTimes<Count>(row, q));
    }
}

// The arrays and masks of the fixed paths fit just these sizes, so a new size needs changes there
// too.
bool isFastEnsemble(int count)
{
    return count == 8 || count == 10 || count == 12;
}
} // namespace

void CVectormath::MixingClutter(int count, float* re, float* im, float phaseStep)
{
    if (!isFastEnsemble(count)) {
        mixingClutterLibrary(count, re, im, phaseStep);
        return;
    }
    const __m128 rotateAll = _mm_setzero_ps();
    for (int first = 0; first < count; first += 4) {
        const bool padded = count == 10 && first == 8;
        const __m128 keep = padded ? _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, -1)) : rotateAll;
        rotateGroup(re, im, first, phaseStep, keep);
    }
}

void CVectormath::AutoCorrelateSSE(int count, const float* inI, const float* inQ, float* variance,
                                   float* powerDb, float* corrRe, float* corrIm)
{
    if (isFastEnsemble(count))
        autoCorrelateFixed(count, inI, inQ, variance, powerDb, corrRe, corrIm);
    else
        autoCorrelateAny(count, inI, inQ, variance, powerDb, corrRe, corrIm);
}

void CVectormath::IIRPerformMatrix(int count, float* inI, float* inQ, float* outI, float* outQ,
                                   float* matrix)
{
    switch (count) {
    case 8:
        iirFixed<8>(inI, inQ, outI, outQ, matrix);
        return;
    case 10:
        iirFixed<10>(inI, inQ, outI, outQ, matrix);
        return;
    case 12:
        iirFixed<12>(inI, inQ, outI, outQ, matrix);
        return;
    default:
        break;
    }
    // Each row reads the whole input after earlier rows have been written, so here the outputs
    // must not overlap the inputs. The fixed sizes load their input first.
    for (int r = 0; r < count; ++r) {
        float sumI = 0.0f;
        float sumQ = 0.0f;
        for (int c = 0; c < count; ++c) {
            sumI += matrix[r * count + c] * inI[c];
            sumQ += matrix[r * count + c] * inQ[c];
        }
        outI[r] = sumI;
        outQ[r] = sumQ;
    }
}

// Handles exactly four angles; the count is ignored. A cubic in r, which runs from -1 to 1 in each
// half plane, is added to base to give the upper-half angle, and the sign bit is then set where y
// is negative. For y = x = -1, a is 1, r is 0 and theta goes from 2.356 to -2.356.
void CVectormath::ATan2Bound(int /*count*/, float* im, float* re, float bound, float* angle,
                             float* negAngle)
{
    const __m128 y = _mm_loadu_ps(im);
    const __m128 x = _mm_loadu_ps(re);
    // The small offset prevents 0/0 at the origin, where r becomes -1 and the angle about pi/2.
    const __m128 a = _mm_add_ps(absPs(y), _mm_set1_ps(1e-10f));
    const __m128 rightHalf = _mm_cmpge_ps(x, _mm_setzero_ps());
    const __m128 rRight = _mm_div_ps(_mm_sub_ps(x, a), _mm_add_ps(x, a));
    const __m128 rLeft = _mm_div_ps(_mm_add_ps(x, a), _mm_sub_ps(a, x));
    const __m128 r = _mm_or_ps(_mm_and_ps(rightHalf, rRight), _mm_andnot_ps(rightHalf, rLeft));
    const __m128 base = _mm_or_ps(_mm_and_ps(rightHalf, _mm_set1_ps(0.78539819f)),
                                  _mm_andnot_ps(rightHalf, _mm_set1_ps(2.3561945f)));
    const __m128 poly = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(r, r), _mm_set1_ps(0.1963f)), _mm_set1_ps(0.9817f));
    __m128 theta = _mm_add_ps(_mm_mul_ps(poly, r), base);
    const __m128 lowerHalf = _mm_cmplt_ps(y, _mm_setzero_ps());
    theta = _mm_xor_ps(theta, _mm_and_ps(lowerHalf, _mm_set1_ps(-0.0f)));
    // bound is a fraction of pi: 0.5 limits the angle to about -1.571 .. 1.571.
    const __m128 hi = _mm_set1_ps(bound * kPi);
    const __m128 lo = _mm_set1_ps(bound * -kPi);
    // Masks rather than min/max so that a NaN angle stays NaN and zeros keep
    // the bound's sign.
    const __m128 atLo = _mm_cmple_ps(theta, lo);
    const __m128 atHi = _mm_andnot_ps(atLo, _mm_cmpge_ps(theta, hi));
    __m128 clamped = _mm_or_ps(_mm_and_ps(atLo, lo), _mm_andnot_ps(atLo, theta));
    clamped = _mm_or_ps(_mm_and_ps(atHi, hi), _mm_andnot_ps(atHi, clamped));
    _mm_storeu_ps(angle, clamped);
    _mm_storeu_ps(negAngle, _mm_xor_ps(clamped, _mm_set1_ps(-0.0f)));
}

float CVectormath::ColorLowPass(const short* data, const float* taps, int count)
{
    __m128 acc = _mm_setzero_ps();
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m128i v = loadu(data + k);
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_cvtepi32_ps(widenLo16(v)), _mm_loadu_ps(taps + k)));
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_cvtepi32_ps(widenHi16(v)), _mm_loadu_ps(taps + k + 4)));
    }
    // The lanes are added together before the last count % 8 products join one by one; a count of
    // 0 gives 0.
    float sum = laneSum(acc);
    for (; k < count; ++k)
        sum += float(data[k]) * taps[k];
    return sum;
}
