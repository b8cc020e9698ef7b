#include "lumbo-image/predictions/BeamProfile.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

namespace {

// The table's step (µm), how far it reaches at most (µm), and the power
// (against the axis') below which the pattern is taken as ended: the
// display draws that black.
constexpr double kStep = 25;
constexpr double kFarthest = 12000;
constexpr double kFaintest = 1e-6;

} // namespace

BeamProfile::BeamProfile(const BeamWidth& beam, double depth, double lineSpacing, double stretch) : m_step(kStep)
{
    if (!beam.valid() || !(depth > 0) || !(stretch > 0))
        return;
    std::vector<double> pattern;
    for (double across = 0; across <= kFarthest; across += kStep) {
        const double amplitude = beam.twoWay(depth, across / stretch);
        pattern.push_back(amplitude * amplitude);
    }
    // The display draws a place between two lines from both, in
    // proportion to its nearness: the pattern's power spread over a
    // triangle a line's spacing to either side.
    const int half = std::max(0, static_cast<int>(std::lround(lineSpacing / kStep)));
    const int count = static_cast<int>(pattern.size());
    m_power.assign(pattern.size(), 0.0);
    double total = 0;
    for (int k = -half; k <= half; ++k)
        total += half + 1 - std::abs(k);
    for (int i = 0; i < count; ++i) {
        double sum = 0;
        for (int k = -half; k <= half; ++k) {
            const int j = std::abs(i + k);
            if (j < count)
                sum += (half + 1 - std::abs(k)) * pattern[static_cast<std::size_t>(j)];
        }
        m_power[static_cast<std::size_t>(i)] = sum / total;
    }
    const double axis = m_power.front();
    if (!(axis > 0)) {
        m_power.clear();
        return;
    }
    for (double& p : m_power)
        p /= axis;
    while (m_power.size() > 2 && m_power.back() < kFaintest)
        m_power.pop_back();
    for (std::size_t i = 0; i < m_power.size(); ++i)
        m_integral += (i == 0 ? 1.0 : 2.0) * m_power[i] * kStep;
}

double BeamProfile::shareBeyond(double across) const
{
    if (!(m_integral > 0))
        return 0;
    double beyond = 0;
    for (std::size_t i = 1; i < m_power.size(); ++i)
        if (double(i) * m_step > std::abs(across))
            beyond += 2 * m_power[i] * m_step;
    return beyond / m_integral;
}

double BeamProfile::power(double across) const
{
    const double at = std::abs(across) / m_step;
    if (m_power.empty() || at >= double(m_power.size() - 1))
        return 0;
    const auto i = static_cast<std::size_t>(at);
    const double t = at - double(i);
    return m_power[i] * (1 - t) + m_power[i + 1] * t;
}

} // namespace lumbo_image
