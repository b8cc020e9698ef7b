// The colour wall filter as the colour processor applies it to an
// ensemble: a Chebyshev high-pass of 2 dB ripple designed by the bilinear
// transform, run over the ensemble's few pulses from the initial state
// that leaves the least output (projection initialisation), as one matrix.
// Over so short a record the filter is no longer the steady filter its
// coefficients describe: a shift near the cut-off comes out with less of
// its power and a phase that turns faster from pulse to pulse.
#pragma once

#include <complex>
#include <vector>

namespace lumbo_image {

class WallFilterMatrix {
public:
    // Of `order` with its cut-off at `cutoff` Hz at a pulse rate of
    // `pulseRate` Hz, over `ensemble` pulses; not valid without a cut-off
    // under half the pulse rate or with an ensemble of no more pulses than
    // the order.
    WallFilterMatrix(double cutoff, int order, double pulseRate, int ensemble);

    bool valid() const { return !m_matrix.empty(); }
    int ensemble() const { return m_ensemble; }

    // The lag-one correlation and the power over the ensemble (the last
    // pulse left out of the power, as the colour's estimate takes it) that
    // the filter leaves of a unit echo shifting by `shift` Hz.
    std::complex<double> correlation(double shift) const;
    double power(double shift) const;
    // The same of white noise of unit power: its lag-one correlation is
    // real, and past a high-pass negative.
    double noiseCorrelation() const;

    // The designed filter's coefficients, numerator and denominator (a0 = 1).
    const std::vector<double>& numerator() const { return m_b; }
    const std::vector<double>& denominator() const { return m_a; }

private:
    std::vector<std::complex<double>> filtered(double shift) const;

    double m_pulseRate = 0;
    int m_ensemble = 0;
    std::vector<double> m_b, m_a;
    std::vector<double> m_matrix; // row-major, ensemble × ensemble
};

} // namespace lumbo_image
