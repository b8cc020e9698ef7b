/*
 * Sends synthetic echoes through the whole B-mode chain and checks that they appear on the display
 * at the pixels and grey levels that geometry and arithmetic predict. The echoes hold three point
 * targets and one block of constant carrier; after one frame and a merge through a grey table,
 * each is looked up with sysutil's line-to-pixel mapping. The expected block level is computed
 * independently by blockGrey, which works only because the test chooses an identity grey map and
 * bilinear conversion. Pixels away from the scanned area must be black.
 */
#include "BModeRoadFixture.h"

#include "imgchain/ChromaMap.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using bmodetest::Road;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFs = 40e6;
// At 40 MHz sampling the 5 MHz carrier takes eight RF samples per period. One output sample spans
// four RF samples, hence the factors of 4 below.
constexpr double kCarrier = 5e6;

struct Target {
    int line, sample;
};
struct Block {
    int firstLine, lastLine, firstSample, lastSample;
};

// Echo model: Gaussian-enveloped pulses at the transmit frequency for the
// point targets, a constant-amplitude carrier inside the block.
std::vector<std::int16_t> echoes(const Road& r, const std::vector<Target>& targets, const Block& block,
                                 double blockAmplitude)
{
    const int L = r.rfLength();
    std::vector<std::int16_t> rf(std::size_t(r.lines()) * L + 64, 0);
    for (int l = 0; l < r.lines(); ++l)
        for (int i = 0; i < L; ++i) {
            double v = 0;
            for (const Target& t : targets) {
                if (t.line != l)
                    continue;
                // Output sample 15 puts the pulse centre at RF index 64. The envelope's sigma is
                // three RF samples, so a pulse is only a few output samples long.
                const double c = 4.0 * t.sample + 4.0;
                v += 20000.0 * std::exp(-0.5 * std::pow((i - c) / 3.0, 2)) * std::cos(2 * kPi * kCarrier * (i - c) / kFs);
            }
            // Output samples 48 to 60 become RF indices 192 to 255. The target at sample 40 is
            // centred on 164, more than nine sigmas before the block, so the two do not mix.
            if (l >= block.firstLine && l <= block.lastLine && i >= 4 * block.firstSample &&
                i < 4 * block.lastSample + 16)
                v += blockAmplitude * std::cos(2 * kPi * kCarrier * i / kFs);
            rf[std::size_t(l) * L + i] = std::int16_t(std::lround(v));
        }
    return rf;
}

// The grey level of output sample m of a line of constant carrier, from the
// test's own arithmetic: mixing with the continuous-phase carrier, the
// Hann-windowed sinc, gain, the log law and (for these map settings) the
// identity grey map.
int blockGrey(const prmsRFIQ& p, double amplitude, int m)
{
    const int taps = p.m_iqFilterTapSize;
    std::vector<double> h(static_cast<std::size_t>(taps));
    double sum = 0;
    for (int t = 0; t < taps; ++t) {
        const double x = (t - taps / 2) * p.m_cutoffFrequency / 100.0;
        // Dividing by the sum of the taps later makes the gain at zero frequency one, so the
        // block's level does not depend on the filter length.
        h[std::size_t(t)] = (x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x)) * (0.5 - 0.5 * std::cos(2 * kPi * t / taps));
        sum += h[std::size_t(t)];
    }
    // Envelope value m - F / d lands on sample m.
    const int e = m - ((taps - 1) / 2) / 4;
    double I = 0, Q = 0;
    for (int t = 0; t < taps; ++t) {
        const int i = 4 * e + t;
        const double rf = amplitude * std::cos(2 * kPi * kCarrier * i / kFs);
        // The carrier phase starts one sample ahead. A constant phase offset only rotates the I/Q
        // pair, so hypot gives the same magnitude.
        const double phase = 2 * kPi * kCarrier / kFs * (i + 1);
        I += rf * std::cos(phase) * h[std::size_t(t)] / sum;
        Q += rf * std::sin(phase) * h[std::size_t(t)] / sum;
    }
    // Half of the digital gain range in dB, less one: a range of 40 would give 20 dB, a factor of
    // 10, and so a gain of 9.
    const double gain = std::pow(10.0, 0.5 * p.m_tgcDigitalGainRange / 20.0) - 1.0;
    const int value = std::min(int(std::lround(std::hypot(I, Q) * gain)), 32766);
    // Adding one turns a zero envelope into 0 dB instead of minus infinity.
    const double above = 20.0 * std::log10(value + 1.0) - p.m_logComp.m_rejectLevel;
    // The conversion to int truncates, so a level exactly halfway up the dynamic range gives 127,
    // not 128.
    return int(std::clamp(above / p.m_logComp.m_dynRange1, 0.0, 1.0) * 255);
}

// The parameter selects the probe: true is convex, false is linear.
class ImageRoadTest : public ::testing::TestWithParam<bool> {};

