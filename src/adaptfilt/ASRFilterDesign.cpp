// Run-time design of the filter's settings-dependent kernels: Gaussian
// frequency responses turned into taps by a small inverse DFT, quantised to Q15.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "adaptfilt/ASRFilter.h"
#include "adaptfilt/Sse2Mac.h"

using asr_simd::arrangePairs;

namespace {

// The three angles lie slightly below the exact values of pi, 2 pi and pi / 4. A changed last
// digit can push a tap across a rounding boundary and so alter the Q15 kernels.
constexpr float kPi = 3.1415925f;
constexpr float kTwoPi = 6.283185f;
constexpr float kDiagonal = 0.7853981f;

// t x 32768 + 0.5, truncated toward zero. Saturated rather than wrapped, so
// a kernel that has become an impulse (centre tap 1.0) keeps its sign.
int16_t quantiseQ15(float t, bool magnitude)
{
    // Adding 0.5 before truncation rounds positive taps to nearest but pulls negative ones toward
    // zero: 2.7 becomes 3, while -2.7 becomes -2.2 and then -2.
    const double v = std::trunc(static_cast<double>(t) * 32768.0 + 0.5);
    int q = static_cast<int>(std::clamp(v, -32768.0, 32767.0));
    // Negating -32768 gives 32768, one more than int16_t holds, hence the second limit at 32767.
    if (magnitude && q < 0)
        q = std::min(-q, 32767);
    return static_cast<int16_t>(q);
}

float gaussianResponse(float freqSquared, float cutoff)
{
    // The cutoff sits at three sigma, where the response has fallen to exp(-4.5), about 0.011. The
    // cutoff must be non-zero, or frequency 0 would divide zero by zero.
    const float sigma = cutoff / 3.0f;
    return static_cast<float>(std::exp(static_cast<double>(-freqSquared / (2.0f * sigma * sigma))));
}

}  // namespace

// Redesigns every kernel from the settings recorded in the kernel store. The parameters must be
// set first, because the builders take no arguments and read only members.
bool ASRFilter::rvz_init()
{
    const ASRKernelStore& k = *m_kernels;
    rvz_init_params(k.builtLpCut, k.builtLpcCut, k.builtLpfCut, k.builtTensorSigma,
                    k.builtTensorSize);
    return rvz_filter_setup();
}

bool ASRFilter::rvz_init_params(int lp, int lpc, int lpf, int sigma, int size)
{
    m_tensorSigma = sigma;
    m_tensorSize = size;
    // Lengths must be odd, since iso_lpf produces 2n + 1 taps, and m_hpKernelSize must equal
    // ASRHighPassKernel::kSize or iso_hpf rejects it.
    m_lpfLength = 7;
    m_lpLength = 15;
    m_hpKernelSize = 15;
    m_lpcLength = 11;
    m_firstFactor = 2;
    m_secondFactor = 1;
    m_lineStrength = 2.8f;
    m_smoothLevel = 8.0f;
    m_anisotropyBalance = 0.5f;
    m_weight = 0.5f;
    m_sigmaMP = 0.0f;
    m_sigmaMM = 0.0f;
    m_contrastOffset = 0.0f;
    // Cutoffs arrive as integers in tenths, so 25 means 2.5. The tensor sigma also comes in tenths
    // but stays an integer until tensor_lpf divides it.
    m_lpfCutoff = static_cast<float>(lpf) / 10.0f;
    m_lpCutoff = static_cast<float>(lp) / 10.0f;
    m_lpcCutoff = static_cast<float>(lpc) / 10.0f;
    return true;
}

bool ASRFilter::rvz_filter_setup()
{
    buildLpc();
    buildLp();
    buildLpf();
    // The high-pass pair is designed from m_lpCutoff, the cutoff of the lp kernel, so a change to
    // that setting calls for rebuilding both.
    buildHighPass();
    tensor_lpf(m_tensorSigma, m_tensorSize);
    return true;
}

void ASRFilter::buildLowPass(ASRKernel1D& k, float cutoff, int length, unsigned& builds)
{
    // The stored length is the requested one, not the number of taps designed. An even length of 8
    // would yield only 7 taps, so callers must pass odd values up to kMaxTaps.
    k.length = length;
    iso_lpf(cutoff, static_cast<unsigned>(length), k.taps, k.q15, k.pairs, k.folded);
    ++builds;
}

void ASRFilter::buildLpc() { buildLowPass(m_kernels->lpc, m_lpcCutoff, m_lpcLength, m_kernels->lpcBuilds); }

