// The imaging program's checks hold the pictures to the phantom of the board
// imaged and place it through the probe's own geometry: a board with a
// phantom of its own, the convex probe and the small linear one all pass
// when imaged right, naming the board's own values, and a check whose
// target the picture does not hold is not checked rather than failed.
#include "ModeChecking.h"
#include "ShippedDefaults.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/ColourPicture.h"
#include "lumbo-image/checks/FlowCheck.h"
#include "lumbo-image/session/CineReplay.h"
#include "lumbo-image/session/ModeSession.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/checks/ModeChecks.h"
#include "lumbo-image/session/ModeRun.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/checks/PulsedWaveCheck.h"
#include "lumbo-image/checks/VesselFlow.h"
#include "lumbo-image/session/SdkLog.h"
#include "lumbo-image/session/SdkStart.h"
#include "lumbo-image/session/TellingPass.h"
#include "lumbo-image/phantom/SoundScale.h"
#include "lumbo-image/checks/DopplerEnvelope.h"
#include "lumbo-image/checks/DopplerSpread.h"
#include "lumbo-image/checks/WallFilterLift.h"
#include "lumbo-image/checks/WallFilterMatrix.h"
#include "lumbo-image/predictions/ColourBlood.h"
#include "lumbo-image/predictions/ColourFiring.h"
#include "lumbo-image/predictions/ColourPrediction.h"
#include "lumbo-image/predictions/PointForecast.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedPhantom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <numbers>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using lumbo_image::ProbeGeometry;

// A phantom of a board file of its own: points, a cyst, a slower vessel
// rising to the left and a wall beating faster, none where the built-in
// phantom has them.
constexpr const char* kOwnPhantom = R"(sound 1540
speckle 7 2 300
point 3000 15000 6000
point -4000 25000 6000
point 2000 35000 6000
cyst 5000 28000 3000
vessel 8000 30000 -6000 18000 2500 300000
wall -14000 -2000 35000 4000 800 700
)";

// Points across the small linear probe's 16 mm array, the outer two less
// than a millimetre inside its ends.
constexpr const char* kPointsByTheEnds = "sound 1540\npoint -7000 20000 6000\npoint -3500 20000 6000\n"
                                         "point 0 20000 6000\npoint 3500 20000 6000\npoint 7000 20000 6000\n";

// Points of the usual strength 4 mm either side of one ten times as strong:
// each stands clear of the bright one's skirt, the other at its mirror.
constexpr const char* kBesideABrightOne =
    "sound 1540\nspeckle 1 2 300\npoint 0 30000 60000\npoint -4000 30000 6000\npoint 4000 30000 6000\n";

// Points a hundred times fainter 4 mm either side of a bright one just
// under the face: on the convex probe they show no top of their own in its
// skirt.
constexpr const char* kInABrightOnesSkirt =
    "sound 1540\nspeckle 1 2 300\npoint 0 3000 60000\npoint -4000 3000 600\npoint 4000 3000 600\n";

// A pulsing vessel 0.6 mm across at 37° under the convex probe, narrower
// than the gate's beam: its few scatterers draw the envelope well under
// the fastest's shift, and at the cycle's trough the spectral window
// widens the band by as many Hz as at its peak, a larger share: its
// end-diastolic speed is held to where a right strip of its blood reads it.
constexpr const char* kThinPulsingVessel =
    "sound 1540\nspeckle 7 2 300\nvessel -18341 27124 -25459 9076 285 110000 1114 0.56\n";

// A point 16 dB under a bright one 3 mm aside at 30 mm on the convex
// probe, whose flank the lines' interpolation fills to within 3 dB of its
// top: B's forecast gives it no top of its own, and compound holds it to
// no place of B's.
constexpr const char* kInABrighterOnesFlank =
    "sound 1540\nspeckle 1 2 300\npoint 0 30000 30000\npoint 3000 30000 4800\n";

// A point 20 dB fainter than the usual at the middle of a cyst: drawn on
// the cyst's black, fainter than the speckle beyond its wall.
constexpr const char* kPointInACyst =
    "sound 1540\nspeckle 1 2 300\ncyst -10000 45000 3000\npoint -10000 45000 600\n";

// On the small linear probe at 120 mm the point by the array's end at 80 mm
// lies whole in the B picture, while compound's wider spot there runs into
// the picture's edge: compound is held to B on the other two.
constexpr const char* kSpotCutInCompoundAlone =
    "sound 1540\nspeckle 5 2 300\npoint 0 45000 6000\npoint 4000 60000 6000\npoint -7000 80000 6000\n";

// A point below the middle of the face, its spot cut by the picture's top.
constexpr const char* kPointAtTheFace = "sound 1540\npoint 0 20000 6000\npoint 0 50 6000\n";

// A point 5 mm under the convex face at 27°, by its end, which lies 7.4 mm
// above the face's centre: the point lies above the centre too.
constexpr const char* kUnderTheConvexEnd = "sound 1540\npoint -29509 -2085 6000\n";

// Points 1.15 mm inside the linear probe's ends, 10 to 70 mm deep: the end
// cuts the apertures of their lines, whose beams lean across them.
constexpr const char* kNearTheLinearEnds =
    "sound 1540\npoint -17900 10000 6000\npoint -17900 30000 6000\npoint -17900 50000 6000\n"
    "point -17900 70000 6000\npoint 17900 10000 6000\npoint 17900 30000 6000\npoint 17900 50000 6000\n"
    "point 17900 70000 6000\n";

// A row 90 mm down, far below the 20 mm focus, where the linear probe's
// receive aperture has long filled its focus record: the record's window
// sets the beam's width there, well wider than F/4 across the array gives.
constexpr const char* kDeepRow = "sound 1540\npoint -10000 90000 6000\npoint 0 90000 6000\npoint 10000 90000 6000\n";

// Points beside the convex probe's centre line, 30 mm down, in speckle: in
// its 120 mm picture their beams are tilted a little across the rows and the
// echo is shorter than 480 rows would sample it.
constexpr const char* kBesideTheConvexCentre = "sound 1540\nspeckle 1 2 300\npoint -10000 30000 6000\n"
                                               "point -5000 30000 6000\npoint 0 30000 6000\npoint 5000 30000 6000\n"
                                               "point 10000 30000 6000\n";

// Points every 2.5 mm across the convex probe's centre, 60 mm down, in
// speckle: in its 80 mm picture the beam there is about as wide as they are
// apart, their spots run into one another and each one's echo pulls the
// others'.
constexpr const char* kCrowdedConvexRow =
    "sound 1540\nspeckle 1 2 300\npoint -10000 60000 6000\npoint -7500 60000 6000\npoint -5000 60000 6000\n"
    "point -2500 60000 6000\npoint 0 60000 6000\npoint 2500 60000 6000\npoint 5000 60000 6000\n"
    "point 7500 60000 6000\npoint 10000 60000 6000\n";

// A row of points across the convex fan 70 mm down, in speckle, and one
// 115 mm down, which the 120 mm picture draws barely above black: each
// point's top is pulled by the speckle about it, visible or not.
constexpr const char* kRowAt70 =
    "sound 1540\nspeckle 1 2 300\npoint -60000 70000 6000\npoint -50000 70000 6000\npoint -40000 70000 6000\n"
    "point -30000 70000 6000\npoint -20000 70000 6000\npoint -10000 70000 6000\npoint 0 70000 6000\n"
    "point 10000 70000 6000\npoint 20000 70000 6000\npoint 30000 70000 6000\npoint 40000 70000 6000\n"
    "point 50000 70000 6000\npoint 60000 70000 6000\n";
constexpr const char* kRowAt115 =
    "sound 1540\nspeckle 3 2 300\npoint -40000 115000 6000\npoint -30000 115000 6000\npoint -20000 115000 6000\n"
    "point -10000 115000 6000\npoint 0 115000 6000\npoint 10000 115000 6000\npoint 20000 115000 6000\n"
    "point 30000 115000 6000\npoint 40000 115000 6000\n";

// A board of another speed of sound than the presets', with a vessel
// through 46 mm that the picture draws 1.7 mm shallower than it lies: the
// gate goes where it is drawn and meets its axis.
constexpr const char* kFasterBoardsVessel = "sound 1600\nspeckle 1 2 300\nvessel -10000 56000 10000 36000 5000 300000\n";

// A 2 m/s vessel at 45° through 75 mm: in a 90 mm picture its shift lies
// past what the pulse rate its depth allows shows, even with the baseline
// moved to give the flow most of the strip.
constexpr const char* kFastDeepVessel = "sound 1540\nspeckle 1 2 300\nvessel -30000 45000 30000 105000 3000 2000000\n";

// A vessel at 45° whose flow pulses, 0.6 m/s at its systole every 800 ms
// down to a tenth of it.
constexpr const char* kPulsingVessel =
    "sound 1540\nspeckle 1 2 300\nvessel -12000 52000 2000 38000 3000 600000 800 0.9\n";

// A 1 m/s vessel at 45° through 85 mm: on the convex probe in a 100 mm
// picture its shift lies near the scale of the pulse rate its depth allows,
// and shows whole with the baseline moved.
constexpr const char* kFastVesselAt85 = "sound 1540\nspeckle 1 2 300\nvessel -5000 80000 5000 90000 3000 1000000\n";

// A 0.5 mm vessel at 45° through 100 mm: on the convex probe the lines lie
// 1.3 mm apart there.
constexpr const char* kHalfMillimetreAt100 =
    "sound 1540\nspeckle 1 2 300\nvessel -10000 110000 10000 90000 250 300000\n";

// A 1 m/s vessel at 45° through 90 mm: on the linear probe in a 100 mm
// picture its band's spread comes near the strip's last row.
constexpr const char* kFastVesselAt90 = "sound 1540\nspeckle 1 2 300\nvessel -5000 85000 5000 95000 3000 1000000\n";

// A 0.4 m/s vessel at 45° through 100 mm, deeper than the small linear
// probe's Doppler reaches: its strip shows specks of noise and no band.
constexpr const char* kBeyondTheSmallProbesReach =
    "sound 1540\nspeckle 1 2 300\nvessel -5000 95000 5000 105000 3000 400000\n";

// A wall 17 mm down swinging 0.8 mm, with a point on its M line 1.5 mm
// above it: the point's echo the stronger, 0.7 mm over the swing's top.
constexpr const char* kWallUnderAPoint =
    "sound 1540\nspeckle 7 2 300\npoint 0 15500 6000\nwall -8000 8000 17000 4000 800 900\n";
// A wall wholly to the right of the small linear probe's 16 mm array.
constexpr const char* kWallBesideTheSmallProbe = "sound 1540\nspeckle 1 2 300\nwall 10000 18000 30000 4000 800 700\n";

// Points by the convex fan's edge (28.8° out), at 27.5° and 28.4° and 10,
// 30 and 50 mm below the face, in speckle: compound draws them where B does.
constexpr const char* kByTheFansEdge =
    "sound 1540\nspeckle 1 2 300\n"
    "point -33294 1575 6000\n"
    "point -42806 19168 6000\n"
    "point -52319 36761 6000\n"
    "point -32322 2091 6000\n"
    "point -41557 19831 6000\n"
    "point -50792 37571 6000\n"
    "point 32322 2091 6000\n"
    "point 41557 19831 6000\n"
    "point 50792 37571 6000\n"
    "point 33294 1575 6000\n"
    "point 42806 19168 6000\n"
    "point 52319 36761 6000\n";

simulators::PciSimulatedPhantom phantomOf(const char* text)
{
    simulators::PciSimulatedPhantom phantom;
    std::string error;
    EXPECT_TRUE(phantom.parse(text, error)) << error;
    return phantom;
}

TEST(ProbeGeometryTest, PlacesPhantomPositionsOnTheProbesLinesAndBack)
{
    const ProbeGeometry linear(128, 300, 0);
    const lumbo_image::BeamPlace straight = linear.place(10950, 50000);
    EXPECT_NEAR(straight.line, 100, 1e-9);
    EXPECT_NEAR(straight.along, 50000, 1e-9);
    EXPECT_EQ(straight.dirX, 0);

    // The convex probe's middle line goes straight down, its others fan out
    // from the centre of its curve, 60 mm above the face.
    const ProbeGeometry convex(128, 475, 60000);
    EXPECT_NEAR(convex.place(0, 30000).line, 63.5, 1e-9);
    EXPECT_NEAR(convex.place(0, 30000).along, 30000, 1e-9);
    const lumbo_image::BeamPlace slanted = convex.place(11000, 50000);
    EXPECT_NEAR(slanted.line, 63.5 + std::atan2(11000.0, 110000.0) * 60000 / 475, 1e-9);
    EXPECT_NEAR(slanted.along, std::hypot(11000.0, 110000.0) - 60000, 1e-6);
    EXPECT_GT(slanted.dirX, 0.09);
    for (const ProbeGeometry& probe : {linear, convex}) {
        double x = 0, z = 0;
        const lumbo_image::BeamPlace at = probe.place(-12000, 25000);
        probe.position(at.line, at.along, x, z);
        EXPECT_NEAR(x, -12000, 1e-6);
        EXPECT_NEAR(z, 25000, 1e-6);
    }
}

// Along a slanted line a wall moving straight down swings farther than it
// moves, and lies deeper.
TEST(ProbeGeometryTest, AWallSeenAlongASlantedLine)
{
    const simulators::PciSimulatedPhantom phantom;
    ASSERT_FALSE(phantom.motion().walls().empty());
    const lumbo_image::PhantomWall wall(phantom.motion().walls()[0]);
    const lumbo_image::WallOnLine straight = lumbo_image::wallOnLine(wall, ProbeGeometry(128, 300, 0));
    EXPECT_EQ(straight.line, 100);
    EXPECT_DOUBLE_EQ(straight.depth, 50000);
    EXPECT_DOUBLE_EQ(straight.swing, 1000);
    const lumbo_image::WallOnLine slanted = lumbo_image::wallOnLine(wall, ProbeGeometry(128, 475, 60000));
    EXPECT_EQ(slanted.line, 76);
    EXPECT_GT(slanted.depth, 50300);
    EXPECT_GT(slanted.swing, 1004);
    EXPECT_EQ(lumbo_image::depthHolding(slanted), 60) << "mm, room below the wall";
}

// What a run images, and how far the pictures show the mode.
struct Case {
    const char* name;
    int probe;
    const char* phantom; // null: the built-in one
    int depth;           // mm; 0: the configuration's own
    const char* mode;
    // A fragment of the check's text: the board's own value it names.
    const char* names;
    bool applied;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// A vessel of 1 mm at 45° through 40 mm, 0.5 m/s: the whole of it in the
// gate, its band a broad hump whose top lies under its fastest blood's shift;
// the convex probe's low pulse spreads it furthest.
constexpr const char* kSmallVessel = "sound 1540\nspeckle 1 2 300\nvessel -10000 50000 10000 30000 500 500000\n";

// A 1 mm vessel at 45° through 25 mm, 0.5 m/s: on the convex probe far
// narrower than the gate's beam, its speeds from none to its fastest.
constexpr const char* kSmallVesselAt25 = "sound 1540\nspeckle 1 2 300\nvessel -10000 35000 10000 15000 500 500000\n";

// An 8 mm vessel at 45° through 40 mm, 0.048 m/s: on the linear probe's
// lowest scale its shift lies just past twice the strip's wall filter, the
// slowest a strip is read at.
constexpr const char* kJustPastTheSlowLine = "sound 1540\nspeckle 1 2 300\nvessel -10000 50000 10000 30000 4000 48000\n";

// A 0.5 m/s vessel at 75° to the convex probe's middle lines through 40 mm:
// the beam's apertures spread its band far past its shift.
constexpr const char* kSteepVessel = "sound 1540\nspeckle 1 2 300\nvessel -10000 42680 10000 37320 3000 500000\n";

class ChecksFollowTheBoardTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { lumboShutdown(); }

    // Puts `phantom` on the board and sets the SDK up for `probe` with its
    // master preset, as the imaging program does, down to `depth` mm.
    void setUpFor(const simulators::PciSimulatedPhantom& phantom, int probe, int depth)
    {
        defaults.board->setPhantom(phantom);
        ASSERT_EQ(defaults.startSdk(), 1);
        ASSERT_EQ(lumboActivateProbeConnector(probe - 1), 1);
        ASSERT_EQ(lumboSelectProbe(probe), 1);
        ASSERT_EQ(lumboLoadMasterPreset(), 1);
        std::string why;
        ASSERT_TRUE(lumbo_image::imageDownTo(depth, why)) << why;
    }

    // Images `board` under `probe` down to `depth` mm and checks `mode`
    // against it.
    void imageBoard(const char* board, int probe, int depth, const char* mode,
                    std::vector<lumbo_image::Check>& checks)
    {
        const simulators::PciSimulatedPhantom phantom = phantomOf(board);
        ASSERT_NO_FATAL_FAILURE(setUpFor(phantom, probe, depth));
        ASSERT_NO_FATAL_FAILURE(imageAndCheck(*lumbo_image::findMode(mode), {&phantom, depth, true}, checks));
    }

    // The default board imaged on the linear probe at 40 mm in pulsed wave,
    // checked, with the configuration's `file` edited from `from` to `to`
    // for the run alone.
    void imageEdited(const char* file, const char* from, const char* to, std::vector<lumbo_image::Check>& checks)
    {
        ASSERT_TRUE(defaults.edit(file, from, to));
        ASSERT_NO_FATAL_FAILURE(imageBoard(simulators::PciSimulatedPhantom::builtInText(), 1, 40, "pw", checks));
        lumboShutdown();
        ASSERT_TRUE(defaults.edit(file, to, from));
    }

    // Images `board` under `probe` at the depth the probe starts at, the SDK
    // started, selecting the probe only where another one imaged last, and
    // checks `mode` against it.
    void imageOnProbe(int probe, const char* board, const char* mode, std::vector<lumbo_image::Check>& checks)
    {
        if (probe != m_probe) {
            m_probe = probe;
            ASSERT_EQ(lumboActivateProbeConnector(probe - 1), 1);
            ASSERT_EQ(lumboSelectProbe(probe), 1);
            std::string why;
            ASSERT_TRUE(lumbo_image::imageDownTo(lumboGetParam("b-depth"), why)) << why;
        }
        const simulators::PciSimulatedPhantom phantom = phantomOf(board);
        defaults.board->setPhantom(phantom);
        ASSERT_NO_FATAL_FAILURE(
            imageAndCheck(*lumbo_image::findMode(mode), {&phantom, lumboGetParam("b-depth"), false}, checks));
    }
    int m_probe = 0; // the probe imaging last

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};
};

TEST_P(ChecksFollowTheBoardTest, PassesWhenImagedRight)
{
    const Case& c = GetParam();
    const lumbo_image::ImagingMode* mode = lumbo_image::findMode(c.mode);
    ASSERT_NE(mode, nullptr);
    if (c.phantom)
        defaults.board->setPhantom(phantomOf(c.phantom));
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboActivateProbeConnector(c.probe - 1), 1);
    ASSERT_EQ(lumboSelectProbe(c.probe), 1);
    // The probe's own transmit and gains, as the imaging program loads them.
    ASSERT_EQ(lumboLoadMasterPreset(), 1);
    std::string why;
    ASSERT_TRUE(lumbo_image::imageDownTo(c.depth ? c.depth : lumboGetParam("b-depth"), why)) << why;
    const simulators::PciSimulatedPhantom phantom = defaults.board->phantom();
    const lumbo_image::RunTargets run{&phantom, lumboGetParam("b-depth"), c.depth != 0};
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageAndCheck(*mode, run, checks));
    std::string texts;
    for (const lumbo_image::Check& check : checks) {
        EXPECT_TRUE(check.passed) << check.text;
        // A cyst beside the case's targets may be too crowded by them to
        // read (PointsInSkirtsAndCystsTest holds the cysts read).
        if (check.text.rfind("cysts: ", 0) != 0) {
            EXPECT_EQ(check.applied, c.applied) << check.text;
        }
        // A spectrum's envelope reads the vessel's speed within 5 % (the
        // convex probe's vessel at 37° reads 3.5 % fast, on a busy machine
        // as on an idle one: the strip read is the run's first sweep),
        // closer than its check allows, the gate on the vessel's axis
        // where the picture draws it, at any speed of sound.
        const std::size_t off = check.text.rfind(" % off)");
        if (check.text.rfind("spectrum: ", 0) == 0 && check.text.find(" m/s along the vessel") != std::string::npos &&
            off != std::string::npos) {
            EXPECT_LE(std::stoi(check.text.substr(check.text.rfind(", ", off) + 2)), 5) << check.text;
        }
        texts += check.text + "\n";
    }
    EXPECT_NE(texts.find(c.names), std::string::npos) << texts;
}

