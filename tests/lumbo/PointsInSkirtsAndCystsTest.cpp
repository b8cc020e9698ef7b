// Points the picture draws with little to tell them by: in a far brighter
// point's skirt, or in a cyst hardly wider than the beam. A point is held
// where its top shows clear of what it stands in, and only there; its
// workings say what it stood over. The boards are imaged at the presets'
// speed of sound and at another, the presets set to the board's.
#include "ModeChecking.h"
#include "ShippedDefaults.h"
#include "TestData.h"
#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/CystCheck.h"
#include "lumbo-image/checks/PointCheck.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/predictions/BeamProfile.h"
#include "lumbo-image/predictions/CystForecast.h"
#include "lumbo-image/predictions/NeighbourCrest.h"
#include "lumbo-image/predictions/ScattererForecast.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/session/SdkStart.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedPhantom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

// A board of the repository's, its speed of sound made `sound`.
std::string boardText(const char* file, int sound)
{
    std::string text, error;
    EXPECT_TRUE(simulators::PciSimulatedPhantom::readText(
        kvztest::sourcePath((std::string("tests/lumbo/boards/") + file).c_str()), text, error, "board"))
        << error;
    const auto at = text.find("sound 1540");
    if (at != std::string::npos)
        text.replace(at, 10, "sound " + std::to_string(sound));
    return text;
}

simulators::PciSimulatedPhantom phantomOf(const std::string& text)
{
    simulators::PciSimulatedPhantom phantom;
    std::string error;
    EXPECT_TRUE(phantom.parse(text, error)) << error;
    return phantom;
}

class PointsInSkirtsAndCystsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const std::string sound = std::to_string(GetParam());
        ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", "\"soundvelocity\" value=\"1540\"",
                                  "\"soundvelocity\" value=\"" + sound + "\""));
        ASSERT_EQ(defaults.startSdk(), 1);
    }
    void TearDown() override { lumboShutdown(); }

    // Images `phantom` in B under `probe` down to `depth` mm: its points'
    // check, and its cysts' where it has any.
    lumbo_image::Check imageB(const simulators::PciSimulatedPhantom& phantom, int probe, int depth)
    {
        return imageBChecks(phantom, probe, depth).front();
    }
    std::vector<lumbo_image::Check> imageBChecks(const simulators::PciSimulatedPhantom& phantom, int probe, int depth)
    {
        defaults.board->setPhantom(phantom);
        EXPECT_EQ(lumboActivateProbeConnector(probe - 1), 1);
        EXPECT_EQ(lumboSelectProbe(probe), 1);
        std::string why;
        EXPECT_TRUE(lumbo_image::imageDownTo(depth, why)) << why;
        std::vector<lumbo_image::Check> checks;
        imageAndCheck(*lumbo_image::findMode("b"), {&phantom, depth, true}, checks);
        if (checks.empty())
            checks.emplace_back();
        return checks;
    }

    // The same picture held to `board` with the point statement `from`
    // told as `to`: its points' check.
    static lumbo_image::Check toldElsewhere(const std::string& board, const std::string& from, const std::string& to)
    {
        std::string told = board;
        told.replace(told.find(from), from.size(), to);
        return lumbo_image::checkPoints(0, phantomOf(told));
    }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};
};

