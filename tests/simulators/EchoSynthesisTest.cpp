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

// Noise root mean square over a stretch of samples.
double rms(const std::vector<uint32_t>& words, size_t from, size_t to)
{
    double sum = 0;
    for (size_t k = from; k < to; ++k)
        sum += double(sampleOf(words, k)) * sampleOf(words, k);
    return std::sqrt(sum / double(to - from));
}

// A point on the axis of a beam of `channels` elements (no focus record),
// synthesised with one gain word; the words and the clipped samples.
std::vector<uint32_t> pointLine(double amplitude, int channels, uint32_t gainWord, bool valid = true)
{
    std::ostringstream text;
    text << "point 0 " << kRange << ' ' << amplitude << '\n';
    PciSimulatedPhantom phantom;
    std::string error;
    EXPECT_TRUE(phantom.parse(text.str(), error)) << error;
    PciSimulatedBeam beam;
    beam.valid = valid;
    beam.aperture = channels * 300;
    beam.frequency = 5e6;
    PciSimulatedEchoes echoes(phantom, {128, 300, 60000}, 3);
    simulators::PciSimulatedRayline line;
    line.samples = 1024;
    std::vector<uint32_t> words(line.samples);
    uint64_t clipped = 0;
    echoes.synthesise(beam, line, 0, {gainWord}, words.data(), clipped);
    EXPECT_EQ(clipped, 0u);
    return words;
}

const size_t kEcho = static_cast<size_t>(std::lround(kRange / kUmPerTick));
const size_t kQuiet = kEcho / 2; // noise alone about here

double peakOf(const std::vector<uint32_t>& words)
{
    double peak = 0;
    for (size_t k = kEcho - 8; k < kEcho + 8; ++k)
        peak = std::max(peak, std::abs(double(sampleOf(words, k))));
    return peak;
}

} // namespace

// The gain word's two halves: the elements' noise comes in with the echo
// ahead of the analog half (bits 0-11, 48 dB), which raises both alike; the
// digital half (bits 16-29, 1024 codes over 24 dB) raises echo and noise
// alike after the converter; both at the word's point. At the analog gain's
// ceiling the noise is still the elements', not the converter's.
TEST(EchoSynthesisTest, AnalogAndDigitalGainRaiseEchoAndTheElementsNoiseAlike)
{
    constexpr uint32_t kBase = 2048u | 512u << 16; // analog 24 dB, digital 12 dB
    const std::vector<uint32_t> plain = pointLine(kAmplitude / 400, 32, kBase);
    ASSERT_GT(peakOf(plain), 20);
    ASSERT_GT(rms(plain, kQuiet - 200, kQuiet + 200), 1.5);

    const double times = std::pow(10.0, 24.0 / 20);
    struct Case {
        const char* what;
        uint32_t word;
        double times;
    };
    const Case cases[] = {
        {"digital 1024", 2048u | 1024u << 16, std::sqrt(times)},
        {"digital 0", 2048u, 1 / std::sqrt(times)},
        {"analog 4095", 4095u | 512u << 16, times},
        {"analog 3072", 3072u | 512u << 16, std::sqrt(times)},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> raised = pointLine(kAmplitude / 400, 32, c.word);
        EXPECT_NEAR(peakOf(raised) / peakOf(plain), c.times, 0.1 * c.times) << c.what;
        EXPECT_NEAR(rms(raised, kQuiet - 200, kQuiet + 200) / rms(plain, kQuiet - 200, kQuiet + 200), c.times,
                    0.15 * c.times)
            << c.what;
    }
}

// The receive aperture sums its elements' noise as noise sums: four times
// the channels hear a focused echo alike and half the noise against it (N
// channels carry √N of the noise where the echo carries N); a noise line
// hears one element's. Without gain the converter's own noise is below a
// count.
TEST(EchoSynthesisTest, ApertureSumsTheElementsNoiseAsNoiseSums)
{
    constexpr uint32_t kGain = 4095u | 1024u << 16; // every dB of both halves
    const std::vector<uint32_t> narrow = pointLine(kAmplitude / 1000, 8, kGain);
    const std::vector<uint32_t> wide = pointLine(kAmplitude / 1000, 32, kGain);
    const std::vector<uint32_t> noiseLine = pointLine(kAmplitude / 1000, 32, kGain, false);
    EXPECT_NEAR(peakOf(wide) / peakOf(narrow), 1.0, 0.1);
    const double narrowNoise = rms(narrow, kQuiet - 200, kQuiet + 200);
    const double wideNoise = rms(wide, kQuiet - 200, kQuiet + 200);
    EXPECT_NEAR(narrowNoise / wideNoise, 2.0, 0.25);
    EXPECT_NEAR(rms(noiseLine, kQuiet - 200, kQuiet + 200) / wideNoise, std::sqrt(32.0), 0.15 * std::sqrt(32.0));
    EXPECT_LT(rms(pointLine(0, 32, 0), 0, 2048), 0.5);
}