class CompoundAgainstBTest : public ChecksFollowTheBoardTest {};

TEST_F(CompoundAgainstBTest, APointWholeInTheBPictureAloneIsLeftOut)
{
    defaults.board->setPhantom(phantomOf(kSpotCutInCompoundAlone));
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboActivateProbeConnector(2), 1);
    ASSERT_EQ(lumboSelectProbe(3), 1);
    std::string why;
    ASSERT_TRUE(lumbo_image::imageDownTo(120, why)) << why;
    const simulators::PciSimulatedPhantom phantom = defaults.board->phantom();
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageAndCheck(*lumbo_image::findMode("compound"), {&phantom, 120, true}, checks));
    const auto against = std::find_if(checks.begin(), checks.end(), [](const lumbo_image::Check& check) {
        return check.text.rfind("points against B", 0) == 0;
    });
    ASSERT_NE(against, checks.end());
    EXPECT_TRUE(against->passed) << against->text;
    EXPECT_NE(against->text.find("points against B: 2 within"), std::string::npos) << against->text;
}

INSTANTIATE_TEST_SUITE_P(
    Boards, ChecksFollowTheBoardTest,
    ::testing::Values(Case{"OwnPoints", 1, kOwnPhantom, 0, "b", "3 of 3 in place", true},
                      Case{"OwnWall", 1, kOwnPhantom, 0, "m", "period 0.700 s (board 0.700", true},
                      Case{"OwnVessel", 1, kOwnPhantom, 0, "pw", "fastest in the gate at 1.1, 24.0 mm 0.300", true},
                      Case{"OwnFlow", 1, kOwnPhantom, 0, "colour", "(board 0.17", true},
                      Case{"ConvexPoints", 2, nullptr, 0, "b", "7 of 7 in place", true},
                      Case{"ConvexWall", 2, nullptr, 0, "m", "(board 1.00), at 50.", true},
                      Case{"ConvexVessel", 2, nullptr, 0, "pw", "fastest in the gate at -11.8, 24.8 mm 0.400", true},
                      // The line tilted to the flow shifts it near the top of the presets' scale.
                      Case{"ConvexVesselInADeepPicture", 2, nullptr, 120, "pw",
                           "fastest in the gate at -11.8, 24.8 mm 0.400", true},
                      Case{"ConvexFlow", 2, nullptr, 0, "colour", "(board 0.2", true},
                      Case{"ConvexCompound", 2, nullptr, 0, "compound", "points against B: 7 within",
                           true},
                      Case{"ConvexCompoundByTheFansEdge", 2, kByTheFansEdge, 80, "compound",
                           "points against B: ", true},
                      Case{"SmallLinearPoints", 3, nullptr, 0, "b", "5 of 5 in place", true},
                      // The gate where the picture draws the vessel, on its axis in the board
                      // where the gate's line crosses it.
                      Case{"PointsNearTheLinearEnds", 1, kNearTheLinearEnds, 80, "b",
                           "8 of 8 in place", true},
                      Case{"DeepRowBelowTheFocus", 1, kDeepRow, 100, "b", "; 3 narrow (",
                           true},
                      Case{"BesideTheConvexCentreDeep", 2, kBesideTheConvexCentre, 120, "b",
                           "5 of 5 in place", true},
                      Case{"CrowdedConvexRow", 2, kCrowdedConvexRow, 80, "b",
                           "not parting from a neighbour: no width", true},
                      Case{"PointsByTheSmallProbesEnds", 3, kPointsByTheEnds, 0, "b",
                           "5 of 5 in place", true},
                      Case{"PointsBesideABrightOne", 2, kBesideABrightOne, 0, "b", "3 of 3 in place", true},
                      Case{"PointsBesideABrightOneOnTheSmallProbe", 3, kBesideABrightOne, 0, "b", "3 of 3 in place",
                           true},
                      Case{"PointsInABrightOnesSkirt", 2, kInABrightOnesSkirt, 20, "b",
                           "; 2 on a brighter neighbour (no top 3 dB clear of its skirt)", true},
                      Case{"ThinPulsingVessel", 2, kThinPulsingVessel, 25, "pw",
                           "as a right strip of its blood reads it", true},
                      Case{"PointInABrighterOnesFlankInCompound", 2, kInABrighterOnesFlank, 70, "compound",
                           "1 with no top of its own beside a brighter neighbour", true},
                      Case{"FaintPointInACyst", 1, kPointInACyst, 50, "b", "1 of 1 in place", true},
                      Case{"FaintPointInACystInCompound", 2, kPointInACyst, 50, "compound", "points against B: 1 ",
                           true},
                      Case{"PointUnderTheConvexEnd", 2, kUnderTheConvexEnd, 0, "b",
                           "1 of 1 in place", true},
                      Case{"PointAtTheFace", 3, kPointAtTheFace, 0, "b",
                           "; 1 at the edges unchecked", true},
                      // The stretch of the vessel under the array, its middle a little off the vessel's.
                      Case{"SmallLinearVessel", 3, kOwnPhantom, 0, "pw", "in the gate at 0.3, 23.5 mm 0.300", true},
                      // The built-in phantom's wall and vessel lie mostly beside the small probe:
                      // the stretch of each under its array.
                      Case{"WallPartlyUnderTheSmallProbe", 3, nullptr, 60, "m", "period 1.000 s (board 1.000", true},
                      Case{"VesselEndUnderTheSmallProbe", 3, nullptr, 0, "pw", "in the gate at -6.4, 19.4 mm 0.400",
                           true},
                      Case{"WallBelowTheSmallProbe", 3, nullptr, 40, "m",
                           "not checked: the moving wall at 49.0 to 51.0 mm lies below the 40 mm imaged", false},
                      Case{"ShallowWall", 1, nullptr, 20, "m", "not checked: the moving wall at 49.0 to 51.0 mm lies "
                                                               "below the 20 mm imaged", false},
                      // The pulse period no shorter than the gate's line: the flow wraps.
                      Case{"FastFlowBeyondWhatTheDepthAllows", 1, kFastDeepVessel, 90, "pw",
                           "not checked: the board's 2.000 m/s shifts by 10474 Hz, beyond the scale's",
                           false},
                      Case{"FastFlowShownWhole", 2, kFastVesselAt85, 100, "pw",
                           "fastest in the gate at 0.6, 85.6 mm 1.000", true},
                      Case{"SmallConvexVessel", 2, kSmallVessel, 60, "pw", "39.6 mm 0.500", true},
                      // The gate on a whole line of the array, a millimetre and more apart
                      // there, where it crosses the half-millimetre vessel's axis.
                      Case{"HalfMillimetreVesselDeepOnTheConvexProbe", 2, kHalfMillimetreAt100, 120, "pw",
                           "in the gate at 0.6, 99.4 mm 0.300", true},
                      // The gate's depth holds the pulse rate down: the baseline moved gives the band room.
                      Case{"BandNearTheScalesEnd", 1, kFastVesselAt90, 100, "pw", "in the gate at 0.2, 90.1 mm 1.000, ",
                           true},
                      Case{"SmallVesselAt25OnTheConvexProbe", 2, kSmallVesselAt25, 40, "pw", "24.7 mm 0.500", true},
                      Case{"JustPastTheSlowLine", 1, kJustPastTheSlowLine, 60, "pw", "39.8 mm 0.048", true},
                      Case{"PulsingVessel", 2, kPulsingVessel, 60, "pw",
                           " s (board's 0.800, ", true},
                      Case{"ShallowGate", 1, nullptr, 20, "pw", "not checked: the gate at -11.8, 25.0 mm lies "
                                                                "outside the picture", false},
                      Case{"WallBesideTheSmallProbe", 3, kWallBesideTheSmallProbe, 0, "m",
                           "not checked: the moving wall lies beside the picture", false},
                      // A point on the M line just over the wall echoes the stronger.
                      Case{"WallUnderABrightPointOnItsLine", 1, kWallUnderAPoint, 20, "m",
                           "(board 0.80), at 17.0 mm (board 17.0)", true}),
    [](const auto& info) { return std::string(info.param.name); });

class FaintSpectrumTest : public ChecksFollowTheBoardTest {};

// Where the flow's echo lies under the board's noise, or a low gain draws
// the strip black, no one can read the strip: no speed is read off the
// noise's specks, and no fault is found in a picture that shows nothing.
TEST_F(FaintSpectrumTest, NoSpeedIsReadOffNoiseNorAFaultInABlackStrip)
{
    constexpr const char* kShippedGain = R"(<variable id="Doppler Gain" type="integer" value="65"/>)";
    constexpr const char* kLowGain = R"(<variable id="Doppler Gain" type="integer" value="25"/>)";
    struct Case {
        const char* board;
        int depth;
        bool lowGain;
        const char* says;
    };
    const Case cases[] = {
        // No column's band stands clear of the noise, nor does the mean over
        // the sweep show an edge over it.
        {kBeyondTheSmallProbesReach, 120, false, "spectrum: not checked: too faint to read, the band's mean "},
        {kBeyondTheSmallProbesReach, 120, true, "spectrum: not checked: too faint to read, the strip black ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        if (c.lowGain) {
            ASSERT_TRUE(defaults.edit("config/displays.xml", kShippedGain, kLowGain));
        }
        std::vector<lumbo_image::Check> checks;
        ASSERT_NO_FATAL_FAILURE(imageBoard(c.board, 3, c.depth, "pw", checks));
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_TRUE(checks[0].passed) << checks[0].text;
        EXPECT_FALSE(checks[0].applied) << checks[0].text;
        EXPECT_EQ(checks[0].text.rfind(c.says, 0), 0u) << checks[0].text;
        EXPECT_NE(checks[0].workings.find("the board's 0.400 m/s shifts by "), std::string::npos) << checks[0].workings;
        lumboShutdown();
    }
}

// Where a right strip surely shows the band (the default board's 6 mm vessel
// at 25 mm), a strip drawn black is no faint echo but a lost one: a transmit
// offset that collapses the picture, or a display gain that draws it black,
// fails, the gain named.
TEST_F(FaintSpectrumTest, ABandLostWhereARightStripShowsOneFails)
{
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* says;
    };
    const Case cases[] = {
        {"config/probes.xml", "<transmitoffset>0</transmitoffset>", "<transmitoffset>2000</transmitoffset>",
         "spectrum: no band where a right strip shows one, "},
        {"config/displays.xml", R"(id="Doppler Gain" type="integer" value="65")",
         R"(id="Doppler Gain" type="integer" value="0")",
         R"(; the spectrum display's "Doppler Gain" 0 draws it 26.0 dB fainter than the shipped)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::vector<lumbo_image::Check> checks;
        ASSERT_NO_FATAL_FAILURE(imageEdited(c.file, c.from, c.to, checks));
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_FALSE(checks[0].passed) << checks[0].text;
        EXPECT_TRUE(checks[0].applied) << checks[0].text;
        EXPECT_NE(checks[0].text.find(c.says), std::string::npos) << checks[0].text;
    }
}

// The percentage a spectrum's reading is off by, from its line.
int percentOff(const std::string& text)
{
    const std::size_t off = text.rfind(" % off)");
    return off == std::string::npos ? 100 : std::stoi(text.substr(text.rfind(", ", off) + 2));
}

// A 1 mm vessel at 45° through 40 mm, 0.5 m/s, its band on the small linear
// probe at a "Doppler Gain" of 45 sparse specks, its mean at its peak a dB
// or two over the strip's black: read at its edge nearer its peak, within
// 5 %, and held to the same vessel 30 % faster or slower it fails.
TEST_F(FaintSpectrumTest, AFaintBandReadsAtItsEdgeAndAWrongSpeedStillFails)
{
    ASSERT_TRUE(defaults.edit("config/displays.xml", R"(id="Doppler Gain" type="integer" value="65")",
                              R"(id="Doppler Gain" type="integer" value="45")"));
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(kSmallVessel, 3, 60, "pw", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed && checks[0].applied) << checks[0].text;
    EXPECT_LE(percentOff(checks[0].text), 5) << checks[0].text;
    EXPECT_NE(checks[0].workings.find("its outer edge"), std::string::npos) << checks[0].workings;
    for (const char* off : {"vessel -10000 50000 10000 30000 500 650000\n", "vessel -10000 50000 10000 30000 500 350000\n"}) {
        const lumbo_image::Check held =
            lumbo_image::checkSpectrum(1, phantomOf((std::string("sound 1540\nspeckle 1 2 300\n") + off).c_str()));
        EXPECT_FALSE(held.passed) << off << held.text;
    }
}

class SlowFlowTest : public ChecksFollowTheBoardTest {};

// An 8 mm vessel at 45° through 40 mm, on the convex probe: at 0.1 m/s the
// aim lowers the scale to fit it and the band reads within 10 %; at 0.03 m/s
// its shift lies near the wall filter even on the lowest scale, too slow to
// read: not checked, with the reason.
TEST_F(SlowFlowTest, TheAimLowersTheScaleAndTooSlowAFlowIsSaidSo)
{
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(
        imageBoard("sound 1540\nspeckle 1 2 300\nvessel -10000 50000 10000 30000 4000 100000\n", 2, 60, "pw", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed && checks[0].applied) << checks[0].text;
    EXPECT_LE(percentOff(checks[0].text), 10) << checks[0].text;
    EXPECT_GT(lumboGetParam("PW PRP"), 200);
    checks.clear();
    ASSERT_NO_FATAL_FAILURE(
        imageOnProbe(2, "sound 1540\nspeckle 1 2 300\nvessel -10000 50000 10000 30000 4000 30000\n", "pw", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_FALSE(checks[0].applied) << checks[0].text;
    EXPECT_EQ(checks[0].text.rfind("spectrum: not checked: too slow to read, the board's 0.030 m/s shifts by ", 0), 0u)
        << checks[0].text;
}

class SpectralScaleTest : public ChecksFollowTheBoardTest {};

// The strip draws a shift through the presets' speed of sound: presets of
// 2000 m/s on the 1540 m/s board, or the shipped presets on a 1200 m/s
// board, draw the default board's 0.4 m/s near 0.51 m/s, and the check fails
// naming the mismatch; a 1600 m/s board draws it 3.8 % slow, inside what
// the reading allows, and fails as B fails its depths, the gate still where
// the picture draws the vessel. Where the mismatch puts the gate off the
// vessel, the strip's scale still fails.
TEST_F(SpectralScaleTest, ASpeedOfSoundMismatchFailsNamingIt)
{
    constexpr const char* kShipped = R"(<variable id="soundvelocity" value="1540">)";
    constexpr const char* kFast = R"(<variable id="soundvelocity" value="2000">)";
    const std::string builtIn = simulators::PciSimulatedPhantom::builtInText();
    struct Case {
        const char* presets;
        std::string board;
        int depth;
        const char* read; // what the strip reads, where it reads one
        const char* says;
    };
    const Case cases[] = {
        {kFast, builtIn, 40, "0.400, 2", "; the board's sound 1540 m/s, the presets' 2000: speeds drawn 29.9 % fast"},
        {kShipped, std::regex_replace(builtIn, std::regex("sound 1540"), "sound 1200"), 40, "0.400, 2",
         "; the board's sound 1200 m/s, the presets' 1540: speeds drawn 28.3 % fast"},
        {kShipped, kFasterBoardsVessel, 60, ", 45.9 mm (drawn at 0.1, 44.1) 0.300, ",
         "; the board's sound 1600 m/s, the presets' 1540: speeds drawn 3.8 % slow"},
        {kFast, kFastVesselAt90, 100, "",
         "speeds drawn 29.9 % fast, every speed the strip draws off by that share (the gate at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", kShipped, c.presets));
        std::vector<lumbo_image::Check> checks;
        ASSERT_NO_FATAL_FAILURE(imageBoard(c.board.c_str(), 1, c.depth, "pw", checks));
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_FALSE(checks[0].passed) << checks[0].text;
        EXPECT_TRUE(checks[0].applied) << checks[0].text;
        EXPECT_NE(checks[0].text.find(c.read), std::string::npos) << checks[0].text;
        EXPECT_NE(checks[0].text.find(c.says), std::string::npos) << checks[0].text;
        lumboShutdown();
        ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", c.presets, kShipped));
    }
}

class WallSoundTest : public ChecksFollowTheBoardTest {};

// The presets at 2000 m/s draw the built-in board's wall (49-51 mm) past
// the 60 mm imaged, where a right picture shows it: M fails, naming both
// speeds, rather than leaving it unchecked.
TEST_F(WallSoundTest, AWallDrawnPastThePictureBySoundFails)
{
    constexpr const char* kShipped = R"(<variable id="soundvelocity" value="1540">)";
    constexpr const char* kFast = R"(<variable id="soundvelocity" value="2000">)";
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", kShipped, kFast));
    const std::string builtIn = simulators::PciSimulatedPhantom::builtInText();
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(builtIn.c_str(), 1, 60, "m", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_FALSE(checks[0].passed) << checks[0].text;
    EXPECT_TRUE(checks[0].applied) << checks[0].text;
    EXPECT_EQ(checks[0].text.rfind("wall: the board's moving wall at 49.0 to 51.0 mm is drawn at 63.", 0), 0u)
        << checks[0].text;
    EXPECT_NE(checks[0].text.find("the presets' 2000"), std::string::npos) << checks[0].text;
    lumboShutdown();
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", kFast, kShipped));
}

// A 1 m/s flow at 45° through 90 mm on the linear probe: the gate's depth
// holds the pulse rate down, and at 1480 m/s (board and presets) the aim
// moves the baseline further to keep its band inside the scale, as at 1540,
// and says so beside the verdict.
TEST_F(SpectralScaleTest, TheAimHoldsTheBandAtASlowerSpeedOfSound)
{
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", R"(<variable id="soundvelocity" value="1540">)",
                              R"(<variable id="soundvelocity" value="1480">)"));
    const std::string board = std::regex_replace(kFastVesselAt90, std::regex("sound 1540"), "sound 1480");
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(board.c_str(), 1, 100, "pw", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed && checks[0].applied) << checks[0].text;
    EXPECT_LE(percentOff(checks[0].text), 5) << checks[0].text;
    EXPECT_NE(checks[0].workings.find("the aim moved \"PW Baseline\" to -"), std::string::npos) << checks[0].workings;
    lumboShutdown();
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", R"(<variable id="soundvelocity" value="1480">)",
                              R"(<variable id="soundvelocity" value="1540">)"));
    // Its band's spread, not its shift alone, sets the scale: a 0.5 m/s flow
    // at 75° on the convex probe reads, unwrapped.
    checks.clear();
    ASSERT_NO_FATAL_FAILURE(imageBoard(kSteepVessel, 2, 60, "pw", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed && checks[0].applied) << checks[0].text;
    EXPECT_EQ(checks[0].text.find("aliased"), std::string::npos) << checks[0].text;
}