// The convex probe draws a bright point 60 mm down with a streak about it
// whose skirt holds the points 4 and 6 mm aside: those with no top 3 dB
// clear of the skirt beside them are neither held nor failed, a top that
// stands clear is held, and the picture passes at every speed of sound
// alike, each point's workings saying what it stood over; the bright one
// is held, and fails where the board is held to it moved, or where the
// board's sound is 7 % slower than the presets' and the picture deeper,
// the line saying so.
TEST_P(PointsInSkirtsAndCystsTest, PointsInABrightOnesSkirtAreNotHeldToIt)
{
    const simulators::PciSimulatedPhantom skirt = phantomOf(boardText("points-in-a-bright-skirt.board", GetParam()));
    const lumbo_image::Check check = imageB(skirt, 2, 80);
    EXPECT_TRUE(check.passed) << check.text << "\n" << check.workings;
    EXPECT_TRUE(std::regex_search(check.text, std::regex(R"(; [2-4] on a brighter neighbour \(no top 3 dB clear)")))
        << check.text;
    // Each of the four says what it stood over: the skirt beside it, or
    // none clear of the spots.
    for (const char* at : {"at -4.0, 60.0: ", "at 4.0, 60.0: ", "at -6.0, 60.0: ", "at 6.0, 60.0: "}) {
        const auto line = check.workings.find(at);
        ASSERT_NE(line, std::string::npos) << at << "\n" << check.workings;
        const std::string said = check.workings.substr(line, check.workings.find('\n', line) - line);
        EXPECT_TRUE(std::regex_search(said, std::regex(R"(brighter neighbour's skirt( beside it)? \((-?\d+\.\d dB over|\d+ grey|none beside))")))
            << said;
    }
    std::string moved = boardText("points-in-a-bright-skirt.board", GetParam());
    moved.replace(moved.find("point 0 60000 60000"), 19, "point 1000 60000 60000");
    const lumbo_image::Check aside = lumbo_image::checkPoints(0, phantomOf(moved));
    EXPECT_FALSE(aside.passed) << aside.text << "\n" << aside.workings;
    EXPECT_NE(aside.text.find("at 1.0, 60.0"), std::string::npos) << aside.text;
    const simulators::PciSimulatedPhantom slower = phantomOf(boardText("points-in-a-bright-skirt.board",
                                                                       GetParam() * 93 / 100));
    const lumbo_image::Check deep = imageB(slower, 2, 80);
    EXPECT_FALSE(deep.passed) << deep.text << "\n" << deep.workings;
    EXPECT_NE(deep.text.find("; drawn 7.5 % deep (board "), std::string::npos) << deep.text;
    EXPECT_NE(deep.workings.find("depths drawn 7.5 % deep: each point searched for"), std::string::npos)
        << deep.workings;
}

// A faint point in a cyst of 2 mm radius, hardly wider than the beam, on
// the linear probes: placed in the cyst, its workings naming it (in one of
// 1 mm, under the beam's width, it is not told from the wall); the same
// picture held to the point and its cyst a millimetre aside fails, and the
// picture of the point in speckle held to the cyst fails with the workings
// saying why no top was taken.
TEST_P(PointsInSkirtsAndCystsTest, APlainPointInASmallCystIsPlaced)
{
    const std::string text = boardText("point-in-a-small-cyst.board", GetParam());
    const simulators::PciSimulatedPhantom cyst = phantomOf(text);
    for (const int probe : {1, 3}) {
        SCOPED_TRACE(probe);
        const lumbo_image::Check check = imageB(cyst, probe, 40);
        EXPECT_TRUE(check.passed) << check.text << "\n" << check.workings;
        EXPECT_NE(check.text.find("1 of 1 in place"), std::string::npos) << check.text;
        EXPECT_NE(check.workings.find("in a cyst of 2.00 mm, its wall 2.00 mm off"), std::string::npos)
            << check.workings;
    }
    // The point and its cyst a millimetre aside.
    std::string aside = text;
    aside.replace(aside.find("cyst 0 30000"), 12, "cyst 1000 30000");
    aside.replace(aside.find("point 0 30000"), 13, "point 1000 30000");
    const lumbo_image::Check moved = lumbo_image::checkPoints(0, phantomOf(aside));
    EXPECT_FALSE(moved.passed) << moved.text << "\n" << moved.workings;

    // In a cyst of 1 mm radius the speckle past the wall reaches the point's
    // spot: not told from it, it is neither placed nor failed.
    std::string smaller = text;
    smaller.replace(smaller.find("cyst 0 30000 2000"), 17, "cyst 0 30000 1000");
    const lumbo_image::Check small = imageB(phantomOf(smaller), 1, 40);
    EXPECT_TRUE(small.passed) << small.text;
    EXPECT_NE(small.text.find("1 in a cyst whose wall lies within a beam's width: not told from it"),
              std::string::npos)
        << small.text;

    std::string noCyst = text;
    noCyst.erase(noCyst.find("cyst 0 30000 2000"), 17);
    const lumbo_image::Check inSpeckle = imageB(phantomOf(noCyst), 3, 40);
    EXPECT_TRUE(inSpeckle.passed) << inSpeckle.text;
    const lumbo_image::Check heldToTheCyst = lumbo_image::checkPoints(0, cyst);
    EXPECT_FALSE(heldToTheCyst.passed) << heldToTheCyst.text << "\n" << heldToTheCyst.workings;
    EXPECT_NE(heldToTheCyst.workings.find("no top: its brightest"), std::string::npos) << heldToTheCyst.workings;
}

