// The adaptive weighting (structure tensor from the four directional
// amplitudes), the reconstruction of the detail and the output blends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <emmintrin.h>

#include "adaptfilt/ASRFilter.h"
#include "adaptfilt/ASRWeightKernels.h"
#include "adaptfilt/ASRWideKernels.h"

namespace {

// Takes 64 bits so that a caller can pass a weighted product or sum that no longer fits 32 bits.
// The excess is clamped, so 40000 becomes 32767 instead of wrapping to a negative value.
int16_t saturate16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

// Round to nearest, ties to even, then saturate; NaN gives 0.
int16_t roundSaturate(float v)
{
    // The clamp's comparisons are all false for NaN and would let it through to the integer cast,
    // where the result is undefined.
    if (std::isnan(v))
        return 0;
    // nearbyint follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to 4.
    // Clamping comes before the cast because an out-of-range float has no defined 16-bit value.
    return static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f));
}

// Wraps modulo 65536 on purpose: the vector loops subtract with _mm_sub_epi16, and the scalar code
// has to give the same numbers. For instance 30000 - (-10000) = 40000 comes out as -25536.
int16_t diff16(int a, int b) { return static_cast<int16_t>(a - b); }

uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Sixteen output bytes at a time from two groups of eight 16-bit results,
// saturated to 0..255; a row's last group may run into the stride's slack.
template <typename F>
void forEachSixteen(unsigned rows, unsigned columns, std::size_t stride, std::size_t outStride,
                    unsigned char* out, F eight)
{
    for (unsigned y = 0; y < rows; ++y) {
        unsigned char* o = out + y * outStride;
        // Both strides must cover the column count rounded up to 16: with 20 columns the second
        // step reads work pixels 16 to 31 and writes the same range of output bytes.
        for (unsigned x = 0; x < columns; x += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x),
                             _mm_packus_epi16(eight(y * stride + x), eight(y * stride + x + 8)));
    }
}

// out(y, x) = byte(i) for every pixel, i its index in the work images.
template <typename F>
void forEachPixel(unsigned rows, unsigned columns, std::size_t stride, std::size_t outStride,
                  unsigned char* out, F byte)
{
    // Unlike forEachSixteen this stops exactly at the last column, so it touches no slack. The
    // blends use it where their multiplier does not fit the vector code.
    for (unsigned y = 0; y < rows; ++y) {
        unsigned char* o = out + y * outStride;
        for (unsigned x = 0; x < columns; ++x)
            o[x] = byte(y * stride + x);
    }
}

}  // namespace

ASRFilter::WeightingInputs ASRFilter::weightingInputs(Level lv, int16_t* t0, int16_t* t45,
                                                      int16_t* t90, int16_t* t135, float* jxx,
                                                      float* jxy, float* jyy, float* lambda1,
                                                      float* lambda2, float* mask)
{
    // The values are matched to the members by position, so a change to the member order of
    // WeightingInputs has to be repeated here. Options start out off (null pointers, false flags,
    // zero), and callers switch on what they need afterwards.
    return WeightingInputs{lv,      {t0, t45, t90, t135}, jxx,     jxy,   jyy,   lambda1,
                           lambda2, mask,                 nullptr, nullptr, false, false,
                           false,   0.0f};
}

void ASRFilter::setThreshold(WeightingInputs& in, int s6, int s7, int s8, int s10)
{
    // A nonzero s8 takes precedence: theta then comes from s10, otherwise from s7. Both are
    // percentages, so 25 becomes 0.25. Theta is filled in even when the threshold flag ends up
    // false.
    in.threshold = s6 != 0 || s8 != 0;
    in.theta = static_cast<float>(s8 != 0 ? s10 : s7) / 100.0f;
}