class SpectrumDisplaySettingsTest : public ChecksFollowTheBoardTest {};

// The spectrum display's low-pass and grey map, and the PW transmit
// frequency, as a researcher sets them in the configuration the run uses:
// the default board's vessel reads within 5 % with each, and at 8 MHz on the
// linear probe the fainter second band the strip draws across the baseline,
// clear of the scale's end, is no wrap.
TEST_F(SpectrumDisplaySettingsTest, TheChecksReadTheRunsOwnSettings)
{
    struct Setting {
        const char* file;
        const char* from;
        const char* to;
    };
    const Setting settings[] = {
        {"config/displays.xml", R"(id="LPFCutoff" type="integer" value="10")", R"(id="LPFCutoff" type="integer" value="20")"},
        {"config/displays.xml", R"(id="Spectrum Dynamic Range" type="integer" value="500")",
         R"(id="Spectrum Dynamic Range" type="integer" value="300")"},
        {"presets/imaging/master-probe-1.xml", R"("PW Tx Freq" value="5714286")", R"("PW Tx Freq" value="8000000")"},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.to);
        std::vector<lumbo_image::Check> checks;
        ASSERT_NO_FATAL_FAILURE(imageEdited(setting.file, setting.from, setting.to, checks));
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_TRUE(checks[0].passed && checks[0].applied) << checks[0].text;
        EXPECT_LE(percentOff(checks[0].text), 5) << checks[0].text;
    }
}

class PulsingFlowTest : public ChecksFollowTheBoardTest {};

// A pulsing vessel's strip, held to the board it was imaged on, passes; held
// to the same vessel 30 % faster or slower, or pulsing 30 % faster, it fails.
TEST_F(PulsingFlowTest, HoldsSystoleDiastoleAndPeriodToTheBoard)
{
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(kPulsingVessel, 2, 60, "pw", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed) << checks[0].text;
    for (const char* off : {"vessel -12000 52000 2000 38000 3000 780000 800 0.9\n",
                            "vessel -12000 52000 2000 38000 3000 420000 800 0.9\n",
                            "vessel -12000 52000 2000 38000 3000 600000 560 0.9\n"}) {
        const lumbo_image::Check held =
            lumbo_image::checkSpectrum(1, phantomOf((std::string("sound 1540\nspeckle 1 2 300\n") + off).c_str()));
        EXPECT_FALSE(held.passed) << off << held.text;
    }
}

class NearTheLimitsTest : public ChecksFollowTheBoardTest {};

// Flows at the edges of what a strip reads, right pictures all: a 5 mm vessel
// at 63° 9 mm under the linear probe, whose band the shoot's few elements
// there spread little; a wide slow vessel on the convex probe shifting 1.7
// times the wall filter's cut-off; a vessel pulsing nearly to a standstill,
// its diastole under the cut-off. Each is read and passes, the first two
// within 6 %; the first, held to the vessel 30 % faster, fails.
TEST_F(NearTheLimitsTest, SteepShallowSlowAndStoppingFlowsRead)
{
    struct Case {
        const char* vessel;
        int probe, depth;
        bool steady;
    };
    const Case cases[] = {
        {"vessel -9810 14860 13610 2940 2550 233000\n", 1, 32, true},
        {"vessel 2062 30949 -10262 13651 2625 63000\n", 2, 53, true},
        {"vessel 2084 45343 -11484 23057 2330 73000 676 0.98\n", 2, 62, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vessel);
        const std::string board = std::string("sound 1540\nspeckle 1 2 300\n") + c.vessel;
        std::vector<lumbo_image::Check> checks;
        ASSERT_NO_FATAL_FAILURE(imageBoard(board.c_str(), c.probe, c.depth, "pw", checks));
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_TRUE(checks[0].passed && checks[0].applied) << checks[0].text;
        if (c.steady) {
            EXPECT_LE(percentOff(checks[0].text), 6) << checks[0].text;
        }
        if (&c == cases) {
            const lumbo_image::Check held = lumbo_image::checkSpectrum(
                1, phantomOf("sound 1540\nspeckle 1 2 300\nvessel -9810 14860 13610 2940 2550 303000\n"));
            EXPECT_FALSE(held.passed) << held.text;
        }
        lumboShutdown();
    }
}

// Where a right strip at the shipped gain lights the band, one black
// throughout has lost the flow: on the small linear probe near its reach
// (too faint to read surely), a "Doppler Gain" of 0 drawing that band under
// black fails naming the gain; shallower, a strip whose checks were told of
// the vessel 2 mm aside, the gate there in no blood, fails; so does one
// black on its flow's side but for specks of noise.
TEST_F(NearTheLimitsTest, ABlackStripWhereTheBandShowsFails)
{
    ASSERT_TRUE(defaults.edit("config/displays.xml", R"(id="Doppler Gain" type="integer" value="65")",
                              R"(id="Doppler Gain" type="integer" value="0")"));
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard("sound 1540\nspeckle 1 2 300\nvessel -10930 40732 6330 53068 2030 328000\n", 3,
                                       92, "pw", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_FALSE(checks[0].passed) << checks[0].text;
    EXPECT_TRUE(checks[0].applied) << checks[0].text;
    EXPECT_EQ(checks[0].text.rfind("spectrum: no band where the shipped gain shows one, the strip black", 0), 0u)
        << checks[0].text;
    EXPECT_NE(checks[0].text.find(R"("Doppler Gain" 0 draws it 26.0 dB fainter)"), std::string::npos) << checks[0].text;
    lumboShutdown();
    ASSERT_TRUE(defaults.edit("config/displays.xml", R"(id="Doppler Gain" type="integer" value="0")",
                              R"(id="Doppler Gain" type="integer" value="65")"));
    // Checks told of the vessel 2 mm aside: shallow, the gate there in no
    // blood; beside a thin deep vessel, the gate finds the strip's own
    // noise, a speck lit here and there on the flow's side, the flow lost as
    // surely as in a strip black throughout.
    struct Aside {
        const char *imaged, *told;
        int depth;
        const char* said;
    };
    const Aside asides[] = {
        {"sound 1540\nspeckle 1 2 300\nvessel 7240 8825 -7240 28175 645 70000\n",
         "sound 1540\nspeckle 1 2 300\nvessel 5640 7625 -8840 26975 645 70000\n", 83,
         "spectrum: no band where a right strip shows one, the strip black"},
        {"sound 1540\nspeckle 32847 2 300\nvessel -9397 63611 7397 49789 870 326000\n",
         "sound 1540\nspeckle 32847 2 300\nvessel -8097 65111 8697 51289 870 326000\n", 62,
         "spectrum: no band where a right strip shows one, the flow's side black"},
    };
    for (const Aside& aside : asides) {
        SCOPED_TRACE(aside.said);
        if (&aside != asides)
            lumboShutdown();
        checks.clear();
        const simulators::PciSimulatedPhantom imaged = phantomOf(aside.imaged), told = phantomOf(aside.told);
        defaults.board->setPhantom(imaged);
        ASSERT_EQ(defaults.startSdk(), 1);
        ASSERT_EQ(lumboActivateProbeConnector(2), 1);
        ASSERT_EQ(lumboSelectProbe(3), 1);
        ASSERT_EQ(lumboLoadMasterPreset(), 1);
        std::string why;
        ASSERT_TRUE(lumbo_image::imageDownTo(aside.depth, why)) << why;
        ASSERT_NO_FATAL_FAILURE(imageAndCheck(*lumbo_image::findMode("pw"), {&told, aside.depth, true}, checks));
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_FALSE(checks[0].passed) << checks[0].text;
        EXPECT_EQ(checks[0].text.rfind(aside.said, 0), 0u) << checks[0].text;
    }
}

class SpeckleAboutPointsTest : public ChecksFollowTheBoardTest {};

// Points in speckle are held as far off as the speckle about them can pull
// them, said in the line, and no further: the same row checked as if the
// board put it a millimetre aside or deeper fails. Points drawn barely
// above black show no width and are not failed on one.
TEST_F(SpeckleAboutPointsTest, HoldsEachPointToThePullOfItsSpeckle)
{
    defaults.board->setPhantom(phantomOf(kRowAt70));
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboActivateProbeConnector(1), 1);
    ASSERT_EQ(lumboSelectProbe(2), 1);
    std::string why;
    ASSERT_TRUE(lumbo_image::imageDownTo(80, why)) << why;
    const simulators::PciSimulatedPhantom row = phantomOf(kRowAt70);
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageAndCheck(*lumbo_image::findMode("b"), {&row, 80, true}, checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed) << checks[0].text;
    EXPECT_TRUE(std::regex_search(checks[0].workings, std::regex(R"( with 0\.\d\d of speckle and skirt pull\n)")))
        << checks[0].workings;
    // The pictures as they are, held to the row moved.
    for (const auto& [dx, dz] : {std::pair{1000, 0}, std::pair{0, 1000}}) {
        std::string moved = "sound 1540\nspeckle 1 2 300\n";
        for (const auto& point : row.points())
            moved += "point " + std::to_string(static_cast<int>(point.x) + dx) + " " +
                     std::to_string(static_cast<int>(point.z) + dz) + " 6000\n";
        const lumbo_image::Check aside = lumbo_image::checkPoints(0, phantomOf(moved.c_str()));
        EXPECT_FALSE(aside.passed) << dx << ", " << dz << ": " << aside.text;
        EXPECT_TRUE(std::regex_search(aside.text, std::regex(R"(farthest \d\.\d\d mm off at [-\d.]+, [\d.]+, )")))
            << aside.text;
    }

    defaults.board->setPhantom(phantomOf(kRowAt115));
    ASSERT_TRUE(lumbo_image::imageDownTo(120, why)) << why;
    const simulators::PciSimulatedPhantom deep = phantomOf(kRowAt115);
    ASSERT_NO_FATAL_FAILURE(imageAndCheck(*lumbo_image::findMode("b"), {&deep, 120, true}, checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed) << checks[0].text;
    EXPECT_NE(checks[0].text.find("of 9 in place"), std::string::npos) << checks[0].text;
    // No width but one measured in the picture.
    EXPECT_FALSE(std::regex_search(checks[0].text, std::regex(R"([1-9]\d\.\d\d mm wide)"))) << checks[0].text;
}

// A point's top over the speckle is forecast from the board's scatterers
// about it, through the beam: ten times the echo stands 20 dB higher; a
// faint one is too faint to place, a bright one held; in a cyst that holds
// its spot the ring about it lies in the cyst, far darker.
TEST_F(SpeckleAboutPointsTest, ForecastsAPointsTopOverTheSpeckleFromTheBoard)
{
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboActivateProbeConnector(1), 1);
    ASSERT_EQ(lumboSelectProbe(2), 1);
    const lumbo_image::BeamWidth beam = lumbo_image::BeamWidth::current();
    const ProbeGeometry probe = ProbeGeometry::current();
    ASSERT_TRUE(beam.valid());
    const simulators::PciSimulatedPhantom board =
        phantomOf("sound 1540\nspeckle 1 2 300\npoint 0 40000 600\npoint 0 40000 6000\ncyst 0 70000 5000\n");
    const lumbo_image::ScattererForecast speckle(board, beam, probe);
    const double width = beam.at(probe.place(0, 40000).along);
    const auto over = [&](double z, double amplitude) {
        return lumbo_image::pointOverSpeckleDb(board, speckle, 0, z, amplitude, width);
    };
    EXPECT_NEAR(over(40000, 6000) - over(40000, 600), 20.0, 0.01);
    EXPECT_EQ(lumbo_image::topForecast(over(40000, 600)), lumbo_image::TopForecast::faint) << over(40000, 600);
    EXPECT_EQ(lumbo_image::topForecast(over(40000, 60000)), lumbo_image::TopForecast::held) << over(40000, 60000);
    EXPECT_GT(over(70000, 600), over(40000, 600) + 20);
}

// A faint deep point a right picture draws 10 dB over its speckle is
// forecast as high, not 2 dB under it: it is held by its forecast, and
// the same picture held to the point 2 mm aside fails, where a forecast
// under the held line left it "too faint to place".
TEST_F(SpeckleAboutPointsTest, AFaintPointItsForecastHoldsFailsDrawnAside)
{
    const char* board = "sound 1540\nspeckle 40425 2 300\npoint -8900 72900 3000\n";
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(board, 1, 80, "b", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed) << checks[0].text;
    EXPECT_NE(checks[0].text.find("1 of 1 in place"), std::string::npos) << checks[0].text;
    EXPECT_NE(checks[0].workings.find("held by its forecast"), std::string::npos) << checks[0].workings;
    for (const char* told : {"sound 1540\nspeckle 40425 2 300\npoint -6900 72900 3000\n",
                             "sound 1540\nspeckle 40425 2 300\npoint -8900 74900 3000\n"}) {
        const lumbo_image::Check aside = lumbo_image::checkPoints(0, phantomOf(told));
        EXPECT_FALSE(aside.passed) << told << aside.text;
        EXPECT_TRUE(std::regex_search(aside.text, std::regex(R"(farthest \d\.\d\d mm off at )"))) << aside.text;
    }
}

// Points either side of a bright one are held where they stand clear of
// its skirt, and a faint point in a cyst where it lies: the same pictures
// held to the pair a millimetre further out, or to the faint point a
// millimetre aside in its cyst, fail, the farthest named.
TEST_F(SpeckleAboutPointsTest, PointsBesideABrightOneOrInACystDrawnOutOfPlaceFail)
{
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(kPointInACyst, 1, 50, "b", checks));
    // The points, then the cyst.
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].text.rfind("cysts: ", 0), 0u) << checks[1].text;
    EXPECT_TRUE(checks[0].passed) << checks[0].text;
    const lumbo_image::Check aside = lumbo_image::checkPoints(
        0, phantomOf("sound 1540\nspeckle 1 2 300\ncyst -10000 45000 3000\npoint -9000 45000 600\n"));
    EXPECT_FALSE(aside.passed) << aside.text;

    ASSERT_NO_FATAL_FAILURE(imageOnProbe(1, kBesideABrightOne, "b", checks));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed) << checks[0].text;
    EXPECT_NE(checks[0].text.find("3 of 3 in place"), std::string::npos) << checks[0].text;
    const lumbo_image::Check out = lumbo_image::checkPoints(
        0, phantomOf("sound 1540\nspeckle 1 2 300\npoint 0 30000 60000\npoint -5000 30000 6000\n"
                     "point 5000 30000 6000\n"));
    EXPECT_FALSE(out.passed) << out.text;
    EXPECT_TRUE(std::regex_search(out.text, std::regex(R"(farthest \d\.\d\d mm off at -?5\.0, 30\.0, )"))) << out.text;
}

// The line that names the two speeds and the depth scale they give.
TEST(SoundScaleTest, NamesBothSpeedsAndTheDepthScale)
{
    EXPECT_EQ((lumbo_image::SoundScale{1600, 1540}.said()),
              "the board's sound 1600 m/s, the presets' 1540: depths drawn 3.8 % shallow");
    EXPECT_EQ((lumbo_image::SoundScale{1480, 1540}.said()),
              "the board's sound 1480 m/s, the presets' 1540: depths drawn 4.1 % deep");
    EXPECT_TRUE((lumbo_image::SoundScale{1600, 1540}.differs()));
    EXPECT_FALSE((lumbo_image::SoundScale{1540, 1540}.differs()));
}

class ColourCheckTest : public ChecksFollowTheBoardTest {
protected:
    // The colour check of `board` imaged under `probe` down to `depth` mm,
    // which a right picture cannot carry: passed unchecked, its line
    // saying `why`.
    void expectUnchecked(const char* board, int probe, int depth, const std::string& why,
                         std::vector<lumbo_image::Check>& checks)
    {
        ASSERT_NO_FATAL_FAILURE(imageBoard(board, probe, depth, "colour", checks));
        const lumbo_image::Check& flow = checks.front();
        EXPECT_TRUE(flow.passed) << flow.text;
        EXPECT_FALSE(flow.applied) << flow.text << "\n" << flow.workings;
        EXPECT_NE(flow.text.find(why), std::string::npos) << flow.text;
    }

    // How far off the board's a colour reading says it lies, per cent.
    static int percentOff(const std::string& text)
    {
        const std::size_t off = text.rfind(" % off; vessel ");
        return off == std::string::npos ? 1000 : std::stoi(text.substr(text.rfind(", ", off) + 2));
    }

    // `phantom` imaged in colour under `probe` down to `depth` mm, then
    // the last `passes` passes of the cine drawn in turn, `each` given the
    // board's time of each.
    void replayPasses(const simulators::PciSimulatedPhantom& phantom, int probe, int depth, int passes,
                      const std::function<void(const lumbo_image::BoardTime&)>& each)
    {
        ASSERT_NO_FATAL_FAILURE(setUpFor(phantom, probe, depth));
        const lumbo_image::ImagingMode& mode = *lumbo_image::findMode("colour");
        lumbo_image::ModeSession session(mode, {&phantom, depth, true}, std::chrono::seconds(120));
        std::string error;
        ASSERT_TRUE(session.start(error)) << error;
        lumbo_image::CineReplay cine(mode, session);
        ASSERT_TRUE(cine.acquire(passes, error)) << error;
        cine.replay(passes, [&](int) {
            each(session.inputs({}).shown);
            return true;
        });
        session.stop();
    }

    // The colour of `phantom` imaged under `probe` down to `depth` mm, at
    // the pass the main job reads: one pass drawn, and where it cannot
    // tell a thin vessel's flow, the newest earlier one that can; then
    // read(session, the pass shown).
    void atTellingPass(const simulators::PciSimulatedPhantom& phantom, int probe, int depth,
                       const std::function<void(lumbo_image::ModeSession&, const lumbo_image::BoardTime&)>& read)
    {
        ASSERT_NO_FATAL_FAILURE(setUpFor(phantom, probe, depth));
        std::string why;
        const lumbo_image::ImagingMode& mode = *lumbo_image::findMode("colour");
        lumbo_image::ModeSession session(mode, {&phantom, depth, true}, std::chrono::seconds(120));
        ASSERT_TRUE(session.start(why)) << why;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(session.nextImage()) << i;
        ASSERT_TRUE(session.wholeSweep(std::chrono::seconds(600)));
        session.stop();
        ASSERT_TRUE(session.drawOnePass());
        std::vector<lumbo_image::Check> made = lumbo_image::checkMode(mode, session.inputs());
        if (lumbo_image::boundToPass(made))
            lumbo_image::readTellingPass(mode, session, made);
        const lumbo_image::BoardTime shown = session.inputs({}).shown;
        ASSERT_TRUE(shown.known());
        read(session, shown);
    }

    // The colour check of `board` imaged under `probe` down to `depth` mm
    // (`own`), and of the same picture held to each of `told` (`held`), at
    // the pass the main job reads.
    void imageAndHold(const char* board, int probe, int depth, const std::vector<const char*>& told,
                      lumbo_image::Check& own, std::vector<lumbo_image::Check>& held)
    {
        const simulators::PciSimulatedPhantom phantom = phantomOf(board);
        atTellingPass(phantom, probe, depth,
                      [&](lumbo_image::ModeSession& session, const lumbo_image::BoardTime& shown) {
                          own = lumbo_image::checkFlow(0, phantom, shown);
                          held.clear();
                          const int drawn = session.passFrame();
                          for (const char* other : told) {
                              const simulators::PciSimulatedPhantom otherPhantom = phantomOf(other);
                              lumbo_image::Check check = lumbo_image::checkFlow(0, otherPhantom, shown);
                              // As the program does, an unfailed verdict of a pass that
                              // cannot tell is read again on the passes before it.
                              for (int frame = drawn - 1;
                                   check.passed && check.passBound &&
                                   frame >= std::max(0, drawn - lumbo_image::kEarlierPasses) && session.drawPass(frame);
                                   --frame)
                                  check = lumbo_image::checkFlow(0, otherPhantom, session.inputs({}).shown);
                              if (session.passFrame() != drawn)
                                  ASSERT_TRUE(session.drawPass(drawn));
                              held.push_back(check);
                          }
                      });
    }
};

