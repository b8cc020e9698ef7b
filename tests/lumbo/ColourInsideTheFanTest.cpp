// Colour over the convex probe's B picture: a colour box set deeper than
// the picture (a preset's, or one kept from a deeper picture) is drawn only
// where the grey fan shows echoes, never below its bottom edge, and told
// as drawn.
#include "ShippedDefaults.h"
#include "ShippedProbes.h"
#include "WaitFor.h"

#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/session/SdkStart.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoardFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

using lumbo_image::RgbImage;

constexpr int kColourMode = 2;
constexpr int kSound = 1480;
constexpr int kDepthMm = 40;

// Speckle for the fan to show, and a vessel at 45° crossing the picture's
// bottom under the middle of the array.
constexpr const char* kVesselAcrossTheBottom = "speckle 1 2 300\nvessel -9000 49000 9000 31000 3000 400000\n";

// Each column's grey extent, widened by the columns beside it: the first and
// last rows holding an echo. A speckle dark at the fan's edge shortens one
// column, never two neighbours alike.
class Fan {
public:
    explicit Fan(const RgbImage& b) : m_first(column(b.width, b.height)), m_last(column(b.width, -1))
    {
        std::vector<int> top = m_first, bottom = m_last;
        for (int x = 0; x < b.width; ++x)
            for (int y = 0; y < b.height; ++y)
                if (b.level(x, y) > 0) {
                    top[at(x)] = std::min(top[at(x)], y);
                    bottom[at(x)] = y;
                }
        constexpr int kReach = 2;
        for (int x = 0; x < b.width; ++x)
            for (int n = std::max(0, x - kReach); n <= std::min(b.width - 1, x + kReach); ++n) {
                m_first[at(x)] = std::min(m_first[at(x)], top[at(n)]);
                m_last[at(x)] = std::max(m_last[at(x)], bottom[at(n)]);
            }
    }

    // The echo fades to black over the lines' last samples, a row or two
    // above the sector's edge: a pixel that near the grey still lies in
    // the fan.
    bool holds(int x, int y) const
    {
        constexpr int kEdgeRows = 3;
        return y >= m_first[at(x)] - kEdgeRows && y <= m_last[at(x)] + kEdgeRows;
    }

private:
    static std::size_t at(int x) { return static_cast<std::size_t>(x); }
    static std::vector<int> column(int width, int value) { return std::vector<int>(at(width), value); }

    std::vector<int> m_first;
    std::vector<int> m_last;
};

class ColourInsideTheFanTest : public ::testing::Test {
protected:
    void TearDown() override { lumboShutdown(); }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};
};

TEST_F(ColourInsideTheFanTest, AColourBoxDeeperThanThePictureIsDrawnOnlyInsideTheFan)
{
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", "\"soundvelocity\" value=\"1540\"",
                              "\"soundvelocity\" value=\"" + std::to_string(kSound) + "\""));
    simulators::PciSimulatedBoardFile file({});
    std::string error;
    ASSERT_TRUE(file.parse("sound " + std::to_string(kSound) + "\n" + kVesselAcrossTheBottom, error)) << error;
    defaults.board->setPhantom(file.phantom());

    const lumbo_test::ShippedProbe& probe = lumbo_test::kShippedConvex;
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboGetProbeID(probe.connector), probe.code);
    ASSERT_EQ(lumboActivateProbeConnector(probe.connector), 1);
    ASSERT_EQ(lumboSelectProbe(probe.code), 1);
    std::string why;
    ASSERT_TRUE(lumbo_image::imageDownTo(kDepthMm, why)) << why;
    ASSERT_EQ(lumboInitMode(kColourMode), 1);
    // The middle half of the lines, from 28 to 51 mm down them: the box's
    // lower half lies below the picture.
    const int rate = lumboGetParam("Color Sampling Freq");
    ASSERT_GT(rate, 0);
    const auto sample = [&](double mm) { return static_cast<int>(mm * 2000.0 * rate / 1e6 / kSound); };
    lumboSetParamR("Color Rect", 32, sample(28), 96, sample(51));
    ASSERT_EQ(lumboSetDisplayDimensions(0, 480, 400), 1);
    std::atomic<int> images{0};
    lumboSetDisplayCallback(
        0, [](void* user, int, int) { ++*static_cast<std::atomic<int>*>(user); }, &images);
    ASSERT_EQ(lumboRunImage(), 1);
    EXPECT_TRUE(waitFor(images, 6));
    EXPECT_EQ(lumboStopImage(), 1);
    lumboSetDisplayCallback(0, nullptr, nullptr);

    const RgbImage b = lumbo_image::grabRgb(0);
    const RgbImage colour = lumbo_image::grabRgb(0, lumbo_image::Picture::ColourOverB);
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(colour.width, b.width);
    ASSERT_EQ(colour.height, b.height);
    const Fan fan(b);
    int inside = 0, outside = 0;
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x)
            if (!lumbo_image::isGrey(colour.at(x, y)))
                ++(fan.holds(x, y) ? inside : outside);
    // The vessel's flow is coloured down to the fan's bottom edge, and no
    // further.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0) << inside << " coloured pixels inside the fan";

    // The box is told as drawn: its corners inside the display and the fan.
    int x[4], y[4];
    ASSERT_EQ(lumboGetColorBox(0, x, y), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(x[i] >= 0 && x[i] < b.width && y[i] >= 0 && y[i] < b.height) << i << ": " << x[i] << ", " << y[i];
        EXPECT_TRUE(fan.holds(std::clamp(x[i], 0, b.width - 1), y[i])) << i << ": " << x[i] << ", " << y[i];
    }
}

} // namespace