// A point 11 dB under a neighbour 3.2 mm aside at 75 mm on the L64, where
// the spots do not part: the brighter one's echo pulls its top a good part
// of the way over, and it is held that far and no further: the board told
// it 2 mm further off fails. A point clipped white on the convex probe at
// 42 mm, where its lines lie 0.8 mm apart, is placed at its white top's
// middle, as far off as half their spacing, and fails 1.5 mm aside. A
// point 16 dB under a bright one 4 mm aside at 40 mm on the convex probe,
// its spot apart from that one's but its crest held up half way to it by
// that one's skirt: placed, with no width of its own where the skirt
// holds its crest within 6 dB there (at 1540 m/s), narrow where not.
TEST_P(PointsInSkirtsAndCystsTest, CrowdedAndClippedPointsAreHeldAsFarAsTheirDrawingAllows)
{
    const std::string sound = "sound " + std::to_string(GetParam()) + "\nspeckle 1 2 300\n";
    const std::string crowded = sound + "point 0 75100 5165\npoint 3200 75100 18460\n";
    const lumbo_image::Check pulled = imageB(phantomOf(crowded), 3, 80);
    EXPECT_TRUE(pulled.passed) << pulled.text << "\n" << pulled.workings;
    EXPECT_NE(pulled.text.find("2 of 2 in place"), std::string::npos) << pulled.text;
    const lumbo_image::Check moved = toldElsewhere(crowded, "point 0 75100", "point -2000 75100");
    EXPECT_FALSE(moved.passed) << moved.text << "\n" << moved.workings;
    EXPECT_NE(moved.text.find("at -2.0, 75.1"), std::string::npos) << moved.text;

    const std::string white = sound + "point 100 41700 79898\n";
    const lumbo_image::Check clipped = imageB(phantomOf(white), 2, 46);
    EXPECT_TRUE(clipped.passed) << clipped.text << "\n" << clipped.workings;
    EXPECT_NE(clipped.text.find("1 clipped white"), std::string::npos) << clipped.text;
    EXPECT_TRUE(std::regex_search(clipped.workings, std::regex(R"(, 0\.[34]\d of its white top's lines\))")))
        << clipped.workings;
    std::string aside = white;
    aside.replace(aside.find("point 100 41700"), 15, "point 1600 41700");
    const lumbo_image::Check off = lumbo_image::checkPoints(0, phantomOf(aside));
    EXPECT_FALSE(off.passed) << off.text << "\n" << off.workings;

    const std::string skirt = "sound " + std::to_string(GetParam()) + "\nspeckle 6 2 300\n" +
                              "point 0 40000 30000\npoint 4000 40000 4800\n";
    const lumbo_image::Check held = imageB(phantomOf(skirt), 2, 60);
    EXPECT_TRUE(held.passed) << held.text << "\n" << held.workings;
    EXPECT_NE(held.text.find("2 of 2 in place"), std::string::npos) << held.text;
    EXPECT_TRUE(held.text.find("1 not parting from a neighbour: no width") != std::string::npos ||
                held.text.find("1 narrow") != std::string::npos)
        << held.text;
}

