/*
 * Turns a line of 16-bit RF samples into 8-bit values. The constructor sizes the work lines and
 * builds the mixing, low-pass and compression tables once; Process then mixes, filters, takes the
 * envelope, looks it up and decimates. The constructor does not check its set-up, so IsUsable must
 * be asked first. Process overwrites the member work lines, so an object handles one line at a
 * time.
 */
#include "brisca/RfToBChain.h"

#include <cmath>
#include <numbers>

namespace brisca_chain {

// A double truncated toward zero and kept as its low 16 bits, as the
// original 16-bit lines stored it.
std::int16_t low16(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Casting a double outside the range of long long is undefined, hence the limit. The 16-bit
    // step then wraps instead of clamping: 40000.7 becomes 40000 and is kept as -25536.
    const double limited = std::fmax(std::fmin(value, 9.0e18), -9.0e18);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<long long>(limited)));
}

double sinc(double t)
{
    if (t == 0.0)
        return 1.0;
    const double x = std::numbers::pi * t;
    return std::sin(x) / x;
}

// A table entry: clamped to 0 .. 255 and truncated (a range of 0 dB gives
// no number for the first entry: it is 0).
std::uint8_t tableEntry(double value)
{
    // Written as a negated comparison so that NaN also ends here.
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<std::uint8_t>(value);
}

} // namespace brisca_chain

// The half is an integer division: a sampling frequency of 1 gives 0, by which BuildKernel would
// divide.
bool RfToBChain::IsUsable(const Setup& s)
{
    if (s.startFreq == 0 || s.endFreq == 0 || s.cutoffFreq == 0 || s.samplingFreq == 0 || s.lineLength == 0)
        return false;
    // The low-pass is designed against half the sampling frequency, and the
    // length sizes the lines.
    return s.samplingFreq / 2 != 0 && s.lineLength > 0;
}

RfToBChain::RfToBChain(const Setup& setup)
    : m_length(setup.lineLength)
{
    const auto n = static_cast<std::size_t>(m_length);
    for (auto* line : {&m_inPhase, &m_quadrature, &m_filteredInPhase, &m_filteredQuadrature, &m_envelope})
        line->assign(n, 0);
    m_compressed.assign(n, 0);
    BuildMixing(setup);
    BuildKernel(setup);
    BuildTable(setup);
}

void RfToBChain::BuildMixing(const Setup& s)
{
    const auto n = static_cast<std::size_t>(m_length);
    m_sine.resize(n);
    m_cosine.resize(n);
    const double span = static_cast<double>(s.endFreq) - static_cast<double>(s.startFreq);
    const double twoPi = 2.0 * std::numbers::pi;
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // The phase is a running sum of steps, so the frequency can change without a jump. The end
        // frequency itself is not reached: 4 samples from 8 to 4 use 8, 7, 6 and 5.
        phase = phase + (static_cast<double>(i) * span / m_length + s.startFreq) * twoPi / s.samplingFreq;
        m_sine[i] = std::sin(phase);
        m_cosine[i] = std::cos(phase);
    }
}

void RfToBChain::BuildKernel(const Setup& s)
{
    const double x = static_cast<double>(s.cutoffFreq) / (s.samplingFreq / 2);
    double sum = 0.0;
    for (int i = 0; i <= kFilterOrder; ++i) {
        // A Hamming window: 0.08 at both end taps and 1 at the centre tap 8.
        const double window = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / kFilterOrder);
        m_kernel[static_cast<std::size_t>(i)] = x * brisca_chain::sinc((i - kFilterOrder / 2) * x) * window;
        sum += m_kernel[static_cast<std::size_t>(i)];
    }
    // Makes the taps add up to 1, so that a constant input keeps its level apart from truncation.
    for (double& tap : m_kernel)
        tap /= sum;
}

void RfToBChain::BuildTable(const Setup& s)
{
    m_table.resize(kTableSize);
    for (int i = 0; i < kTableSize; ++i) {
        if (s.logCompression) {
            // The added 1 avoids the logarithm of 0. With a range of 60 and a lower level of 20,
            // entry 999 is (60 - 20) * 255 / 60 = 170, and entry 0 is negative and stored as 0.
            const double level = (20.0 * std::log10(i + 1.0) - s.lowerLevel) * 255.0 / s.dynamicRange;
            m_table[static_cast<std::size_t>(i)] = brisca_chain::tableEntry(level);
        } else {
            m_table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i < 255 ? i : 255);
        }
    }
}

void RfToBChain::LowPass(const std::vector<std::int16_t>& in, std::vector<std::int16_t>& out) const
{
    using brisca_chain::low16;
    // Transposed direct form: the delays start at 0 for every line.
    std::array<std::int16_t, kFilterOrder> z{};
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double x = in[i];
        out[i] = low16(m_kernel[0] * x + z[0]);
        // Must run upward: z[k] still holds the previous sample's value when z[k - 1] takes it
        // over.
        for (std::size_t k = 1; k < kFilterOrder; ++k)
            z[k - 1] = low16(m_kernel[k] * x + z[k]);
        z[kFilterOrder - 1] = low16(m_kernel[kFilterOrder] * x);
    }
}

void RfToBChain::Process(const std::int16_t* rf, int decimation, std::uint8_t* out)
{
    using brisca_chain::low16;
    const auto n = static_cast<std::size_t>(m_length);
    for (std::size_t i = 0; i < n; ++i) {
        m_inPhase[i] = low16(rf[i] * m_sine[i]);
        m_quadrature[i] = low16(rf[i] * m_cosine[i]);
    }
    LowPass(m_inPhase, m_filteredInPhase);
    LowPass(m_quadrature, m_filteredQuadrature);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t in = m_filteredInPhase[i];
        const std::int32_t q = m_filteredQuadrature[i];
        // Two squares of 16-bit values fill at most 2^31: unsigned holds it.
        const auto power = static_cast<std::uint32_t>(in * in) + static_cast<std::uint32_t>(q * q);
        m_envelope[i] = low16(std::sqrt(static_cast<double>(power)));
        // An envelope above 32767 has wrapped negative in low16 and uses entry 0; 32767 itself
        // uses the last entry, 32766.
        const int e = m_envelope[i] < 0 ? 0 : (m_envelope[i] > kTableSize - 1 ? kTableSize - 1 : m_envelope[i]);
        m_compressed[i] = m_table[static_cast<std::size_t>(e)];
    }
    if (decimation < 0)
        return;
    // A line is shorter than 2^31 samples: a larger step keeps nothing.
    if (decimation >= 31)
        return;
    // Keeps the first sample of each group without averaging: 1000 samples at decimation 3 give
    // 125 bytes, from samples 0, 8 and so on to 992.
    const std::size_t count = n >> decimation;
    const std::size_t step = std::size_t{1} << decimation;
    for (std::size_t j = 0; j < count; ++j)
        out[j] = m_compressed[j * step];
}
