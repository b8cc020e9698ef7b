// A point so bright that the converter clips its top is drawn flat, and
// compound B draws the middle of that flat where its frames' flat tops
// overlap: near the small linear array's end, where the end cuts the
// apertures of the frames' lines through the point, that middle lies off
// B's by up to what the frames' leaning beams give, and no further off the
// board's place than B may draw it. Which frames reach a point, and how
// far they may lean, comes from the probe and the steerings alone.
#include "ModeChecking.h"
#include "ShippedDefaults.h"

#include "lumbo-image/checks/PointCheck.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/predictions/FrameLean.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/session/SdkStart.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedPhantom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kFive = 5 * std::numbers::pi / 180;

// The small linear probe's field, 117 mm deep.
lumbo_image::ImagedField smallLinear()
{
    lumbo_image::ImagedField field;
    field.probe = lumbo_image::ProbeGeometry(64, 250, 0);
    field.firstLine = 0;
    field.lastLine = 63;
    field.depth = 117000;
    return field;
}

// Deep by the array's end, a frame steered 5° leaves from beyond the end on
// one side and adds nothing to the point; under the middle, or shallow,
// every frame reaches it.
TEST(FramesReachingTest, AFrameSteeredPastTheArraysEndIsLeftOut)
{
    struct Case {
        const char* name;
        double x, z;
        std::vector<double> reaching;
    };
    const Case cases[] = {
        {"deep, 3.2 mm left of the middle", -3200, 89600, {0, -kFive}},
        {"deep, 3.2 mm right of the middle", 3200, 89600, {0, kFive}},
        {"deep, under the middle", 0, 89600, {0, -kFive, kFive}},
        {"shallow, 3.2 mm left of the middle", -3200, 20000, {0, -kFive, kFive}},
        {"past the picture's foot", 0, 118000, {}},
    };
    for (const Case& c : cases) {
        const auto frames = lumbo_image::framesReaching({}, smallLinear(), {0, -kFive, kFive}, c.x, c.z);
        std::vector<double> steers;
        for (const auto& frame : frames)
            steers.push_back(frame.steer);
        EXPECT_EQ(steers, c.reaching) << c.name;
    }
}

