#include "simulators/PciSimulatedPulse.h"

#include <cmath>
#include <numbers>

namespace simulators {

PciSimulatedPulse::PciSimulatedPulse(double frequency, double samplePeriod)
    : frequency_(frequency), samplePeriod_(samplePeriod)
{
    // Two cycles within ±σ of the window, cut at 3σ.
    const double sigma = 0.5 / frequency / samplePeriod;
    reach_ = 3.0 * sigma;
    length_ = static_cast<size_t>(std::floor(2.0 * reach_)) + 1;
    const double phasePerSample = 2.0 * std::numbers::pi * frequency * samplePeriod;
    rows_.resize((kSteps + 1) * length_);
    for (int r = 0; r <= kSteps; ++r)
        for (size_t m = 0; m < length_; ++m) {
            const double d = -reach_ + static_cast<double>(r) / kSteps + static_cast<double>(m);
            rows_[static_cast<size_t>(r) * length_ + m] =
                static_cast<float>(std::exp(-0.5 * d * d / (sigma * sigma)) * std::cos(phasePerSample * d));
        }
}

PciSimulatedPulse::Placement PciSimulatedPulse::place(double at) const
{
    const double start = std::ceil(at - reach_);
    // The first sample lies this far past the start of the reach.
    const double offset = start - (at - reach_);
    const auto row = static_cast<size_t>(std::lround(offset * kSteps));
    return {static_cast<long>(start), rows_.data() + row * length_};
}

} // namespace simulators