// Four pixels per vector. Groups that overhang a row's end compute into the
// stride's slack; a lane mask keeps them out of the statistics.
void ASRFilter::adaptiveWeights(const WeightingInputs& in) const
{
    const Level lv = in.lv;
    const std::size_t s = m_stride;
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 quarter = _mm_set1_ps(0.25f);
    const __m128 threeQuarters = _mm_set1_ps(0.75f);
    const __m128 four = _mm_set1_ps(4.0f);
    const __m128 tiny = _mm_set1_ps(1e-6f);
    auto load4 = [](const int16_t* p) {
        // Pairing each 16-bit value with itself puts it in the upper half of a 32-bit lane, and
        // the arithmetic shift by 16 brings it down with its sign. SSE2 has no direct
        // sign-extending load.
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
    };
    auto measureOf = [&](__m128 l1, __m128 l2) {
        // The strength of a pixel is either the larger eigenvalue alone or, with fullNorm, the
        // length of the vector (l1, l2). Pass 2 recomputes the same quantity, so the two formulas
        // have to change together.
        return in.fullNorm ? _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(l2, l2), _mm_mul_ps(l1, l1))) : l1;
    };
    auto tensorS = [&](__m128 jxx, __m128 jxy, __m128 jyy) {
        const __m128 d = _mm_sub_ps(jxx, jyy);
        // For a symmetric 2 x 2 matrix this root is the difference between its eigenvalues. It is
        // never negative, which is why l1 below is the larger one.
        return _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(four, jxy), jxy), _mm_mul_ps(d, d)));
    };
    const __m128i laneIndex = _mm_set_epi32(3, 2, 1, 0);
    static constexpr unsigned char kLaneCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

    // Pass 1: tensor, eigenvalues, validity; count and sum of the measure.
    std::size_t count = 0;
    double sum = 0.0;
    for (unsigned y = 0; y < lv.h; ++y) {
        // Each row is summed in single precision and then added to a double, so rounding error
        // does not build up over the whole image.
        __m128 rowSum = _mm_setzero_ps();
        for (unsigned x = 0; x < lv.w; x += 4) {
            const std::size_t i = y * s + x;
            const __m128 t0 = load4(in.t[0] + i);
            const __m128 t45 = load4(in.t[1] + i);
            const __m128 t90 = load4(in.t[2] + i);
            const __m128 t135 = load4(in.t[3] + i);
            const __m128 diag = _mm_add_ps(t135, t45);
            // The diagonal amplitudes give the mixed term and also contribute to both axis terms.
            // With t0 = 100, t45 = t135 = 50 and t90 = 0, diag is 100, so jxy = 0, jxx = 25 + 75 =
            // 100 and jyy = 0. The root is then 100, giving l1 = 100 and l2 = 0, a purely
            // one-directional structure.
            const __m128 jxy = _mm_mul_ps(_mm_sub_ps(t45, t135), half);
            const __m128 jxx = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(diag, t90), quarter), _mm_mul_ps(threeQuarters, t0));
            const __m128 jyy = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(diag, t0), quarter), _mm_mul_ps(threeQuarters, t90));
            const __m128 ts = tensorS(jxx, jxy, jyy);
            const __m128 trace = _mm_add_ps(jxx, jyy);
            const __m128 l1 = _mm_mul_ps(_mm_add_ps(trace, ts), half);
            const __m128 l2 = _mm_mul_ps(_mm_sub_ps(trace, ts), half);
            // Compares the column number of each lane with the width. For a width of 10 the group
            // at x = 8 keeps lanes 8 and 9 and drops 10 and 11.
            const __m128 inRow = _mm_castsi128_ps(
                _mm_cmplt_epi32(_mm_add_epi32(laneIndex, _mm_set1_epi32(static_cast<int>(x))),
                                _mm_set1_epi32(static_cast<int>(lv.w))));
            // A pixel counts only if l1 lies above 1e-6 and at most at 10000. A NaN fails both
            // comparisons and is left out as well.
            const __m128 valid = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(l1, tiny),
                                                       _mm_cmple_ps(l1, _mm_set1_ps(10000.0f))), inRow);
            // Rejected pixels get exactly 0 in lambda1, and pass 2 relies on this to recognise
            // them.
            const __m128 l1s = _mm_and_ps(valid, l1);
            // The smaller eigenvalue has its own cut-off, which also turns negative values into 0.
            // It does not depend on the valid mask.
            const __m128 l2s = _mm_and_ps(_mm_cmpgt_ps(l2, tiny), l2);
            _mm_storeu_ps(in.jxx + i, jxx);
            _mm_storeu_ps(in.jxy + i, jxy);
            _mm_storeu_ps(in.jyy + i, jyy);
            _mm_storeu_ps(in.lambda1 + i, l1s);
            _mm_storeu_ps(in.lambda2 + i, l2s);
            _mm_storeu_ps(in.mask + i, valid);
            const __m128 m = measureOf(l1s, l2s);
            // The measure plane is optional; a null pointer skips only the store, while the
            // statistics still use m.
            if (in.measure)
                _mm_storeu_ps(in.measure + i, m);
            // The sign bits of the four lanes form an index from 0 to 15, so the table lookup adds
            // the number of valid lanes without a branch.
            count += static_cast<std::size_t>(kLaneCount[_mm_movemask_ps(valid)]);
            rowSum = _mm_add_ps(rowSum, _mm_and_ps(in.fullNorm ? inRow : valid, m));
        }
        // _mm_store_ps requires a 16-byte aligned address.
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, rowSum);
        sum += static_cast<double>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
    }

    // Pass 2: normaliser from the statistics of the valid pixels.
    float z = 10.0f;
    // The variance divides by n - 1, so at least two valid pixels are needed; with fewer, z keeps
    // its default of 10.
    if (count > 1) {
        const double n = static_cast<double>(count);
        const double mu = sum / n;
        double v = 0.0;
        for (unsigned y = 0; y < lv.h; ++y) {
            for (unsigned x = 0; x < lv.w; ++x) {
                const std::size_t i = y * s + x;
                const float l1 = in.lambda1[i];
                // The exact comparison with zero works because pass 1 clears rejected pixels by
                // masking, and an accepted l1 is above 1e-6.
                if (l1 == 0.0f)
                    continue;
                const float l2 = in.lambda2[i];
                const double d = (in.fullNorm ? std::sqrt(l2 * l2 + l1 * l1) : l1) - mu;
                v += d * d;
            }
        }
        // Adding n to the squared deviations keeps sigma above 1, even when all measures are
        // equal. For two pixels measuring 10 and 14, mu = 12 and v = 8, so sigma = sqrt(10 / 1) =
        // 3.16 and z = 3 * 3.16 + 12, about 21.5.
        const double sigma = std::sqrt((v + n) / (n - 1.0));
        z = static_cast<float>(3.0 * sigma + mu);
        if (z < 1e-6f)
            z = 1.0f;
    }

    // Pass 3: the four directional weights, in units of 1/512.
    const ASRWeightPass pass{in.lambda1,     in.lambda2,        in.jxx,
                             in.jxy,         in.jyy,            in.lq,
                             {in.t[0], in.t[1], in.t[2], in.t[3]},
                             s,              lv.h,              z,
                             m_anisotropyBalance, m_lineStrength, m_smoothLevel,
                             m_contrastOffset, m_sigmaMM,       m_sigmaMP,
                             in.theta,       in.noiseModel,     in.threshold,
                             in.fullNorm};
    // Without a wide kernel object the four-lane kernel runs, and its column count is rounded up
    // to a multiple of four: 10 columns become 12, the last two in the stride's slack.
    if (m_wide)
        m_wide->weightPass(pass, lv.w);
    else
        asr_simd::weightColumns<asr_simd::Floats4<0>>(pass, 0, (lv.w + 3) & ~3u);
}