// B's own lean, and as much again as the most leaning of the other frames:
// frames whose lines no end cuts give no spread, and only the worst of the
// steered ones counts.
TEST(FramesReachingTest, ClippedTopSpreadIsBsLeanAndTheMostLeaningFrames)
{
    const auto frame = [](double steer, double lean) { return lumbo_image::FrameLean{steer, {lean / 4000, lean}}; };
    struct Case {
        const char* name;
        std::vector<lumbo_image::FrameLean> frames;
        double spread;
    };
    const Case cases[] = {
        {"no frame cut", {frame(0, 0), frame(-kFive, 0), frame(kFive, 0)}, 0},
        {"B's line alone cut", {frame(0, 800), frame(-kFive, 0)}, 800},
        {"a steered frame alone cut", {frame(0, 0), frame(-kFive, 1100)}, 1100},
        {"both cut", {frame(0, 800), frame(-kFive, 1100)}, 1900},
        {"two steered frames cut", {frame(0, 200), frame(-kFive, 600), frame(kFive, 1000)}, 1200},
        {"no frame reaching", {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(lumbo_image::clippedTopSpread(c.frames), c.spread) << c.name;
}

// Compound's spot 0.8 mm off B's, under a beam 3.4 mm wide whose line the
// array's end cuts by a fifth, the frames reaching it leaning by 1.7 mm
// between them: held where B's top is clipped white, or where B's top
// reaches the converter's full scale on compound's narrower range; failed
// where it is not, even where compound's own picture draws its top white
// (its error would widen its allowance). The spread is spent against B
// alone, so that the same spots held to a board whose point lies 2 mm off,
// either way across or down, fail there.
TEST(FramesReachingTest, OnlyATopClippedByBsEchoIsAllowedTheFramesSpread)
{
    const lumbo_image::PointAllowance allowance{250 + 680, 3400 / 0.8, 0};
    const lumbo_image::GreyScale range80{80.0 / 255, 20}, range60{60.0 / 255, 20};
    struct Case {
        const char* name;
        int bTop;
        bool bClipped, compoundClipped;
        lumbo_image::GreyScale compoundScale;
        bool held;
    };
    const Case cases[] = {
        {"B's top clipped", 252, true, true, range80, true},
        {"B's top past white on compound's 60 dB", 240, false, true, range60, true},
        {"compound's picture alone white", 200, false, true, range80, false},
        {"neither clipped", 200, false, false, range80, false},
    };
    for (const Case& c : cases) {
        lumbo_image::DrawnPoint b{-3400, 89600, c.bTop, true, -3200, 89600, c.bTop - 132, true};
        b.clipped = c.bClipped;
        lumbo_image::DrawnPoint compound{-2600, 89600, 219, true, -3200, 89600, 110, true};
        compound.clipped = c.compoundClipped;
        const auto hold = [&](double x, double z) {
            return lumbo_image::holdAgainstB(allowance, 3400, compound, b, x, z, c.compoundScale, {},
                                             lumbo_image::TopForecast::held, 1700);
        };
        const auto held = hold(-3200, 89600);
        ASSERT_TRUE(held.placed) << c.name;
        EXPECT_EQ(held.offB <= held.allowedB, c.held)
            << c.name << ": " << held.offB << " µm off B's, at most " << held.allowedB;
        EXPECT_LE(held.offBoard, held.allowedBoard) << c.name;
        for (const auto& [dx, dz] : {std::pair{-2000, 0}, std::pair{2000, 0}, std::pair{0, 2000}}) {
            const auto moved = hold(-3200 + dx, 89600 + dz);
            EXPECT_GT(moved.offBoard, moved.allowedBoard) << c.name << ", the point moved " << dx << ", " << dz;
        }
    }
}

simulators::PciSimulatedPhantom boardOf(const char* text)
{
    simulators::PciSimulatedPhantom phantom;
    std::string error;
    EXPECT_TRUE(phantom.parse(text, error)) << error;
    return phantom;
}

// A point clipped white 89.75 mm down, 3.2 mm left of the small linear
// array's middle (4.8 mm from its end), at 1570 m/s, the presets set to the
// board's: the rows fall where compound's flat top lies 0.8 mm right of
// B's. The right picture passes, its workings naming the frames that reach
// the point; held to a board whose point lies 2 mm aside, it fails.
class ClippedTopImagedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", "\"soundvelocity\" value=\"1540\"",
                                  "\"soundvelocity\" value=\"1570\""));
    }
    void TearDown() override { lumboShutdown(); }

    lumbo_image::Check againstB(const simulators::PciSimulatedPhantom& board,
                                const simulators::PciSimulatedPhantom& checked)
    {
        defaults.board->setPhantom(board);
        EXPECT_EQ(defaults.startSdk(), 1);
        EXPECT_EQ(lumboActivateProbeConnector(2), 1);
        EXPECT_EQ(lumboSelectProbe(3), 1);
        std::string why;
        EXPECT_TRUE(lumbo_image::imageDownTo(117, why)) << why;
        std::vector<lumbo_image::Check> checks;
        imageAndCheck(*lumbo_image::findMode("compound"), {&checked, 117, true}, checks);
        lumboShutdown();
        const auto against = std::find_if(checks.begin(), checks.end(), [](const lumbo_image::Check& check) {
            return check.text.rfind("points against B", 0) == 0;
        });
        return against != checks.end() ? *against : lumbo_image::Check{false, "no points against B"};
    }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};
};

TEST_F(ClippedTopImagedTest, ByTheArraysEndHeldToBAsFarAsTheFramesLean)
{
    const auto board = boardOf("sound 1570\nspeckle 1 2 300\npoint -3200 89750 64211\n");
    const lumbo_image::Check right = againstB(board, board);
    EXPECT_TRUE(right.passed) << right.text << "\n" << right.workings;
    EXPECT_NE(right.workings.find("of the frames under its top clipped white "
                                  "(frames at 0° (cut 20 %), -5° (cut 29 %))"),
              std::string::npos)
        << right.workings;
    const lumbo_image::Check aside =
        againstB(board, boardOf("sound 1570\nspeckle 1 2 300\npoint -1200 89750 64211\n"));
    EXPECT_FALSE(aside.passed) << aside.text << "\n" << aside.workings;
}

} // namespace