// The colour check holds the picture to the pulsed-wave check's rules, its
// box aimed at the board's vessel wherever that lies: the boards imaged one
// after another, each probe selected once; the pulsed-wave check on the
// same boards holds a still vessel to a black spectrum.
TEST_F(ColourCheckTest, FollowsThePulsedWaveRulesWhereverTheVesselLies)
{
    // Down and to the right, in the right half of the linear probe's picture.
    constexpr const char* kAnywhere = "speckle 1 2 300\nvessel 2000 14000 17000 28000 3000 400000\n";
    // The same vessel 30 % slower and faster: the pictures of the one fail
    // against either.
    constexpr const char* kAnywhereOff[] = {"speckle 1 2 300\nvessel 2000 14000 17000 28000 3000 280000\n",
                                            "speckle 1 2 300\nvessel 2000 14000 17000 28000 3000 520000\n"};
    // Sloping 17° to the face, nearly across the lines: the flow along them
    // lies a little past three times the wall filter's cut-off, where the
    // colour's speed is held. Its pictures fail against 30 % slower and
    // faster.
    constexpr const char* kOblique = "speckle 1 2 300\nvessel -20000 34000 20000 22000 3000 700000\n";
    constexpr const char* kObliqueOff[] = {"speckle 1 2 300\nvessel -20000 34000 20000 22000 3000 490000\n",
                                           "speckle 1 2 300\nvessel -20000 34000 20000 22000 3000 910000\n"};
    const std::pair<const char*, const char* const*> offBoards[] = {{kAnywhere, kAnywhereOff},
                                                                     {kOblique, kObliqueOff}};
    struct Board {
        int probe;
        const char* mode;
        const char* phantom;
        bool passed;
        bool applied;
        const char* says;
    };
    const Board boards[] = {
        // A still vessel may show a fleck of the receiver's noise.
        {1, "colour", "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 0\n", true, true,
         "the board's vessel is still, "},
        // 0.7 m/s at 45°: 0.48 m/s along the lines, past the 0.385 m/s the
        // shipped pulse rate shows; the aim shortens the colour pulse period
        // to show it whole, drawn the way it flows.
        {1, "colour", "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 700000\n", true, true,
         "m/s towards the array (board 0.4"},
        {1, "colour", "speckle 1 2 300\nvessel -18000 24000 -6000 26330 3000 400000\n", true, false,
         "not checked: the colour lines meet the vessel at 79°"},
        // The blood of a second vessel flows through the still one.
        {1, "colour", "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 0\nvessel -18000 31000 -6000 19000 3000 400000\n",
         false, true, "vessel 1 (-18.0, 31.0 to -6.0, 19.0 mm): still, "},
        {1, "colour", "speckle 1 0 300\nvessel -18000 31000 -6000 19000 3000 400000\n", true, false,
         "not checked: the board's phantom has no speckle"},
        // 0.1 and 0.05 m/s at 45°: Doppler shifts within three times the
        // wall filter's cut-off, where the shipped first-order filter keeps
        // the speed, and below it, where the filter leaves a third of the
        // flow's power and the picture colours a fifth of the vessel, its
        // faster blood.
        {1, "colour", "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 100000\n", true, true,
         " % off; vessel "},
        {1, "colour", "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 50000\n", true, false,
         "Hz: its faster blood alone, no speed"},
        // The pulsed-wave check holds a still vessel to a black spectrum
        // and leaves a board without blood unchecked.
        {1, "pw", "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 0\n", true, true,
         "the board's vessel is still, black"},
        {1, "pw", "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 0\nvessel -18000 31000 -6000 19000 3000 400000\n",
         false, true, "the board's vessel is still, yet the strip is lit off the rows about no shift"},
        {1, "pw", "speckle 1 0 300\nvessel -18000 31000 -6000 19000 3000 400000\n", true, false,
         "not checked: the board's phantom has no speckle"},
        {1, "colour", kAnywhere, true, true, "(board -0.2"},
        {2, "colour", kAnywhere, true, true, "(board -0.2"},
        {2, "colour", kOblique, true, true, " % off; vessel "},
        {2, "pw", "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 0\n", true, true,
         "the board's vessel is still, black"},
    };
    ASSERT_EQ(defaults.startSdk(), 1);
    for (const Board& board : boards) {
        SCOPED_TRACE(board.phantom);
        std::vector<lumbo_image::Check> checks;
        ASSERT_NO_FATAL_FAILURE(imageOnProbe(board.probe, board.phantom, board.mode, checks));
        const lumbo_image::Check& flow = checks.front();
        EXPECT_EQ(flow.passed, board.passed) << flow.text;
        EXPECT_EQ(flow.applied, board.applied) << flow.text;
        EXPECT_NE(flow.text.find(board.says), std::string::npos) << flow.text;
        // No figure taken from no pixel.
        EXPECT_EQ(flow.text.find("inf"), std::string::npos) << flow.text;
        EXPECT_EQ(flow.text.find("nan"), std::string::npos) << flow.text;
        for (const auto& [shown, offs] : offBoards)
            if (board.phantom == shown)
                for (const char* off : {offs[0], offs[1]}) {
                    const lumbo_image::Check wrong = lumbo_image::checkFlow(0, phantomOf(off));
                    EXPECT_FALSE(wrong.passed) << off << wrong.text;
                    EXPECT_NE(wrong.text.find(" % off; vessel "), std::string::npos) << wrong.text;
                }
    }
}

// Every vessel the colour box holds is held on its own pixels and named, a
// vessel beside the box is named outside it, and colour in a vessel is no
// colour in the tissue: two vessels side by side at 25-35 mm on the convex
// probe, one flowing towards the array and one away; on the linear probe a
// second vessel to the right of the box, and two crossing, each named where
// its own flow is read, clear of the other's. A pulsing vessel is held to
// its colour and direction; no vessel's colour wraps on a probe's own scale.
TEST_F(ColourCheckTest, HoldsEveryVesselInTheBoxAndNamesThoseOutside)
{
    struct Board {
        int probe;
        const char* phantom;
        std::vector<const char*> says;
        // The colour box about crossing vessels holds twice the walls
        // whose edges colour the tissue beside them.
        int mostTissue = 8;
        const char* never = "unwrapped";
        // A picture drawn at another speed of sound than the board's is
        // read all the same, and fails naming it.
        bool right = true;
    };
    const Board boards[] = {
        // 0.28 m/s along the L64's lines, flowing away: a colour scale below
        // it drew a yellow core, which the check unwrapped; the aim raises
        // the scale over it.
        {3, "speckle 1 2 300\nvessel -8000 15000 8000 31000 3000 400000\n", {"m/s away from the array (board -0.2"}},
        {1, "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 400000\nvessel 8000 31000 18000 21000 3000 400000\n",
         {"flow: 1 of the board's 2 vessels in the box", "; vessel 1 at -12.0, 25.0 mm: 0.2",
          "vessel 2 at 13.0, 26.0 mm outside it"}},
        // Pulsing slowly: its flow changes by a few per cent over a pass,
        // and is held to the speed of the pass its picture shows.
        {1, "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 400000 1000 0.5\n",
         {"m/s towards the array (board 0.", " % of its peak in this picture's pass), "}},
        {2, "speckle 1 2 300\nvessel -20000 35000 -8000 25000 2500 400000\nvessel 2000 25000 14000 35000 2500 400000\n",
         {"flow: 2 of the board's 2 vessels in the box", "vessel 1 at -14.0, 30.0 mm: 0.2",
          "; vessel 2 at ", " mm: -0.2"}},
        {1, "speckle 1 2 300\nvessel -12000 37000 12000 13000 3000 400000\nvessel -12000 13000 12000 37000 3000 400000\n",
         {"flow: 2 of the board's 2 vessels in the box", "vessel 1 at 3.9, 21.1 mm: 0.2",
          "vessel 2 at 3.9, 28.9 mm: -0.2"},
         14},
        // The same on a board of 1600 m/s imaged at the presets' 1540: each
        // pixel read where the board's own speed puts its echo, the stretch
        // clear of the other vessel and the speed scale its medium gives,
        // and the picture failed for the speeds and depths it draws off.
        {1,
         "sound 1600\nspeckle 1 2 300\nvessel -12000 37000 12000 13000 3000 400000\nvessel -12000 13000 12000 37000 3000 "
         "400000\n",
         {"flow: the presets' sound 1540 m/s, the board's 1600: speeds drawn 3.8 % slow, depths drawn 3.8 % shallow",
          "(2 of the board's 2 vessels in the box", "vessel 1 at 3.9, 21.1 mm: 0.2", "vessel 2 at 3.9, 28.9 mm: -0.2"},
         14, "unwrapped", false},
    };
    ASSERT_EQ(defaults.startSdk(), 1);
    for (const Board& board : boards) {
        SCOPED_TRACE(board.phantom);
        std::vector<lumbo_image::Check> checks;
        ASSERT_NO_FATAL_FAILURE(imageOnProbe(board.probe, board.phantom, "colour", checks));
        const lumbo_image::Check& flow = checks.front();
        EXPECT_EQ(flow.passed, board.right) << flow.text;
        EXPECT_TRUE(flow.applied) << flow.text;
        for (const char* said : board.says)
            EXPECT_NE(flow.text.find(said), std::string::npos) << said << "\n" << flow.text;
        EXPECT_EQ(flow.text.find(board.never), std::string::npos) << flow.text;
        // Each vessel read within 15 % of the board's.
        const std::regex off("\\(board -?[0-9.]+, ([0-9]+) % off\\)");
        for (auto it = std::sregex_iterator(flow.text.begin(), flow.text.end(), off); it != std::sregex_iterator();
             ++it)
            EXPECT_LE(std::stoi((*it)[1]), 15) << flow.text;
        // Each vessel at a place of its own.
        const std::regex named("vessel [0-9]+ at (-?[0-9.]+, -?[0-9.]+) mm");
        std::vector<std::string> places;
        for (auto it = std::sregex_iterator(flow.text.begin(), flow.text.end(), named); it != std::sregex_iterator();
             ++it)
            places.push_back((*it)[1]);
        std::sort(places.begin(), places.end());
        EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end()) << flow.text;
        // The vessel flowing away, drawn blue, counted as tissue showed as
        // 11-12 % of it coloured; the tissue alone shows 1-6 %.
        // A lone vessel's line leaves the tissue to its workings.
        const std::string said = flow.text + "\n" + flow.workings;
        const std::smatch tissue = [&] {
            std::smatch match;
            std::regex_search(said, match, std::regex("([0-9]+) % of (the )?tissue"));
            return match;
        }();
        ASSERT_FALSE(tissue.empty()) << flow.text;
        EXPECT_LE(std::stoi(tissue[1]), board.mostTissue) << flow.text;
    }
}

// The L64's colour box aimed at a vessel 70 mm down in an 80 mm picture
// lies deeper than its preset's pulse period reaches: the aim lengthens the
// period before it moves the box there, so that the SDK refuses nothing,
// and the vessel, half of it coloured through the noise, is read.
TEST_F(ColourCheckTest, AimsADeepBoxOnlyWithAPeriodItsDepthAllows)
{
    const lumbo_image::SdkLog log(false, "", "");
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(
        imageBoard("speckle 1 2 300\nvessel -5000 75000 5000 65000 3000 400000\n", 3, 80, "colour", checks));
    lumboShutdown();
    EXPECT_EQ(log.errors(), 0);
    const lumbo_image::Check& flow = checks.front();
    EXPECT_TRUE(flow.applied) << flow.text;
    // At 70 mm the noise keeps about half the vessel from colour: it is
    // read, how much colour its depth's noise lets show said.
    EXPECT_TRUE(flow.passed) << flow.text << "\n" << flow.workings;
    EXPECT_NE(flow.text.find(" % off; vessel "), std::string::npos) << flow.text;
    EXPECT_NE(flow.workings.find("the noise colours "), std::string::npos) << flow.workings;
}

// When a colour line fires its ensemble within a pass: the pass named by
// the stated frame rate counted from the run's start, the box's lines in
// groups, each group's dummies first, then its lines in turn at every
// pulse; a pixel between two lines shows both lines' ensembles.
TEST(ColourFiringTest, EachLineFiresItsEnsembleInItsGroup)
{
    lumbo_image::ColourFiring firing;
    firing.period = 0.04;
    firing.colourStart = 0.02;
    firing.groupLength = 0.004;
    firing.lineLength = 1e-4;
    firing.dummies = 1;
    firing.ensemble = 4;
    firing.perGroup = 3;
    firing.firstLine = 10;
    firing.lines = 9;
    firing.spacing = 2;
    firing.known = true;
    // The stated rate a little faster than the board's passes: pass 2.
    const lumbo_image::BoardTime shown{2 * 0.0399, 3 * 0.0399};
    // Element line 28 is colour line 14, the box's fifth: group 1, its second.
    const lumbo_image::BoardTime fifth = firing.ensembleOf(shown, 28);
    EXPECT_NEAR(fifth.from, 2 * 0.04 + 0.02 + 0.004 + 2e-4, 1e-12);
    EXPECT_NEAR(fifth.to - fifth.from, 10e-4, 1e-12);
    // Between colour lines 14 and 15: from the fifth's first shot to the sixth's last.
    const lumbo_image::BoardTime between = firing.ensemblesAbout(shown, 29);
    EXPECT_NEAR(between.from, fifth.from, 1e-12);
    EXPECT_NEAR(between.to, fifth.to + 1e-4, 1e-12);
    // Past the box: its last line, the third group's last.
    EXPECT_NEAR(firing.ensembleOf(shown, 60).from, 2 * 0.04 + 0.02 + 2 * 0.004 + 3e-4, 1e-12);
    EXPECT_FALSE(firing.ensembleOf({}, 28).known());
    firing.known = false;
    EXPECT_FALSE(firing.ensemblesAbout(shown, 28).known());
}

// A picture shows a pulsing vessel at the moment of the pass it was made
// of: every picture over a cycle of 400 ms at a pulsatility of 1, from
// systole to standstill, is held to the flow of its own pass, coloured where
// that outruns the wall filter all through the pass, and about systole to
// its speed where its colour lines fired; a picture made at standstill
// held to the systole half a period away fails, too little coloured, and
// one whose speed is held fails held to a vessel 30 % faster or slower.
// The cine's frames are replayed, so that the pictures span the cycle
// whatever the machine's load, each of B's and colour's frames of one
// pass. The colour lines' times come from the settings: the pass they
// give is the board's own.
TEST_F(ColourCheckTest, HoldsAPulsingVesselToThePassItsPictureShows)
{
    constexpr const char* kPulsing = "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 400000 400 1.0\n";
    constexpr double kHalfPeriod = 0.2;
    const simulators::PciSimulatedPhantom phantom = phantomOf(kPulsing);
    const lumbo_image::PhantomVessel vessel(phantom.motion().vessels().front());
    defaults.board->setPhantom(phantom);
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboActivateProbeConnector(0), 1);
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboLoadMasterPreset(), 1);
    const lumbo_image::ImagingMode& mode = *lumbo_image::findMode("colour");
    lumbo_image::ModeSession session(mode, {&phantom, lumboGetParam("b-depth"), false}, std::chrono::seconds(120));
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    const lumbo_image::ColourFiring firing =
        lumbo_image::ColourFiring::current(lumbo_image::ProbeGeometry::current().elements());
    ASSERT_TRUE(firing.known);
    EXPECT_NEAR(firing.period, std::chrono::duration<double>(defaults.board->sequencePeriod()).count(), 1e-9);
    EXPECT_GT(firing.colourStart, 0);
    const auto told = [&](double share) {
        const std::string board = "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 " +
                                  std::to_string(static_cast<int>(400000 * share)) + " 400 1.0\n";
        return phantomOf(board.c_str());
    };
    const simulators::PciSimulatedPhantom faster = told(1.3), slower = told(1 / 1.3);
    int timed = 0;
    // A little more than a cycle.
    const int frames = static_cast<int>(std::ceil(1.2 * 2 * kHalfPeriod * lumboGetFrameRate()));
    lumbo_image::CineReplay cine(mode, session);
    ASSERT_TRUE(cine.acquire(frames, error)) << error;
    int systoles = 0, standstills = 0;
    double last = -1;
    cine.replay(frames, [&](int) {
        const lumbo_image::BoardTime shown = session.inputs({}).shown;
        EXPECT_TRUE(shown.known());
        EXPECT_GT(shown.from, last) << "a pass of its own";
        last = shown.from;
        const lumbo_image::FlowShares during = vessel.sharesDuring(shown);
        const lumbo_image::Check own = lumbo_image::checkFlow(0, phantom, shown);
        EXPECT_TRUE(own.passed) << own.text;
        if (during.slowest >= 0.6) {
            ++systoles;
            EXPECT_TRUE(own.applied) << own.text;
        }
        if (during.slowest >= 0.9) {
            EXPECT_NE(own.text.find(" % off; vessel 0.400 at 45°, at "), std::string::npos) << own.text;
        }
        if (own.text.find(" % off; vessel ") != std::string::npos) {
            ++timed;
            EXPECT_NE(own.workings.find("the flow's change over the lines' ensembles"), std::string::npos)
                << own.workings;
            // Told slower, its flow may outrun the wall filter too little
            // for a speed: held to its direction, it passes.
            for (const simulators::PciSimulatedPhantom* other : {&faster, &slower}) {
                const lumbo_image::Check wrong = lumbo_image::checkFlow(0, *other, shown);
                if (other == &faster || wrong.text.find(" % off; vessel ") != std::string::npos)
                    EXPECT_FALSE(wrong.passed) << own.text << "\n" << wrong.text << "\n" << wrong.workings;
            }
        }
        if (during.fastest <= 0.1) {
            ++standstills;
            const lumbo_image::Check wrong =
                lumbo_image::checkFlow(0, phantom, {shown.from + kHalfPeriod, shown.to + kHalfPeriod});
            EXPECT_FALSE(wrong.passed) << wrong.text;
            EXPECT_NE(wrong.text.find("too little coloured"), std::string::npos) << wrong.text;
        }
        return true;
    });
    EXPECT_GT(systoles, 0);
    EXPECT_GT(standstills, 0);
    EXPECT_GT(timed, 0);
    // Drawn again of one pass once stopped, as a run's last picture is:
    // the pass the checks are told is that of the frame the picture copies.
    session.stop();
    ASSERT_TRUE(session.drawOnePass());
    int width = 0, height = 0;
    ASSERT_EQ(lumboGetDisplayDimensions(0, &width, &height), 1);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
    uint32_t* picture = pixels.data();
    ASSERT_EQ(lumboGetColorImage(0, &picture), 1);
    const lumbo_image::BoardTime shown = session.inputs({}).shown;
    EXPECT_EQ(std::lround(shown.from * lumboGetFrameRate()), lumboGetCopiedFrameCounter());
}

