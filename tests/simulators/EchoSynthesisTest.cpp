#include "simulators/PciSimulatedEchoes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

using simulators::PciSimulatedBeam;
using simulators::PciSimulatedEchoes;
using simulators::PciSimulatedPhantom;

constexpr double kUmPerTick = 1540e6 * 25e-9 / 2; // round trip
constexpr double kRange = 25000;                  // µm along the beam
constexpr double kAmplitude = 6000;

int16_t sampleOf(const std::vector<uint32_t>& words, size_t k)
{
    return static_cast<int16_t>(words[k / 2] >> (k % 2 ? 16 : 0));
}

// A single point on the beam's axis, wherever the beam starts and however
// it is steered, echoes at its range in the line's own sampling: the
// synthesis must find it among the phantom's scatterers in every direction.
TEST(EchoSynthesisTest, PointOnTheBeamEchoesAtItsRangeInEveryDirection)
{
    struct Case {
        const char* what;
        double x, z, degrees;
        double firstTick;
        uint32_t decimation;
    };
    const Case cases[] = {
        {"straight down the middle", 0, 0, 0, 0, 1},
        {"straight near the right end", 18000, 0, 0, 0, 1},
        {"steered 20° right", 0, 0, 20, 0, 1},
        {"steered 35° left from the left", -5000, 0, -35, 0, 1},
        {"from a convex face, turned", 60000 * std::sin(0.3), 60000 * (std::cos(0.3) - 1), 0.3 * 180 / std::numbers::pi,
         0, 1},
        {"a deeper window, every second sample", 0, 0, 10, 300, 2},
        {"a shallower window from the left", -9000, 0, -10, 100, 2},
    };
    for (const Case& c : cases) {
        const double theta = c.degrees * std::numbers::pi / 180;
        PciSimulatedBeam beam;
        beam.valid = true;
        beam.x = c.x;
        beam.z = c.z;
        beam.dirX = std::sin(theta);
        beam.dirZ = std::cos(theta);
        beam.aperture = 32 * 300;
        beam.frequency = 5e6;
        beam.firstTick = c.firstTick;
        beam.decimation = c.decimation;

        std::ostringstream text;
        text << "point " << c.x + kRange * beam.dirX << ' ' << c.z + kRange * beam.dirZ << ' ' << kAmplitude << '\n';
        PciSimulatedPhantom phantom;
        std::string error;
        ASSERT_TRUE(phantom.parse(text.str(), error)) << error;
        PciSimulatedEchoes echoes(phantom, {128, 300, 60000}, 3);
        simulators::PciSimulatedRayline line;
        line.samples = 1024;
        std::vector<uint32_t> words(line.samples);
        uint64_t clipped = 0;
        echoes.synthesise(beam, line, 0, {0}, words.data(), clipped);

        size_t peak = 0;
        for (size_t k = 0; k < 2 * words.size(); ++k)
            if (std::abs(sampleOf(words, k)) > std::abs(sampleOf(words, peak)))
                peak = k;
        const double at = (kRange / kUmPerTick - c.firstTick) / c.decimation;
        EXPECT_NEAR(static_cast<double>(peak), at, 1.0) << c.what;
        // 0.5 dB/cm/MHz both ways; sampling misses the crest by at most half a sample.
        const double expected = kAmplitude * std::pow(10.0, -0.5 * 5 * 2 * kRange / 1e4 / 20);
        EXPECT_LT(std::abs(sampleOf(words, peak)), 1.01 * expected + 10) << c.what;
        EXPECT_GT(std::abs(sampleOf(words, peak)), 0.6 * expected) << c.what;
        // Away from the echo only the noise is left.
        for (size_t k = 0; k < 2 * words.size(); ++k) {
            if (std::abs(static_cast<double>(k) - at) > 16 / c.decimation + 2) {
                ASSERT_LT(std::abs(sampleOf(words, k)), 10) << c.what << ", sample " << k;
            }
        }
        EXPECT_EQ(clipped, 0u);
    }
}

} // namespace

// The gain word's two halves: the analog half raises the echo before the
// converter's noise is added, the digital half (bits 16-29, 1024 codes over
// 24 dB) raises echo and noise alike after it; both at the word's point.
TEST(EchoSynthesisTest, DigitalGainRaisesEchoAndNoiseAfterTheConverter)
{
    std::ostringstream text;
    text << "point 0 " << kRange << ' ' << kAmplitude / 20 << '\n';
    PciSimulatedPhantom phantom;
    std::string error;
    ASSERT_TRUE(phantom.parse(text.str(), error)) << error;
    PciSimulatedBeam beam;
    beam.valid = true;
    beam.aperture = 32 * 300;
    beam.frequency = 5e6;
    const auto synthesise = [&](uint32_t gainWord) {
        PciSimulatedEchoes echoes(phantom, {128, 300, 60000}, 3);
        simulators::PciSimulatedRayline line;
        line.samples = 1024;
        std::vector<uint32_t> words(line.samples);
        uint64_t clipped = 0;
        echoes.synthesise(beam, line, 0, {gainWord}, words.data(), clipped);
        EXPECT_EQ(clipped, 0u);
        return words;
    };
    const std::vector<uint32_t> plain = synthesise(0);
    const size_t echo = static_cast<size_t>(std::lround(kRange / kUmPerTick));
    const size_t quiet = echo / 2; // noise alone
    ASSERT_GT(std::abs(sampleOf(plain, echo)), 20);

    const double times = std::pow(10.0, 24.0 / 20); // 24 dB either way
    struct Case {
        const char* what;
        uint32_t word;
        double echoTimes, noiseTimes;
    };
    const Case cases[] = {
        {"digital 1024", 1024u << 16, times, times},
        {"digital 512", 512u << 16, std::sqrt(times), std::sqrt(times)},
        {"analog 2048", 2048u, times, 1},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> raised = synthesise(c.word);
        double plainPeak = 0;
        double raisedPeak = 0;
        double plainNoise = 0;
        double raisedNoise = 0;
        for (size_t k = echo - 8; k < echo + 8; ++k) {
            plainPeak = std::max(plainPeak, std::abs(double(sampleOf(plain, k))));
            raisedPeak = std::max(raisedPeak, std::abs(double(sampleOf(raised, k))));
        }
        for (size_t k = quiet - 100; k < quiet + 100; ++k) {
            plainNoise += std::abs(double(sampleOf(plain, k)));
            raisedNoise += std::abs(double(sampleOf(raised, k)));
        }
        EXPECT_NEAR(raisedPeak / plainPeak, c.echoTimes, 0.1 * c.echoTimes) << c.what;
        EXPECT_NEAR(raisedNoise / plainNoise, c.noiseTimes, 0.15 * c.noiseTimes) << c.what;
    }
}