// Weights on the level from structureLevelClassic(), with the threshold taken from the four
// settings. No measure is stored, lq stays null, and the result is true unconditionally.
bool ASRFilter::rvz_ASRFormCalc_short_SSE(int16_t* t0, int16_t* t45, int16_t* t90, int16_t* t135,
                                          float* jxx, float* jxy, float* jyy, float* lambda1,
                                          float* lambda2, float* mask, int s6, int s7, int s8,
                                          int s10)
{
    WeightingInputs in = weightingInputs(structureLevelClassic(), t0, t45, t90, t135, jxx, jxy,
                                         jyy, lambda1, lambda2, mask);
    setThreshold(in, s6, s7, s8, s10);
    adaptiveWeights(in);
    return true;
}

// Differs from rvz_ASRFormCalc_short_SSE only in working on structureLevel().
bool ASRFilter::rvz_ASRFormCalc_new_short_SSE(int16_t* t0, int16_t* t45, int16_t* t90,
                                              int16_t* t135, float* jxx, float* jxy, float* jyy,
                                              float* lambda1, float* lambda2, float* mask, int s6,
                                              int s7, int s8, int s10)
{
    WeightingInputs in = weightingInputs(structureLevel(), t0, t45, t90, t135, jxx, jxy, jyy,
                                         lambda1, lambda2, mask);
    setThreshold(in, s6, s7, s8, s10);
    adaptiveWeights(in);
    return true;
}

