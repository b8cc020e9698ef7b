#include "lumbo-image/checks/DopplerSpread.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/DisplaySetting.h"
#include "lumbo/lumbo.h"
#include "sysutil/UCurve.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <numeric>
#include <vector>

namespace lumbo_image {

namespace {

// The shares of the blood's shift the spectrum is taken over.
constexpr double kMostShare = 2.5;
// The receive clock; the gate's samples are taken at it over the decimation.
constexpr int kClock = 40000000;

} // namespace

double DopplerSpread::transmitFocus(double depth)
{
    double focus = depth;
    if (const int gateFocus = lumboGetParam("PW Focus Gate Depth"); gateFocus != 0)
        focus = gateFocus + lumboGetParam("M SV Size") / 2.0;
    if (lumboGetParam("PW Tx F Number") == 0)
        focus = std::max(focus, double(lumboGetParam("PW Min Tx Focus Distance")));
    return focus;
}

int DopplerSpread::transmitHalfAperture(double depth)
{
    const int cutOff = lumboGetParam("PW Apt Cutoff");
    if (lumboGetParam("PW Tx F Number") != 0)
        return cutOff;
    return curveAperture(cutOff, transmitFocus(depth));
}

int DopplerSpread::curveAperture(int requested, double focus)
{
    int curve[4] = {};
    const int most = lumboGetParam("B Max Tx Aperture");
    const int points = lumboGetParam("B Transmit curve depth") / 100;
    if (!lumboGetParamC("B Tx Aperture curve", curve) || most <= 0 || points <= 0)
        return requested;
    const int at = std::clamp(static_cast<int>(focus / 100), 0, points - 1);
    const UCurve shape(curve[0], curve[1], curve[2], curve[3]);
    const int limit = std::max(0, static_cast<int>(shape.GetHeightAtX(points, most, at)));
    return requested != 0 && requested < limit ? requested : limit;
}

DopplerSpread DopplerSpread::current(double depth, double cosine)
{
    const BeamWidth beam = BeamWidth::current();
    const int frequency = lumboGetParam("PW Tx Freq");
    const int decimation = std::clamp(lumboGetParam("PW Decimation"), 0, 8);
    int sound = lumboGetParam("soundvelocity");
    if (sound < 1)
        sound = 1540;
    const int samples = sysutil::CalcNumRFSamples(lumboGetParam("M SV Size"), sound, decimation);
    if (!beam.valid() || frequency <= 0 || samples <= 0 || depth <= 0)
        return {};
    // The shoot fires the preset's cut-off of elements to either side of
    // its line, within the array, and near the face no more than the
    // transmit aperture curve opens at its focus.
    const double pitch = beam.pitch();
    const int half = std::max(1, transmitHalfAperture(depth));
    const int elements = std::min(2 * half, static_cast<int>(std::lround(beam.arrayLength() / pitch)));
    std::vector<double> transmit;
    for (int e = 0; e < elements; ++e)
        transmit.push_back((e - (elements - 1) / 2.0) * pitch);
    std::vector<double> receive, weights;
    beam.receiveRow(depth, receive, weights);
    // The display's cut-off, hundredths of the sample rate (the shipped
    // configuration's 10); none where it gives none, as the SDK takes it.
    const double lowPass = std::max(displaySetting(L"Spectrum", L"LPFCutoff", 0), 0) / 100.0;
    return {double(frequency), samples, double(kClock >> decimation), lowPass, transmit, receive, weights, depth,
            cosine};
}

DopplerSpread::DopplerSpread(double frequency, int samples, double sampleRate, double lowPass,
                             const std::vector<double>& transmit, const std::vector<double>& receive,
                             const std::vector<double>& receiveWeights, double depth, double cosine)
    : m_lowPass(lowPass), m_samples(samples), m_sampleRate(sampleRate)
{
    if (frequency <= 0 || samples <= 0 || sampleRate <= 0 || depth <= 0 || transmit.empty() || receive.empty() ||
        receive.size() != receiveWeights.size())
        return;
    const auto bins = static_cast<std::size_t>(kMostShare / kStep) + 1;
    // Elements a pitch apart, each the pitch wide.
    const double span = transmit.back() - transmit.front();
    m_transmitAperture = transmit.size() > 1 ? span * static_cast<double>(transmit.size()) / (transmit.size() - 1) : 0;
    const std::vector<double> taps = demodulation(samples, lowPass);
    // A frequency f of the echo shifts by f / frequency of the blood's shift:
    // the pulse's Gaussian band (σ frequency / π) as the low-pass passes it.
    std::vector<double> axial(bins);
    for (std::size_t k = 0; k < bins; ++k) {
        const double f = frequency * static_cast<double>(k) * kStep;
        std::complex<double> passed = 0;
        for (int i = 0; i < samples; ++i)
            passed += taps[static_cast<std::size_t>(i)] *
                      std::polar(1.0, -2 * std::numbers::pi * (f - frequency) * i / sampleRate);
        const double band = (f - frequency) / (frequency / std::numbers::pi);
        axial[k] = std::exp(-0.5 * band * band) * std::abs(passed);
    }
    // Across the beam: a pair of a transmitting and a receiving element
    // x_t, x_r across the line shifts by tan θ (x_t + x_r) / 2 z of the
    // blood's shift, weighted by their weights.
    const double c = std::clamp(std::abs(cosine), 1e-3, 1.0);
    const double tangent = std::sqrt(1 - c * c) / c;
    const auto half = static_cast<long>(std::ceil(tangent * (std::abs(transmit.front()) + std::abs(transmit.back()) +
                                                             std::abs(receive.front()) + std::abs(receive.back())) /
                                                  (2 * depth * kStep))) + 1;
    std::vector<double> across(static_cast<std::size_t>(2 * half + 1), 0.0);
    for (const double xt : transmit)
        for (std::size_t r = 0; r < receive.size(); ++r) {
            const long bin = std::lround(tangent * (xt + receive[r]) / (2 * depth * kStep));
            if (std::abs(bin) <= half)
                across[static_cast<std::size_t>(bin + half)] += receiveWeights[r];
        }
    m_power.assign(bins, 0.0);
    for (std::size_t k = 0; k < bins; ++k) {
        double sum = 0;
        for (long j = -half; j <= half; ++j) {
            const long from = static_cast<long>(k) - j;
            if (from >= 0 && from < static_cast<long>(bins))
                sum += axial[static_cast<std::size_t>(from)] * across[static_cast<std::size_t>(j + half)];
        }
        m_power[k] = sum * sum;
    }
}

std::vector<double> DopplerSpread::demodulation(int samples, double lowPass)
{
    std::vector<double> taps(static_cast<std::size_t>(std::max(samples, 0)), 1.0);
    for (int i = 0; i < samples && lowPass > 0; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / samples);
        const double x = (i - samples / 2) * lowPass;
        taps[static_cast<std::size_t>(i)] = (x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x)) * hann;
    }
    return taps;
}