// The flow of a pulsing vessel over a stretch of the board's time, as
// shares of its peak: its slowest at half periods, its fastest at whole
// ones, at the stretch's ends between them; over the whole cycle where the
// stretch is not known or spans a period; a steady vessel's all of it.
TEST(VesselFlowSharesTest, TheSlowestAndFastestOverAStretch)
{
    simulators::PciSimulatedMotion::Vessel pulsing{};
    pulsing.x2 = 10000;
    pulsing.radius = 3000;
    pulsing.peak = 400000;
    pulsing.period = 0.4;
    pulsing.pulsatility = 0.8;
    const lumbo_image::PhantomVessel vessel(pulsing);
    struct Stretch {
        double from, to, slowest, fastest;
    };
    const Stretch stretches[] = {
        {0.0, 0.1, 0.6, 1.0},    // from the peak down to half way
        {0.1, 0.3, 0.2, 0.6},    // about the trough
        {0.35, 0.45, 0.8828, 1}, // about the next peak, ends at cos 45°
        {0.1, 0.6, 0.2, 1.0},    // longer than a period
        {0.0, -1.0, 0.2, 1.0},   // not known
    };
    for (const Stretch& stretch : stretches) {
        const lumbo_image::FlowShares shares = vessel.sharesDuring({stretch.from, stretch.to});
        EXPECT_NEAR(shares.slowest, stretch.slowest, 1e-3) << stretch.from << " to " << stretch.to;
        EXPECT_NEAR(shares.fastest, stretch.fastest, 1e-3) << stretch.from << " to " << stretch.to;
    }
    pulsing.period = 0;
    const lumbo_image::FlowShares steady = lumbo_image::PhantomVessel(pulsing).sharesDuring({0.1, 0.3});
    EXPECT_EQ(steady.slowest, 1.0);
    EXPECT_EQ(steady.fastest, 1.0);
}

// Deep on the convex probe the colour lines lie 2.5 mm apart, wider than
// the vessel's core: the speed is held to the flow as the lines sample it,
// and the same picture held to a board 30 % faster or slower still fails
// (30 % slower, its shift lies within three times the wall filter's
// cut-off, where the shipped first-order filter keeps its speed).
TEST_F(ColourCheckTest, DeepConvexSpeedAsTheLinesSampleIt)
{
    constexpr const char* kDeep = "speckle 1 2 300\nvessel -10000 110000 10000 90000 3000 400000\n";
    constexpr const char* kOff[] = {"speckle 1 2 300\nvessel -10000 110000 10000 90000 3000 520000\n",
                                    "speckle 1 2 300\nvessel -10000 110000 10000 90000 3000 280000\n"};
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(kDeep, 2, 120, "colour", checks));
    const lumbo_image::Check& flow = checks.front();
    EXPECT_TRUE(flow.passed) << flow.text;
    const std::size_t off = flow.text.rfind(" % off; vessel ");
    ASSERT_NE(off, std::string::npos) << flow.text;
    EXPECT_LE(std::stoi(flow.text.substr(flow.text.rfind(", ", off) + 2)), 10) << flow.text;
    for (const char* board : kOff) {
        const lumbo_image::Check wrong = lumbo_image::checkFlow(0, phantomOf(board));
        EXPECT_FALSE(wrong.passed) << board << wrong.text << "\n" << wrong.workings;
    }
}

// A thin vessel at 71° to the lines near the convex array's end, flowing
// towards the array or away from it: a right picture reads its speed as
// the lines' shoots fire them and as the picture's levels draw it, either
// way alike, and the same picture held to the board with its vessel 30 %
// slower fails on the speed: read faster than that board's forecast, its
// levels are allowed half a step.
TEST_F(ColourCheckTest, SteepFlowBesideTheConvexArraysEndReadsAlikeEitherWay)
{
    struct Case {
        const char* board;
        const char* slower;
    };
    const Case cases[] = {
        {"speckle 19998 2 300\nvessel -29054 37634 -47546 20566 1135 395000\n",
         "speckle 19998 2 300\nvessel -29054 37634 -47546 20566 1135 304000\n"},
        {"speckle 19998 2 300\nvessel -47546 20566 -29054 37634 1135 395000\n",
         "speckle 19998 2 300\nvessel -47546 20566 -29054 37634 1135 304000\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        lumbo_image::Check own;
        std::vector<lumbo_image::Check> held;
        ASSERT_NO_FATAL_FAILURE(imageAndHold(c.board, 2, 66, {c.slower}, own, held));
        EXPECT_TRUE(own.passed) << own.text << "\n" << own.workings;
        EXPECT_LE(percentOff(own.text), 8) << own.text << "\n" << own.workings;
        EXPECT_FALSE(held.front().passed) << held.front().text << "\n" << held.front().workings;
        // On the speed: past what a right picture of its pass may lie off,
        // or read as the faster flow that this board is.
        EXPECT_TRUE(held.front().workings.find(" forecast: past what a right picture of this pass may lie off") !=
                        std::string::npos ||
                    held.front().text.find(", as a flow 30 % faster reads in this pass (") != std::string::npos)
            << held.front().text << "\n" << held.front().workings;
        EXPECT_NE(held.front().workings.find("half a level's step of "), std::string::npos) << held.front().workings;
    }
}

// Colour drawn aside of where a right picture draws the vessel is no
// picture of the board, whatever its speeds: a 2 mm vessel at 45° on the
// linear probe is read, and the same picture held to the board with its
// vessel 2 mm aside fails, naming how far off its colour lies. With the
// presets' speed of sound at 2000 m/s on the 1540 m/s board the picture
// draws the vessel 30 % deeper, out of where a right one has it, and fails
// naming the mismatch.
TEST_F(ColourCheckTest, ColourDrawnAsideOfTheVesselFails)
{
    constexpr const char* kVessel = "speckle 1 2 300\nvessel -18000 31000 -6000 19000 1000 400000\n";
    constexpr const char* kAside = "speckle 1 2 300\nvessel -16586 32414 -4586 20414 1000 400000\n";
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(kVessel, 1, 40, "colour", checks));
    const lumbo_image::Check& flow = checks.front();
    EXPECT_TRUE(flow.passed && flow.applied) << flow.text << "\n" << flow.workings;
    EXPECT_NE(flow.workings.find("as a right picture places it, its colour centred 0."), std::string::npos)
        << flow.workings;
    const lumbo_image::Check aside = lumbo_image::checkFlow(0, phantomOf(kAside));
    EXPECT_FALSE(aside.passed) << aside.text;
    EXPECT_TRUE(std::regex_search(aside.text, std::regex("drawn off where the board puts it: its colour centred "
                                                         "(1\\.[5-9]|2\\.[0-2]) mm off its axis")))
        << aside.text;
    lumboShutdown();

    constexpr const char* kShipped = R"(<variable id="soundvelocity" value="1540">)";
    constexpr const char* kFast = R"(<variable id="soundvelocity" value="2000">)";
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", kShipped, kFast));
    checks.clear();
    ASSERT_NO_FATAL_FAILURE(imageBoard(kVessel, 1, 40, "colour", checks));
    EXPECT_FALSE(checks.front().passed) << checks.front().text;
    EXPECT_TRUE(checks.front().applied) << checks.front().text;
    EXPECT_NE(checks.front().text.find("the presets' sound 2000 m/s, the board's 1540: speeds drawn 29.9 % fast, depths drawn 29.9 % deep"),
              std::string::npos)
        << checks.front().text;
    lumboShutdown();
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", kFast, kShipped));
}

// A right picture of flow past the colour scale: on the L64, a 0.6 mm
// vessel at 47° flowing at 1.86 m/s, its colour split about the wrap, reads
// within a tenth of the board's as the lines sample it, each pixel's
// correlation wrapped as the scale wraps it: no allowance for the split.
// (So thin a vessel holds few blood scatterers, and a slow build shows a
// later pass, whose forecast may err by some 10 %.) The same picture held
// to the vessel 30 % slower or faster never passes.
TEST_F(ColourCheckTest, ColourSplitAboutTheWrapIsRead)
{
    constexpr const char* kBoards[] = {"speckle 16742 2 300\nvessel 7465 7726 -12265 26274 300 1862000\n",
                                       "speckle 16742 2 300\nvessel 7465 7726 -12265 26274 300 1303000\n",
                                       "speckle 16742 2 300\nvessel 7465 7726 -12265 26274 300 2660000\n"};
    lumbo_image::Check flow;
    std::vector<lumbo_image::Check> wrong;
    ASSERT_NO_FATAL_FAILURE(imageAndHold(kBoards[0], 3, 44, {kBoards[1], kBoards[2]}, flow, wrong));
    EXPECT_TRUE(flow.passed && flow.applied) << flow.text << "\n" << flow.workings;
    EXPECT_LE(percentOff(flow.text), 10) << flow.text;
    EXPECT_TRUE(std::regex_search(flow.workings, std::regex("[0-9]+ of the [0-9]+ pixels held flow past the scale's "
                                                            "end as the lines sample it, each pixel's correlation "
                                                            "wrapped as the scale wraps it")))
        << flow.workings;
    EXPECT_EQ(flow.workings.find("split about the wrap"), std::string::npos) << flow.workings;
    for (const lumbo_image::Check& told : wrong)
        EXPECT_FALSE(told.passed && told.applied) << told.text << "\n" << told.workings;
}

// On the convex probe 87 mm down, a 1.3 mm vessel at 30° at 1.6 m/s: its
// fastest blood turns nearly twice past the scale's end, where the spread
// of shifts loosens its correlation most. A right picture passes, held to
// the forecast with the loosening allowed and said.
TEST_F(ColourCheckTest, FlowNearlyTwicePastTheScaleIsRead)
{
    lumbo_image::Check flow;
    std::vector<lumbo_image::Check> none;
    ASSERT_NO_FATAL_FAILURE(
        imageAndHold("speckle 71986 2 300\nvessel -58463 61786 -54937 88414 650 1625000\n", 2, 101, {}, flow, none));
    EXPECT_TRUE(flow.passed) << flow.text << "\n" << flow.workings;
    if (flow.applied)
        EXPECT_TRUE(std::regex_search(flow.workings,
                                      std::regex("and [0-9]+ % for how far the spread of shifts loosens the wrapped "
                                                 "blood's correlation")))
            << flow.workings;
}

// A 4 mm vessel at 42° 64 mm under the linear probe: at 0.68 m/s its flow
// along the lines stays under the scale's end, at 0.97 most of its core
// wraps. A picture of the slower one held to the faster, which a user
// would see drawn in the other way's colours, fails, however near the
// unwrapped speeds of its few wrapped pixels lie; a picture of the faster
// one reads its own within a few per cent.
TEST_F(ColourCheckTest, AliasedFlowIsHeldToEachPixelsWrap)
{
    constexpr const char* kUnder = "speckle 1 2 300\nvessel -2848 56207 -17152 72193 2030 677000\n";
    constexpr const char* kPast = "speckle 1 2 300\nvessel -2848 56207 -17152 72193 2030 967000\n";
    lumbo_image::Check under;
    std::vector<lumbo_image::Check> told;
    ASSERT_NO_FATAL_FAILURE(imageAndHold(kUnder, 1, 105, {kPast}, under, told));
    EXPECT_TRUE(under.passed && under.applied) << under.text << "\n" << under.workings;
    EXPECT_EQ(under.workings.find("past the scale's end"), std::string::npos) << under.workings;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(!told[0].passed && told[0].applied) << told[0].text << "\n" << told[0].workings;
    EXPECT_GE(percentOff(told[0].text), 25) << told[0].text;
    lumboShutdown();
    lumbo_image::Check past;
    ASSERT_NO_FATAL_FAILURE(imageAndHold(kPast, 1, 105, {}, past, told));
    EXPECT_TRUE(past.passed && past.applied) << past.text << "\n" << past.workings;
    EXPECT_LE(percentOff(past.text), 5) << past.text;
}

// A vessel at 73° to the convex probe's lines 60 mm down, flowing away:
// 0.1 m/s along them shifts the echoes about 1.4 times the first-order wall
// filter's cut-off, and the beam spreads the shifts by a sixth about that.
// The check says how far the filter lifts their mean, holds the reading to
// that and passes; the same picture held to a board 30 % faster fails, and
// to one 20 % slower, whose shift lies nearer the cut-off still (30 %
// slower lies below it, where the filter may take the flow or not).
TEST_F(ColourCheckTest, FlowNearTheWallFilterIsHeldToTheMeanTheFilterLeaves)
{
    constexpr const char* kNearTheFilter = "speckle 1 2 300\nvessel 19126 54153 -19126 65847 3000 350000\n";
    constexpr const char* kOff[] = {"speckle 1 2 300\nvessel 19126 54153 -19126 65847 3000 280000\n",
                                    "speckle 1 2 300\nvessel 19126 54153 -19126 65847 3000 455000\n"};
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(kNearTheFilter, 2, 80, "colour", checks));
    const lumbo_image::Check& flow = checks.front();
    EXPECT_TRUE(flow.passed) << flow.text << "\n" << flow.workings;
    EXPECT_TRUE(flow.applied) << flow.text;
    EXPECT_NE(flow.text.find("m/s away from the array (board -0.1"), std::string::npos) << flow.text;
    EXPECT_TRUE(std::regex_search(flow.workings, std::regex("the wall filter's 300 Hz \\(order 1\\) leaves their mean "
                                                            "[0-9.]+ % above the flow's [0-9]+ Hz")))
        << flow.workings;
    for (const char* board : kOff) {
        const lumbo_image::Check wrong = lumbo_image::checkFlow(0, phantomOf(board));
        EXPECT_FALSE(wrong.passed) << board << wrong.text << "\n" << wrong.workings;
    }
}

// Slow flow past the first-order wall filter's cut-off, read as the filter
// leaves it over the colour's ensemble: an 8 mm vessel at 45° 25 mm under
// the linear probe at 0.06 m/s (its core's shift about the 300 Hz cut-off)
// reads within 6 % of the mean the filter leaves of each pixel's spread of
// shifts (the pulse's band, the apertures), which lies some 10 % above the
// flow's; held to the vessel 30 % slower
// the same picture fails.
TEST_F(ColourCheckTest, SlowFlowAboutTheCutOffReadsTheMeanTheEnsembleLeaves)
{
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard("speckle 7 2 300\nvessel -15000 10000 15000 40000 4000 60000\n", 1, 40,
                                       "colour", checks));
    const lumbo_image::Check& slow = checks.front();
    EXPECT_TRUE(slow.passed && slow.applied) << slow.text << "\n" << slow.workings;
    EXPECT_LE(percentOff(slow.text), 6) << slow.text;
    EXPECT_TRUE(std::regex_search(slow.workings, std::regex("% the pulse's band the range filter passes\\): the wall "
                                                            "filter's 300 Hz \\(order 1\\) leaves their mean "
                                                            "([5-9]|1[0-5])\\.")))
        << slow.workings;
    const lumbo_image::Check wrong =
        lumbo_image::checkFlow(0, phantomOf("speckle 7 2 300\nvessel -15000 10000 15000 40000 4000 42000\n"));
    EXPECT_FALSE(wrong.passed) << wrong.text << "\n" << wrong.workings;
}

// A pulsing flow whose shift lies under the first-order wall filter's
// cut-off all through its cycle: the filter still leaves a good part of its
// power, and keeps its speed as it keeps a steady flow's, lifted as its
// response over the ensemble says. The picture is read at the moment its
// lines fired, within the lift worked out, and fails against the vessel 40 %
// slower or faster, not held to its direction alone. (Held to one 30 %
// faster, the lift's flattening leaves its forecast some 27 % faster, and a
// right picture of this pass may read 9 % off its own: at the edge of the
// 16 % a reading here may lie off.)
TEST_F(ColourCheckTest, APulsingFlowUnderTheCutOffIsReadAsTheFilterLeavesIt)
{
    const auto board = [](int peak) {
        return "speckle 7 2 300\nvessel -15000 10000 15000 40000 4000 " + std::to_string(peak) + " 2000 0.2\n";
    };
    const simulators::PciSimulatedPhantom phantom = phantomOf(board(45000).c_str());
    ASSERT_NO_FATAL_FAILURE(setUpFor(phantom, 1, 40));
    const lumbo_image::ImagingMode& mode = *lumbo_image::findMode("colour");
    lumbo_image::ModeSession session(mode, {&phantom, 40, true}, std::chrono::seconds(120));
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(session.nextImage()) << i;
    session.stop();
    const lumbo_image::BoardTime shown = session.inputs({}).shown;
    ASSERT_TRUE(shown.known());
    const lumbo_image::Check own = lumbo_image::checkFlow(0, phantom, shown);
    EXPECT_TRUE(own.passed && own.applied) << own.text << "\n" << own.workings;
    EXPECT_NE(own.text.find(" % off; vessel 0.045 at 45°, at "), std::string::npos) << own.text;
    EXPECT_TRUE(std::regex_search(own.workings, std::regex("order 1\\) leaves their mean [0-9.]+ % above the "
                                                           "flow's (1[0-9]|2[0-9])[0-9] Hz")))
        << own.workings;
    for (const int peak : {27000, 63000}) {
        const lumbo_image::Check wrong = lumbo_image::checkFlow(0, phantomOf(board(peak).c_str()), shown);
        EXPECT_FALSE(wrong.passed) << wrong.text << "\n" << wrong.workings;
        EXPECT_NE(wrong.text.find(" % off; vessel "), std::string::npos) << wrong.text;
    }
}

// A vessel 0.5 mm across at 100 mm under the linear probe, whose beam is
// some 3 mm wide there: its blood fills a sixth of the beam, and the colour
// shows a few pixels of it, about as many as a still vessel may. No one
// could read its speed: that is not checked, saying why, where a wide
// vessel at the same depth is read.
TEST_F(ColourCheckTest, AVesselTooFaintForItsBeamIsNotChecked)
{
    constexpr const char* kFaint = "speckle 1 2 300\nvessel -10000 110000 10000 90000 250 500000\n";
    constexpr const char* kWide = "speckle 1 2 300\nvessel -10000 110000 10000 90000 4000 500000\n";
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(kFaint, 1, 120, "colour", checks));
    // No speed is read off it. A pass that colours it more than the noise
    // may still show its flow's direction, which is then held.
    const lumbo_image::Check& faint = checks.front();
    EXPECT_TRUE(faint.passed) << faint.text;
    EXPECT_NE(faint.text.find("the vessel 0.5 mm across a "), std::string::npos) << faint.text;
    EXPECT_EQ(faint.text.find(" % off; vessel "), std::string::npos) << faint.text;
    EXPECT_TRUE(!faint.applied || faint.text.find("as the board's flows") != std::string::npos) << faint.text;
    EXPECT_NE(faint.workings.find("the noise colours "), std::string::npos) << faint.workings;
    const simulators::PciSimulatedPhantom wide = phantomOf(kWide);
    defaults.board->setPhantom(wide);
    ASSERT_NO_FATAL_FAILURE(imageAndCheck(*lumbo_image::findMode("colour"), {&wide, 120, true}, checks));
    EXPECT_TRUE(checks.front().passed) << checks.front().text;
    EXPECT_NE(checks.front().text.find(" % off; vessel "), std::string::npos) << checks.front().text;
}