// Expects four planes in t, ordered 0, 45, 90, 135, and six in j, ordered jxx, jxy, jyy, lambda1,
// lambda2, mask. setThreshold is not called on this path, so the threshold stays off and theta is
// 0. measure may be null.
void ASRFilter::weightsWithOptions(Level lv, int16_t* const* t, float* const* j, float* measure,
                                   const int16_t* lq, bool noiseModel, bool fullNorm) const
{
    WeightingInputs in = weightingInputs(lv, t[0], t[1], t[2], t[3], j[0], j[1], j[2], j[3], j[4], j[5]);
    in.measure = measure;
    in.lq = lq;
    in.noiseModel = noiseModel;
    in.fullNorm = fullNorm;
    adaptiveWeights(in);
}

// The four unnamed integers are ignored; they only keep the parameter positions in line with the
// variants that do set a threshold.
bool ASRFilter::new_rvz_ASRFormCalc_new_short_SSE(int16_t* t0, int16_t* t45, int16_t* t90,
                                                  int16_t* t135, float* jxx, float* jxy,
                                                  float* jyy, float* lambda1, float* lambda2,
                                                  float* mask, int, int, int, int, float* measure,
                                                  const int16_t* lq, bool noiseModel, bool fullNorm)
{
    int16_t* const t[4] = {t0, t45, t90, t135};
    float* const j[6] = {jxx, jxy, jyy, lambda1, lambda2, mask};
    weightsWithOptions(structureLevel(), t, j, measure, lq, noiseModel, fullNorm);
    return true;
}

// Same as new_rvz_ASRFormCalc_new_short_SSE, but on the level from structureLevelClassic().
bool ASRFilter::new_rvz_ASRFormCalc_short_SSE(int16_t* t0, int16_t* t45, int16_t* t90,
                                              int16_t* t135, float* jxx, float* jxy, float* jyy,
                                              float* lambda1, float* lambda2, float* mask, int,
                                              int, int, int, float* measure, const int16_t* lq,
                                              bool noiseModel, bool fullNorm)
{
    int16_t* const t[4] = {t0, t45, t90, t135};
    float* const j[6] = {jxx, jxy, jyy, lambda1, lambda2, mask};
    weightsWithOptions(structureLevelClassic(), t, j, measure, lq, noiseModel, fullNorm);
    return true;
}

// ---- Reconstruction ---------------------------------------------------------

