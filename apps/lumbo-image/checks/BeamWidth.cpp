#include "lumbo-image/checks/BeamWidth.h"

#include "lumbo/lumbo.h"
#include "seqbuild/FocusWindows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumbo_image {

namespace {

// The one-way amplitude, 1 on the axis, of elements at `positions` (µm
// across the line) weighted by `weights`, at a point `u` µm across the line
// per µm of wavelength times depth: the row's focal pattern.
double pattern(const std::vector<double>& positions, const std::vector<double>& weights, double u)
{
    double re = 0, im = 0, total = 0;
    for (size_t e = 0; e < positions.size(); ++e) {
        const double phase = 2 * std::numbers::pi * u * positions[e];
        re += weights[e] * std::cos(phase);
        im += weights[e] * std::sin(phase);
        total += weights[e];
    }
    return total > 0 ? std::hypot(re, im) / total : 0.0;
}

// A row of width D weighted alike opens 6 dB down at 1.2 λ z / D, one way.
constexpr double kSixDb = 1.2;

// An element's own directivity at u, as wide as the pitch: it hears less
// aside, and nothing where the row's grating lobe would stand.
double directivity(double u, double pitch)
{
    const double phase = std::numbers::pi * u * pitch;
    return phase > 0 ? std::abs(std::sin(phase) / phase) : 1.0;
}

// The presets' speed of sound (m/s), which the sequencer focuses by.
int presetsSound()
{
    const int sound = lumboGetParam("soundvelocity");
    return sound < 1 ? 1540 : sound;
}

} // namespace

BeamWidth BeamWidth::current()
{
    BeamWidth width;
    LumboProbeInfo probe{};
    const int frequency = lumboGetParam("B Tx Freq");
    const int sound = presetsSound();
    if (!lumboGetProbeInfo(&probe) || probe.elements <= 0 || probe.pitch <= 0 || frequency <= 0)
        return width;
    width.m_wavelength = sound * 1e6 / frequency;
    width.m_array = double(probe.elements) * probe.pitch;
    width.m_pitch = probe.pitch;
    width.m_fNumber = kFNumber;
    width.m_focus = lumboGetParam("B Focus Depth");
    const FocusWindows::Weights& window = FocusWindows::weights(lumboGetParam("B Weight Type"));
    width.m_window.assign(window.begin(), window.end());
    width.m_weighted = std::any_of(window.begin(), window.end(), [](auto w) { return w > 0; });
    return width;
}

BeamWidth BeamWidth::colour(double focus, int halfAperture)
{
    BeamWidth width = current();
    const int frequency = lumboGetParam("Color Tx Freq");
    if (!width.valid() || frequency <= 0)
        return width;
    width.m_wavelength = presetsSound() * 1e6 / frequency;
    if (focus > 0 && halfAperture > 0) {
        width.m_focus = focus;
        width.m_transmit = std::max(2 * halfAperture, 2) * width.m_pitch;
    }
    return width;
}

double BeamWidth::transmitAperture(double focus) const
{
    return std::min(m_transmit > 0 ? m_transmit : focus / m_fNumber, m_array);
}

double BeamWidth::receiveAperture(double depth) const
{
    // An element joins once the depth reaches F times twice its distance
    // from the line, up to the record's and the array's length.
    return std::min({depth / m_fNumber, double(m_window.size()) * m_pitch, m_array});
}

void BeamWidth::receiveRow(double depth, std::vector<double>& positions, std::vector<double>& weights) const
{
    positions.clear();
    weights.clear();
    const double open = std::max(receiveAperture(depth), 2 * m_pitch);
    const double middle = (double(m_window.size()) - 1) / 2;
    for (size_t e = 0; e < m_window.size(); ++e) {
        const double across = (double(e) - middle) * m_pitch;
        if (std::abs(across) <= open / 2 + 1e-6 && m_window[e] > 0) {
            positions.push_back(across);
            weights.push_back(m_window[e]);
        }
    }
}

double BeamWidth::receiveWidth(double depth) const
{
    const double open = std::max(receiveAperture(depth), 2 * m_pitch);
    std::vector<double> positions, weights;
    receiveRow(depth, positions, weights);
    // The rows open nest as the depth grows, so the count of elements names
    // the row: its half-amplitude point is found once and scaled by depth.
    if (m_halfAmplitude.size() <= positions.size())
        m_halfAmplitude.resize(positions.size() + 1, -1.0);
    double& half = m_halfAmplitude[positions.size()];
    if (half < 0) {
        // The main lobe's half amplitude, which lies within 2 / open for any
        // window tapered to its ends: stepped to, then halved down to.
        const double step = 0.05 / open;
        double below = 0, above = step;
        while (above < 4 / open && pattern(positions, weights, above) > 0.5) {
            below = above;
            above += step;
        }
        for (int i = 0; i < 30; ++i) {
            const double mid = (below + above) / 2;
            (pattern(positions, weights, mid) > 0.5 ? below : above) = mid;
        }
        half = (below + above) / 2;
    }
    return 2 * half * m_wavelength * depth;
}

double BeamWidth::cutShare(double depth, double fromEnd) const
{
    if (!valid() || depth <= 0)
        return 0;
    const auto cut = [fromEnd](double aperture) {
        const double half = aperture / 2;
        return aperture > 0 ? (half - std::clamp(fromEnd, 0.0, half)) / aperture : 0.0;
    };
    const double focus = m_focus > 0 ? m_focus : depth;
    return std::max(cut(receiveAperture(depth)), cut(transmitAperture(focus)));
}

double BeamWidth::twoWay(double depth, double across) const
{
    if (!valid() || depth <= 0)
        return 0;
    std::vector<double> positions, weights;
    receiveRow(depth, positions, weights);
    const double u = std::abs(across) / (m_wavelength * depth);
    const double receive = pattern(positions, weights, u) * directivity(u, m_pitch);
    // The transmit row, its elements alike, as wide as the focus opens it.
    const double focus = m_focus > 0 ? m_focus : depth;
    const int count = std::max(2, static_cast<int>(std::lround(transmitAperture(focus) / m_pitch)));
    const double row = count * m_pitch;
    std::vector<double> transmitAt(static_cast<std::size_t>(count)), alike(static_cast<std::size_t>(count), 1.0);
    for (int e = 0; e < count; ++e)
        transmitAt[static_cast<std::size_t>(e)] = (e - (count - 1) / 2.0) * m_pitch;
    constexpr double kSideLobesGone = 1.5; // widened this much, only the main lobe is left
    const double focal = kSixDb * m_wavelength * depth / row;
    const double spread = std::hypot(focal, row * std::abs(1 - depth / focus));
    const double q = u * focal / spread;
    // The row's first null lies at 1 / row in these units.
    if (spread >= kSideLobesGone * focal && q * row > 1)
        return 0;
    return receive * pattern(transmitAt, alike, q) * directivity(q, m_pitch);
}

double BeamWidth::at(double depth) const
{
    if (!valid() || depth <= 0)
        return 0;
    // Receive focuses at every depth; transmit at its focus alone, its beam
    // the shadow of its aperture away from it.
    const double wr = receiveWidth(depth);
    const double focus = m_focus > 0 ? m_focus : depth;
    const double transmit = transmitAperture(focus);
    const double wt = std::max(kSixDb * m_wavelength * depth / transmit, transmit * std::abs(depth - focus) / focus);
    // The product of the two patterns, each taken as Gaussian.
    return wt * wr / std::hypot(wt, wr);
}

} // namespace lumbo_image