// A point 16 dB under a bright one 3 mm aside at 30 mm on the convex
// probe, its lines 0.7 mm apart there: their smooth interpolation fills the
// dip between the two to within 3 dB of the faint one's top, and its
// search's brightest is the bright one's flank. The forecast says it has no
// top of its own: neither placed nor failed, its workings saying why; the
// board told it 2 mm further out, where it would stand clear, fails. Across
// a few such pairs the forecast fills the dip only where the flank reaches
// the faint one's top (3 mm aside, deeper where the beam is wider, 12 dB
// under it), and gives the pull that flank leaves a top of its own,
// growing as the neighbour nears; a neighbour 20 dB brighter is the
// skirt's to judge, one along the beam none's.
TEST_P(PointsInSkirtsAndCystsTest, APointInABrighterNeighboursFlankIsPlacedAsTheForecastDraws)
{
    const std::string pair = "sound " + std::to_string(GetParam()) + "\nspeckle 1 2 300\n" +
                             "point 0 30000 30000\npoint 3000 30000 4800\n";
    const lumbo_image::Check check = imageB(phantomOf(pair), 2, 70);
    EXPECT_TRUE(check.passed) << check.text << "\n" << check.workings;
    EXPECT_NE(check.text.find("1 with no top of its own beside a brighter neighbour"), std::string::npos)
        << check.text;
    const std::regex why(R"(at 3\.0, 30\.0: .*beside a neighbour 15\.9 dB brighter 3\.00 mm .*: no top of its own)");
    EXPECT_TRUE(std::regex_search(check.workings, why)) << check.workings;
    const lumbo_image::Check moved = toldElsewhere(pair, "point 3000 30000", "point 5000 30000");
    EXPECT_FALSE(moved.passed) << moved.text << "\n" << moved.workings;
    EXPECT_NE(moved.text.find("at 5.0, 30.0"), std::string::npos) << moved.text;

    const lumbo_image::BeamWidth beam = lumbo_image::BeamWidth::current();
    const lumbo_image::ProbeGeometry probe = lumbo_image::ProbeGeometry::current();
    const auto crest = [&](double gap, double brighterDb, double z, double dz = 0) {
        const std::vector<simulators::PciSimulatedPhantom::Point> points{
            {0, z, 4800 * std::pow(10.0, brighterDb / 20)}, {gap, z + dz, 4800}};
        const double width = beam.at(probe.place(gap, z).along);
        return lumbo_image::brighterNeighbourCrest(beam, probe, points[1], points, width, 1500, 70);
    };
    const lumbo_image::CrestForecast near = crest(3000, 15.9, 30000), deeper = crest(3000, 12, 40000);
    const lumbo_image::CrestForecast clear = crest(4000, 10, 30000), further = crest(6000, 10, 30000);
    EXPECT_TRUE(near.beside && !near.ownTop()) << near.dipDb;
    EXPECT_TRUE(clear.beside && clear.ownTop()) << clear.dipDb;
    EXPECT_GT(clear.pull, 0);
    EXPECT_LT(clear.pull, clear.dip);
    EXPECT_TRUE(deeper.beside && !deeper.ownTop()) << deeper.dipDb;
    EXPECT_TRUE(!further.beside || further.pull < clear.pull) << further.pull << " " << clear.pull;
    EXPECT_FALSE(crest(3000, 21, 30000).beside);
    EXPECT_FALSE(crest(0, 15.9, 30000, 3000).beside);
}

// A point 3.5 mm beside one 8.5 dB brighter at 32 mm under the linear
// probe, told 1.9 mm off, 2.2 mm from the brighter one: where the board
// puts none, the picture's top there is the two spots' crest, which does
// not part 6 dB down. The forecast of the crest beside that brighter
// neighbour gives it a top of its own and the pull the neighbour's flank
// gives it, some 0.1 mm: the crowding allowed is no more than that, and
// the picture fails; held to the board, it passes.
TEST_P(PointsInSkirtsAndCystsTest, APointToldTowardsABrighterNeighbourFails)
{
    const std::string board = "sound " + std::to_string(GetParam()) + "\nspeckle 99067 2 300\n" +
                              "point -10900 32300 10416\npoint -7400 32300 27568\n";
    const lumbo_image::Check right = imageB(phantomOf(board), 1, 61);
    EXPECT_TRUE(right.passed) << right.text << "\n" << right.workings;
    EXPECT_NE(right.text.find("2 of 2 in place"), std::string::npos) << right.text;
    const lumbo_image::Check moved = toldElsewhere(board, "point -10900 32300", "point -9300 33300");
    EXPECT_FALSE(moved.passed) << moved.text << "\n" << moved.workings;
    EXPECT_NE(moved.text.find("at -9.3, 33.3"), std::string::npos) << moved.text;
    EXPECT_TRUE(std::regex_search(moved.workings, std::regex(R"(at -9\.3, 33\.3: [^\n]*, 0\.[01]\d of crowding)")))
        << moved.workings;
}