DopplerSpread DopplerSpread::band(const std::vector<double>& shares, const std::vector<double>& weights,
                                  double from) const
{
    DopplerSpread band;
    band.m_lowPass = m_lowPass;
    if (m_power.empty() || shares.empty() || shares.size() != weights.size())
        return band;
    band.m_power.assign(m_power.size(), 0.0);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (shares[i] <= 0)
            continue;
        // One speed's power at u of the fastest's shift lies at u / share of
        // its own; spread over a share as wide, its height falls as much.
        for (std::size_t k = 0; k < m_power.size(); ++k) {
            const double u = static_cast<double>(k) * kStep;
            if (u < from)
                continue;
            const double at = u / shares[i] / kStep;
            const auto below = static_cast<std::size_t>(at);
            if (below + 1 >= m_power.size())
                break;
            const double share = at - static_cast<double>(below);
            const double power = m_power[below] + share * (m_power[below + 1] - m_power[below]);
            band.m_power[k] += weights[i] * power / shares[i];
        }
    }
    if (*std::max_element(band.m_power.begin(), band.m_power.end()) <= 0)
        band.m_power.clear();
    return band;
}

double DopplerSpread::peak() const
{
    return m_power.empty() ? 0 : *std::max_element(m_power.begin(), m_power.end());
}

