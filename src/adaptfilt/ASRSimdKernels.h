#pragma once

// The speckle filter's hottest loops, written once for any vector width. V
// supplies the register type and the 16-bit operations; every operation
// works within 128-bit lanes, so a wider V computes exactly the sums of the
// 8-sample form, only more columns per instruction. Each translation unit
// instantiates them with its own V, so code built for one instruction set
// never stands in for another at link time.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace asr_simd {

// Calls run(std::integral_constant<int, N>) for the kernel lengths that
// have a form with the taps held in registers (odd, 3 to 15); false for
// any other length.
template <class F>
bool withRegisterTaps(int length, F run)
{
    switch (length) {
    case 3: run(std::integral_constant<int, 3>{}); return true;
    case 5: run(std::integral_constant<int, 5>{}); return true;
    case 7: run(std::integral_constant<int, 7>{}); return true;
    case 9: run(std::integral_constant<int, 9>{}); return true;
    case 11: run(std::integral_constant<int, 11>{}); return true;
    case 13: run(std::integral_constant<int, 13>{}); return true;
    case 15: run(std::integral_constant<int, 15>{}); return true;
    default: return false;
    }
}

template <class V>
struct WideAcc {
    typename V::Reg lo = V::zero();
    typename V::Reg hi = V::zero();
};

// acc += pairs of (a, b) lanes times one tap pair.
template <class V>
inline void macWide(WideAcc<V>& acc, typename V::Reg a, typename V::Reg b, typename V::Reg taps)
{
    acc.lo = V::dot(acc.lo, V::unpackLo(a, b), taps);
    acc.hi = V::dot(acc.hi, V::unpackHi(a, b), taps);
}

// out = saturated((the sum over k < n of tap[k] x in(y, x + k x step) +
// bias) >> shift) over the column groups from x0 to x1, taps arranged in
// pairs.
template <class V>
void tapRunPass(const int16_t* in, int16_t* out, unsigned rows, unsigned x0, unsigned x1,
                std::ptrdiff_t s, std::ptrdiff_t step, const int16_t* pairs, int n, int shift,
                int bias)
{
    using Reg = typename V::Reg;
    for (unsigned y = 0; y < rows; ++y) {
        for (unsigned x = x0; x < x1; x += V::kLanes) {
            const int16_t* q = in + y * s + x;
            WideAcc<V> acc;
            for (int k = 0; k < n; k += 2) {
                const Reg b = k + 1 < n ? V::load(q + (k + 1) * step) : V::zero();
                macWide(acc, V::load(q + k * step), b, V::taps(pairs + 4 * k));
            }
            V::store(out + y * s + x, V::shiftPack(acc.lo, acc.hi, shift, bias));
        }
    }
}

// The amplitude of a quadrature pair of kernels over the same n samples at
// offsets `offs`: saturated((round(sqrt(c^2 + d^2)) + 2^22) >> 23), over the
// column groups from x0 to x1.
template <class V>
void amplitudePass(const int16_t* in, int16_t* out, unsigned rows, unsigned x0, unsigned x1,
                   std::ptrdiff_t s, const std::ptrdiff_t* offs, int n, const int16_t* pairsC,
                   const int16_t* pairsD)
{
    using Reg = typename V::Reg;
    for (unsigned y = 0; y < rows; ++y) {
        for (unsigned x = x0; x < x1; x += V::kLanes) {
            const int16_t* q = in + y * s + x;
            WideAcc<V> c;
            WideAcc<V> d;
            for (int k = 0; k < n; k += 2) {
                const Reg a = V::load(q + offs[k]);
                const Reg b = k + 1 < n ? V::load(q + offs[k + 1]) : V::zero();
                macWide(c, a, b, V::taps(pairsC + 4 * k));
                macWide(d, a, b, V::taps(pairsD + 4 * k));
            }
            V::store(out + y * s + x, V::pack32(V::amplitude(c.lo, d.lo), V::amplitude(c.hi, d.hi)));
        }
    }
}

// One pass of a symmetric kernel of N taps over the column groups from x0 to
// x1 (a multiple of V::kLanes apart), the tap pairs held in registers.
template <int N, class V>
void symmetricPassGroups(const int16_t* in, int16_t* out, unsigned rows, unsigned x0, unsigned x1,
                         std::ptrdiff_t s, std::ptrdiff_t step, const int16_t* pairs,
                         const int16_t* folded, bool fold, int shift, int bias)
{
    using Reg = typename V::Reg;
    constexpr int kHalf = N / 2;
    constexpr int kPairs = (N + 1) / 2;
    constexpr int kFoldedPairs = (kHalf + 2) / 2;
    Reg full[kPairs];
    Reg half[kFoldedPairs];
    for (int p = 0; p < kPairs; ++p)
        full[p] = V::taps(pairs + 8 * p);
    for (int p = 0; p < kFoldedPairs; ++p)
        half[p] = V::taps(folded + 8 * p);
    for (unsigned y = 0; y < rows; ++y) {
        for (unsigned x = x0; x < x1; x += V::kLanes) {
            const int16_t* q = in + y * s + x;
            WideAcc<V> acc;
            if (fold) {
                Reg e[2 * kFoldedPairs];
                for (int k = 0; k < kHalf; ++k)
                    e[k] = V::add16(V::load(q + k * step), V::load(q + (N - 1 - k) * step));
                e[kHalf] = V::load(q + kHalf * step);
                if (kHalf + 1 < 2 * kFoldedPairs)
                    e[2 * kFoldedPairs - 1] = V::zero();
                for (int p = 0; p < kFoldedPairs; ++p)
                    macWide(acc, e[2 * p], e[2 * p + 1], half[p]);
            } else {
                for (int p = 0; p < kPairs; ++p) {
                    const Reg b = 2 * p + 1 < N ? V::load(q + (2 * p + 1) * step) : V::zero();
                    macWide(acc, V::load(q + 2 * p * step), b, full[p]);
                }
            }
            V::store(out + y * s + x, V::shiftPack(acc.lo, acc.hi, shift, bias));
        }
    }
}

