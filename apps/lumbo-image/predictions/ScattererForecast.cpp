#include "lumbo-image/predictions/ScattererForecast.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumbo_image {

namespace {

// How far from a place its scatterers are taken, in σ of the beam's power.
constexpr double kReachInSigmas = 3;

// Whether a scatterer is one of the board's point targets (the board lays
// those among its speckle's scatterers).
bool isPoint(const simulators::PciSimulatedPhantom& phantom, const simulators::PciSimulatedScatterer& s)
{
    return std::any_of(phantom.points().begin(), phantom.points().end(),
                       [&](const auto& p) { return p.x == s.x && p.z == s.z && p.amplitude == s.amplitude; });
}

// The two-way amplitude's −6 dB width as a Gaussian's σ, squared for power.
double acrossSigma(double width)
{
    return width / (2 * std::sqrt(2 * std::numbers::ln2)) / std::sqrt(2.0);
}

} // namespace

ScattererForecast::ScattererForecast(const simulators::PciSimulatedPhantom& phantom, const BeamWidth& beam,
                                 const ProbeGeometry& probe)
    : m_phantom(&phantom), m_beam(beam), m_probe(probe)
{
    const auto& scatterers = phantom.scatterers();
    double sum = 0;
    for (const auto& s : scatterers)
        sum += s.amplitude * s.amplitude;
    m_meanSquare = scatterers.empty() ? 0 : sum / double(scatterers.size());
}

double ScattererForecast::power(double x, double z) const
{
    return gathered(x, z, m_beam.at(m_probe.place(x, z).along), true);
}

double ScattererForecast::specklePower(double x, double z, double width) const
{
    return gathered(x, z, width, false);
}

double ScattererForecast::meanPower(double width) const
{
    return m_phantom->speckleDensity() / 1e6 * m_meanSquare * 2 * std::numbers::pi * acrossSigma(width) *
           m_beam.halfLength();
}

double ScattererForecast::specklePower(double x, double z, const BeamProfile& profile) const
{
    if (!profile.valid())
        return 1;
    // The mean power of speckle through that pattern: its integral across
    // the line for the Gaussian's.
    const double mean = m_phantom->speckleDensity() / 1e6 * m_meanSquare * profile.integral() *
                        std::sqrt(2 * std::numbers::pi) * m_beam.halfLength();
    return weighed(x, z, profile.reach(), [&](double u) { return profile.power(u); }, false, mean);
}

double ScattererForecast::gathered(double x, double z, double width, bool points) const
{
    // The two-way amplitude's −6 dB width as a Gaussian's, squared for
    // power.
    const double across = acrossSigma(width);
    return weighed(
        x, z, kReachInSigmas * across, [&](double u) { return std::exp(-0.5 * u * u / (across * across)); }, points,
        meanPower(width));
}

template <typename Across>
double ScattererForecast::weighed(double x, double z, double reach, const Across& across, bool points,
                                  double mean) const
{
    const double density = m_phantom->speckleDensity() / 1e6; // per µm²
    const BeamPlace at = m_probe.place(x, z);
    if (!(density > 0) || !(m_meanSquare > 0) || !(reach > 0) || !(mean > 0))
        return 1;
    // Along the beam the pulse, as long as the display draws it.
    const double along = m_beam.halfLength();
    reach = std::max(reach, kReachInSigmas * along);
    const auto& scatterers = m_phantom->scatterers();
    auto s = std::lower_bound(scatterers.begin(), scatterers.end(), x - reach,
                              [](const simulators::PciSimulatedScatterer& p, double v) { return p.x < v; });
    double sum = 0;
    for (; s != scatterers.end() && s->x <= x + reach; ++s) {
        const double dx = s->x - x, dz = s->z - z;
        if (std::abs(dz) > reach || (!points && isPoint(*m_phantom, *s)))
            continue;
        const double u = dx * at.dirZ - dz * at.dirX, v = dx * at.dirX + dz * at.dirZ;
        sum += s->amplitude * s->amplitude * across(u) * std::exp(-0.5 * v * v / (along * along));
    }
    return sum / mean;
}

} // namespace lumbo_image
