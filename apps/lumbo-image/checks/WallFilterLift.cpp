#include "lumbo-image/checks/WallFilterLift.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace lumbo_image {

WallFilterLift::WallFilterLift(double cutoff, int order, double pulseRate, int ensemble)
    : m_cutoff(cutoff), m_order(std::max(order, 1)), m_pulseRate(pulseRate),
      m_matrix(cutoff, std::max(order, 1), pulseRate, ensemble)
{
}

double WallFilterLift::spread(double cosine, double wavelength, double across)
{
    const double c = std::clamp(std::abs(cosine), 1e-3, 1.0);
    if (!(wavelength > 0) || !(across > 0))
        return 0;
    // The echo's amplitude falls off across the line with a σ of √2 σ:
    // blood crossing it at v sin θ rises and falls with a σ of
    // √2 σ / v sin θ seconds, which spreads its power over a σ of
    // v sin θ / 4π σ about its shift of 2 v cos θ / λ.
    return std::sqrt(1 - c * c) / c * wavelength / (8 * std::numbers::pi * across);
}

double WallFilterLift::lift(double shift, double spread, double overNoise) const
{
    if (!(m_cutoff > 0) || !(m_pulseRate > 0) || !(shift > 0))
        return 0;
    // The shifts' Gaussian spread over ±4 σ, each weighted by the power the
    // filter passes of it, summed as the lag-one correlation sums them,
    // each phase taken from the shift's own; over the ensemble, each
    // shift's correlation as the filter's matrix leaves it.
    constexpr int kSteps = 160;
    const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * shift / m_pulseRate);
    std::complex<double> correlation = 0;
    double weights = 0;
    for (int k = 0; k <= kSteps; ++k) {
        const double u = -4.0 + 8.0 * k / kSteps;
        const double f = shift * (1 + spread * u);
        const std::complex<double> left = m_matrix.valid()
                                              ? m_matrix.correlation(f)
                                              : passed(f) * std::polar(1.0, 2 * std::numbers::pi * f / m_pulseRate);
        correlation += std::exp(-0.5 * u * u) * left * turn;
        weights += std::exp(-0.5 * u * u);
    }
    if (overNoise > 0 && m_matrix.valid())
        correlation = overNoise * correlation / weights + m_matrix.noiseCorrelation() * turn;
    if (std::abs(correlation) <= 0)
        return 0;
    return std::arg(correlation) / (2 * std::numbers::pi) * m_pulseRate / shift;
}

double WallFilterLift::passed(double shift) const
{
    if (!(m_cutoff > 0) || !(m_pulseRate > 0))
        return 1;
    if (m_cutoff >= m_pulseRate / 2)
        return 0;
    // The pulses sample a shift as its alias within half the pulse rate.
    const double sampled = std::abs(std::remainder(shift, m_pulseRate));
    const double x = std::pow(std::tan(std::numbers::pi * sampled / m_pulseRate) /
                                  std::tan(std::numbers::pi * m_cutoff / m_pulseRate),
                              2 * m_order);
    return x / (1 + x);
}

} // namespace lumbo_image