void ASRFilter::buildLp() { buildLowPass(m_kernels->lp, m_lpCutoff, m_lpLength, m_kernels->lpBuilds); }

void ASRFilter::buildLpf() { buildLowPass(m_kernels->lpf, m_lpfCutoff, m_lpfLength, m_kernels->lpfBuilds); }

void ASRFilter::buildHighPass()
{
    ASRHighPassKernel& k0 = m_kernels->hp0;
    ASRHighPassKernel& k45 = m_kernels->hp45;
    const auto size = static_cast<unsigned>(m_hpKernelSize);
    iso_hpf(0.0f, m_lpCutoff, size, k0.taps, k0.q15, k0.arr);
    iso_hpf(kDiagonal, m_lpCutoff, size, k45.taps, k45.q15, k45.arr);

    // The spectra are even, so the kernels are point symmetric up to the
    // rounding of the float design; the folded form is used only when the
    // Q15 taps are exactly symmetric, so both forms give the same sums.
    constexpr int kTaps = ASRHighPassKernel::kSize * ASRHighPassKernel::kSize;
    // One differing tap clears the flag, and highPassPair then falls back to the full kernels. The
    // folded taps are arranged either way.
    for (ASRHighPassKernel* k : {&k0, &k45}) {
        k->pointSymmetric = true;
        for (int f = 0; f < kTaps; ++f)
            k->pointSymmetric = k->pointSymmetric && k->q15[f] == k->q15[kTaps - 1 - f];
        constexpr int kRow = ASRHighPassKernel::kSize;
        constexpr int kRowPairs = ASRHighPassKernel::kPairsPerRow;
        for (int row = 0; row < 7; ++row)
            arrangePairs(k->q15 + row * kRow, kRow, k->folded + row * kRowPairs * 8);
        // The middle row contributes its first 7 taps and the centre. With the 7 full rows that
        // makes 7 x 15 + 8 = 113 taps, the other 112 being mirror images.
        arrangePairs(k->q15 + 7 * kRow, 8, k->folded + 7 * kRowPairs * 8);
    }
    ++m_kernels->highPassBuilds;
}

bool ASRFilter::iso_lpf(float cutoff, unsigned length, float* taps, int16_t* q15,
                        int16_t* pairs, int16_t* folded)
{
    const auto n = static_cast<unsigned>(static_cast<float>(length - 1) * 0.5f);
    if (n == 0 || 2 * n + 1 > ASRKernel1D::kMaxTaps)
        return false;
    float spectrum[ASRKernel1D::kMaxTaps / 2 + 1];
    for (unsigned i = 0; i <= n; ++i) {
        // Squared frequency of bin i, spaced so that bin n falls on pi. With length 15, n is 7 and
        // bin 7 gives pi squared.
        const float f = static_cast<float>(i * i) * kPi * kPi / static_cast<float>(n * n);
        spectrum[i] = gaussianResponse(f, cutoff);
    }
    ifft1d(spectrum, n, taps);
    const unsigned count = 2 * n + 1;
    for (unsigned i = 0; i < count; ++i)
        q15[i] = quantiseQ15(taps[i], true);
    arrangePairs(q15, static_cast<int>(count), pairs);
    // The first n + 1 taps end at the centre, which is all a symmetric kernel needs: 8 of 15.
    arrangePairs(q15, static_cast<int>(n + 1), folded);
    return true;
}

// The spectrum is real and even, so only bins 0 to n are stored and each bin above 0 counts twice
// as a cosine. A flat spectrum with n = 1 gives a centre tap of (1 + 2) / 3 = 1 and side taps of
// 0.
bool ASRFilter::ifft1d(const float* spectrum, unsigned n, float* taps)
{
    const float b = static_cast<float>(2 * n + 1);
    float dc = 0.0f;
    for (unsigned j = 1; j <= n; ++j)
        dc += spectrum[j];
    taps[n] = (spectrum[0] + 2.0f * dc) / b;
    for (unsigned i = 1; i <= n; ++i) {
        const float step = static_cast<float>(i) * kTwoPi;
        float acc = spectrum[0];
        for (unsigned j = 1; j <= n; ++j) {
            const float angle = static_cast<float>(j) * step / b;
            acc += 2.0f * spectrum[j] * static_cast<float>(std::cos(static_cast<double>(angle)));
        }
        taps[n + i] = taps[n - i] = acc / b;
    }
    return true;
}

