#include "lumbo-image/checks/StripPower.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumbo_image {

namespace {

// The white grey.
constexpr double kWhite = 255;

// The mean grey of an exponentially scattered power of mean `dB` over black:
// the power's logarithm averaged over its distribution (in ln of the power
// over its mean, whose density is e^u e^(-e^u)), clipped at black and white.
double averagedGrey(double dB, double greyPerDb)
{
    constexpr double kLow = -14, kHigh = 4;
    constexpr int kSteps = 1800;
    constexpr double du = (kHigh - kLow) / kSteps;
    double sum = 0;
    for (int i = 0; i < kSteps; ++i) {
        const double u = kLow + (i + 0.5) * du, share = std::exp(u);
        const double grey = std::clamp(greyPerDb * (10 * u / std::log(10.0) + dB), 0.0, kWhite);
        sum += grey * share * std::exp(-share) * du;
    }
    return sum;
}

} // namespace

StripPower::StripPower(double greyPerDb) : m_greyPerDb(std::max(greyPerDb, 0.1))
{
    // Up to where the mean reaches white's: past it every pixel is white.
    const double to = kWhite / m_greyPerDb + 10;
    for (double dB = kFrom; dB <= to; dB += kStep)
        m_grey.push_back(averagedGrey(dB, m_greyPerDb));
}

double StripPower::meanGrey(double dB) const
{
    const double at = (dB - kFrom) / kStep;
    if (at <= 0)
        return m_grey.front();
    const auto below = static_cast<std::size_t>(at);
    if (below + 1 >= m_grey.size())
        return m_grey.back();
    const double share = at - static_cast<double>(below);
    return m_grey[below] + share * (m_grey[below + 1] - m_grey[below]);
}

double StripPower::power(double meanGrey) const
{
    if (meanGrey < kLeastMeanGrey)
        return 0;
    const auto above = std::lower_bound(m_grey.begin(), m_grey.end(), meanGrey);
    if (above == m_grey.end())
        return std::pow(10.0, (kFrom + kStep * static_cast<double>(m_grey.size() - 1)) / 10);
    const auto k = static_cast<std::size_t>(above - m_grey.begin());
    double dB = kFrom + kStep * static_cast<double>(k);
    if (k > 0 && m_grey[k] > m_grey[k - 1])
        dB -= kStep * (m_grey[k] - meanGrey) / (m_grey[k] - m_grey[k - 1]);
    return std::pow(10.0, dB / 10);
}

} // namespace lumbo_image