// A vessel 1.2 mm across at 68 mm under the L64, whose colour beam is some
// 1.4 mm wide there, its echo forecast at the least a coloured pixel holds:
// at 0.06 m/s the wall filter lifts the mean of a slower flow so much more
// that a flow 30 % faster or slower is forecast to read within what the
// noise's turn and the levels leave a reading: not checked, the forecast
// saying why (or, where the pass colours it no more than the noise does,
// for that). At 0.4 m/s, far past the cut-off, a 2 mm vessel there is
// read, and the picture fails against it 30 % slower.
TEST_F(ColourCheckTest, AThinVesselAtTheColourThresholdIsReadWhereItsForecastTellsItsSpeed)
{
    const auto board = [](int peak, int radius = 1000) {
        return "speckle 7 2 300\nvessel -8776 76184 8776 59816 " + std::to_string(radius) + " " +
               std::to_string(peak) + "\n";
    };
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(board(60000, 600).c_str(), 3, 80, "colour", checks));
    const lumbo_image::Check& faint = checks.front();
    EXPECT_TRUE(faint.passed && !faint.applied) << faint.text << "\n" << faint.workings;
    // At the colour's threshold a pass may colour no more of it than the
    // noise colours the tissue: not checked for that, before any speed.
    if (faint.text.find("as little as the noise") == std::string::npos) {
        EXPECT_NE(faint.text.find("dB over the noise, within 3 dB of the least a coloured pixel holds"),
                  std::string::npos)
            << faint.text;
        EXPECT_NE(faint.text.find("a flow 30 % faster forecast to read "), std::string::npos) << faint.text;
    }
    ASSERT_NO_FATAL_FAILURE(imageBoard(board(400000).c_str(), 3, 80, "colour", checks));
    EXPECT_TRUE(checks.front().passed && checks.front().applied) << checks.front().text;
    EXPECT_NE(checks.front().text.find(" % off; vessel 0.400 at "), std::string::npos) << checks.front().text;
    const lumbo_image::Check wrong = lumbo_image::checkFlow(0, phantomOf(board(307692).c_str()));
    EXPECT_FALSE(wrong.passed) << wrong.text << "\n" << wrong.workings;
}

// The same L64 at 88 mm loses 70 dB both ways at 8 MHz: the blood's echo
// is forecast far under the noise, and whatever colour a right picture
// shows of a 4 mm vessel there is the noise's: not checked, the forecast
// saying why, however fast it flows.
TEST_F(ColourCheckTest, BloodForecastUnderTheNoiseIsNotChecked)
{
    constexpr const char* kDeep = "speckle 7 2 300\nvessel -8776 96184 8776 79816 2000 400000\n";
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(
        expectUnchecked(kDeep, 3, 100, " dB under the noise at 88 mm: a right picture's colour there is the noise's",
                        checks));
}

// A vessel 0.7 mm across at 45° under the linear probe, whose colour beam is
// about 1.1 mm wide there, holds a few dozen blood scatterers along the
// stretch read, each at its own distance off the axis: the speed a right
// picture shows is theirs as each colour line's ensemble meets them, read
// within a few per cent, and how far it moves from pass to pass is said.
// Along a stretch a fifth as long, it moves by some tenth to a fifth from
// one pass to the next: a right picture may lie off the forecast of its own
// pass's blood by more than a reading may lie off, or within that of a flow
// 30 % off, not checked, saying why; held to the vessel flowing half as
// fast, it lies past what any right picture of its pass may, and fails (or,
// in a pass whose few scatterers bring it within that, is not checked,
// saying so). The blood the lines meet is the board's own at each pulse of
// the line's ensemble: flowing in the vessel, within the beam's reach of the
// line, in order down it, elsewhere a second later, and none where the pass
// is not known.
TEST_F(ColourCheckTest, AThinVesselIsReadByTheBloodItHolds)
{
    constexpr const char* kThin = "speckle 1 2 300\nvessel -10000 30000 10000 10000 350 500000\n";
    constexpr const char* kShort = "speckle 1 2 300\nvessel -3500 23500 3500 16500 300 500000\n";
    constexpr const char* kShortHalf = "speckle 1 2 300\nvessel -3500 23500 3500 16500 300 250000\n";
    lumbo_image::Check own;
    std::vector<lumbo_image::Check> held;
    ASSERT_NO_FATAL_FAILURE(imageAndHold(kShort, 1, 40, {kShortHalf}, own, held));
    EXPECT_TRUE(own.passed && !own.applied) << own.text << "\n" << own.workings;
    // Which of the two says why depends on the pass shown: one whose
    // forecast moves less leaves a flow 30 % off within reach instead.
    EXPECT_TRUE(std::regex_search(
        own.text, std::regex("not checked: the few blood scatterers its beam meets (\\(|in this pass \\()the vessel 0\\.6 "
                             "mm across a .*(from pass to pass \\(σ\\): the forecast of this pass's own may err by|"
                             "one picture cannot tell them apart)")))
        << own.text;
    // Held to half the flow it never passes: read, it lies past what a
    // right picture of its pass may; where this pass's few scatterers
    // bring the reading within that, it is not checked for them.
    EXPECT_FALSE(held[0].applied && held[0].passed) << held[0].text << "\n" << held[0].workings;
    if (held[0].applied)
        EXPECT_NE(held[0].workings.find("past what a right picture of this pass may lie off"), std::string::npos)
            << held[0].workings;
    else
        EXPECT_NE(held[0].text.find("not checked: the few blood scatterers its beam meets"), std::string::npos)
            << held[0].text;
    // A verdict of a pass that cannot tell is bound to it: the own board's,
    // and the held one's where no earlier pass tells either (a failure in a
    // pass that tells is not).
    EXPECT_TRUE(own.passBound);
    EXPECT_TRUE(held[0].applied || held[0].passBound) << held[0].text;
    lumboShutdown();
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageBoard(kThin, 1, 40, "colour", checks));
    const lumbo_image::Check& thin = checks.front();
    EXPECT_TRUE(thin.passed && thin.applied) << thin.text << "\n" << thin.workings;
    const std::size_t off = thin.text.rfind(" % off; vessel ");
    ASSERT_NE(off, std::string::npos) << thin.text;
    EXPECT_LE(std::stoi(thin.text.substr(thin.text.rfind(", ", off) + 2)), 8) << thin.text;
    EXPECT_NE(thin.workings.find("over 12 more of the board's passes"), std::string::npos) << thin.workings;

    const simulators::PciSimulatedPhantom phantom = phantomOf(kThin);
    const lumbo_image::PhantomVessel vessel(phantom.motion().vessels().front());
    const ProbeGeometry probe = ProbeGeometry::current();
    const lumbo_image::BeamWidth beam = lumbo_image::BeamWidth::current();
    const lumbo_image::ColourPrediction predicted =
        lumbo_image::ColourPrediction::of(phantom, lumbo_image::ImagedField::current());
    ASSERT_TRUE(predicted.firing.known);
    const lumbo_image::BoardTime pass{10 * predicted.firing.period, 11 * predicted.firing.period};
    const lumbo_image::ColourBlood blood(predicted, vessel, pass, beam);
    const lumbo_image::ColourBlood later(predicted, vessel, pass, beam, 1.0);
    ASSERT_TRUE(blood.known());
    // The line through the vessel's middle, and one 17 mm to the side of it.
    const double middle = probe.place(0, 20000).line, aside = probe.place(-17000, 20000).line;
    const std::vector<lumbo_image::ColourBlood::Echo>& echoes = blood.at(middle);
    ASSERT_FALSE(echoes.empty());
    EXPECT_TRUE(std::is_sorted(echoes.begin(), echoes.end(),
                               [](const auto& a, const auto& b) { return a.along < b.along; }));
    // The vessel lies 10-30 mm deep: no wider beam there than the widest.
    double widest = 0;
    for (double along = 9000; along <= 31000; along += 500)
        widest = std::max(widest, lumbo_image::ColourBlood::acrossSigma(beam, along));
    for (const lumbo_image::ColourBlood::Echo& echo : echoes) {
        EXPECT_LE(std::abs(echo.across), 3 * widest) << echo.along;
        // Towards the array as the vessel runs up to the right, at most its peak along the line.
        EXPECT_GT(echo.speed, 0) << echo.along;
        EXPECT_LE(echo.speed, 500000 * std::cos(std::numbers::pi / 4) + 1) << echo.along;
        EXPECT_GT(echo.power, 0);
    }
    EXPECT_TRUE(blood.at(aside).empty());
    ASSERT_FALSE(later.at(middle).empty());
    EXPECT_NE(later.at(middle).front().along, echoes.front().along);
    EXPECT_FALSE(lumbo_image::ColourBlood(predicted, vessel, {}, beam).known());
}

// A 1 mm vessel at 56° 16 mm under the linear probe, whose beam is about
// as wide: the few scatterers the lines meet set its colour, and a board
// 30 % faster or slower meets others in the same pass. Over a few passes
// of the cine, each picture is read where the forecast of its pass's blood
// tells the board's flow from both, and passes; elsewhere it is not
// checked, saying why. Held to the vessel 30 % slower, no picture passes,
// and one whose pass tells them apart fails. The blood a board 30 % faster
// meets is the same scatterers gone 1.3 times as far, each 1.3 times as
// fast.
TEST_F(ColourCheckTest, AThinVesselIsReadWhereOnePassTellsAFlowThirtyPerCentOff)
{
    constexpr const char* kThin = "speckle 57962 2 300\nvessel -24637 22319 -5563 9481 500 365000\n";
    const simulators::PciSimulatedPhantom phantom = phantomOf(kThin);
    const simulators::PciSimulatedPhantom slower =
        phantomOf("speckle 57962 2 300\nvessel -24637 22319 -5563 9481 500 281000\n");
    int toldApart = 0;
    ASSERT_NO_FATAL_FAILURE(replayPasses(phantom, 1, 21, 4, [&](const lumbo_image::BoardTime& shown) {
        const lumbo_image::Check own = lumbo_image::checkFlow(0, phantom, shown);
        EXPECT_TRUE(own.passed) << own.text << "\n" << own.workings;
        EXPECT_NE(own.workings.find("faster or slower shows in this pass faster "), std::string::npos) << own.workings;
        if (!own.applied)
            EXPECT_NE(own.text.find("not checked: the few blood scatterers its beam meets "), std::string::npos)
                << own.text;
        const lumbo_image::Check wrong = lumbo_image::checkFlow(0, slower, shown);
        EXPECT_FALSE(wrong.passed && wrong.applied) << wrong.text << "\n" << wrong.workings;
        toldApart += wrong.applied;
    }));
    EXPECT_GT(toldApart, 0);

    const lumbo_image::PhantomVessel vessel(phantom.motion().vessels().front());
    const lumbo_image::BeamWidth beam = lumbo_image::BeamWidth::current();
    const lumbo_image::ColourPrediction predicted =
        lumbo_image::ColourPrediction::of(phantom, lumbo_image::ImagedField::current());
    const lumbo_image::BoardTime pass{10 * predicted.firing.period, 11 * predicted.firing.period};
    const lumbo_image::ColourBlood blood(predicted, vessel, pass, beam);
    const lumbo_image::ColourBlood faster(predicted, vessel, pass, beam, 0, 1.3);
    const double line = lumbo_image::ProbeGeometry::current().place(vessel.centreX(), vessel.centreZ()).line;
    ASSERT_TRUE(faster.known());
    ASSERT_FALSE(blood.at(line).empty());
    ASSERT_FALSE(faster.at(line).empty());
    EXPECT_NE(faster.at(line).front().along, blood.at(line).front().along);
    const auto fastest = [](const std::vector<lumbo_image::ColourBlood::Echo>& echoes) {
        double most = 0;
        for (const auto& echo : echoes)
            most = std::max(most, std::abs(echo.speed));
        return most;
    };
    const double along = 365000 * std::abs(vessel.cosineTowardsArray(0, 1));
    EXPECT_LE(fastest(blood.at(line)), along * 1.05);
    EXPECT_GT(fastest(faster.at(line)), along * 1.05);
    EXPECT_LE(fastest(faster.at(line)), 1.3 * along * 1.05);
}

// A 1.3 mm vessel at 37° 13 mm under the small linear probe, twice as wide
// as its colour beam, flowing 0.063 m/s, its shift not twice the wall
// filter's: its scatterers are still few enough to move its speed from
// pass to pass, and the filter passes more of a faster flow's slow blood
// by the wall, so that the speeds the lines sample lie closer than the
// flows. Held to the board, no pass fails, and where one is not checked it
// says why; held to a vessel told 0.090 m/s, none passes: where read, it
// reads as the board's flow, 30 % slower than told, or past what a right
// picture of the flow told may lie off.
TEST_F(ColourCheckTest, AVesselTwiceItsBeamNearTheWallFilterTellsAFlowThirtyPerCentOff)
{
    const simulators::PciSimulatedPhantom phantom =
        phantomOf("speckle 64892 2 300\nvessel -3050 22276 10850 3724 650 63000\n");
    const simulators::PciSimulatedPhantom told =
        phantomOf("speckle 64892 2 300\nvessel -3050 22276 10850 3724 650 90000\n");
    ASSERT_NO_FATAL_FAILURE(replayPasses(phantom, 3, 26, 3, [&](const lumbo_image::BoardTime& shown) {
        const lumbo_image::Check own = lumbo_image::checkFlow(0, phantom, shown);
        EXPECT_TRUE(own.passed) << own.text << "\n" << own.workings;
        EXPECT_NE(own.workings.find("more of the board's passes the blood its colour lines meet"), std::string::npos)
            << own.workings;
        if (!own.applied)
            EXPECT_NE(own.text.find("one picture cannot tell them apart"), std::string::npos) << own.text;
        const lumbo_image::Check wrong = lumbo_image::checkFlow(0, told, shown);
        EXPECT_FALSE(wrong.passed && wrong.applied) << wrong.text << "\n" << wrong.workings;
        // Read, it fails as the board's flow, or as past what a right
        // picture of the flow told may lie off.
        if (wrong.applied && wrong.text.find(", as a flow 30 % slower reads in this pass (") == std::string::npos)
            EXPECT_NE(wrong.workings.find(" forecast: past what a right picture of this pass may lie off"),
                      std::string::npos)
                << wrong.text << "\n" << wrong.workings;
    }));
}

// The same vessel held to a board whose flow is 30 % slower, over a dozen
// passes of the cine. Where the pass drawn leaves it unread for what its
// few scatterers show, the passes before it are drawn in turn, newest
// first: the colour is read on the first whose blood tells, and fails.
// Where none before it tells, the pass drawn first is drawn again.
TEST_F(ColourCheckTest, AThinVesselsColourIsReadOnTheNewestPassBeforeThatTells)
{
    const simulators::PciSimulatedPhantom phantom =
        phantomOf("speckle 57962 2 300\nvessel -24637 22319 -5563 9481 500 365000\n");
    const simulators::PciSimulatedPhantom slower =
        phantomOf("speckle 57962 2 300\nvessel -24637 22319 -5563 9481 500 281000\n");
    ASSERT_NO_FATAL_FAILURE(setUpFor(phantom, 1, 21));
    const lumbo_image::ImagingMode& mode = *lumbo_image::findMode("colour");
    lumbo_image::ModeSession session(mode, {&slower, 21, true}, std::chrono::seconds(120));
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    lumbo_image::CineReplay cine(mode, session);
    ASSERT_TRUE(cine.acquire(10, error)) << error;
    session.stop();
    std::vector<int> bound, told;
    for (int frame = 0; frame < cine.held(); ++frame) {
        if (!session.drawPass(frame))
            continue;
        const std::vector<lumbo_image::Check> checks = lumbo_image::checkMode(mode, session.inputs());
        ASSERT_EQ(checks.size(), 1u);
        if (lumbo_image::tellsOfItsPass(checks)) {
            told.push_back(frame);
            EXPECT_TRUE(checks.front().applied && !checks.front().passed) << checks.front().text;
        } else if (lumbo_image::boundToPass(checks)) {
            bound.push_back(frame);
        }
    }
    // The newest pass left unread with one before it that tells.
    const auto drawn =
        std::find_if(bound.rbegin(), bound.rend(), [&](int frame) { return !told.empty() && told.front() < frame; });
    ASSERT_NE(drawn, bound.rend()) << "no pass held is left unread by its blood";
    const int telling = *std::find_if(told.rbegin(), told.rend(), [&](int frame) { return frame < *drawn; });
    ASSERT_TRUE(session.drawPass(*drawn));
    std::vector<lumbo_image::Check> checks = lumbo_image::checkMode(mode, session.inputs());
    ASSERT_TRUE(lumbo_image::boundToPass(checks)) << checks.front().text;
    EXPECT_NE(checks.front().text.find("not checked: the few blood scatterers its beam meets"), std::string::npos)
        << checks.front().text;
    const std::string said = lumbo_image::readTellingPass(mode, session, checks);
    EXPECT_EQ(session.passFrame(), telling);
    EXPECT_TRUE(checks.front().applied && !checks.front().passed) << checks.front().text;
    EXPECT_NE(said.find(lumbo_image::format("read on frame %d, %d pass", telling, *drawn - telling)),
              std::string::npos)
        << said;
    // Where the pass before is no pass the cine holds, the pass drawn stands.
    if (bound.front() == 0) {
        ASSERT_TRUE(session.drawPass(0));
        checks = lumbo_image::checkMode(mode, session.inputs());
        EXPECT_NE(lumbo_image::readTellingPass(mode, session, checks).find("nor could the 0 passes before it"),
                  std::string::npos);
        EXPECT_EQ(session.passFrame(), 0);
        EXPECT_TRUE(lumbo_image::boundToPass(checks));
    }
}

// A 1.3 mm vessel at 45° 32 mm under the L64, whose colour transmits at
// 8 MHz (B at 5) focused at its box's middle: its colour beam there is some
// 0.8 mm wide, under three quarters of B's. The beam the few scatterers
// are weighted by is the colour lines' own, and the picture reads within a
// few per cent of its forecast (B's beam weights more of the slow blood by
// the wall, and leaves it 7 % fast); held to the vessel 30 % slower, it
// fails.
TEST_F(ColourCheckTest, AThinVesselIsWeightedByTheColourLinesOwnBeam)
{
    constexpr const char* kThin = "speckle 99009 2 300\nvessel -12150 22395 6150 41005 650 250000\n";
    constexpr const char* kSlower = "speckle 99009 2 300\nvessel -12150 22395 6150 41005 650 192300\n";
    lumbo_image::Check own;
    std::vector<lumbo_image::Check> held;
    ASSERT_NO_FATAL_FAILURE(imageAndHold(kThin, 3, 49, {kSlower}, own, held));
    EXPECT_TRUE(own.passed && own.applied) << own.text << "\n" << own.workings;
    // The pass shown moves with the machine's pace (5 % off on two cores
    // under the thread checker): still under the 7 % B's beam gives.
    EXPECT_LE(percentOff(own.text), 5) << own.text;
    EXPECT_TRUE(held[0].applied && !held[0].passed) << held[0].text;
    const lumbo_image::ColourPrediction predicted =
        lumbo_image::ColourPrediction::of(phantomOf(kThin), lumbo_image::ImagedField::current());
    const lumbo_image::BeamWidth colour =
        lumbo_image::BeamWidth::colour(predicted.transmitFocus, predicted.transmitHalf);
    const lumbo_image::BeamWidth b = lumbo_image::BeamWidth::current();
    ASSERT_TRUE(colour.valid() && b.valid());
    EXPECT_LT(colour.at(32000), 0.75 * b.at(32000));
    EXPECT_TRUE(std::regex_search(own.workings, std::regex("the vessel 1.3 mm across a 0.[789] mm beam at 32 mm")))
        << own.workings;
}

