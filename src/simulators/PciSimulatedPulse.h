#pragma once

#include <cstddef>
#include <vector>

namespace simulators {

// The echo of one scatterer: a two-cycle Gaussian-windowed cosine, tabulated
// at fractions of a sample over its reach, so that placing an echo costs one
// exponential-free pass over a row rather than an exp and a cos a sample.
class PciSimulatedPulse {
public:
    // Sample spacing in seconds: the receive clock times the decimation.
    PciSimulatedPulse(double frequency, double samplePeriod);

    double frequency() const { return frequency_; }
    double samplePeriod() const { return samplePeriod_; }
    // Samples either side of the echo's centre that it reaches.
    double reach() const { return reach_; }

    // The echo centred `at` (in samples): its first sample and the row of
    // length() values from there on.
    struct Placement {
        long first = 0;
        const float* row = nullptr;
    };
    Placement place(double at) const;
    size_t length() const { return length_; }

private:
    static constexpr int kSteps = 64; // rows per sample

    double frequency_;
    double samplePeriod_;
    double reach_;
    size_t length_;
    std::vector<float> rows_; // kSteps + 1 rows of length_
};

} // namespace simulators