// A top the forecast holds clear of the speckle is allowed the speckle's
// pull of a right picture's top, one standing 5 dB under its forecast, at
// the most: a grain found where the board puts no point (1.6 dB under the
// speckle about it, where a right top stands 16.6 over it) gets no more
// pull than that top would; a right top standing higher keeps its own. A
// far brighter neighbour's skirt over the speckle pulls as the picture
// draws it, unless that neighbour's crest is forecast beside the point
// (its crowding or flank allowed for it already). In a beam 1 mm wide.
TEST(HeldPullTest, AHeldTopIsAllowedNoMorePullThanARightPicturesTop)
{
    struct Case {
        double below, clear, forecast;
        bool beside;
        double pull; // µm
    };
    for (const Case& c : {Case{-1.6, -1.6, 16.6, false, 750 * std::pow(10.0, -11.6 / 20)},
                          Case{21.4, 21.4, 20.1, false, 750 * std::pow(10.0, -21.4 / 20)},
                          Case{10, 3, 20, false, 750 * std::pow(10.0, -3.0 / 20)},
                          Case{10, 3, 20, true, 750 * std::pow(10.0, -15.0 / 20)}}) {
        lumbo_image::SpotMeasure spot;
        spot.below = c.below;
        spot.clear = c.clear;
        EXPECT_NEAR(lumbo_image::heldPull(spot, 1000, c.forecast, c.beside), c.pull, 0.01)
            << c.below << " " << c.clear << " " << c.forecast << " " << c.beside;
    }
}

// B drawn black all over by its digital gain, 60 dB down at every depth:
// the board lays speckle there, so the points fail, named so, though none
// of them shows a top to hold.
TEST_P(PointsInSkirtsAndCystsTest, APictureDrawnBlackFailsItsPoints)
{
    lumboShutdown();
    for (int display = 0; display < 2; ++display) {
        ASSERT_TRUE(defaults.edit("config/displays.xml", "\"TGC Digital Gain Min Amp in dB\" type=\"integer\" value=\"10\"",
                                  "\"TGC Digital Gain Min Amp in dB\" type=\"integer\" value=\"-60\""));
        ASSERT_TRUE(defaults.edit("config/displays.xml", "\"TGC Digital Gain Range in dB\" type=\"integer\" value=\"20\"",
                                  "\"TGC Digital Gain Range in dB\" type=\"integer\" value=\"0\""));
    }
    ASSERT_EQ(defaults.startSdk(), 1);
    const std::string board = "sound " + std::to_string(GetParam()) + "\nspeckle 1 2 300\npoint 0 20000 6000\n";
    const lumbo_image::Check check = imageB(phantomOf(board), 1, 40);
    EXPECT_FALSE(check.passed) << check.text << "\n" << check.workings;
    EXPECT_EQ(check.text, "points: the picture drawn black all over, where the board lays speckle about its 1 point target")
        << check.workings;
}

