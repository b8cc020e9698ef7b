#include "imgchain/SpectralConventions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvz::spectral {

int LinePeriod(int lrp, int prp)
{
    return prp != 0 ? lrp / prp : 0;
}

int WindowLength(int fftSize, int d)
{
    int n = fftSize;
    int h = n - d;
    while (n > 0 && double(h) * 100.0 / n > 75.0) {
        --n;
        --h;
    }
    return n;
}

void DemodulationTables(const prmsPwDoppler& p, const std::vector<double>& w, std::vector<double>& tableI,
                        std::vector<double>& tableQ)
{
    const std::size_t gate = w.size();
    tableI.assign(gate, 0.0);
    tableQ.assign(gate, 0.0);
    const double fs = double(40000000 >> std::clamp(p.m_decimation, 0, 31));
    for (std::size_t i = 0; i < gate; ++i) {
        const double theta = 2.0 * std::numbers::pi * p.m_txFreq * double(i) / fs;
        tableI[i] = std::sin(theta) * w[i];
        tableQ[i] = std::cos(theta) * w[i];
    }
}

double LinearGain(const prmsPwDoppler& p)
{
    const double g1 = std::pow(10.0, p.m_digitalGainMin / 20.0);
    const double g2 = std::pow(10.0, (p.m_dopplerGain / 100.0 * p.m_digitalGainRange) / 20.0);
    return (g2 - 1.0) * g1;
}

} // namespace kvz::spectral