// The 1.3 mm vessel under the L64's 0.8 mm colour beam at 32 mm, its
// picture then given holes, as a thin vessel's few scatterers leave them: pixels of its core the colour leaves out, and the eight beside
// each drawn at the scale's end in the flow's direction, as the display
// mixes a hole's velocity, the noise's, into theirs. The speed is read
// over the pixels near the vessel's median level, as the untouched
// picture reads it, saying how many it left out: at least the half of
// those drawn so that lie where it is read.
TEST_F(ColourCheckTest, AVesselsSpeedIsReadOverItsOwnLevels)
{
    constexpr const char* kThin = "speckle 99009 2 300\nvessel -12150 22395 6150 41005 650 250000\n";
    const simulators::PciSimulatedPhantom phantom = phantomOf(kThin);
    const auto& board = phantom.motion().vessels().front();
    const lumbo_image::PhantomVessel vessel(board);
    atTellingPass(phantom, 3, 49, [&](lumbo_image::ModeSession&, const lumbo_image::BoardTime& shown) {
        lumbo_image::ColourPicture picture;
        ASSERT_TRUE(picture.grab(0, phantom));
        const lumbo_image::ColourPrediction predicted = lumbo_image::ColourPrediction::of(phantom, picture.field);
        const auto read = [&](const lumbo_image::ColourPicture& drawn) {
            return lumbo_image::checkVesselFlow(predicted, drawn, board, phantom, shown, "").check;
        };
        const lumbo_image::Check untouched = read(picture);
        ASSERT_TRUE(untouched.passed && untouched.applied) << untouched.text << "\n" << untouched.workings;

        // Every seventh pixel of its core each way a hole, the eight beside
        // it drawn at the scale's end.
        lumbo_image::ColourPicture holed = picture;
        const auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * picture.merged.width + x; };
        int holes = 0, drawn = 0;
        picture.eachInBox([&](int x, int y, double lateral, double depth, const lumbo_image::BeamPlace&) {
            if (x % 7 != 0 || y % 7 != 0 || vessel.offAxis(lateral, depth) > 0.3 * vessel.radius ||
                !picture.coloured(x, y))
                return;
            ++holes;
            holed.merged.pixels[at(x, y)] = 0x606060;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx != 0 || dy != 0) && picture.coloured(x + dx, y + dy)) {
                        holed.velocity[at(x + dx, y + dy)] = picture.level(x + dx, y + dy) > 127 ? 252 : 2;
                        ++drawn;
                    }
        });
        ASSERT_GE(holes, 3);
        const lumbo_image::Check own = read(holed);
        EXPECT_TRUE(own.passed && own.applied) << own.text << "\n" << own.workings;
        EXPECT_LE(std::abs(percentOff(own.text) - percentOff(untouched.text)), 3) << own.text << "\n"
                                                                                  << untouched.text;
        std::smatch left;
        ASSERT_TRUE(std::regex_search(own.workings, left,
                                      std::regex("([0-9]+) of the [0-9]+ coloured pixels where its speed is read lie "
                                                 "more than 32 levels \\(a quarter of the scale\\) off the vessel's "
                                                 "median")))
            << own.workings;
        EXPECT_GE(2 * std::stoi(left[1]), drawn) << own.workings;
    });
}

// The mean a wall filter leaves of spread shifts: none far above its
// cut-off or without spread, more the nearer the cut-off and the wider the
// spread, and more behind a filter of a higher order.
TEST(WallFilterLiftTest, LiftsTheMeanMoreTheNearerTheCutOffAndTheWiderTheSpread)
{
    const lumbo_image::WallFilterLift first(300, 1, 5000);
    EXPECT_NEAR(first.lift(2500 / 2.0, 0.05), 0, 0.005);
    EXPECT_NEAR(first.lift(400, 0), 0, 1e-9);
    EXPECT_GT(first.lift(400, 0.2), first.lift(800, 0.2));
    EXPECT_GT(first.lift(400, 0.3), first.lift(400, 0.1));
    EXPECT_GT(first.lift(400, 0.1), 0);
    EXPECT_GT(lumbo_image::WallFilterLift(300, 2, 5000).lift(400, 0.2), first.lift(400, 0.2));
    EXPECT_EQ(lumbo_image::WallFilterLift(0, 1, 5000).lift(400, 0.2), 0);
    // tan 60° × 200 µm / (8π × 250 µm), half as much through a beam twice
    // as wide; none along the line.
    EXPECT_NEAR(lumbo_image::WallFilterLift::spread(0.5, 200, 250), 0.0551, 1e-3);
    EXPECT_NEAR(lumbo_image::WallFilterLift::spread(0.5, 200, 500), 0.0276, 1e-3);
    EXPECT_NEAR(lumbo_image::WallFilterLift::spread(1, 200, 250), 0, 1e-9);
    // A shift under the cut-off keeps a good part of its power: 250 Hz
    // about two fifths. Past half the pulse rate the pulses sample a shift
    // as its alias: passed as that, and its mean lifted about itself, far
    // from the cut-off as little as any, never by a wrap of the scale.
    EXPECT_NEAR(first.passed(250), 0.41, 0.01);
    EXPECT_NEAR(first.passed(5000 + 400), first.passed(400), 1e-9);
    EXPECT_NEAR(first.passed(3500), first.passed(1500), 1e-9);
    EXPECT_NEAR(first.lift(3500, 0.05), 0, 0.005);
}

// The colour's wall filter as it runs over an ensemble of pulses: its
// Chebyshev design lies its 2 dB ripple under the pass band at the cut-off
// and leaves nothing of a still echo, of any order. Over the ensemble the
// first order leaves a shift far past the cut-off nearly whole and true,
// and one near the cut-off fainter than the steady filter would, its phase
// turning faster from pulse to pulse: the more so the shorter the
// ensemble, hardly at all over 64 pulses.
TEST(WallFilterMatrixTest, TakesTheStillEchoAndTurnsAShiftNearItsCutOffFaster)
{
    constexpr double kRate = 10000;
    for (const int order : {1, 2, 3}) {
        SCOPED_TRACE(order);
        const lumbo_image::WallFilterMatrix filter(300, order, kRate, 12);
        ASSERT_TRUE(filter.valid());
        std::complex<double> top = 0, bottom = 0;
        for (std::size_t j = 0; j < filter.numerator().size(); ++j) {
            const double w = -2 * std::numbers::pi * 300 / kRate * static_cast<double>(j);
            top += filter.numerator()[j] * std::polar(1.0, w);
            bottom += filter.denominator()[j] * std::polar(1.0, w);
        }
        EXPECT_NEAR(10 * std::log10(std::norm(top) / std::norm(bottom)), -2, 0.05);
        EXPECT_LT(filter.power(0), 1e-12);
    }
    struct Case {
        int ensemble;
        double shift, lift, power;
    };
    const Case cases[] = {
        {8, 323, 0.136, 0.143}, {12, 323, 0.050, 0.284}, {64, 323, 0.0, 0.615}, {12, 2500, 0.0, 0.982}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ensemble);
        const lumbo_image::WallFilterMatrix filter(300, 1, kRate, c.ensemble);
        const double turn = std::arg(filter.correlation(c.shift)) / (2 * std::numbers::pi * c.shift / kRate);
        EXPECT_NEAR(turn - 1, c.lift, 0.003);
        EXPECT_NEAR(filter.power(c.shift), c.power, 0.003);
    }
    // White noise through it: its neighbouring pulses anticorrelated.
    EXPECT_NEAR(lumbo_image::WallFilterMatrix(300, 1, kRate, 12).noiseCorrelation(), -0.102, 0.003);
    // No cut-off, one at half the pulse rate, or no more pulses than the order.
    EXPECT_FALSE(lumbo_image::WallFilterMatrix(0, 1, kRate, 12).valid());
    EXPECT_FALSE(lumbo_image::WallFilterMatrix(5000, 1, kRate, 12).valid());
    EXPECT_FALSE(lumbo_image::WallFilterMatrix(300, 2, kRate, 2).valid());
}

// Over the colour's ensemble the wall filter lifts the mean of spread
// shifts near its cut-off as its matrix over the pulses leaves them: about
// a tenth for 323 Hz spread by 18 % behind a 300 Hz first-order filter over
// 12 pulses at 10 kHz (right pictures of slow flow past the cut-off on the
// linear probe read within 5 % of what this gives), far more than the
// steady filter lifts them, and more over fewer pulses; far past the
// cut-off it lifts them as little.
TEST(WallFilterLiftTest, OverAnEnsembleLiftsAsTheFilterRunsOverItsPulses)
{
    const lumbo_image::WallFilterLift steady(300, 1, 10000), ensemble(300, 1, 10000, 12);
    EXPECT_NEAR(ensemble.lift(323, 0), 0.050, 0.003);
    EXPECT_NEAR(ensemble.lift(323, 0.18), 0.103, 0.005);
    EXPECT_GT(ensemble.lift(323, 0.18), steady.lift(323, 0.18) + 0.05);
    EXPECT_GT(lumbo_image::WallFilterLift(300, 1, 10000, 8).lift(323, 0.18), ensemble.lift(323, 0.18));
    EXPECT_NEAR(ensemble.lift(2500, 0.18), 0, 0.01);
    // The noise the filter leaves turns the mean of faint blood further:
    // 2 dB over it, as deep on the L64, some 42 % (its pictures there read
    // 42 % fast of the flow), next to nothing 30 dB over it; far past the
    // cut-off, where the filter leaves the blood whole, far less.
    EXPECT_NEAR(ensemble.lift(323, 0.18, std::pow(10, 0.2)), 0.42, 0.02);
    EXPECT_NEAR(ensemble.lift(323, 0.18, 1000), ensemble.lift(323, 0.18), 0.005);
    EXPECT_GT(ensemble.lift(323, 0.18, 1), ensemble.lift(323, 0.18, 2));
    EXPECT_LT(ensemble.lift(2500, 0.18, std::pow(10, 0.2)), 0.1);
}

// The blood's echo over the noise in a colour pixel: the shipped speckle's
// less the board's loss both ways at the colour's frequency, fainter for a
// fainter or sparser speckle, never under what the colour's threshold
// leaves a coloured pixel; none without speckle.
TEST(ColourPredictionTest, ForecastsTheBloodsEchoOverTheNoise)
{
    struct Case {
        const char* board;
        double along, db;
    };
    const Case cases[] = {
        {"speckle 1 2 300\n", 59500, 1.9},  {"speckle 1 2 300\n", 30000, 25.5}, {"speckle 1 2 150\n", 30000, 19.5},
        {"speckle 1 1 300\n", 30000, 22.5}, {"speckle 1 2 300\n", 90000, 1.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.board) + std::to_string(c.along));
        const simulators::PciSimulatedPhantom phantom = phantomOf(c.board);
        lumbo_image::ColourPrediction at;
        at.phantom = &phantom;
        at.frequency = 8e6;
        EXPECT_NEAR(lumbo_image::ColourPrediction::decibels(at.bloodOverNoise(c.along)), c.db, 0.05);
    }
    const simulators::PciSimulatedPhantom none = phantomOf("speckle 1 0 300\n");
    lumbo_image::ColourPrediction at;
    at.phantom = &none;
    at.frequency = 8e6;
    EXPECT_EQ(at.bloodOverNoise(30000), 0);
}

// A colour line's echoes shift along the line its shoot fires: from the
// middle of the elements it fires towards its focus on the line. At the
// convex array's end the array cuts the aperture to the elements inside it
// and the shoot turns some 3.7° onto its line, a fifth of the share a flow
// at 71° to the line has along it; inside the array it leaves half a pitch
// aside of the line's element and turns a fraction of a degree, more the
// further the colour line lies from an element's middle; a pixel's line is
// fired as the colour line nearest it; without a focus the line fires
// straight down itself.
TEST(ColourPredictionTest, EachLineFiresFromItsAperturesMiddleOntoItsFocus)
{
    lumbo_image::ColourPrediction at;
    at.field.probe = lumbo_image::ProbeGeometry(128, 475, 60000);
    at.transmitHalf = 10;
    at.transmitFocus = 37000;
    at.lineSpacing = 127.0 / 63;
    // The fired line's middle (in elements) and its turn off the line's own
    // direction (degrees, towards the array's first element negative).
    const auto fired = [&](double line, double& middle, double& turn) {
        const lumbo_image::FiredLine shoot = at.firedAt(line);
        middle = at.field.probe.place(shoot.x, shoot.z + 1).line;
        const double fires = std::round(line / at.lineSpacing) * at.lineSpacing;
        double x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        at.field.probe.position(fires, 0, x0, z0);
        at.field.probe.position(fires, 1000, x1, z1);
        turn = std::asin((shoot.dirX * (z1 - z0) - shoot.dirZ * (x1 - x0)) / 1000) * 180 / std::numbers::pi;
    };
    struct Case {
        double line, middle, turn;
    };
    const Case cases[] = {{0, 5, -3.68}, {1, 5, -3.68}, {6 * 127.0 / 63, 12.5, -0.30}, {31 * 127.0 / 63, 62.5, -0.01},
                          {58 * 127.0 / 63, 116.5, 0.31}, {127, 122.5, 3.31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        double middle = 0, turn = 0;
        fired(c.line, middle, turn);
        EXPECT_NEAR(middle, c.middle, 0.01);
        EXPECT_NEAR(turn, c.turn, 0.02);
    }
    at.transmitHalf = 0;
    double middle = 0, turn = 0;
    fired(0, middle, turn);
    EXPECT_NEAR(middle, 0, 0.01);
    EXPECT_NEAR(turn, 0, 1e-6);
}

// The picture draws the board's speed on the presets' scale: too fast by
// their ratio where the presets' speed of sound is the faster, said so;
// past the scale's end it wraps to the other way.
TEST(ColourPredictionTest, DrawsTheBoardsSpeedOnThePresetsScale)
{
    lumbo_image::ColourPrediction predicted;
    predicted.scale = 500000;
    predicted.sound = {1540, 2000};
    EXPECT_NEAR(predicted.drawn(400000), 519481, 1);
    EXPECT_NEAR(predicted.wrapped(predicted.drawn(400000)), -480519, 1);
    EXPECT_EQ(predicted.soundSaid(), "the presets' sound 2000 m/s, the board's 1540: speeds drawn 29.9 % fast");
    predicted.sound = {1600, 1540};
    EXPECT_EQ(predicted.soundSaid(), "the presets' sound 1540 m/s, the board's 1600: speeds drawn 3.8 % slow");
    predicted.sound = {1540, 1540};
    EXPECT_EQ(predicted.drawn(400000), 400000);
    EXPECT_EQ(predicted.soundSaid(), "");
}

// The colour check holds the picture to what the board and the settings
// predict a right one draws: pictures drawn wrong through settings fail,
// naming what differs (the presets' speed of sound against the board's,
// either way and by a few per cent; a colour gain of none; an array's
// pitch set 20 % wide, which draws the vessel aside, or deep, wider than
// its beam spreads it; a transmit offset that collapses the picture to a
// strip), and right pictures are read where a rule of their own once
// failed or left them: flow aliased past the scale the box's depth allows,
// and a broad slow vessel whose shift lies under the wall filter's
// cut-off.
TEST(ColourPredictionTest, HoldsThePictureToWhatTheBoardAndSettingsPredict)
{
    struct Case {
        const char* file; // a setting changed in it, or none
        const char* from;
        const char* to;
        const char* board; // the built-in one where none
        int depth;         // mm; 0: the probe's own
        bool passed;
        const char* says;
    };
    constexpr const char* kAliased = "speckle 1 2 300\nvessel -6000 66000 6000 54000 3000 1000000\n";
    constexpr const char* kSlowAndBroad = "speckle 1 2 300\nvessel -15000 40000 5000 20000 4000 50000\n";
    constexpr const char* kMisfocused = "speckle 32879 2 300\nvessel 12309 58902 891 43298 855 307000\n";
    const Case cases[] = {
        {"presets/imaging.set.xml", R"(id="soundvelocity" value="1540")", R"(id="soundvelocity" value="2000")",
         nullptr, 0, false, "the presets' sound 2000 m/s, the board's 1540: speeds drawn 29.9 % fast"},
        {nullptr, nullptr, nullptr, "sound 1200\nspeckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 400000\n", 0,
         false, "the presets' sound 1540 m/s, the board's 1200: speeds drawn 28.3 % fast"},
        // A mismatch the speeds' allowance alone would pass, and a colour
        // gain that draws every echo black where the vessel shows.
        {"presets/imaging.set.xml", R"(id="soundvelocity" value="1540")", R"(id="soundvelocity" value="1480")",
         nullptr, 0, false, "speeds drawn 3.9 % slow, depths drawn 3.9 % shallow: a right picture draws the vessel at "},
        {"config/displays.xml", R"(id="Doppler Gain" type="integer" value="55")",
         R"(id="Doppler Gain" type="integer" value="0")", nullptr, 0, false,
         "drawn black: the colour's \"Doppler Gain\" 0 over a span of 40 dB multiplies every echo by none"},
        {"config/probes.xml", "<pitch>300</pitch>", "<pitch>360</pitch>", nullptr, 0, false, " % off; vessel "},
        // The same pitch deep on a vessel the misfocused beam draws twice
        // as wide, its speed and centre within what a right one allows;
        // with the array's own pitch it passes.
        {"config/probes.xml", "<pitch>300</pitch>", "<pitch>360</pitch>", kMisfocused, 77, false,
         "drawn wider than the board's vessel: its colour drawn "},
        {nullptr, nullptr, nullptr, kMisfocused, 77, true, " % off; vessel 0.307"},
        {"config/probes.xml", "<transmitoffset>0</transmitoffset>", "<transmitoffset>2000</transmitoffset>", nullptr,
         0, false, "no vessel in the picture's colour box"},
        // 1 m/s at 45°, 0.63 m/s along the lines as they sample it, past
        // the 0.5 m/s the box's depth lets the pulse rate show.
        {nullptr, nullptr, nullptr, kAliased, 80, true, " % off; vessel 1.000"},
        // 0.05 m/s in an 8 mm vessel at 45°: 240 Hz, drawn nearly whole.
        {nullptr, nullptr, nullptr, kSlowAndBroad, 0, true, " % off; vessel 0.050"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};
        if (c.file) {
            ASSERT_TRUE(defaults.edit(c.file, c.from, c.to));
        }
        const simulators::PciSimulatedPhantom phantom = c.board ? phantomOf(c.board) : defaults.board->phantom();
        defaults.board->setPhantom(phantom);
        ASSERT_EQ(defaults.startSdk(), 1);
        ASSERT_EQ(lumboActivateProbeConnector(0), 1);
        ASSERT_EQ(lumboSelectProbe(1), 1);
        ASSERT_EQ(lumboLoadMasterPreset(), 1);
        const int depth = c.depth ? c.depth : lumboGetParam("b-depth");
        std::string why;
        ASSERT_TRUE(lumbo_image::imageDownTo(depth, why)) << why;
        std::vector<lumbo_image::Check> checks;
        ASSERT_NO_FATAL_FAILURE(
            imageAndCheck(*lumbo_image::findMode("colour"), {&phantom, depth, c.depth != 0}, checks));
        lumboShutdown();
        const lumbo_image::Check& flow = checks.front();
        EXPECT_EQ(flow.passed, c.passed) << flow.text << "\n" << flow.workings;
        EXPECT_TRUE(flow.applied) << flow.text;
        EXPECT_NE(flow.text.find(c.says), std::string::npos) << flow.text;
    }
}

// Behind a wall filter of the second order, slow flow's colour reads fast:
// 0.1 m/s at 45°, within three times the cut-off, is held to its colour and
// direction, not to a speed.
TEST_F(ColourCheckTest, SecondOrderWallFilterLeavesSlowFlowsSpeedUnheld)
{
    ASSERT_TRUE(defaults.edit("config/displays.xml", R"(id="Color WF Order Color" type="integer" value="1")",
                              R"(id="Color WF Order Color" type="integer" value="2")"));
    constexpr const char* kSlow = "speckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 100000\n";
    const simulators::PciSimulatedPhantom phantom = phantomOf(kSlow);
    defaults.board->setPhantom(phantom);
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboActivateProbeConnector(0), 1);
    ASSERT_EQ(lumboSelectProbe(1), 1);
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageAndCheck(*lumbo_image::findMode("colour"),
                                          {&phantom, lumboGetParam("b-depth"), false}, checks));
    const lumbo_image::Check& flow = checks.front();
    EXPECT_TRUE(flow.passed) << flow.text;
    EXPECT_NE(flow.text.find("Hz, too near the wall filter's 300 Hz for a speed"), std::string::npos) << flow.text;
    EXPECT_NE(flow.workings.find("Hz within 3 times the wall filter's 300 Hz"), std::string::npos) << flow.workings;
    EXPECT_EQ(flow.text.find(" % off"), std::string::npos) << flow.text;
}

