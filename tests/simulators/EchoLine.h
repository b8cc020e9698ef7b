#pragma once

#include "simulators/PciSimulatedEchoes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace echo_test {

constexpr double kSound = 1540;                   // m/s
constexpr double kUmPerTick = kSound * 1e6 * 25e-9 / 2; // of depth, per 25 ns of round trip
constexpr double kFrequency = 5e6;
constexpr double kWavelength = kSound * 1e6 / kFrequency; // µm

inline simulators::PciSimulatedPhantom phantomOf(const std::string& text)
{
    simulators::PciSimulatedPhantom phantom;
    std::string error;
    EXPECT_TRUE(phantom.parse(text, error)) << error;
    return phantom;
}

// A 5 MHz beam straight down from x on a flat face, 32 elements of 300 µm,
// sampling every 25 ns from depth `from` (µm) on.
inline simulators::PciSimulatedBeam beamDown(double x, double from)
{
    simulators::PciSimulatedBeam beam;
    beam.valid = true;
    beam.x = x;
    beam.aperture = 32 * 300;
    beam.frequency = kFrequency;
    beam.firstTick = std::round(from / kUmPerTick);
    return beam;
}

// The line's samples, 2 × words of them, without gain.
inline std::vector<int16_t> line(simulators::PciSimulatedEchoes& echoes, const simulators::PciSimulatedBeam& beam,
                                 uint32_t words, size_t index = 0)
{
    simulators::PciSimulatedRayline rayline;
    rayline.samples = words;
    std::vector<uint32_t> out(words);
    uint64_t clipped = 0;
    echoes.synthesise(beam, rayline, index, {0}, out.data(), clipped);
    EXPECT_EQ(clipped, 0u);
    std::vector<int16_t> samples;
    for (uint32_t w : out) {
        samples.push_back(static_cast<int16_t>(w & 0xFFFF));
        samples.push_back(static_cast<int16_t>(w >> 16));
    }
    return samples;
}

// The echo at sample k brought down from the transmit frequency and summed
// over one period: its phase follows the echo's delay.
inline std::complex<double> iq(const std::vector<int16_t>& s, size_t k)
{
    constexpr int kHalf = 4; // 40 MHz samples over a 5 MHz period, halved
    std::complex<double> sum = 0;
    for (int m = -kHalf; m < kHalf; ++m) {
        const double t = (static_cast<double>(k) + m) * 25e-9;
        sum += static_cast<double>(s[k + m]) * std::polar(1.0, -2 * std::numbers::pi * kFrequency * t);
    }
    return sum;
}

// Where the largest |sample| is.
inline size_t loudest(const std::vector<int16_t>& s)
{
    size_t at = 0;
    for (size_t k = 0; k < s.size(); ++k)
        if (std::abs(s[k]) > std::abs(s[at]))
            at = k;
    return at;
}

} // namespace echo_test