// Cysts of 3 and 2 mm radius on the linear and convex probes, a point at
// the smaller one's centre: each drawn dark where the board puts it (the
// point's arc left out), at every speed of sound. The same picture held
// to a board with a cyst moved 2 mm, or with one more where the picture
// draws speckle, or without one it draws, fails, naming it; a cyst
// narrower than the beam is not checked, and says so, as is one whose
// speckle about it the board lays too sparsely for its middle to show
// darker; a board of cysts alone is checked, not passed over for want of
// points.
TEST_P(PointsInSkirtsAndCystsTest, CystsAreDrawnDarkWhereTheBoardPutsThem)
{
    const std::string sound = "sound " + std::to_string(GetParam()) + "\nspeckle 1 2 300\n";
    const std::string text = sound + "cyst 0 30000 3000\ncyst 6000 50000 2000\npoint 6000 50000 6000\n";
    for (const int probe : {1, 2}) {
        SCOPED_TRACE(probe);
        const std::vector<lumbo_image::Check> checks = imageBChecks(phantomOf(text), probe, 60);
        ASSERT_EQ(checks.size(), 2u);
        EXPECT_TRUE(checks[1].passed && checks[1].applied) << checks[1].text << "\n" << checks[1].workings;
        EXPECT_EQ(checks[1].text, "cysts: 2 of 2 dark") << checks[1].workings;

        std::string moved = text;
        moved.replace(moved.find("cyst 0 30000"), 12, "cyst 2000 30000");
        const lumbo_image::Check aside = lumbo_image::checkCysts(0, phantomOf(moved));
        EXPECT_FALSE(aside.passed) << aside.text << "\n" << aside.workings;
        EXPECT_NE(aside.text.find("cysts: 1 of 2 dark; at 2.0, 30.0 its middle "), std::string::npos) << aside.text;
        const lumbo_image::Check added = lumbo_image::checkCysts(0, phantomOf(text + "cyst -6000 40000 3000\n"));
        EXPECT_FALSE(added.passed) << added.text << "\n" << added.workings;
        EXPECT_NE(added.text.find("at -6.0, 40.0 its middle "), std::string::npos) << added.text;
        // Taken away: the picture draws a cyst where the board lays speckle.
        std::string taken = text;
        taken.erase(taken.find("cyst 0 30000 3000\n"), 18);
        const lumbo_image::Check away = lumbo_image::checkCysts(0, phantomOf(taken));
        EXPECT_FALSE(away.passed) << away.text << "\n" << away.workings;
        const std::regex drawnAlone(R"(; a cyst's middle drawn at -?0\.\d, (29|30|31)\.\d where the board)");
        EXPECT_TRUE(std::regex_search(away.text, drawnAlone)) << away.text;
    }
    const std::vector<lumbo_image::Check> small = imageBChecks(phantomOf(sound + "cyst 0 30000 1000\n"), 1, 40);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0].text.rfind("points: not checked: none of the board's 0 point targets", 0), 0u) << small[0].text;
    EXPECT_FALSE(small[1].applied) << small[1].text;
    EXPECT_NE(small[1].text.find("its radius 1.00 mm is under the beam's width there ("), std::string::npos)
        << small[1].text;
    // Speckle as sparse as a scatterer in 20 mm² leaves the speckle about a
    // cyst as dark as its middle: the forecast says so, and it is not
    // checked.
    const std::string sparse = "sound " + std::to_string(GetParam()) + "\nspeckle 1 0.05 300\ncyst 0 30000 3000\n";
    const std::vector<lumbo_image::Check> unlit = imageBChecks(phantomOf(sparse), 1, 40);
    ASSERT_EQ(unlit.size(), 2u);
    EXPECT_FALSE(unlit[1].applied) << unlit[1].text << "\n" << unlit[1].workings;
    EXPECT_NE(unlit[1].text.find("the board's scatterers about it, through the "), std::string::npos)
        << unlit[1].text;
}

// B spreads its greys over the dynamic range displays.xml gives it: a cyst
// drawn with 60 dB over the greys reads as many dB under the speckle about
// it as with the shipped 70, not 70/60 as many.
TEST_P(PointsInSkirtsAndCystsTest, ACystsDarknessIsReadOnBsOwnGreyScale)
{
    const std::string text = "sound " + std::to_string(GetParam()) + "\nspeckle 1 2 300\ncyst 0 30000 3000\n";
    const auto darkness = [&] {
        const std::vector<lumbo_image::Check> checks = imageBChecks(phantomOf(text), 1, 40);
        std::smatch read;
        const bool found = checks.size() == 2 &&
                           std::regex_search(checks[1].workings, read, std::regex(R"((\d+\.\d) dB under it\n)"));
        EXPECT_TRUE(found) << checks.back().workings;
        return found ? std::stod(read[1]) : 0.0;
    };
    const double shipped = darkness();
    lumboShutdown();
    // The compound display's range comes first in the file, then B's.
    for (int display = 0; display < 2; ++display)
        ASSERT_TRUE(defaults.edit("config/displays.xml", "\"DynRange 1\" type=\"integer\" value=\"70\"",
                                  "\"DynRange 1\" type=\"integer\" value=\"60\""));
    ASSERT_EQ(defaults.startSdk(), 1);
    EXPECT_NEAR(darkness(), shipped, 1.0);
}