// G groups of V::kLanes outputs of both point-symmetric 15 x 15 high-pass
// kernels, each tap pair applied to the sums of mirrored samples (row i with
// row 14 - i reversed; the centre row with itself). `f0` and `f45` hold 8
// tap pairs per row for rows 0 to 6, then 4 for the first half of row 7.
template <int G, class V>
void foldedHighPass(const int16_t* p, std::ptrdiff_t s, const int16_t* f0, const int16_t* f45,
                    int16_t* out0, int16_t* out45)
{
    using Reg = typename V::Reg;
    constexpr int kRowPairs = 8;
    constexpr int kLanes = V::kLanes;
    WideAcc<V> a0[G];
    WideAcc<V> a45[G];
    for (int i = 0; i < 7; ++i) {
        const int16_t* top = p + i * s;
        const int16_t* bottom = p + (14 - i) * s;
#pragma GCC unroll 8
        for (int j = 0; j < 15; j += 2) {
            const Reg t0 = V::taps(f0 + 8 * (i * kRowPairs + j / 2));
            const Reg t45 = V::taps(f45 + 8 * (i * kRowPairs + j / 2));
            for (int g = 0; g < G; ++g) {
                const int16_t* tg = top + kLanes * g;
                const int16_t* bg = bottom + kLanes * g;
                const Reg u = V::add16(V::load(tg + j), V::load(bg + 14 - j));
                const Reg v = j + 1 < 15 ? V::add16(V::load(tg + j + 1), V::load(bg + 13 - j))
                                         : V::zero();
                macWide(a0[g], u, v, t0);
                macWide(a45[g], u, v, t45);
            }
        }
    }
    const int16_t* mid = p + 7 * s;
#pragma GCC unroll 4
    for (int j = 0; j < 8; j += 2) {
        const Reg t0 = V::taps(f0 + 8 * (7 * kRowPairs + j / 2));
        const Reg t45 = V::taps(f45 + 8 * (7 * kRowPairs + j / 2));
        for (int g = 0; g < G; ++g) {
            const int16_t* m = mid + kLanes * g;
            const Reg u = V::add16(V::load(m + j), V::load(m + 14 - j));
            const Reg v = j + 1 < 7 ? V::add16(V::load(m + j + 1), V::load(m + 13 - j))
                                    : V::load(m + 7);
            macWide(a0[g], u, v, t0);
            macWide(a45[g], u, v, t45);
        }
    }
    for (int g = 0; g < G; ++g) {
        V::store(out0 + kLanes * g, V::shiftPack(a0[g].lo, a0[g].hi, 15, 0));
        V::store(out45 + kLanes * g, V::shiftPack(a45[g].lo, a45[g].hi, 15, 0));
    }
}

// The 128-bit operations, for the SSE2 build and for the last 8 columns of a
// wider one. `Build` only keeps the instantiations of different translation
// units (built for different instruction sets) apart.
template <int Build>
struct Lanes8 {
    using Reg = __m128i;
    static constexpr unsigned kLanes = 8;
    static Reg zero() { return _mm_setzero_si128(); }
    static Reg load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(int16_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Reg taps(const int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
    static Reg add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    // acc + the sums of the products of adjacent 16-bit lanes, in 32 bits.
    static Reg dot(Reg acc, Reg a, Reg b) { return _mm_add_epi32(acc, _mm_madd_epi16(a, b)); }
    static Reg unpackLo(Reg a, Reg b) { return _mm_unpacklo_epi16(a, b); }
    static Reg unpackHi(Reg a, Reg b) { return _mm_unpackhi_epi16(a, b); }
    static Reg pack32(Reg lo, Reg hi) { return _mm_packs_epi32(lo, hi); }
    // Saturated ((sum + bias) >> shift), arithmetic shift.
    static Reg shiftPack(Reg lo, Reg hi, int shift, int bias)
    {
        const __m128i count = _mm_cvtsi32_si128(shift);
        const __m128i b = _mm_set1_epi32(bias);
        return _mm_packs_epi32(_mm_sra_epi32(_mm_add_epi32(lo, b), count),
                               _mm_sra_epi32(_mm_add_epi32(hi, b), count));
    }
    // (round(sqrt(c^2 + d^2)) + 2^22) >> 23 in 32 bits, squares and root in
    // single precision.
    static Reg amplitude(Reg c, Reg d)
    {
        const __m128 cf = _mm_cvtepi32_ps(c);
        const __m128 df = _mm_cvtepi32_ps(d);
        __m128 r = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(cf, cf), _mm_mul_ps(df, df)));
        r = _mm_min_ps(r, _mm_set1_ps(2147483520.0f));  // stays inside int32
        return _mm_srai_epi32(_mm_add_epi32(_mm_cvtps_epi32(r), _mm_set1_epi32(4194304)), 23);
    }
};

}  // namespace asr_simd
