// The M strip beside the B picture: points at rest down the M line show on
// the strip's rows where the B picture draws them, on a straight and on a
// curved array (whose lines start below the picture's top and slant, and
// whose rows are larger for the curve), at the presets' speeds of sound.
#include "CompoundImaging.h"
#include "ShippedProbes.h"

#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/session/SdkStart.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoardFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

using lumbo_image::GreyImage;

using lumbo_test::ShippedProbe;

// The row, to a fraction, of the strip's brightest row near nearRow, from
// the mean grey along its rows: a point at rest draws one row in every
// column.
double stripRow(const GreyImage& strip, double nearRow, int reach)
{
    std::vector<double> mean(static_cast<std::size_t>(strip.height), 0.0);
    for (int y = 0; y < strip.height; ++y) {
        double sum = 0;
        for (int x = 0; x < strip.width; ++x)
            sum += strip.at(x, y);
        mean[static_cast<std::size_t>(y)] = sum / strip.width;
    }
    int best = -1;
    for (int y = std::max(1, int(nearRow) - reach); y < std::min(strip.height - 1, int(nearRow) + reach); ++y)
        if (best < 0 || mean[static_cast<std::size_t>(y)] > mean[static_cast<std::size_t>(best)])
            best = y;
    if (best < 0)
        return -1;
    const double a = mean[static_cast<std::size_t>(best - 1)], b = mean[static_cast<std::size_t>(best)],
                 c = mean[static_cast<std::size_t>(best + 1)];
    const double curve = a - 2 * b + c;
    return best + (curve < 0 ? 0.5 * (a - c) / curve : 0.0);
}

// A probe and the presets' speed of sound.
using DepthCase = std::tuple<ShippedProbe, int>;

class MStripDepthTest : public ::testing::TestWithParam<DepthCase> {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 400;
    static constexpr int kStripWidth = 16;
    lumbo_test::CompoundImaging imaging{kWidth, kHeight};
};

// The strip's own depth scale (its window spread over its height, from the
// picture's top) parts from the picture's by a row every 30 mm or more; a
// picture that kept 1540 m/s while the strip took the presets' speed drew
// the strip's rows 6 % deeper or shallower.
TEST_P(MStripDepthTest, TheStripDrawsEachDepthOnTheRowOfTheBPictureBesideIt)
{
    const auto& [probe, soundVelocity] = GetParam();
    ASSERT_TRUE(imaging.defaults.edit("presets/imaging.set.xml", "\"soundvelocity\" value=\"1540\"",
                                      "\"soundvelocity\" value=\"" + std::to_string(soundVelocity) + "\""));
    const lumbo_image::ProbeGeometry geometry(probe.elements, probe.pitch, probe.radius);
    // A line off the middle: on the curved array it slants, and its depths
    // lie closer in rows than the centre line's.
    const int line = probe.elements * 5 / 8;
    const std::vector<double> depths{10000, 25000, 45000};
    std::string text = "sound 1540\n";
    for (double along : depths) {
        double x = 0, z = 0;
        geometry.position(line, along, x, z);
        text += "point " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(z)) + " 6000\n";
    }
    simulators::PciSimulatedBoardFile file({});
    std::string error;
    ASSERT_TRUE(file.parse(text, error)) << error;
    imaging.defaults.board->setPhantom(file.phantom());
    imaging.start(probe.connector, probe.code);
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    ASSERT_TRUE(lumbo_image::imageDownTo(50, why)) << why;
    ASSERT_EQ(lumboInitMode(1), 1);
    // The M line down the whole picture, as the imaging program aims it.
    lumboSetParamI("m-mline pos", line);
    lumboSetParamI("m-mline depth", 0);
    // M computes the strip's line and window start from its own settings.
    EXPECT_EQ(lumboGetParam("M Horizontal Line Pos"), line);
    EXPECT_EQ(lumboGetParam("M SV Start"), 0);
    lumboSetParamI("M SV Size", 50000);
    ASSERT_EQ(lumboSetDisplayDimensions(0, kWidth, kHeight), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(0, lumbo_image::wholeFieldWidth(0, kWidth) + 16, kHeight), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(1, kStripWidth, kHeight), 1);
    std::atomic<int> images{0};
    lumboSetDisplayCallback(
        1, [](void* user, int, int) { ++*static_cast<std::atomic<int>*>(user); }, &images);
    ASSERT_EQ(lumboRunImage(), 1);
    // Every column of the strip written at least once.
    EXPECT_TRUE(waitFor(images, kStripWidth + 4));
    EXPECT_EQ(lumboStopImage(), 1);
    lumboSetDisplayCallback(1, nullptr, nullptr);
    const GreyImage b = lumbo_image::greyOf(lumbo_image::grabRgb(0));
    const GreyImage strip = lumbo_image::greyOf(lumbo_image::grabRgb(1));
    ASSERT_EQ(strip.height, b.height);
    int mx = 0, my = 0;
    ASSERT_EQ(lumboGetMicronsPerPixel(0, &mx, &my), 1);
    for (double along : depths) {
        SCOPED_TRACE("point " + std::to_string(along / 1000) + " mm down the M line");
        // Its echo comes back at the board's speed and shows where the
        // presets' speed puts it.
        const lumbo_image::PixelSpot at = lumbo_image::pixelOfLine(0, line, along * soundVelocity / 1540.0);
        ASSERT_TRUE(at.valid);
        const lumbo_image::FoundPoint peak = lumbo_image::brightestNear(b, at, 1500, mx, my);
        ASSERT_TRUE(peak.found && peak.grey >= 64);
        const double bRow = peak.y + lumbo_image::peakVertex(b, peak.x, peak.y, 0, 1);
        const double mRow = stripRow(strip, bRow, static_cast<int>(3000 / my));
        EXPECT_NEAR(mRow, bRow, 1.0) << "rows of " << my << " um";
    }
}

INSTANTIATE_TEST_SUITE_P(LinearAndConvex, MStripDepthTest,
                         ::testing::Combine(::testing::Values(lumbo_test::kShippedLinear, lumbo_test::kShippedConvex),
                                            ::testing::Values(1440, 1540, 1640)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "At" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