bool ASRFilter::iso_hpf(float angle, float cutoff, unsigned size, float* taps, int16_t* q15,
                        int16_t* arr)
{
    if (size != ASRHighPassKernel::kSize)
        return false;
    const float d = static_cast<float>(size - 1) * 0.5f;
    float spectrum[ASRHighPassKernel::kSize * ASRHighPassKernel::kSize];
    for (unsigned e = 0; e < size; ++e) {
        for (unsigned i = 0; i < size; ++i) {
            const float ry = static_cast<float>(e) - d;
            const float rx = static_cast<float>(i) - d;
            const float fy = ry * kPi / d;
            const float fx = rx * kPi / d;
            const float theta = std::atan2(ry, rx);
            const float g = gaussianResponse(fx * fx + fy * fy, cutoff);
            const float c = std::cos(theta - angle);
            // At the centre atan2(0, 0) is 0 and g is 1, so the constant component is removed
            // whatever the angle. The squared cosine passes frequencies along the angle, blocks
            // those across it, and is equal at opposite points.
            spectrum[e * size + i] = (1.0f - g) * c * c;
        }
    }
    ifft2d(spectrum, size, taps);
    for (unsigned i = 0; i < size * size; ++i)
        q15[i] = quantiseQ15(taps[i], false);
    for (unsigned row = 0; row < size; ++row)
        arrangePairs(q15 + row * size, static_cast<int>(size),
                     arr + row * ASRHighPassKernel::kPairsPerRow * 8);
    return true;
}

bool ASRFilter::ifft2d(const float* spectrum, unsigned size, float* taps)
{
    const unsigned c = size;
    const unsigned centre = (c - 1) / 2;
    float shifted[32 * 32];
    // Moves frequency 0 from the middle of the spectrum to index 0. For size 15, u = 0 reads row 7
    // and u = 8 wraps to row 0. The size must be odd and at most 32 to fit the local array.
    for (unsigned u = 0; u < c; ++u)
        for (unsigned v = 0; v < c; ++v)
            shifted[u * c + v] = spectrum[((u + centre) % c) * c + (v + centre) % c];

    const float norm = 1.0f / static_cast<float>(c * c);
    for (unsigned y = 0; y < c; ++y) {
        for (unsigned x = 0; x < c; ++x) {
            float acc = 0.0f;
            for (unsigned u = 0; u < c; ++u) {
                const float a = kTwoPi * static_cast<float>(u * y) / static_cast<float>(c);
                const float ca = std::cos(a);
                const float sa = std::sin(a);
                for (unsigned v = 0; v < c; ++v) {
                    const float b = kTwoPi * static_cast<float>(v * x) / static_cast<float>(c);
                    // This is cos(a + b), the real part alone; the imaginary parts cancel because
                    // the spectrum is even.
                    acc += shifted[u * c + v] * (ca * std::cos(b) - sa * std::sin(b));
                }
            }
            // Spatial offset 0 lands on the kernel's centre sample.
            taps[((y + centre) % c) * c + (x + centre) % c] = acc * norm;
        }
    }
    return true;
}

bool ASRFilter::tensor_lpf(int sigma, int size)
{
    ASRKernel1D& k = m_kernels->tensor;
    const int f = std::clamp(size, 1, 7);
    const int count = 2 * f + 1;
    double g[15];
    double sum = 0.0;
    for (int i = -f; i <= f; ++i) {
        // The outermost taps lie at x = sigma / 20 whatever the size, so a larger sigma narrows
        // the kernel. With sigma 40 the edge weight is exp(-2), about 0.135 of the centre.
        const double x = static_cast<double>(sigma) / 10.0 * i / (2.0 * f);
        g[i + f] = std::exp(-0.5 * x * x);
        sum += g[i + f];
    }
    for (int i = 0; i < count; ++i)
        k.taps[i] = static_cast<float>(g[i] / sum);
    // For the 3-tap kernel fixed values replace the computed ones and sigma has no effect. They
    // quantise to 1324, 30120 and 1324, which sum to exactly 32768.
    if (f == 1) {
        k.taps[0] = 0.0404f;
        k.taps[1] = 0.9192f;
        k.taps[2] = 0.0404f;
    }
    for (int i = 0; i < count; ++i)
        k.q15[i] = quantiseQ15(k.taps[i], false);
    k.length = count;
    arrangePairs(k.q15, count, k.pairs);
    arrangePairs(k.q15, f + 1, k.folded);
    ++m_kernels->tensorBuilds;
    return true;
}
