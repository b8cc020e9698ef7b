// Every mode of the shipped configuration on the default board and phantom,
// through the plain exports as lumbo-image runs it, held to the same checks.
#include "ShippedDefaults.h"
#include "ThreadCount.h"

#include "lumbo-image/ModeChecks.h"
#include "lumbo-image/ModeRun.h"
#include "lumbo-image/Modes.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedPhantom.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using lumbo_image::ImagingMode;

// The modes the shipped configuration shows on the linear probe.
std::vector<std::string> shownModes()
{
    std::vector<std::string> names;
    for (const ImagingMode& mode : lumbo_image::kModes)
        if (mode.byDefault)
            names.push_back(mode.name);
    return names;
}

class ImagingModesTest : public ::testing::Test {
protected:
    void TearDown() override { lumboShutdown(); }

    // The SDK on the shipped configuration with the linear probe selected.
    void start()
    {
        ASSERT_EQ(defaults.startSdk(), 1);
        ASSERT_EQ(lumboGetProbeID(0), 1);
        ASSERT_EQ(lumboActivateProbeConnector(0), 1);
        ASSERT_EQ(lumboSelectProbe(1), 1);
    }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 31}}};
};

class EachModeTest : public ImagingModesTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EachModeTest, ShowsWhatThePhantomHolds)
{
    const ImagingMode* mode = lumbo_image::findMode(GetParam());
    ASSERT_NE(mode, nullptr);
    start();
    lumbo_image::ModeSession session(*mode);
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(session.nextImage()) << i;
    ASSERT_TRUE(session.wholeSweep(std::chrono::seconds(300)));
    session.stop();
    const std::vector<lumbo_image::Check> checks = lumbo_image::checkMode(*mode);
    ASSERT_FALSE(checks.empty());
    for (const lumbo_image::Check& check : checks)
        EXPECT_TRUE(check.passed) << check.text;
}

INSTANTIATE_TEST_SUITE_P(ShippedModes, EachModeTest, ::testing::ValuesIn(shownModes()),
                         [](const auto& info) { return info.param; });

TEST_F(ImagingModesTest, ModesKnowTheirNamesAndRefuseOthers)
{
    for (const ImagingMode& mode : lumbo_image::kModes)
        EXPECT_EQ(lumbo_image::findMode(mode.name), &mode);
    EXPECT_EQ(lumbo_image::findMode("color"), lumbo_image::findMode("colour"));
    EXPECT_EQ(lumbo_image::findMode("B mode"), nullptr);
    EXPECT_EQ(lumbo_image::findMode(""), nullptr);
}

// The checks know the phantom the board images by default.
TEST_F(ImagingModesTest, ChecksKnowTheDefaultPhantomsMotion)
{
    const simulators::PciSimulatedPhantom phantom;
    ASSERT_EQ(phantom.motion().vessels().size(), 1u);
    ASSERT_EQ(phantom.motion().walls().size(), 1u);
    const auto& vessel = phantom.motion().vessels()[0];
    const lumbo_image::PhantomVessel known;
    EXPECT_EQ(vessel.x1, known.x1);
    EXPECT_EQ(vessel.z1, known.z1);
    EXPECT_EQ(vessel.x2, known.x2);
    EXPECT_EQ(vessel.z2, known.z2);
    EXPECT_EQ(vessel.radius, known.radius);
    EXPECT_EQ(vessel.peak, known.peak);
    EXPECT_EQ(vessel.period, 0.0) << "steady flow";
    EXPECT_GT(known.axialPeak(), 0) << "rising: towards the array";
    const auto& wall = phantom.motion().walls()[0];
    const lumbo_image::PhantomWall knownWall;
    EXPECT_EQ(wall.x1, knownWall.x1);
    EXPECT_EQ(wall.x2, knownWall.x2);
    EXPECT_EQ(wall.z, knownWall.depth);
    EXPECT_EQ(wall.displacement, knownWall.displacement);
    EXPECT_EQ(wall.period, knownWall.periodSeconds);
}

} // namespace
