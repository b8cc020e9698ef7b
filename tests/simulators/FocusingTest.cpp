#include "EchoLine.h"
#include "simulators/PciSimulatedFocusDecoder.h"
#include "simulators/PciSimulatedFocusing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace echo_test;
using simulators::PciSimulatedAperture;
using simulators::PciSimulatedBeam;
using simulators::PciSimulatedEchoes;
using simulators::PciSimulatedFocusDecoder;
using simulators::PciSimulatedFocusing;
using Channel = PciSimulatedFocusDecoder::Channel;

constexpr double kPitch = 300;

// Packs per-channel values into a record's 2-bit digit columns, channel n of
// table t in bits 2n, 2n + 1 of each column word.
void pack(std::vector<uint32_t>& delay, uint32_t base, int channel, size_t column, size_t digits, uint64_t value)
{
    const size_t table = static_cast<size_t>(channel) / 16;
    const unsigned lane = 2 * (static_cast<unsigned>(channel) % 16);
    for (size_t d = 0; d < digits; ++d)
        delay[table * 0x40000 + base + column + d] |= static_cast<uint32_t>((value >> (2 * d)) & 3u) << lane;
}

TEST(FocusingTest, RecordsDecodeChannelByChannelFromTheFourTables)
{
    std::vector<uint32_t> delay(4 * 0x40000);
    constexpr uint32_t kBase = 0x3FF00;
    for (int c = 0; c < 64; ++c) {
        pack(delay, kBase, c, 0, 8, 1000u + c);              // start depth
        pack(delay, kBase, c, 8, 8, 128u * c + 64);          // start delay, 1/128 sample
        for (size_t s = 0; s < 5; ++s)
            pack(delay, kBase, c, 16 + 12 * s, 12, 32768u * (s + 1) / 4 + c); // slopes, 1/32768
        pack(delay, kBase, c, 76, 8, 32767u - c);            // focus delay
        pack(delay, kBase, c, 84, 4, 255u - 3 * c);          // weight
    }
    PciSimulatedFocusDecoder::Record record;
    ASSERT_TRUE(PciSimulatedFocusDecoder::decode(delay, kBase, record));
    for (int c = 0; c < 64; ++c) {
        const Channel& ch = record[static_cast<size_t>(c)];
        EXPECT_EQ(ch.startDepth, 1000u + c) << c;
        EXPECT_DOUBLE_EQ(ch.startDelay, c + 0.5) << c;
        for (size_t s = 0; s < 5; ++s)
            EXPECT_DOUBLE_EQ(ch.slopes[s], (s + 1) / 4.0 + c / 32768.0) << c;
        EXPECT_DOUBLE_EQ(ch.focusDelay, (32767.0 - c) / 128) << c;
        EXPECT_EQ(ch.weight, 255u - 3 * c) << c;
    }
    // A record running past the tables' end is none.
    EXPECT_FALSE(PciSimulatedFocusDecoder::decode(delay, 0x40000 - 87, record));
    EXPECT_FALSE(PciSimulatedFocusDecoder::decode(std::vector<uint32_t>(0x40000), 0, record));
}

// From 2 samples at depth 100 to 6 at the focus: segments end at 4, 5,
// 5.5 and 5.875 samples, each at its own slope, and the delay holds after.
TEST(FocusingTest, ChannelDelayClimbsFiveSegmentsToTheFocusAndHolds)
{
    Channel ch;
    ch.startDepth = 100;
    ch.startDelay = 2;
    ch.focusDelay = 6;
    const double slopes[5] = {0.01, 0.005, 0.0025, 0.001, 0.0005};
    std::copy(std::begin(slopes), std::end(slopes), ch.slopes);
    const std::pair<double, double> cases[] = {{100, 2},      {150, 2.5},  {300, 4},     {400, 4.5},
                                               {500, 5},      {600, 5.25}, {700, 5.5},   {1075, 5.875},
                                               {1200, 5.9375}, {1325, 6},  {5000, 6}};
    for (const auto& [depth, delay] : cases)
        EXPECT_NEAR(ch.delayAt(depth), delay, 1e-9) << depth;
}

