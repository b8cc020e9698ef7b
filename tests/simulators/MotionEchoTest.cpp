#include "EchoLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using namespace echo_test;
using simulators::PciSimulatedBeam;
using simulators::PciSimulatedEchoes;

// A vessel 16 mm wide rising at 45° to the face through (0, 30 mm), its
// blood flowing up towards the probe at 0.3 m/s on the axis: wide enough
// that the flow hardly slows across a gate on its axis.
constexpr const char* kVessel = "sound 1540\n"
                                "speckle 11 5 2000\n"
                                "vessel -12000 42000 12000 18000 8000 300000\n";
constexpr double kPeak = 0.3;  // m/s
constexpr double kCosine = std::numbers::sqrt2 / 2;
constexpr double kVesselDepth = 30000;
constexpr double kPrp = 200e-6; // s between the shots of an ensemble
constexpr uint32_t kWords = 256;

// A gate of ±`half` µm around the vessel's centre on a beam down its
// middle, in the samples of a line starting 5 mm above it.
struct Gate {
    explicit Gate(double half) : half(static_cast<size_t>(half / kUmPerTick)) {}
    PciSimulatedBeam beam = beamDown(0, kVesselDepth - 5000);
    size_t centre = static_cast<size_t>(std::lround(kVesselDepth / kUmPerTick - beam.firstTick));
    size_t half;
};

// Ensembles of shots on the vessel's centre: each shot sees the blood moved
// by its time, and the echoes turn in phase from one shot to the next by
// 4π f v cos θ · PRP / c (lag-one correlation over the gate), f the echoes'
// own mean frequency, which the turn from one sample to the next tells.
// Ensembles a tenth of a second apart see other blood: their sum holds the
// speckle's chance to a percent.
TEST(MotionEchoTest, EnsembleShotsTurnInPhaseByTheFlowBetweenThem)
{
    const auto phantom = phantomOf(kVessel);
    PciSimulatedEchoes echoes(phantom, {128, 300, 0}, 3);
    Gate gate(1000);
    std::complex<double> acrossShots = 0, alongLine = 0;
    for (int e = 0; e < 16; ++e) {
        std::vector<std::vector<int16_t>> shots;
        for (int n = 0; n < 8; ++n) {
            gate.beam.time = 0.1 * e + n * kPrp;
            shots.push_back(line(echoes, gate.beam, kWords, static_cast<size_t>(n)));
        }
        for (size_t n = 0; n < shots.size(); ++n)
            for (size_t k = gate.centre - gate.half; k <= gate.centre + gate.half; ++k) {
                if (n + 1 < shots.size())
                    acrossShots += iq(shots[n + 1], k) * std::conj(iq(shots[n], k));
                alongLine += iq(shots[n], k + 1) * std::conj(iq(shots[n], k));
            }
    }
    // A two-cycle pulse spreads wide: what it holds of positive frequencies
    // centres a little below the carrier, and the speckle moves it a little.
    const double frequency = kFrequency + std::arg(alongLine) / (2 * std::numbers::pi * 25e-9);
    EXPECT_NEAR(frequency, kFrequency, 0.06 * kFrequency);
    const double expected = 4 * std::numbers::pi * frequency * kPeak * kCosine * kPrp / kSound;
    EXPECT_NEAR(std::arg(acrossShots), expected, 0.02 * expected); // towards the probe: the phase leads

    // The same shot twice sees no motion at all.
    gate.beam.time = 0.1;
    EXPECT_EQ(line(echoes, gate.beam, kWords, 1), line(echoes, gate.beam, kWords, 1));
}

// A pulsed Doppler gate on the vessel's centre over 0.4 s of shots:
// the spectrum of its samples centres on 2 f v cos θ / c.
TEST(MotionEchoTest, DopplerSpectrumOfAGateCentresOnTheFlowsShift)
{
    const auto phantom = phantomOf(kVessel);
    PciSimulatedEchoes echoes(phantom, {128, 300, 0}, 3);
    Gate gate(500);
    constexpr size_t kShots = 2048;
    std::vector<std::complex<double>> gated;
    for (size_t n = 0; n < kShots; ++n) {
        gate.beam.time = static_cast<double>(n) * kPrp;
        const auto samples = line(echoes, gate.beam, kWords, n);
        std::complex<double> sum = 0;
        for (size_t k = gate.centre - gate.half; k <= gate.centre + gate.half; ++k)
            sum += iq(samples, k);
        gated.push_back(sum);
    }
    // The still part (none here but the gate's own offset) is taken out first.
    std::complex<double> mean = 0;
    for (const auto& g : gated)
        mean += g / static_cast<double>(kShots);
    // Power-weighted mean frequency of the periodogram, over the band the
    // pulse repetition allows.
    std::vector<std::complex<double>> turn(kShots);
    for (size_t n = 0; n < kShots; ++n)
        turn[n] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(n) / kShots);
    double power = 0, moment = 0;
    for (size_t b = 0; b < kShots; ++b) {
        const double frequency = (static_cast<double>(b) - (b >= kShots / 2 ? kShots : 0.0)) / (kShots * kPrp);
        std::complex<double> bin = 0;
        for (size_t n = 0; n < kShots; ++n)
            bin += (gated[n] - mean) * turn[b * n % kShots];
        power += std::norm(bin);
        moment += std::norm(bin) * frequency;
    }
    const double expected = 2 * kFrequency * kPeak * kCosine / kSound;
    EXPECT_NEAR(moment / power, expected, 0.03 * expected);
}