TEST_P(ImageRoadTest, TargetsBlockAndSectorLandWhereTheGeometrySays)
{
    scantest::ScanSetup setup = GetParam() ? scantest::convex() : scantest::linear();
    setup.prms.m_lineDensity = setup.probe.m_numberOfElements;
    setup.height -= setup.height % 4;
    Road r(setup);
    r.map.m_gamma = 100;
    r.map.m_brightness = 0;
    r.map.m_contrast = 0;
    r.map.m_mapCenter = 128;
    // Bilinear conversion reproduces a constant region exactly.
    r.filter.m_bilinearSC = ScanConverter::InterpBilinear;
    r.configure();
    GammaMap identity;
    // blockGrey leaves the grey map out, so the test first proves that these settings change no
    // level.
    identity.Init(100, 0, 0, 128, false);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity.GetMap()[i], i) << "the grey map of these settings is not the identity";

    const int lines = r.lines();
    const std::vector<Target> targets = {{lines / 5, 15}, {lines / 2, 40}, {4 * lines / 5, 25}};
    const Block block{lines / 2 - 14, lines / 2 + 14, 48, 60};
    const double amplitude = 4000;
    ASSERT_TRUE(r.process(echoes(r, targets, block, amplitude)));

    std::int32_t table[256];
    ASSERT_TRUE(ChromaMap::Load(table, 0, 0, 0));
    const int W = r.s.width, H = r.s.height;
    // The merge must overwrite every -1: a pixel left alone would read as level 255 and fail the
    // black check further down.
    std::vector<std::int32_t> display(std::size_t(W) * H, -1);
    ASSERT_TRUE(r.b.MergeToXRGB(display.data(), table, nullptr));
    // The table loaded above is plain grey, so the low byte alone gives the level.
    auto grey = [&](int x, int y) { return int(display[std::size_t(y) * W + x] & 0xff); };

    const URect rect = r.s.prms.m_imageRect;
    auto pixelOf = [&](int line, int sample) {
        int x = 0, y = 0;
        sysutil::GetPixelCoordinates(rect.left + line, rect.top + sample, x, y, r.s.prms.m_microns, r.s.prms.m_origin,
                                     r.s.prms.m_samplingFreq, 0, 0, &r.s.probe, r.s.prms.m_soundVelocity);
        return std::pair{x, y};
    };

    for (const Target& t : targets) {
        const auto [tx, ty] = pixelOf(t.line, t.sample);
        int bestX = -1, bestY = -1, best = -1;
        // The brightest pixel is sought in a 13 x 13 window around the predicted one, cut off at
        // the image edges; the first of equal maxima wins.
        for (int y = std::max(ty - 6, 0); y <= std::min(ty + 6, H - 1); ++y)
            for (int x = std::max(tx - 6, 0); x <= std::min(tx + 6, W - 1); ++x)
                if (grey(x, y) > best)
                    best = grey(x, y), bestX = x, bestY = y;
        EXPECT_GT(best, 100);
        EXPECT_LE(std::abs(bestX - tx), 2) << t.line << "," << t.sample;
        EXPECT_LE(std::abs(bestY - ty), 2) << t.line << "," << t.sample;
    }

    // Inside the block, away from its edges, every pixel is the block's level
    // as the bilinear converter passes a constant: weights in 255ths over a
    // divisor of 65536.
    int checked = 0;
    // The margin of three keeps the filter's and interpolation's edge effects out. It leaves 23
    // lines by 7 samples, 161 checks.
    for (int line = block.firstLine + 3; line <= block.lastLine - 3; ++line)
        for (int sample = block.firstSample + 3; sample <= block.lastSample - 3; ++sample) {
            const auto [x, y] = pixelOf(line, sample);
            // The scaling by 255 * 255 / 65536 loses a little: level 255 becomes 253 and 200
            // becomes 198.
            ASSERT_NEAR(grey(x, y), (blockGrey(r.iq, amplitude, sample) * 255 * 255) >> 16, 1) << line << "," << sample;
            ++checked;
        }
    EXPECT_GT(checked, 50);

    // Pixels further than three from every line and sample position are 0.
    std::vector<bool> near(std::size_t(W) * H, false);
    for (int line = 0; line < lines; ++line)
        for (int sample = 0; sample < r.samples(); ++sample) {
            const auto [x, y] = pixelOf(line, sample);
            // Each line and sample position marks a 7 x 7 patch, clipped because positions can
            // fall outside the screen.
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (x + dx >= 0 && x + dx < W && y + dy >= 0 && y + dy < H)
                        near[std::size_t(y + dy) * W + x + dx] = true;
        }
    int outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (!near[std::size_t(y) * W + x]) {
                ++outside;
                ASSERT_EQ(display[std::size_t(y) * W + x], 0) << x << "," << y;
            }
    // At least a tenth of the image has to be unscanned, or the check for black would prove
    // little.
    EXPECT_GT(outside, W * H / 10);
}

INSTANTIATE_TEST_SUITE_P(ConvexAndLinear, ImageRoadTest, ::testing::Values(true, false));

} // namespace