// A row of elements across the beam, centred on it.
std::vector<double> row(int elements)
{
    std::vector<double> positions;
    for (int e = 0; e < elements; ++e)
        positions.push_back((e - (elements - 1) / 2.0) * kPitch);
    return positions;
}

// The tables of a 32-element shoot focused at `focus` and of 64 receive
// channels focused dynamically down to 60 mm, opening at f/2, weighted by
// `window` (channel → 0 to 255), all computed here from the geometry.
std::shared_ptr<const PciSimulatedFocusing> focusing(double focus, double (*window)(int))
{
    const double c = kSound; // µm/µs
    std::vector<PciSimulatedFocusing::Transmitter> transmit;
    for (double x : row(32)) {
        // Elements farther from the focus fire earlier: every wave meets there.
        const double path = std::hypot(x, focus);
        transmit.push_back({x, 0, (focus * 2 - path) / c * 80});
    }
    // The receive delay that aligns an echo from depth z on the axis, in
    // 25 ns samples, raised to stay positive; depth counted in 25 ns of round trip.
    constexpr double kFocus = 60000, kLift = 100;
    std::vector<PciSimulatedFocusing::Receiver> receive;
    const std::vector<double> xs = row(64);
    for (int h = 0; h < 64; ++h) {
        const double x = xs[static_cast<size_t>(h)];
        const auto tau = [&](double z) { return (z - std::hypot(x, z)) * 40 / c + kLift; };
        Channel ch;
        const double z0 = std::abs(2 * x) * 2.0;
        ch.startDepth = static_cast<uint32_t>(std::lround(z0 / kUmPerTick));
        ch.startDelay = tau(z0);
        ch.focusDelay = tau(kFocus);
        // Where the delay reaches a fraction of the way: z − √(x² + z²) = −d
        // gives z = (x² − d²) / 2d.
        const double span = ch.focusDelay - ch.startDelay;
        const double ends[5] = {ch.focusDelay - span / 2, ch.focusDelay - span / 4, ch.focusDelay - span / 8,
                                ch.focusDelay - span / 32, ch.focusDelay};
        double zFrom = z0, from = ch.startDelay;
        for (int s = 0; s < 5; ++s) {
            const double d = (kLift - ends[s]) * c / 40;
            const double zTo = s == 4 ? kFocus : (x * x - d * d) / (2 * d);
            ch.slopes[s] = (ends[s] - from) / ((zTo - zFrom) / kUmPerTick);
            zFrom = zTo;
            from = ends[s];
        }
        ch.weight = static_cast<uint32_t>(std::lround(window(h)));
        receive.push_back({x, 0, ch});
    }
    const auto patterns = [](const std::vector<double>& positions, const std::vector<double>& weights) {
        return std::make_shared<const simulators::PciSimulatedAperture>(positions, weights, kPitch);
    };
    return std::make_shared<const PciSimulatedFocusing>(transmit, receive,
                                                        PciSimulatedFocusing::Medium{kSound, kWavelength}, 0.0,
                                                        70000.0, patterns);
}

double flat(int) { return 255; }
double tapered(int h) { return 255 * std::pow(std::sin(std::numbers::pi * (h + 0.5) / 64), 2); }

// The peak echo of a point at `depth` on beams that pass it `across` by
// offsets every 20 µm out to `reach`.
std::vector<double> profile(const std::shared_ptr<const PciSimulatedFocusing>& focus, double depth, double reach)
{
    const auto phantom = phantomOf("point 0 " + std::to_string(depth) + " 20000\n");
    PciSimulatedEchoes echoes(phantom, {128, kPitch, 0}, 3);
    std::vector<double> peaks;
    for (double u = -reach; u <= reach + 1e-6; u += 20) {
        PciSimulatedBeam beam = beamDown(-u, depth - 2000);
        beam.focusing = focus;
        const auto samples = line(echoes, beam, 128);
        peaks.push_back(std::abs(samples[loudest(samples)]));
    }
    return peaks;
}