// A wall 30 mm down moving ±1 mm over 400 ms: over M lines 5 ms apart its
// echo follows the sinusoid to the sample, whatever the sampling.
TEST(MotionEchoTest, WallEchoFollowsItsSinusoidOverMLines)
{
    const auto phantom = phantomOf("wall -5000 5000 30000 3000 1000 400\n");
    PciSimulatedEchoes echoes(phantom, {128, 300, 0}, 3);
    for (const uint32_t decimation : {1u, 2u}) {
        PciSimulatedBeam beam = beamDown(0, 27000);
        beam.decimation = decimation;
        for (int m = 0; m < 160; ++m) {
            beam.time = m * 5e-3;
            const double depth = 30000 + 1000 * std::sin(2 * std::numbers::pi * beam.time / 0.4);
            const double expected = (depth / kUmPerTick - beam.firstTick) / decimation;
            EXPECT_NEAR(static_cast<double>(loudest(line(echoes, beam, 256, static_cast<size_t>(m)))), expected, 1.0)
                << "line " << m << ", decimation " << decimation;
        }
    }
}

// Where a window of one frame lies in the next, in samples (positive:
// shallower), from the peak of their normalised correlation.
double shift(const std::vector<int16_t>& before, const std::vector<int16_t>& after, size_t from, size_t width,
             int reach)
{
    std::vector<double> score;
    for (int lag = 0; lag <= reach; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t k = from; k < from + width; ++k) {
            const double a = before[k], b = after[k - static_cast<size_t>(lag)];
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
        score.push_back(ab / std::sqrt(aa * bb));
    }
    const auto best = static_cast<size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    if (best == 0 || best + 1 == score.size())
        return static_cast<double>(best);
    const double l = score[best - 1], c = score[best], r = score[best + 1];
    return static_cast<double>(best) + 0.5 * (l - r) / (l - 2 * c + r);
}

// The medium pressed 1 % a frame from the face, a disc 10 mm across at 25 mm
// four times stiffer: between two frames the speckle moves up by 1 % of its
// depth, and across the disc by a quarter of that rate.
TEST(MotionEchoTest, CompressionDisplacesLinearlyWithDepthAndLessInsideTheInclusion)
{
    const auto phantom = phantomOf("speckle 3 20 300\ninclusion 0 25000 5000 4\ncompress 0.01\n");
    PciSimulatedEchoes echoes(phantom, {128, 300, 0}, 3);
    PciSimulatedBeam beam = beamDown(0, 5000);
    beam.frame = 1;
    const auto before = line(echoes, beam, 1024, 1);
    beam.frame = 2;
    const auto after = line(echoes, beam, 1024, 2);
    // Of the depth above z, the disc's chord counts a quarter.
    const auto soft = [](double z) { return z - 0.75 * std::clamp(z - 20000, 0.0, 10000.0); };
    constexpr size_t kWidth = 96;
    int checked = 0;
    for (size_t from = 40; from + kWidth < before.size(); from += 48) {
        const double depth = (beam.firstTick + static_cast<double>(from) + kWidth / 2.0) * kUmPerTick;
        if (std::abs(depth - 20000) < 1200 || std::abs(depth - 30000) < 1200)
            continue; // the window straddles the disc's rim
        const double expected = 0.01 * soft(depth) / kUmPerTick;
        EXPECT_NEAR(shift(before, after, from, kWidth, 30), expected, 0.5) << "at " << depth << " µm";
        ++checked;
    }
    EXPECT_GT(checked, 30);

    // Released frames bring it back: frame 0 and frame 20 are alike.
    beam.frame = 0;
    const auto rest = line(echoes, beam, 1024, 1);
    beam.frame = 20;
    EXPECT_EQ(line(echoes, beam, 1024, 1), rest);
}

// Two syntheses of one seed give the same lines at the same shots; another
// seed gives other lines.
TEST(MotionEchoTest, OneSeedGivesByteEqualLines)
{
    const simulators::PciSimulatedPhantom builtIn;
    const auto other = phantomOf(std::string(kVessel) + "speckle 12 5 2000\n");
    const auto same = phantomOf(kVessel);
    PciSimulatedEchoes a(builtIn, {128, 300, 0}, 3), b(builtIn, {128, 300, 0}, 3);
    PciSimulatedEchoes c(same, {128, 300, 0}, 3), d(other, {128, 300, 0}, 3);
    for (int n = 0; n < 4; ++n) {
        PciSimulatedBeam beam = beamDown(-12000 + 300 * n, 20000);
        beam.time = 0.37 * n;
        beam.frame = static_cast<uint64_t>(n);
        EXPECT_EQ(line(a, beam, 512, 7), line(b, beam, 512, 7)) << n;
        EXPECT_NE(line(c, beam, 512, 7), line(d, beam, 512, 7)) << n;
    }
}

// The still speckle of a line is computed once and reused while the medium
// is not pressed: a later shot along the same beam still shows the blood and
// the pressing as they are at its time, the same as echoes that never made
// the line before.
TEST(MotionEchoTest, ALineMadeBeforeComesOutAsFreshEchoesMakeIt)
{
    for (const std::string& text : {std::string(kVessel), std::string("speckle 3 20 300\ncompress 0.01\n")}) {
        const auto phantom = phantomOf(text);
        PciSimulatedEchoes warm(phantom, {128, 300, 0}, 3), cold(phantom, {128, 300, 0}, 3);
        PciSimulatedBeam beam = beamDown(0, 20000);
        const auto first = line(warm, beam, 512, 7);
        beam.time = 0.37;
        beam.frame = 3;
        const auto later = line(warm, beam, 512, 7);
        EXPECT_NE(later, first) << text;
        EXPECT_EQ(later, line(cold, beam, 512, 7)) << text;
        beam.time = 0;
        beam.frame = 0;
        EXPECT_EQ(line(warm, beam, 512, 7), first) << text;
    }
}

} // namespace
