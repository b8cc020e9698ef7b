/*
 * Fits a complex autoregressive model to the tail of a sample stretch and runs noise through it to
 * fill an output of fixed length. Calculate sizes the noise and output buffers; GenerateMissPWData
 * then fits with fitBurg and fills them with synthesise. The model passes between those two
 * through the Record, where the getters read it as well. GetSynthesisOutput hands out pointers
 * into the Record's own buffers, so they have to be fetched again after a Calculate. The random
 * generator is shared between objects and has its own mutex.
 */
#include "imgchain/GapFilter.h"

#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

using Complex = std::complex<double>;

// Standard normal deviates: polar Box-Muller over the minimal-standard
// multiplicative generator (16807 mod 2^31 - 1) with a 32-entry shuffle
// table. The table and the spare deviate are process-wide, shared by every
// stream; the lock keeps processors on different display threads from
// tearing them (the deviates of two callers may interleave, which is harmless).
class NormalDeviates
{
public:
    static NormalDeviates& instance()
    {
        static NormalDeviates deviates;
        return deviates;
    }

    std::mutex& mutex() { return m_mutex; }

    // seed <= 0 rebuilds the shuffle table from -seed (0 counts as 1).
    double next(int32_t& seed)
    {
        // Each accepted point yields two deviates. The second is handed out here without touching
        // the seed, so a seed of 0 or below takes effect only when a fresh pair is drawn.
        if (m_hasSpare) {
            m_hasSpare = false;
            return m_spare;
        }
        double v1, v2, rsq;
        // Points outside the unit circle would spoil the normal distribution, and an rsq of 0
        // would reach log(0).
        do {
            v1 = 2.0 * uniform(seed) - 1.0;
            v2 = 2.0 * uniform(seed) - 1.0;
            rsq = v1 * v1 + v2 * v2;
        } while (rsq >= 1.0 || rsq == 0.0);
        const double fac = std::sqrt(-2.0 * std::log(rsq) / rsq);
        m_spare = v1 * fac;
        m_hasSpare = true;
        return v2 * fac;
    }

private:
    static constexpr int32_t kMultiplier = 16807;
    static constexpr int32_t kModulus = 2147483647;
    static constexpr int32_t kQuotient = 127773; // kModulus / kMultiplier
    static constexpr int32_t kRemainder = 2836;  // kModulus % kMultiplier
    static constexpr int kTableSize = 32;
    static constexpr int32_t kDivisor = 1 + (kModulus - 1) / kTableSize;
    static constexpr double kLargest = 1.0 - 1.2e-7;

    // seed = 16807 seed mod (2^31 - 1) without overflowing 32 bits.
    static void advance(int32_t& seed)
    {
        // Schrage's split keeps both products within 32 bits. For seed 127773, k is 1 and the
        // difference is -2836; adding the modulus gives 2147480811, which is 16807 * 127773.
        const int32_t k = seed / kQuotient;
        seed = kMultiplier * (seed - k * kQuotient) - kRemainder * k;
        if (seed < 0)
            seed += kModulus;
    }

    double uniform(int32_t& seed)
    {
        if (seed <= 0 || m_last == 0) {
            seed = seed == 0 ? 1 : (seed < 0 ? -seed : seed);
            // The first eight draws (j = 39 to 32) only warm the generator up; the others fill the
            // table from the top down.
            for (int j = kTableSize + 7; j >= 0; --j) {
                advance(seed);
                if (j < kTableSize)
                    m_table[j] = seed;
            }
            m_last = m_table[0];
        }
        advance(seed);
        // kDivisor is 67108864, so the previous output picks a slot from 0 to 31.
        const int j = m_last / kDivisor;
        m_last = m_table[j];
        m_table[j] = seed;
        return std::min(static_cast<double>(m_last) / kModulus, kLargest);
    }

    std::mutex m_mutex;
    std::array<int32_t, kTableSize> m_table{};
    int32_t m_last = 0;
    bool m_hasSpare = false;
    double m_spare = 0.0;
};

} // namespace

struct GapFilter::Record
{
    int blend = 0, gap = 0, transient = 0;
    int order = 0;
    // Large enough for the highest order fitBurg can choose: 64 / 3 = 21.
    std::array<Complex, GapFilter::kMaxOrder + 1> a{};
    std::array<double, GapFilter::kMaxOrder + 1> E{};
    std::array<Complex, GapFilter::kMaxFitSamples> forward{}, backward{}, k{};
    std::vector<double> noiseRe, noiseIm, outRe, outIm;
};

GapFilter::GapFilter() : m_record(std::make_unique<Record>())
{
    m_record->a[0] = 1.0;
}

GapFilter::~GapFilter() = default;

void GapFilter::Calculate(int blendLength, int gapLength, int transientLength)
{
    if (blendLength < 0 || gapLength < 0 || transientLength < 0) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"gap filter lengths %d, %d, %d refused", blendLength, gapLength, transientLength);
        return;
    }
    Record& r = *m_record;
    r.blend = blendLength;
    r.gap = gapLength;
    r.transient = transientLength;
    // Widened before the sum so that it cannot overflow an int. Gap 100, blend 8 and transient 4
    // give 100 + 24 + 1 = 125.
    const std::size_t L = static_cast<std::size_t>(gapLength) + 2 * (static_cast<std::size_t>(blendLength) + transientLength) + 1;
    r.noiseRe.assign(L, 0.0);
    r.noiseIm.assign(L, 0.0);
    r.outRe.assign(L, 0.0);
    r.outIm.assign(L, 0.0);
}