// The width of a profile's main lobe at half its peak, µm.
double fwhm(const std::vector<double>& p)
{
    const size_t middle = p.size() / 2;
    const double half = p[middle] / 2;
    size_t right = middle, left = middle;
    while (right + 1 < p.size() && p[right + 1] >= half)
        ++right;
    while (left > 0 && p[left - 1] >= half)
        --left;
    const double r = right + (p[right] - half) / (p[right] - p[right + 1]);
    const double l = left - (p[left] - half) / (p[left] - p[left - 1]);
    return (r - l) * 20;
}

// At the transmit focus both rows are in focus: the point's lateral width
// is λ times the F-number of the two apertures taken together, range over
// their mean width (the two-way pattern is the product of the one-way ones,
// λ·F wide each). Away from the focus the transmit beam spreads.
TEST(FocusingTest, PointIsNarrowestAtTheTransmitFocusAndAsWideAsTheCombinedFNumber)
{
    constexpr double kFocus = 30000;
    const auto focus = focusing(kFocus, flat);
    const double transmitWidth = 32 * kPitch;
    const double receiveWidth = 2 * std::floor(kFocus / 2.0 / 2 / kPitch + 0.5) * kPitch; // opened at f/2
    const double combined = kWavelength * kFocus / ((transmitWidth + receiveWidth) / 2);
    const double atFocus = fwhm(profile(focus, kFocus, 3000));
    EXPECT_NEAR(atFocus, combined, 0.25 * combined);
    EXPECT_GT(fwhm(profile(focus, kFocus / 2, 3000)), 1.1 * atFocus);
    EXPECT_GT(fwhm(profile(focus, kFocus * 1.6, 3000)), 1.1 * atFocus);
    EXPECT_NEAR(focus->transmitFocus(), kFocus, 0.02 * kFocus);
}

// Receive apodisation off, the side lobes rise: beyond twice the main lobe
// the flat row hears the point far louder than the tapered one.
TEST(FocusingTest, SideLobesRiseWithoutReceiveApodisation)
{
    constexpr double kFocus = 30000;
    const auto sideLobe = [&](double (*window)(int)) {
        const auto p = profile(focusing(kFocus, window), kFocus, 4000);
        const double width = fwhm(p);
        double lobe = 0;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::abs(static_cast<double>(i) * 20 - 4000) > 2 * width)
                lobe = std::max(lobe, p[i]);
        return lobe / p[p.size() / 2];
    };
    const double flatLobe = sideLobe(flat), taperedLobe = sideLobe(tapered);
    EXPECT_GT(flatLobe, 3 * taperedLobe) << "flat " << flatLobe << ", tapered " << taperedLobe;
    EXPECT_GT(flatLobe, 0.01);
}

// The channels open at a depth sum each element's noise as noise sums, the
// echo being summed to read alike through any aperture: N equal channels
// carry 1/√N of one element's noise, apodised ones √Σw² / Σw, more than
// equal ones of the same count; the aperture opening at f/2 carries more of
// it near the face.
TEST(FocusingTest, OpenChannelsShareTheElementsNoiseAsNoiseSums)
{
    const auto flatRow = focusing(30000, flat);
    EXPECT_NEAR(flatRow->noiseShare(65000), 1 / 8.0, 0.002);
    // At 20 mm the elements within 5 mm of the axis listen.
    int open = 0;
    for (double x : row(64))
        open += std::abs(x) <= 5000;
    EXPECT_NEAR(flatRow->noiseShare(20000), 1 / std::sqrt(double(open)), 0.01);
    double sum = 0, squares = 0;
    for (int h = 0; h < 64; ++h) {
        sum += std::lround(tapered(h));
        squares += std::pow(std::lround(tapered(h)), 2);
    }
    const double taperedShare = focusing(30000, tapered)->noiseShare(65000);
    EXPECT_NEAR(taperedShare, std::sqrt(squares) / sum, 0.002);
    EXPECT_GT(taperedShare, 1.15 / 8);
}

} // namespace
