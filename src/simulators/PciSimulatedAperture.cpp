#include "simulators/PciSimulatedAperture.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace simulators {

namespace {

// The table spans this many main-lobe nulls of a row weighted alike: the
// side lobes that matter, not the far ones.
constexpr double kLobes = 4.5;
constexpr size_t kEntries = 512;

} // namespace

PciSimulatedAperture::PciSimulatedAperture(const std::vector<double>& positions, const std::vector<double>& weights,
                                           double pitch)
{
    double total = 0, first = 0, second = 0;
    double lowest = positions.empty() ? 0 : positions.front(), highest = lowest;
    for (size_t e = 0; e < positions.size(); ++e) {
        total += weights[e];
        first += weights[e] * positions[e];
        second += weights[e] * positions[e] * positions[e];
        lowest = std::min(lowest, positions[e]);
        highest = std::max(highest, positions[e]);
    }
    const double mean = total > 0 ? first / total : 0;
    const double spread = total > 0 ? std::max(0.0, second / total - mean * mean) : 0;
    width_ = std::max(std::sqrt(12 * spread), pitch);

    const double extent = highest - lowest + pitch;
    perUnit_ = static_cast<double>(kEntries) * extent / kLobes;
    table_.assign(kEntries, 0.0f);
    if (total <= 0)
        return;
    // Each element's phasor turns by a fixed step from one entry to the
    // next: one complex product per element and entry, no sine.
    const double step = 2 * std::numbers::pi / perUnit_;
    std::vector<std::complex<double>> phasor(positions.size(), 1.0), turn(positions.size());
    for (size_t e = 0; e < positions.size(); ++e)
        turn[e] = std::polar(1.0, step * (positions[e] - mean));
    halfWidth_ = mainLobe_ = reach();
    for (size_t i = 0; i < kEntries; ++i) {
        std::complex<double> sum = 0;
        for (size_t e = 0; e < positions.size(); ++e) {
            sum += weights[e] * phasor[e];
            phasor[e] *= turn[e];
        }
        const double x = std::numbers::pi * pitch * static_cast<double>(i) / perUnit_;
        const double directivity = x > 0 ? std::abs(std::sin(x) / x) : 1.0;
        table_[i] = static_cast<float>(std::abs(sum) / total * directivity);
        if (halfWidth_ == reach() && i > 0 && table_[i] < 0.5f) {
            const double above = table_[i - 1];
            halfWidth_ = (static_cast<double>(i) - 1 + (above - 0.5) / (above - table_[i])) / perUnit_;
        }
        if (mainLobe_ == reach() && i > 1 && table_[i] > table_[i - 1] && table_[i - 1] <= table_[i - 2])
            mainLobe_ = static_cast<double>(i - 1) / perUnit_;
    }
}

} // namespace simulators