// On the small linear probe, a cyst with a faint point at its centre: the
// point's arc cuts its middle's side quarters to their corners, which hold
// only the middle's edge, and it is read dark by its middle above and
// below the point. A cyst beside a vessel, held to the board without it,
// fails, the spot it draws named.
TEST_P(PointsInSkirtsAndCystsTest, CystsWithAPointOrBesideAVesselOnTheSmallProbe)
{
    const std::string sound = "sound " + std::to_string(GetParam()) + "\n";
    const std::string pointed = sound + "speckle 39062 2 300\npoint 500 16200 847\ncyst 500 16200 1500\n";
    const std::vector<lumbo_image::Check> checks = imageBChecks(phantomOf(pointed), 3, 23);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].text, "cysts: 1 of 1 dark") << checks[1].workings;

    const std::string vessel = sound + "speckle 80007 2 300\nvessel -4964 20655 11364 42145 690 153000\n";
    ASSERT_EQ(imageBChecks(phantomOf(vessel + "cyst 1500 25100 1740\n"), 3, 40).size(), 2u);
    const lumbo_image::Check unknown = lumbo_image::checkCysts(0, phantomOf(vessel));
    EXPECT_FALSE(unknown.passed) << unknown.text << "\n" << unknown.workings;
    const std::regex drawn(R"(; a cyst's middle drawn at [0-3]\.\d, 2[3-7]\.\d where the board puts none)");
    EXPECT_TRUE(std::regex_search(unknown.text, drawn)) << unknown.text;
}

// The convex probe draws a dark fringe on one side of a bright point's
// echo, 25 mm down: no cyst's middle, as the point's other side shows.
TEST_P(PointsInSkirtsAndCystsTest, ABrightPointsFringeIsNoCyst)
{
    const std::string text = "sound " + std::to_string(GetParam()) + "\nspeckle 13758 2 300\npoint 7400 25700 9639\n";
    for (const lumbo_image::Check& check : imageBChecks(phantomOf(text), 2, 34))
        EXPECT_TRUE(check.passed) << check.text << "\n" << check.workings;
}