namespace {

// C90 (D - P0) + C135 (D - P45) + C0 P0 + C45 P45, D = R - Lp, the
// differences in 16 bits, the sum kept to 32 bits.
int32_t detailSum(int r, int lp, int p0, int p45, const int16_t* const* c, std::size_t ci)
{
    // Example with all four weights at 128: r = 110, lp = 100, p0 = 4 and p45 = 2 give d = 10 and
    // 128 * (6 + 8 + 4 + 2) = 2560, which is a detail of 5 once divided by 512.
    const int16_t d = diff16(r, lp);
    const int64_t v = int64_t{c[2][ci]} * diff16(d, p0) + int64_t{c[3][ci]} * diff16(d, p45) +
                      int64_t{c[0][ci]} * p0 + int64_t{c[1][ci]} * p45;
    // Summed in 64 bits to avoid signed overflow, then cut to the low 32 bits, as a 32-bit vector
    // addition would wrap.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace

// Eight pixels at a time; the weights of structure column j serve the image
// columns 2j and 2j + 1. Groups overhanging the level's last column write
// into the row stride's slack.
void ASRFilter::reconstructNew(Level lv, Level, const int16_t* r1, const int16_t* lp,
                               const int16_t* p0, const int16_t* p45, const int16_t* const* c,
                               int contrast, int16_t* out) const
{
    const std::size_t s = m_stride;
    // A contrast of 20 is neutral and 30 amplifies by 1.5. The factor is applied to negative
    // detail only.
    const __m128 contrastFactor = _mm_set1_ps(static_cast<float>(contrast) / 20.0f);
    const __m128 scale = _mm_set1_ps(1.0f / 512.0f);
    // _mm_set_epi32 lists the highest lane first, so this selects lanes 1 and 3. They are odd
    // image columns because every group of four starts at an even x.
    const __m128 oddColumns = _mm_castsi128_ps(_mm_set_epi32(-1, 0, -1, 0));
    auto widen = [](__m128i lanes) { return _mm_srai_epi32(_mm_unpacklo_epi16(lanes, lanes), 16); };
    // Keeps the low 16 bits with their sign, so an overflowing value wraps instead of saturating.
    auto keep16 = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
    auto pixels = [&](__m128i v, __m128i lp32, bool oddRow) {
        __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(v), scale);
        if (oddRow) {
            // The bottom-right pixel of each 2 x 2 block: (v + 256) / 512
            // truncated toward zero, kept to 16 bits.
            __m128i q = _mm_add_epi32(v, _mm_set1_epi32(256));
            // An arithmetic shift rounds down; adding 511 to negative values first makes it
            // truncate toward zero. For v = -1000, q is -744, then -233, and the shift gives -1
            // rather than -2.
            q = _mm_add_epi32(q, _mm_and_si128(_mm_srai_epi32(q, 31), _mm_set1_epi32(511)));
            const __m128 corner = _mm_cvtepi32_ps(keep16(_mm_srai_epi32(q, 9)));
            t = _mm_or_ps(_mm_and_ps(oddColumns, corner), _mm_andnot_ps(oddColumns, t));
        }
        const __m128 negative = _mm_cmplt_ps(t, _mm_setzero_ps());
        // Both versions are computed and merged by mask, as SSE2 has no blend instruction.
        t = _mm_or_ps(_mm_and_ps(negative, _mm_mul_ps(t, contrastFactor)), _mm_andnot_ps(negative, t));
        // Truncation happens after the low-pass value is added, so the fraction of the detail
        // matters: 100 with a detail of -0.5 gives 99.5 and is stored as 99.
        return keep16(_mm_cvttps_epi32(_mm_add_ps(_mm_cvtepi32_ps(lp32), t)));
    };
    for (unsigned y = 0; y < lv.h; ++y) {
        // Image rows 2k and 2k + 1 share structure row k. The weight planes use the same stride as
        // the image planes.
        const std::size_t cRow = (y / 2) * s;
        const bool oddRow = (y & 1u) != 0;
        for (unsigned x = 0; x < lv.w; x += 8) {
            const std::size_t i = y * s + x;
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lp + i));
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p45 + i));
            const __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i)), l);
            __m128i w[4];
            for (int k = 0; k < 4; ++k) {
                // Loads four weights and doubles each one, so the group at x = 8 uses structure
                // columns 4 to 7, each for two neighbouring pixels.
                const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c[k] + cRow + x / 2));
                w[k] = _mm_unpacklo_epi16(four, four);
            }
            const __m128i da = _mm_sub_epi16(d, a);
            const __m128i db = _mm_sub_epi16(d, b);
            // Each madd multiplies two interleaved pairs and adds them, which gives the same sum
            // as detailSum. The interleaving must match on both sides: da with w[2], db with w[3],
            // a with w[0], b with w[1].
            const __m128i vlo = _mm_add_epi32(
                _mm_madd_epi16(_mm_unpacklo_epi16(da, db), _mm_unpacklo_epi16(w[2], w[3])),
                _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_unpacklo_epi16(w[0], w[1])));
            const __m128i vhi = _mm_add_epi32(
                _mm_madd_epi16(_mm_unpackhi_epi16(da, db), _mm_unpackhi_epi16(w[2], w[3])),
                _mm_madd_epi16(_mm_unpackhi_epi16(a, b), _mm_unpackhi_epi16(w[0], w[1])));
            const __m128i lo = pixels(vlo, widen(l), oddRow);
            // widen reads only the low four lanes, so the upper half of l is moved down first.
            const __m128i hi = pixels(vhi, widen(_mm_unpackhi_epi64(l, l)), oddRow);
            // The lanes already fit 16 bits after keep16, so this pack never has to saturate.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(lo, hi));
        }
    }
}

