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

double ScattererForecast::gathered(double x, double z, double width, bool points) const
{
    const double density = m_phantom->speckleDensity() / 1e6; // per µm²
    const BeamPlace at = m_probe.place(x, z);
    if (!(density > 0) || !(m_meanSquare > 0) || !(width > 0))
        return 1;
    // The two-way amplitude's −6 dB width as a Gaussian's, squared for
    // power; along the beam the pulse, as long as the display draws it.
    const double across = acrossSigma(width);
    const double along = m_beam.halfLength();
    const double reach = kReachInSigmas * std::max(across, along);
    const auto& scatterers = m_phantom->scatterers();
    auto s = std::lower_bound(scatterers.begin(), scatterers.end(), x - reach,
                              [](const simulators::PciSimulatedScatterer& p, double v) { return p.x < v; });
    double sum = 0;
    for (; s != scatterers.end() && s->x <= x + reach; ++s) {
        const double dx = s->x - x, dz = s->z - z;
        if (std::abs(dz) > reach || (!points && isPoint(*m_phantom, *s)))
            continue;
        const double u = dx * at.dirZ - dz * at.dirX, v = dx * at.dirX + dz * at.dirZ;
        sum += s->amplitude * s->amplitude *
               std::exp(-0.5 * (u * u / (across * across) + v * v / (along * along)));
    }
    return sum / meanPower(width);
}

} // namespace lumbo_image
