// Where a right strip's envelope lies, forecast from the board's own blood
// passing the gate: a thin vessel's few scatterers put it well under the
// fastest blood's shift, a broad vessel's many about it; the gate takes in
// what the demodulation's taps and the pulse give it; the band is drawn on
// the flow's side whichever way the flow goes.
#include "lumbo-image/checks/DopplerSpread.h"
#include "lumbo-image/predictions/EnvelopeForecast.h"
#include "simulators/PciSimulatedPhantom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kFlowPeak = 300000, kPulseWavelength = 300, kPulsePeriod = 200e-6;
constexpr int kStripRows = 256;

// A vessel of `radius` µm at 45° to a vertical line through (0, 20 mm),
// its blood coming up towards the array (or going down, `towards` -1), from
// `reach` µm either side of the line.
simulators::PciSimulatedPhantom vesselOf(double radius, int towards, bool pulsing, double reach = 12000,
                                         double peak = kFlowPeak)
{
    const double x1 = -reach, z1 = 20000 + towards * reach, x2 = reach, z2 = 20000 - towards * reach;
    std::string text = "sound 1540\nspeckle 7 2 300\nvessel " + std::to_string(x1) + " " + std::to_string(z1) + " " +
                       std::to_string(x2) + " " + std::to_string(z2) + " " + std::to_string(radius) + " " +
                       std::to_string(peak) + (pulsing ? " 500 0.5\n" : "\n");
    simulators::PciSimulatedPhantom phantom;
    std::string error;
    EXPECT_TRUE(phantom.parse(text, error)) << error;
    return phantom;
}

lumbo_image::GateBlood gateIn(const simulators::PciSimulatedPhantom& phantom, int towards)
{
    lumbo_image::GateBlood gate;
    gate.phantom = &phantom;
    gate.vessel = lumbo_image::PhantomVessel(phantom.motion().vessels().front());
    gate.z = 20000;
    gate.width = 1000;
    gate.fastest = kFlowPeak;
    gate.wavelength = kPulseWavelength;
    gate.towards = towards;
    lumbo_image::EnvelopeForecast::lay(gate, lumbo_image::DopplerSpread::demodulation(52, 0.10), 20e6, 1540,
                                       kPulseWavelength);
    return gate;
}

lumbo_image::StripDrawing drawing()
{
    lumbo_image::StripDrawing d;
    d.shift = 2 * kFlowPeak * std::sqrt(0.5) / kPulseWavelength;
    d.prp = kPulsePeriod;
    d.from = d.wallFilter = 0.05;
    d.taps = 64;
    d.perColumn = 16;
    d.greyPerDb = 255.0 / 40;
    d.bandDb = 20;
    return d;
}

const lumbo_image::StripScale kStripScale{kStripRows / 2.0, 128, 1};

// The mean grey of the strip's rows from `from` to `to` of the fastest's
// shift over the baseline.
double bandMean(const lumbo_image::RgbImage& strip, const lumbo_image::StripDrawing& d, double from, double to)
{
    const double shiftRows = d.shift * d.prp * strip.height;
    double sum = 0;
    int count = 0;
    for (int y = 0; y < strip.height; ++y) {
        const double share = (kStripRows / 2.0 - y) / shiftRows;
        if (share < from || share > to)
            continue;
        for (int x = 0; x < strip.width; ++x)
            sum += strip.level(x, y);
        count += strip.width;
    }
    return count > 0 ? sum / count : 0;
}

TEST(EnvelopeForecastTest, AThinVesselsFewScatterersReadUnderItsFastestABroadOnesAboutIt)
{
    struct Case {
        double radius;
        bool pulsing;
        double least, most;
    };
    for (const Case& c : {Case{300, false, 0.55, 0.9}, Case{300, true, 0.55, 0.9}, Case{3000, false, 0.93, 1.2},
                          Case{3000, true, 0.93, 1.2}}) {
        const simulators::PciSimulatedPhantom phantom = vesselOf(c.radius, 1, c.pulsing);
        const lumbo_image::EnvelopeForecast forecast(gateIn(phantom, 1), drawing());
        ASSERT_TRUE(forecast.valid());
        const double share = forecast.share(kStripScale, 320, kStripRows);
        EXPECT_GT(share, c.least) << c.radius << (c.pulsing ? " pulsing" : " steady");
        EXPECT_LT(share, c.most) << c.radius << (c.pulsing ? " pulsing" : " steady");
    }
    // Nothing to forecast without the gate's blood.
    lumbo_image::GateBlood none;
    EXPECT_FALSE(lumbo_image::EnvelopeForecast(none, drawing()).valid());
    EXPECT_EQ(lumbo_image::EnvelopeForecast(none, drawing()).share(kStripScale, 320, kStripRows), 1);
}

TEST(EnvelopeForecastTest, AFastFlowsBloodComesBackInAtItsVesselsStart)
{
    // 0.6 m/s goes 3.8 mm in a window of 64 pulses, further than a vessel of
    // 2 mm either side of the line reaches upstream of the gate: its fastest
    // blood passes the gate throughout as the board brings it back in, and
    // the envelope lies where it lies in a long vessel.
    constexpr double kFast = 600000;
    lumbo_image::StripDrawing fast = drawing();
    fast.shift = 2 * kFast * std::sqrt(0.5) / kPulseWavelength;
    fast.prp = 100e-6;
    const auto shareIn = [&](double reach) {
        const simulators::PciSimulatedPhantom phantom = vesselOf(1500, 1, false, reach, kFast);
        lumbo_image::GateBlood gate = gateIn(phantom, 1);
        gate.fastest = kFast;
        return lumbo_image::EnvelopeForecast(gate, fast).share(kStripScale, 160, kStripRows);
    };
    const double longVessel = shareIn(12000), shortVessel = shareIn(2000);
    EXPECT_GT(longVessel, 0.8);
    EXPECT_NEAR(shortVessel, longVessel, 0.1);
}