// The convex probe, focused 20 mm down, spreads its echo 40 mm down over a
// skirt millimetres wide: the receive side lobes under a transmit beam as
// wide as its aperture's shadow there, and no grating lobe, where each
// element hears nothing. A small cyst 44 mm down, which right pictures draw
// 1-2 dB dark, is forecast through that skirt and not checked, its line
// saying why (the main lobe alone forecasts it over 13 dB dark); the same
// cyst near the focus is read, and so is one whose middle a point at its
// centre cuts through its side quarters, by the quarters above and below,
// which keep their axis. A cyst 8 mm down, whose middle reaches up to where
// the receive aperture opens four elements, is not checked: so short a row
// lights it past the forecast.
TEST_P(PointsInSkirtsAndCystsTest, CystsAreForecastThroughTheBeamsSkirt)
{
    ASSERT_EQ(lumboActivateProbeConnector(1), 1);
    ASSERT_EQ(lumboSelectProbe(2), 1);
    const lumbo_image::BeamWidth beam = lumbo_image::BeamWidth::current();
    const lumbo_image::ProbeGeometry probe = lumbo_image::ProbeGeometry::current();
    ASSERT_TRUE(beam.valid());
    const lumbo_image::BeamProfile nearFocus(beam, 20000, probe.lineSpacing(20000));
    const lumbo_image::BeamProfile below(beam, 40000, probe.lineSpacing(40000));
    EXPECT_GT(below.shareBeyond(1000), 0.05);
    EXPECT_GT(below.shareBeyond(1000), 3 * nearFocus.shareBeyond(1000));
    const double gratingLobe = 2 * beam.halfLength() * 40000 / probe.pitch();
    EXPECT_LT(beam.twoWay(40000, gratingLobe), 1e-4);
    EXPECT_LT(below.reach(), gratingLobe / 2);

    const lumbo_image::ImagedField field{probe, 0, double(probe.elements() - 1), 90000, {}};
    const std::string sound = "sound " + std::to_string(GetParam()) + "\n";
    const struct {
        const char* board;
        bool readable;
        const char* unread; // what the line says where it is not
    } cases[] = {
        {"speckle 77311 2 300\ncyst 10100 44000 1830\n", false,
         "of its echo drawn more than that width aside), leave its middle "},
        {"speckle 77311 2 300\ncyst 10100 25000 1830\n", true, ""},
        {"speckle 10110 2 300\npoint -12700 14000 1856\ncyst -12700 14000 1640\n", true, ""},
        {"speckle 81165 2 300\npoint -7600 7700 1293\ncyst -7600 7700 1680\n", false,
         "where the receive aperture opens 4 elements, under 8: a beam of so few throws the echo of the speckle "
         "past its wall further in than forecast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        const auto board = phantomOf(sound + c.board);
        const std::vector<lumbo_image::CystForecast> forecasts = lumbo_image::forecastCysts(board, field, beam);
        ASSERT_EQ(forecasts.size(), 1u);
        const lumbo_image::CystForecast& forecast = forecasts[0];
        EXPECT_EQ(forecast.readable, c.readable) << forecast.forecastDarker << ": " << forecast.unread;
        lumbo_image::CystForecast mainLobe = forecast;
        mainLobe.profile = {};
        const double alone = lumbo_image::forecastDarkness(board, lumbo_image::ScattererForecast(board, beam, probe),
                                                           mainLobe);
        EXPECT_NE(forecast.unread.find(c.unread), std::string::npos) << forecast.unread;
        if (&c == &cases[0]) {
            EXPECT_GT(alone, lumbo_image::kCystForecastDb + 3);
            EXPECT_LT(forecast.forecastDarker, alone - 5);
        }
    }
    const auto pointed = phantomOf(sound + cases[2].board);
    const lumbo_image::CystForecast centred = lumbo_image::forecastCysts(pointed, field, beam).front();
    // A spot searched for where the board puts no cyst reads every quarter,
    // the point's arc through it or not.
    const lumbo_image::CystForecast spot = lumbo_image::spotAt(field, beam, centred.cyst.x, centred.cyst.z);
    for (int quarter = 0; quarter < 4; ++quarter) {
        EXPECT_EQ(centred.keepsAxis(pointed, quarter), quarter >= 2) << quarter;
        EXPECT_TRUE(spot.keepsAxis(pointed, quarter)) << quarter;
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, PointsInSkirtsAndCystsTest, ::testing::Values(1540, 1600));

// 68 mm down the convex probe its lines lie 1 mm apart, and at 1440 m/s a
// lone point there lies a little aside of the middle between two: the
// display draws its top at the nearer line, 0.41 mm off, and it is held
// to its place that far off for the lines' spacing.
class LineSpacingTest : public PointsInSkirtsAndCystsTest {};

TEST_P(LineSpacingTest, APointBetweenLinesFarApartIsAllowedTheirSpacing)
{
    const lumbo_image::Check check =
        imageB(phantomOf("sound " + std::to_string(GetParam()) + "\npoint -5900 68100 6644\n"), 2, 80);
    EXPECT_TRUE(check.passed) << check.text << "\n" << check.workings;
    const std::regex held(R"(at -5\.9, 68\.1: top \d+, 0\.[34]\d mm off \(at most 0\.5\d: 0\.25, 0\.00 of crowding, )"
                          R"(0\.00 of speckle and skirt pull, 0\.3\d of the lines' spacing\))");
    EXPECT_TRUE(std::regex_search(check.workings, held)) << check.workings;
}

INSTANTIATE_TEST_SUITE_P(Slow, LineSpacingTest, ::testing::Values(1440));

} // namespace
