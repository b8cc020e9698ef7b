#pragma once

// The third pass of the adaptive weighting (from eigenvalues and tensor to
// the four directional weights), written once for any float vector width.
// F supplies the register type and the single-precision operations; every
// operation is an IEEE one on each lane, so all widths give the same
// weights. Each translation unit instantiates it with its own F.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

// What the pass reads and writes, and its scalars.
struct ASRWeightPass {
    const float* lambda1;
    const float* lambda2;
    const float* jxx;
    const float* jxy;
    const float* jyy;
    const int16_t* lq;  // the noise model's level, read when noiseModel
    int16_t* t[4];      // weights at 0, 45, 90 and 135 degrees, in units of 1/512
    std::size_t stride;
    unsigned rows;
    float z;  // the measure's normaliser
    float anisotropyBalance;
    float lineStrength;
    float smoothLevel;
    float contrastOffset;
    float sigmaMM;
    float sigmaMP;
    float theta;
    bool noiseModel;
    bool threshold;
    bool fullNorm;
};

namespace asr_simd {

// The pass over the columns from x0 to x1 (a multiple of F::kLanes apart).
template <class F>
void weightColumns(const ASRWeightPass& p, unsigned x0, unsigned x1)
{
    using R = typename F::Reg;
    const R half = F::set1(0.5f);
    const R quarter = F::set1(0.25f);
    const R threeQuarters = F::set1(0.75f);
    const R four = F::set1(4.0f);
    const R one = F::set1(1.0f);
    const R tiny = F::set1(1e-6f);
    const R zv = F::set1(p.z);
    const R a = F::set1(p.anisotropyBalance);
    const R wl = F::set1(p.lineStrength);
    const R sl = F::set1(p.smoothLevel);
    const R co = F::set1(p.contrastOffset);
    const R mm2 = F::set1(p.sigmaMM * p.sigmaMM);
    const R mp2 = F::set1(p.sigmaMP * p.sigmaMP);
    const R theta = F::set1(p.theta);
    auto weight = [&](int16_t* out, R v, R valid) {
        v = F::max(F::min(F::mul(v, F::set1(512.0f)), F::set1(32767.0f)), F::set1(-32768.0f));
        F::storeRounded(out, v, valid);
    };
    for (unsigned y = 0; y < p.rows; ++y) {
        for (unsigned x = x0; x < x1; x += F::kLanes) {
            const std::size_t i = y * p.stride + x;
            const R l1 = F::load(p.lambda1 + i);
            const R l2 = F::load(p.lambda2 + i);
            const R valid = F::greater(l1, tiny);
            const R measure = p.fullNorm ? F::sqrt(F::add(F::mul(l2, l2), F::mul(l1, l1))) : l1;
            const R mn = F::div(measure, zv);
            R sn = sl;
            if (p.noiseModel) {
                const R lq = F::loadShorts(p.lq + i);
                sn = F::sqrt(F::add(F::add(F::mul(F::mul(mm2, lq), lq), F::mul(mp2, lq)), F::mul(sl, sl)));
            }
            const R noise = F::div(F::mul(F::set1(128.0f), sn), zv);
            const R mn2 = F::mul(mn, mn);
            const R g = F::add(F::div(mn2, F::add(F::mul(noise, noise), mn2)),
                               F::mul(co, F::sub(one, mn)));
            R ga = F::mul(wl, g);
            if (p.threshold) {
                const R kept = F::bitAnd(F::greater(g, theta), g);
                ga = F::mul(wl, F::add(kept, F::set1(1e-8f)));
            }
            const R r = F::div(l2, l1);
            const R along = F::mul(F::sub(one, a), r);
            const R across = F::mul(a, F::sub(one, r));
            const R along2 = F::mul(along, along);
            const R gb = F::div(F::mul(ga, along2), F::add(F::mul(across, across), along2));
            const R jxx = F::load(p.jxx + i);
            const R jxy = F::load(p.jxy + i);
            const R jyy = F::load(p.jyy + i);
            const R d = F::sub(jxx, jyy);
            const R ts = F::sqrt(F::add(F::mul(F::mul(four, jxy), jxy), F::mul(d, d)));
            const R k = F::bitAnd(F::greater(ts, tiny), F::div(F::sub(ga, gb), ts));
            const R sumG = F::add(ga, gb);
            const R kd = F::mul(k, d);
            const R dxx = F::mul(F::add(sumG, kd), half);
            const R dyy = F::mul(F::sub(sumG, kd), half);
            const R dxy = F::mul(k, jxy);
            const R iso = F::mul(F::add(dxx, dyy), quarter);
            weight(p.t[0] + i, F::sub(F::mul(threeQuarters, dxx), F::mul(quarter, dyy)), valid);
            weight(p.t[2] + i, F::sub(F::mul(threeQuarters, dyy), F::mul(quarter, dxx)), valid);
            weight(p.t[1] + i, F::add(iso, dxy), valid);
            weight(p.t[3] + i, F::sub(iso, dxy), valid);
        }
    }
}

// Four floats per register, for the SSE2 build and for the last 4 columns
// of a wider one; `Build` keeps the instantiations of differently built
// translation units apart.
template <int Build>
struct Floats4 {
    using Reg = __m128;
    static constexpr unsigned kLanes = 4;
    static Reg set1(float v) { return _mm_set1_ps(v); }
    static Reg load(const float* p) { return _mm_loadu_ps(p); }
    static Reg loadShorts(const int16_t* p)
    {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
    }
    static Reg add(Reg a, Reg b) { return _mm_add_ps(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm_sub_ps(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm_mul_ps(a, b); }
    static Reg div(Reg a, Reg b) { return _mm_div_ps(a, b); }
    static Reg sqrt(Reg a) { return _mm_sqrt_ps(a); }
    static Reg min(Reg a, Reg b) { return _mm_min_ps(a, b); }
    static Reg max(Reg a, Reg b) { return _mm_max_ps(a, b); }
    static Reg greater(Reg a, Reg b) { return _mm_cmpgt_ps(a, b); }
    static Reg bitAnd(Reg a, Reg b) { return _mm_and_ps(a, b); }
    // Rounded to the nearest integer where `valid`, 0 elsewhere, as 16 bits.
    static void storeRounded(int16_t* p, Reg v, Reg valid)
    {
        const __m128i r = _mm_and_si128(_mm_castps_si128(valid), _mm_cvtps_epi32(v));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(r, r));
    }
};

}  // namespace asr_simd