TEST(EnvelopeForecastTest, TheWallFilterIsOfTheStripsOwnOrder)
{
    // Under its cut-off at half the fastest's shift, a first-order filter
    // leaves the slower blood 4 dB down, the strip's eighth-order one 16: a
    // vessel the gate takes in across, its speeds from none to the fastest.
    const simulators::PciSimulatedPhantom phantom = vesselOf(800, 1, false);
    lumbo_image::StripDrawing first = drawing(), eighth = drawing();
    first.wallFilter = eighth.wallFilter = 0.5;
    eighth.wallOrder = 8;
    const lumbo_image::GateBlood gate = gateIn(phantom, 1);
    const double gentle =
        bandMean(lumbo_image::EnvelopeForecast(gate, first).strip(kStripScale, 64, kStripRows), first, 0.3, 0.45);
    const double sharp =
        bandMean(lumbo_image::EnvelopeForecast(gate, eighth).strip(kStripScale, 64, kStripRows), eighth, 0.3, 0.45);
    // Few of its pixels are lit there: its mean grey falls by far more than
    // the 12 dB.
    EXPECT_GT(gentle, 2);
    EXPECT_LT(sharp, gentle / 4) << gentle;
    // Past it both leave the band alike.
    const auto pastIt = [&](const lumbo_image::StripDrawing& d) {
        return bandMean(lumbo_image::EnvelopeForecast(gate, d).strip(kStripScale, 64, kStripRows), d, 0.8, 1);
    };
    EXPECT_NEAR(pastIt(first), pastIt(eighth), 3 * first.greyPerDb);
}

TEST(EnvelopeForecastTest, FollowsACycleOnlyWhereItsBandShows)
{
    const simulators::PciSimulatedPhantom phantom = vesselOf(1500, 1, true);
    const lumbo_image::GateBlood gate = gateIn(phantom, 1);
    for (const double bandDb : {20.0, 3.0, -30.0}) {
        lumbo_image::StripDrawing d = drawing();
        d.bandDb = bandDb;
        lumbo_image::EnvelopeForecast::Sweeps sweeps;
        const bool followed = lumbo_image::EnvelopeForecast(gate, d).follow(kStripScale, 320, kStripRows, sweeps);
        // Drawn far under black, the strip shows no band and no cycle.
        EXPECT_EQ(followed, bandDb > 0) << bandDb;
        if (followed) {
            EXPECT_GT(sweeps.peak, 0.5) << bandDb;
            EXPECT_LE(sweeps.lowest, sweeps.peak) << bandDb;
            EXPECT_GE(sweeps.highest, sweeps.peak) << bandDb;
            // The board's trough is half its peak: the envelope bottoms
            // out about half way down its top.
            EXPECT_LT(sweeps.trough, 0.6 * sweeps.peak) << bandDb;
            EXPECT_GT(sweeps.trough, 0.45 * sweeps.peak) << bandDb;
        }
    }
}

TEST(EnvelopeForecastTest, TheGateTakesInWhatItsTapsAndThePulseGiveIt)
{
    const auto at = [](const lumbo_image::GateBlood& g, double r) {
        return g.along[static_cast<std::size_t>(std::lround((r - g.from) / g.step))];
    };
    lumbo_image::GateBlood plain, lowPass;
    // 52 samples at 20 MHz: 1 mm either side of the gate's middle.
    lumbo_image::EnvelopeForecast::lay(plain, lumbo_image::DopplerSpread::demodulation(52, 0), 20e6, 1540,
                                       kPulseWavelength);
    lumbo_image::EnvelopeForecast::lay(lowPass, lumbo_image::DopplerSpread::demodulation(52, 0.10), 20e6, 1540,
                                       kPulseWavelength);
    EXPECT_NEAR(at(plain, 0), 1, 0.01);
    EXPECT_GT(at(plain, 800), 0.95);
    EXPECT_LT(std::abs(plain.along.front()), 0.02);
    EXPECT_LT(std::abs(plain.along.back()), 0.02);
    // A low-pass of a tenth of the rate takes in only its main lobe's ten
    // samples about the middle.
    EXPECT_NEAR(at(lowPass, 0), 1, 0.01);
    EXPECT_LT(std::abs(at(lowPass, 600)), 0.25);
    lumbo_image::GateBlood none;
    lumbo_image::EnvelopeForecast::lay(none, {}, 20e6, 1540, kPulseWavelength);
    EXPECT_TRUE(none.along.empty());
}

TEST(EnvelopeForecastTest, DrawsTheBandOnTheFlowsSideWhicheverWayItGoes)
{
    for (const int towards : {1, -1}) {
        const simulators::PciSimulatedPhantom phantom = vesselOf(1500, towards, false);
        const lumbo_image::RgbImage strip =
            lumbo_image::EnvelopeForecast(gateIn(phantom, towards), drawing()).strip(kStripScale, 64, kStripRows);
        ASSERT_FALSE(strip.empty()) << towards;
        // The fastest's shift lies some 72 rows over the baseline.
        const auto rowMean = [&](int from, int to) {
            double sum = 0;
            for (int y = from; y < to; ++y)
                for (int x = 0; x < strip.width; ++x)
                    sum += strip.level(x, y);
            return sum / ((to - from) * strip.width);
        };
        const double flow = rowMean(kStripRows / 2 - 60, kStripRows / 2 - 20);
        EXPECT_GT(flow, 10) << towards;
        EXPECT_LT(rowMean(kStripRows / 2 + 20, kStripRows / 2 + 60), flow / 10) << towards;
    }
}

} // namespace