// The weights are read at the pixel's own index here, not at half resolution as in reconstructNew.
// Modes 1 and 2 write a single weighted term without adding lp; any other mode writes the full
// reconstruction.
void ASRFilter::reconstructClassic(Level lv, const ClassicMode& mode, const int16_t* d1,
                                   const int16_t* lp, const int16_t* p0, const int16_t* p45,
                                   const int16_t* const* c, int16_t* out) const
{
    const std::size_t s = m_stride;
    for (unsigned y = 0; y < lv.h; ++y) {
        for (unsigned x = 0; x < lv.w; ++x) {
            const std::size_t i = y * s + x;
            if (mode.recon == 1) {
                // Adding 256, half of 512, before the shift rounds to nearest: a product of 1400
                // gives 1656 >> 9 = 3, where the plain shift would give 2.
                out[i] = saturate16((int64_t{c[0][i]} * p0[i] + 256) >> 9);
            } else if (mode.recon == 2) {
                // d1 is used as it is, without subtracting lp. The residual left after removing p0
                // and p45 is weighted by c[3]; otherwise p45 itself is weighted by c[1].
                const int64_t term = mode.useC135
                                         ? int64_t{c[3][i]} * diff16(diff16(d1[i], p0[i]), p45[i])
                                         : int64_t{c[1][i]} * p45[i];
                out[i] = saturate16((term + 256) >> 9);
            } else {
                const int32_t v = detailSum(d1[i], lp[i], p0[i], p45[i], c, i);
                // Only the detail is saturated. Adding lp wraps to 16 bits, so 30000 + 5000 is
                // stored as -30536.
                out[i] = static_cast<int16_t>(saturate16((int64_t{v} + 256) >> 9) + lp[i]);
            }
        }
    }
}

// ---- Output blends ----------------------------------------------------------

int ASRFilter::edgeWeight() const
{
    // Kept in 32 bits: weights of 4 and above overflow a 16-bit multiplier.
    const float e = std::trunc(m_weight * 102.0f);
    // The limits are the largest floats that fit an int, so the cast stays defined for huge
    // weights. The blends shift the product right by 10, so a weight of 1 gives 102 / 1024,
    // roughly a tenth of the difference.
    return static_cast<int>(std::clamp(e, -2147483520.0f, 2147483520.0f));
}