double DopplerSpread::peakShare() const
{
    if (m_power.empty())
        return 0;
    return static_cast<double>(std::max_element(m_power.begin(), m_power.end()) - m_power.begin()) * kStep;
}

double DopplerSpread::width() const
{
    double sum = 0, first = 0, second = 0;
    for (std::size_t k = 0; k < m_power.size(); ++k) {
        const double u = static_cast<double>(k) * kStep;
        sum += m_power[k];
        first += m_power[k] * u;
        second += m_power[k] * u * u;
    }
    if (!(sum > 0))
        return 0;
    const double mean = first / sum;
    return std::sqrt(std::max(second / sum - mean * mean, 0.0));
}

DopplerSpread DopplerSpread::filtered(double cutOff) const
{
    DopplerSpread spread = *this;
    for (std::size_t k = 0; k < spread.m_power.size() && cutOff > 0; ++k) {
        const double u = static_cast<double>(k) * kStep;
        spread.m_power[k] *= u * u / (u * u + cutOff * cutOff);
    }
    return spread;
}

DopplerSpread DopplerSpread::windowed(int taps, double cyclesPerShare) const
{
    if (m_power.empty() || taps < 2 || cyclesPerShare <= 0)
        return *this;
    // The window's power spectrum out to four of its bins either side.
    const auto half = static_cast<long>(std::ceil(4.0 / taps / cyclesPerShare / kStep));
    std::vector<double> lobe(static_cast<std::size_t>(2 * half + 1));
    for (long j = -half; j <= half; ++j) {
        const double cycles = static_cast<double>(j) * kStep * cyclesPerShare;
        std::complex<double> sum = 0;
        for (int i = 0; i < taps; ++i)
            sum += (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (taps - 1))) *
                   std::polar(1.0, -2 * std::numbers::pi * cycles * i);
        lobe[static_cast<std::size_t>(j + half)] = std::norm(sum);
    }
    // Spread, not made brighter: the lobe's weights sum to one.
    const double whole = std::accumulate(lobe.begin(), lobe.end(), 0.0);
    for (double& weight : lobe)
        weight /= whole;
    DopplerSpread spread;
    spread.m_lowPass = m_lowPass;
    spread.m_power.assign(m_power.size(), 0.0);
    const auto bins = static_cast<long>(m_power.size());
    for (long k = 0; k < bins; ++k)
        for (long j = -half; j <= half; ++j)
            if (const long from = k - j; from >= 0 && from < bins)
                spread.m_power[static_cast<std::size_t>(k)] +=
                    m_power[static_cast<std::size_t>(from)] * lobe[static_cast<std::size_t>(j + half)];
    return spread;
}

double DopplerSpread::beyond(double dB) const
{
    if (m_power.empty())
        return 0;
    const double peak = *std::max_element(m_power.begin(), m_power.end());
    const double level = peak * std::pow(10.0, -std::max(dB, 0.0) / 10);
    for (std::size_t k = m_power.size(); k-- > 0;)
        if (m_power[k] >= level) {
            // Between this share and the next, where the power falls to the level.
            const double next = k + 1 < m_power.size() ? m_power[k + 1] : 0.0;
            const double share = m_power[k] > next ? (m_power[k] - level) / (m_power[k] - next) : 0.0;
            return (static_cast<double>(k) + share) * kStep - 1;
        }
    return 0;
}

} // namespace lumbo_image