int GapFilter::GetOutputLength() const
{
    return static_cast<int>(m_record->outRe.size());
}

void GapFilter::GetSynthesisOutput(double*& re, double*& im) const
{
    re = m_record->outRe.empty() ? nullptr : m_record->outRe.data();
    im = m_record->outIm.empty() ? nullptr : m_record->outIm.data();
}

int GapFilter::GetModelOrder() const
{
    return m_record->order;
}

std::complex<double> GapFilter::GetCoefficient(int j) const
{
    return j >= 0 && j <= kMaxOrder ? m_record->a[j] : Complex{};
}

std::complex<double> GapFilter::GetReflectionCoefficient(int m) const
{
    return m >= 0 && m < kMaxFitSamples ? m_record->k[m] : Complex{};
}

double GapFilter::GetErrorPower(int m) const
{
    return m >= 0 && m <= kMaxOrder ? m_record->E[m] : 0.0;
}

void GapFilter::GenerateMissPWData(const double* re, const double* im, int n)
{
    if (!re || !im || n < 0 || n < 2 * m_record->blend)
        return;
    // The newest samples are the ones fitted: with n = 100, M is 64 and the fit starts at sample
    // 36.
    const int M = std::min(n, kMaxFitSamples);
    fitBurg(re, im, n - M, M);
    synthesise();
}

void GapFilter::fitBurg(const double* re, const double* im, int first, int M)
{
    Record& r = *m_record;
    const int p = M / 3;
    r.order = p;
    r.a.fill(Complex{});
    r.a[0] = 1.0;
    r.k.fill(Complex{});
    r.E.fill(0.0);

    double power = 0.0;
    for (int i = 0; i < M; ++i) {
        r.forward[i] = r.backward[i] = Complex(re[first + i], im[first + i]);
        power += std::norm(r.forward[i]);
    }
    r.E[0] = M > 0 ? power / M : 0.0;

    int N = M;
    for (int m = 1; m <= p; ++m) {
        Complex num{};
        double den = 0.0;
        for (int i = 0; i + 1 < N; ++i) {
            num += r.forward[i + 1] * std::conj(r.backward[i]);
            den += std::norm(r.forward[i + 1]) + std::norm(r.backward[i]);
        }
        // Minimises the summed forward and backward error; apart from rounding, its magnitude
        // cannot exceed 1. A silent stretch has den = 0 and gets a coefficient of 0. Three samples
        // all equal to 1 give num = 2, den = 4, km = -1, a[1] = -1 and E[1] = 0.
        const Complex km = den > 0 ? -2.0 * num / den : Complex{};
        r.k[m] = km;
        // Works in place: the loop reads forward[i + 1] while writing forward[i], and b is saved
        // before backward[i] changes.
        for (int i = 0; i + 1 < N; ++i) {
            const Complex f = r.forward[i + 1];
            const Complex b = r.backward[i];
            r.forward[i] = f + km * b;
            r.backward[i] = b + std::conj(km) * f;
        }
        // The update pairs a[j] with a[m - j], so it needs the values of the previous order. Since
        // before[0] is 1 and before[m] is 0, a[m] becomes km.
        const std::array<Complex, kMaxOrder + 1> before = r.a;
        for (int j = 1; j <= m; ++j)
            r.a[j] = before[j] + km * std::conj(before[m - j]);
        r.E[m] = (1.0 - std::norm(km)) * r.E[m - 1];
        --N;
    }
}

void GapFilter::synthesise()
{
    Record& r = *m_record;
    const int L = static_cast<int>(r.outRe.size());
    if (L == 0)
        return;
    const int p = r.order;
    // Rounding could leave the error power just below 0, which would make the root NaN.
    const double deviation = std::sqrt(std::max(r.E[p], 0.0));
    {
        NormalDeviates& deviates = NormalDeviates::instance();
        std::lock_guard<std::mutex> lock(deviates.mutex());
        int32_t seedRe = -static_cast<int32_t>(std::rand());
        int32_t seedIm = -static_cast<int32_t>(std::rand());
        for (int i = 0; i + 1 < L; ++i) {
            r.noiseRe[i] = deviation * deviates.next(seedRe);
            r.noiseIm[i] = deviation * deviates.next(seedIm);
        }
    }
    r.outRe[0] = r.outIm[0] = 0.0;
    for (int i = 1; i + 1 < L; ++i) {
        Complex acc(r.noiseRe[i], r.noiseIm[i]);
        // The minus sign follows from fitBurg, where the prediction error is the sample plus its
        // weighted predecessors. While i is below p, only the samples that exist are used.
        for (int j = 1; j <= std::min(i, p); ++j)
            acc -= r.a[j] * Complex(r.outRe[i - j], r.outIm[i - j]);
        r.outRe[i] = acc.real();
        r.outIm[i] = acc.imag();
    }
    // Both end samples are pinned to 0; with L = 1 they are the same one.
    r.outRe[L - 1] = r.outIm[L - 1] = 0.0;
}