void ASRFilter::blendNew(const int16_t* f, const int16_t* in, const int16_t* l11, int u,
                         unsigned char* out) const
{
    const int e = edgeWeight();
    // Makes up for the share u / 256 of the input that is subtracted. With u = 64 and f, in and
    // l11 all 100, the sum is 100 - 25 = 75, and the scale of 1.333 restores 100. u has to stay
    // below 256, or the divisor reaches zero.
    const float scale = 1.0f / (1.0f - static_cast<float>(u) / 256.0f);
    // The vector path narrows e to 16 bits, which would change its value here; a weight of 322,
    // for example, gives 32844.
    if (e < -32768 || e > 32767) {  // beyond the 16-bit multiplier
        forEachPixel(m_rows, m_columns, m_stride, m_stagingStride, out, [&](std::size_t i) {
            // Each product is shifted on its own, and each shift rounds down. The vector path does
            // the same, so merging the terms before shifting would change results.
            const int64_t v = f[i] + ((int64_t{e} * diff16(in[i], l11[i])) >> 10) -
                              ((int64_t{u} * in[i]) >> 8);
            return clampByte(roundSaturate(static_cast<float>(static_cast<int32_t>(v)) * scale));
        });
        return;
    }
    // Sixteen pixels at a time: 32-bit products, single-precision scaling
    // rounded to nearest even, saturated to 16 bits, then clamped to bytes.
    const __m128i e16 = _mm_set1_epi16(static_cast<int16_t>(e));
    const __m128i u16 = _mm_set1_epi16(static_cast<int16_t>(u));
    const __m128 scale4 = _mm_set1_ps(scale);
    auto eight = [&](std::size_t i) {
        const __m128i fi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
        const __m128i ii = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i diff = _mm_sub_epi16(ii, _mm_loadu_si128(reinterpret_cast<const __m128i*>(l11 + i)));
        // The low and high product halves are interleaved further down to rebuild full 32-bit
        // products.
        const __m128i edgeLo = _mm_mullo_epi16(diff, e16);
        const __m128i edgeHi = _mm_mulhi_epi16(diff, e16);
        const __m128i keepLo = _mm_mullo_epi16(ii, u16);
        const __m128i keepHi = _mm_mulhi_epi16(ii, u16);
        auto half = [&](__m128i fx, __m128i edge, __m128i keep) {
            const __m128i v = _mm_sub_epi32(_mm_add_epi32(fx, _mm_srai_epi32(edge, 10)), _mm_srai_epi32(keep, 8));
            // This conversion rounds to nearest, unlike the truncating one in reconstructNew.
            return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(v), scale4));
        };
        const __m128i lo = half(_mm_srai_epi32(_mm_unpacklo_epi16(fi, fi), 16),
                                _mm_unpacklo_epi16(edgeLo, edgeHi), _mm_unpacklo_epi16(keepLo, keepHi));
        const __m128i hi = half(_mm_srai_epi32(_mm_unpackhi_epi16(fi, fi), 16),
                                _mm_unpackhi_epi16(edgeLo, edgeHi), _mm_unpackhi_epi16(keepLo, keepHi));
        return _mm_packs_epi32(lo, hi);
    };
    forEachSixteen(m_rows, m_columns, m_stride, m_stagingStride, out, eight);
}

void ASRFilter::blendClassic(const int16_t* f, const int16_t* in, const int16_t* l11,
                             bool edgeTerm, unsigned char* out) const
{
    const int e = edgeWeight();
    // Without the edge term e is never applied, so its size does not matter and the vector path
    // can run.
    if (edgeTerm && (e < -32768 || e > 32767)) {  // beyond the 16-bit multiplier
        forEachPixel(m_rows, m_columns, m_stride, m_stagingStride, out, [&](std::size_t i) {
            const int16_t edge = saturate16((int64_t{e} * diff16(in[i], l11[i]) + 512) >> 10);
            // The sum wraps before it is clamped, matching _mm_add_epi16 below: 32000 + 1000
            // becomes -32536 and ends up as byte 0.
            return clampByte(static_cast<int16_t>(f[i] + edge));
        });
        return;
    }
    // Sixteen pixels at a time; the edge term saturated to 16 bits and added
    // without saturation, then clamped to bytes.
    const __m128i e16 = _mm_set1_epi16(static_cast<int16_t>(e));
    const __m128i round = _mm_set1_epi32(512);
    auto eight = [&](std::size_t i) {
        const __m128i fi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
        // With no edge term the reconstruction is only clamped to bytes, and neither in nor l11 is
        // read.
        if (!edgeTerm)
            return fi;
        const __m128i diff = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(l11 + i)));
        const __m128i lo = _mm_mullo_epi16(diff, e16);
        const __m128i hi = _mm_mulhi_epi16(diff, e16);
        // The added 512 rounds to nearest: with e = 102 and a difference of 100, (10200 + 512) >>
        // 10 = 10, while the plain shift would give 9.
        const __m128i edgeLo = _mm_srai_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), round), 10);
        const __m128i edgeHi = _mm_srai_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), round), 10);
        return _mm_add_epi16(fi, _mm_packs_epi32(edgeLo, edgeHi));
    };
    forEachSixteen(m_rows, m_columns, m_stride, m_stagingStride, out, eight);
}