// A colour gain that colours about a quarter of the vessel, and of the
// tissue none: thousands of pixels of flow and no noise among them, so the
// speed is read, and the same picture held to a board 30 % faster fails.
TEST(ColourCoverageTest, AQuarterColouredWithoutNoiseReadsItsSpeed)
{
    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};
    ASSERT_TRUE(defaults.edit("config/displays.xml", "<variable id=\"Doppler Gain\" type=\"integer\" value=\"55\"/>",
                              "<variable id=\"Doppler Gain\" type=\"integer\" value=\"15\"/>"));
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboActivateProbeConnector(0), 1);
    ASSERT_EQ(lumboSelectProbe(1), 1);
    const simulators::PciSimulatedPhantom phantom = defaults.board->phantom();
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(
        imageAndCheck(*lumbo_image::findMode("colour"), {&phantom, lumboGetParam("b-depth"), false}, checks));
    const lumbo_image::Check& flow = checks.front();
    EXPECT_TRUE(flow.passed) << flow.text << "\n" << flow.workings;
    const std::smatch coverage = [&] {
        std::smatch match;
        std::regex_search(flow.text, match, std::regex(" % off; vessel .*, ([0-9]+) % coloured"));
        return match;
    }();
    ASSERT_FALSE(coverage.empty()) << flow.text;
    EXPECT_LT(std::stoi(coverage[1]), 50) << flow.text;
    const lumbo_image::Check faster = lumbo_image::checkFlow(
        0, phantomOf("sound 1540\nspeckle 1 2 300\nvessel -18000 31000 -6000 19000 3000 520000\n"));
    EXPECT_FALSE(faster.passed) << faster.text;
    lumboShutdown();
}

// A preset that fires two elements and listens at F/40 draws the points as
// blobs: the B check fails, naming the width found and the width the array
// and focus allow there (of the points that stand clear enough of the
// speckle, as blurred, to show one).
TEST(BCheckTest, PointsWiderThanTheArrayAllowsFail)
{
    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", "\"B Max Tx Aperture\" value=\"16\"",
                              "\"B Max Tx Aperture\" value=\"1\""));
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", "\"B Rx F Number\" value=\"40\"",
                              "\"B Rx F Number\" value=\"400\""));
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboActivateProbeConnector(0), 1);
    ASSERT_EQ(lumboSelectProbe(1), 1);
    const simulators::PciSimulatedPhantom phantom = defaults.board->phantom();
    const lumbo_image::RunTargets run{&phantom, lumboGetParam("b-depth"), false};
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageAndCheck(*lumbo_image::findMode("b"), run, checks));
    lumboShutdown();
    // The points, then the board's cysts.
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_FALSE(checks[0].passed) << checks[0].text;
    EXPECT_TRUE(std::regex_search(checks[0].text, std::regex(R"(widest \d+\.\d\d mm at )")))
        << checks[0].text;
}

// Colour velocity levels are phases: about a flow near the Nyquist speed a
// few wrap to the far end of the other way, and still count as fast.
TEST(ColourMeanTest, TakesWrappedLevelsAsFast)
{
    lumbo_image::ColourMean near;
    for (int i = 0; i < 3; ++i)
        near.add(240);
    near.add(5); // 259 wrapped past the top level
    EXPECT_NEAR(near.level(), 244.7, 0.5);

    lumbo_image::ColourMean slow;
    for (const int level : {120, 130, 140})
        slow.add(level);
    EXPECT_NEAR(slow.level(), 130, 0.1);
}

// Their median is taken the same way round: a few wrapped past the top
// count as fastest, and a few far off, as the display draws a pixel beside
// a hole in a vessel's colour, do not move it.
TEST(ColourMeanTest, TakesTheMedianTheShortWayRound)
{
    const struct {
        std::vector<int> levels;
        double median;
    } cases[] = {
        {{120, 130, 140}, 130},
        {{120, 125, 130, 135}, 127.5},
        {{240, 245, 250, 3, 8}, 250},     // 257 and 262 wrapped past the top level
        {{150, 152, 154, 156, 252}, 154}, // one at the scale's end
        {{2, 4, 250, 252}, 254},          // either side of the wrap: half way
    };
    for (const auto& c : cases)
        EXPECT_NEAR(std::remainder(lumbo_image::medianLevel(c.levels) - c.median, 254.0), 0, 0.01) << c.median;
    EXPECT_NEAR(lumbo_image::levelsApart(3, 250), 7, 1e-9);
    EXPECT_NEAR(lumbo_image::levelsApart(250, 3), -7, 1e-9);
}

// A spectral strip is read where a band stands clear of the strip's own
// noise: a band gives its envelope near its top, and one that runs off the
// scale's end and comes back across the baseline is seen to wrap, one lit
// on the scale's last rows to reach its end; a dozen
// lit pixels, specks of noise over the whole strip or what the wall filter
// leaves about no shift give no reading.
TEST(DopplerEnvelopeTest, ReadsOnlyABandClearOfTheStripsNoise)
{
    constexpr int kWidth = 1000, kHeight = 530;
    struct Band {
        int firstRow, lastRow; // lit every column, brightest in its middle row
    };
    struct Strip {
        const char* name;
        std::vector<Band> bands;
        int pixels;       // this many pixels of row 99 lit
        double specks;    // or this share of every pixel, 22-40 grey
        bool black, clear, wraps, atEnd;
        double peak;      // rows above the baseline
    };
    const Strip strips[] = {
        {"black", {}, 0, 0, true, false, false, false, -1},
        {"a dozen pixels", {}, 13, 0, false, false, false, false, 0},
        {"specks of noise", {}, 0, 0.02, false, false, false, false, 0},
        {"about no shift alone", {{260, 270}}, 0, 0, true, false, false, false, -1},
        {"a band", {{100, 160}}, 0, 0, false, true, false, false, 137.5},
        {"a band in specks of noise", {{100, 160}}, 0, 0.02, false, true, false, false, 137.5},
        {"a wrapped band", {{0, 60}, {480, 529}}, 0, 0, false, true, true, true, 0},
        // A second, fainter band across the baseline, clear of the scale's end.
        {"a band beside a second one", {{100, 160}, {470, 515}}, 0, 0, false, true, false, false, 137.5},
        // Its brightest well inside the scale, its broadened top on the last rows.
        {"a band's top at the scale's end", {{4, 100}}, 0, 0, false, true, false, true, 215.5},
        {"a band's top a few bins short of it", {{20, 100}}, 0, 0, false, true, false, false, 207.5},
    };
    for (const Strip& strip : strips) {
        SCOPED_TRACE(strip.name);
        lumbo_image::RgbImage image;
        image.width = kWidth;
        image.height = kHeight;
        image.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
        const auto put = [&](int x, int y, std::uint32_t grey) {
            image.pixels[static_cast<std::size_t>(y) * kWidth + x] = grey << 16 | grey << 8 | grey;
        };
        for (const Band& band : strip.bands)
            for (int y = band.firstRow; y <= band.lastRow; ++y)
                for (int x = 0; x < kWidth; ++x)
                    put(x, y, 255 - 3 * std::abs(y - (band.firstRow + band.lastRow) / 2));
        for (int x = 0; x < strip.pixels; ++x)
            put(x * 50, 99, 0x40);
        std::uint32_t random = 12345;
        for (int y = 0; y < kHeight && strip.specks > 0; ++y)
            for (int x = 0; x < kWidth; ++x) {
                random = random * 1664525u + 1013904223u;
                if ((random >> 8) % 10000 < strip.specks * 10000)
                    put(x, y, 22 + (random >> 4) % 19);
            }
        const lumbo_image::DopplerEnvelope read = lumbo_image::readEnvelope(image, {kHeight / 2.0, 128, 1});
        EXPECT_EQ(read.black, strip.black);
        EXPECT_EQ(read.clear(), strip.clear) << read.band << " over " << read.noise;
        EXPECT_EQ(read.wraps, strip.wraps);
        EXPECT_EQ(read.reachesEnd, strip.atEnd);
        if (strip.clear && !strip.wraps) {
            EXPECT_NEAR(read.peak, strip.peak, 2.0);
        }
        // Each row's mean over the sweep, out from the baseline: the band's
        // brightest row at its middle.
        if (strip.clear && !strip.wraps && strip.specks == 0) {
            const Band& band = strip.bands.front();
            const auto brightest = std::max_element(read.meanGrey.begin(), read.meanGrey.end());
            EXPECT_NEAR(read.rows[static_cast<std::size_t>(brightest - read.meanGrey.begin())],
                        kHeight / 2.0 - (band.firstRow + band.lastRow) / 2, 1.0);
            EXPECT_NEAR(*brightest, 255, 0.5);
        }
    }
}

// Blood of one speed shows as a spread about its shift: the pulse's band of
// frequencies, each shifted in its own proportion, as far as the gate's
// low-pass passes it, and the shifts of blood crossing the beam's apertures.
TEST(DopplerSpreadTest, ThePulsesBandAndTheBeamSpreadOneSpeed)
{
    const std::vector<double> point{0}, one{1};
    // A gate of one tap passes every frequency: the two-cycle pulse's
    // Gaussian band alone, σ a 1/π of its frequency in amplitude.
    const lumbo_image::DopplerSpread pulse(3333333, 2, 20e6, 0.10, point, point, one, 40000, 1.0);
    ASSERT_TRUE(pulse.valid());
    EXPECT_NEAR(pulse.beyond(0), 0, 0.01);
    for (const double dB : {3.0, 10.0, 20.0})
        EXPECT_NEAR(pulse.beyond(dB), std::sqrt(dB * std::log(10.0) / 10) / std::numbers::pi, 0.005) << dB;
    // The shipped gate, 52 samples at 20 MHz, cuts the band near a tenth of
    // its rate: 1 MHz and its Hann window's slope past it, a larger share of
    // a lower pulse's shift.
    const lumbo_image::DopplerSpread low(3333333, 52, 20e6, 0.10, point, point, one, 40000, 1.0);
    const lumbo_image::DopplerSpread high(5714286, 52, 20e6, 0.10, point, point, one, 40000, 1.0);
    EXPECT_LT(low.beyond(30), pulse.beyond(30));
    EXPECT_LT(low.beyond(30), (1e6 + 2 * 20e6 / 52) / 3333333);
    EXPECT_GT(low.beyond(30), 1e6 / 3333333);
    EXPECT_LT(high.beyond(30), low.beyond(30) - 0.1);
    // Blood crossing 10 mm apertures at 40 mm at 45° shifts by up to a
    // further (10 + 10) / (4 × 40) of its shift; flow along the line by none.
    std::vector<double> row, weights;
    for (int e = 0; e < 32; ++e) {
        row.push_back((e - 15.5) * 312.5);
        weights.push_back(1);
    }
    const lumbo_image::DopplerSpread along(3333333, 52, 20e6, 0.10, row, row, weights, 40000, 1.0);
    const lumbo_image::DopplerSpread across(3333333, 52, 20e6, 0.10, row, row, weights, 40000, std::sqrt(0.5));
    EXPECT_NEAR(along.beyond(20), low.beyond(20), 0.005);
    EXPECT_GT(across.beyond(20), along.beyond(20) + 0.01);
    EXPECT_LT(across.beyond(20), along.beyond(20) + 0.125);
    // Its σ in power: the pulse's band alone a 1/(π√2) of the shift, less
    // where the gate's low-pass cuts it, more where the apertures spread it.
    EXPECT_NEAR(pulse.width(), 1 / (std::numbers::pi * std::numbers::sqrt2), 0.003);
    EXPECT_LT(low.width(), pulse.width() - 0.05);
    EXPECT_GT(across.width(), along.width());
    EXPECT_EQ(lumbo_image::DopplerSpread().width(), 0);
}

// A band of many speeds falls from its plateau within the spread of its
// fastest blood: a small vessel wholly in the gate, its speeds from none to
// the fastest, reaches past the fastest's shift by less than one speed's
// spread (which read such vessels slow); the wall filter dims its slower
// part, and a slow band's spectral window, a few bins wide, spreads it by a
// larger share of its shift than a fast one's.
TEST(DopplerSpreadTest, ABandOfManySpeedsAndTheSpectralWindowSpreadItsEdge)
{
    const std::vector<double> point{0}, one{1};
    const lumbo_image::DopplerSpread pulse(5714286, 52, 40e6, 0.10, point, point, one, 25000, std::sqrt(0.5));
    std::vector<double> shares, weights;
    for (int k = 1; k <= 100; ++k) {
        shares.push_back(k / 100.0);
        weights.push_back(1);
    }
    const lumbo_image::DopplerSpread uniform = pulse.band(shares, weights, 0.1);
    const lumbo_image::DopplerSpread fastestOnly = pulse.band({1.0}, {1.0}, 0.1);
    ASSERT_TRUE(uniform.valid() && fastestOnly.valid());
    EXPECT_NEAR(fastestOnly.beyond(6), pulse.beyond(6), 0.005);
    EXPECT_LT(uniform.beyond(6), pulse.beyond(6) / 2);
    EXPECT_GT(uniform.beyond(20), 0);
    // A wall filter with its cut-off halfway up the band dims its slower
    // blood most: its peak falls, and its edge lies further out under it.
    const lumbo_image::DopplerSpread filtered = uniform.filtered(0.5);
    EXPECT_LT(filtered.peak(), uniform.peak() * 0.9);
    EXPECT_GT(filtered.beyond(6), uniform.beyond(6));
    // Nothing of the band under its cut: blood of a tenth of the shift alone shows none.
    EXPECT_FALSE(pulse.band({0.05}, {1.0}, 0.5).valid());
    // A 250 Hz shift on a 1,250 Hz pulse rate through a 32-pulse Hann
    // window, its bins a sixth of the shift apart, against a 2,500 Hz one on
    // 6,250 Hz through 128 pulses, a fiftieth.
    const double slow = fastestOnly.windowed(32, 250.0 / 1250).beyond(6);
    const double fast = fastestOnly.windowed(128, 2500.0 / 6250).beyond(6);
    EXPECT_GT(slow, fastestOnly.beyond(6) + 0.02);
    EXPECT_LT(fast, fastestOnly.beyond(6) + 0.02);
}

// The spectrum's gate goes to the first flowing vessel, steady or pulsing,
// before a still one the board lists first, so that a gate by a still
// vessel is not taken where the speed of sound shifts the picture; colour
// takes the first vessel of steady flow.
TEST(VesselInPictureTest, TheGateGoesToAFlowingVesselPulsingOrNot)
{
    lumbo_image::ImagedField field;
    field.probe = ProbeGeometry(128, 300, 0);
    field.firstLine = 0;
    field.lastLine = 127;
    field.depth = 100000;
    using lumbo_image::VesselChoice;
    const auto centreX = [&](const char* board, VesselChoice choice) {
        const auto aim = lumbo_image::vesselInPicture(phantomOf(board), field, choice);
        return aim.target ? aim.target->centreX() : -1e9;
    };
    const char* stillFirst = "sound 1540\nvessel -15000 85000 -5000 95000 3000 0\n"
                             "vessel 5000 85000 15000 95000 3000 400000\n";
    EXPECT_EQ(centreX(stillFirst, VesselChoice::PulsingToo), 10000);
    EXPECT_EQ(centreX(stillFirst, VesselChoice::Steady), -10000);
    const char* pulsing = "sound 1540\nvessel -15000 85000 -5000 95000 3000 400000 800 0.9\n";
    EXPECT_EQ(centreX(pulsing, VesselChoice::PulsingToo), -10000);
    EXPECT_EQ(lumbo_image::vesselInPicture(phantomOf(pulsing), field).missing,
              "the vessel's flow pulses: no one speed to hold it to");
    EXPECT_EQ(centreX("sound 1540\nvessel -15000 85000 -5000 95000 3000 0\n", VesselChoice::PulsingToo), -10000);
}

// Where two vessels cross, the spectral gate goes along the one aimed at
// to where neither the gate nor the beam's width beside it meets the other's
// blood; a still vessel across it shows no flow and leaves the gate at the
// middle, as a vessel alone does.
TEST(GateSpotTest, AGateOnCrossingVesselsMeetsOneFlowAlone)
{
    const ProbeGeometry probe(128, 300, 0);
    constexpr double kSize = 2000, kReach = 1000;
    const auto spotOn = [&](const char* board) {
        const simulators::PciSimulatedPhantom phantom = phantomOf(board);
        return lumbo_image::gateSpot(phantom, lumbo_image::PhantomVessel(phantom.motion().vessels().front()), probe,
                                     kSize, kReach);
    };
    const char* crossing = "sound 1540\nvessel -10000 50000 10000 30000 1500 400000\n"
                           "vessel -10000 30000 10000 50000 1500 400000\n";
    const lumbo_image::GateSpot spot = spotOn(crossing);
    EXPECT_TRUE(spot.alone);
    // On the first vessel's axis, off the crossing at (0, 40) mm by no more
    // than the other's reach needs.
    EXPECT_NEAR(spot.x + spot.z, 40000, 1);
    const double fromOthersAxis = std::abs(spot.x - spot.z + 40000) / std::sqrt(2.0);
    EXPECT_GT(fromOthersAxis, 1500 + kReach / std::sqrt(2.0));
    EXPECT_LT(fromOthersAxis, 1500 + kSize + kReach + 500);
    for (const char* alone : {"sound 1540\nvessel -10000 50000 10000 30000 1500 400000\n",
                              "sound 1540\nvessel -10000 50000 10000 30000 1500 400000\n"
                              "vessel -10000 30000 10000 50000 1500 0\n"}) {
        const lumbo_image::GateSpot middle = spotOn(alone);
        EXPECT_TRUE(middle.alone) << alone;
        EXPECT_DOUBLE_EQ(middle.x, 0) << alone;
        EXPECT_DOUBLE_EQ(middle.z, 40000) << alone;
    }
}

// Where nothing but speckle lies, away from every target of the phantom.
TEST(PlainRegionTest, KeepsClearOfEveryTarget)
{
    lumbo_image::ImagedField field;
    field.probe = ProbeGeometry(128, 300, 0);
    field.firstLine = 0;
    field.lastLine = 127;
    field.depth = 40000;
    const simulators::PciSimulatedPhantom builtIn;
    const auto region = lumbo_image::plainRegion(builtIn, field);
    ASSERT_TRUE(region.target);
    for (const auto& point : builtIn.points())
        EXPECT_FALSE(region.target->holds(point.x, point.z));
    EXPECT_GE(region.target->z1, 8000);
    EXPECT_LE(region.target->z2, 40000);

    const auto none = lumbo_image::plainRegion(phantomOf("point 0 10000 6000\n"), field);
    EXPECT_FALSE(none.target);
    EXPECT_EQ(none.missing, "the board's phantom has no speckle");

    // Under the small linear probe's 16 mm, its frames steered 7° either
    // way, no 10 mm lie clear of the built-in phantom's points: the points
    // in a narrower region are left out of it, with 2 mm about each.
    field.probe = ProbeGeometry(64, 250, 0);
    field.lastLine = 63;
    field.steers = {-0.122, 0.122};
    const auto small = lumbo_image::plainRegion(builtIn, field);
    ASSERT_TRUE(small.target) << small.missing;
    EXPECT_FALSE(small.target->holes.empty());
    EXPECT_LE(small.target->x2 - small.target->x1, 8000);
    for (const auto& point : builtIn.points())
        for (const double dx : {-1900.0, 0.0, 1900.0})
            EXPECT_FALSE(small.target->holds(point.x + dx, point.z)) << point.x << ", " << point.z;
}

} // namespace
