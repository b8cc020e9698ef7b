#include "platform/ScratchFolder.h"
#include "simulators/PciSimulatedKit.h"
#include "simulators/PciSimulatedPhantom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using simulators::PciSimulatedPhantom;

constexpr const char* kSmall = "sound 1500\n"
                               "speckle 7 0.5 100 # sparse\n"
                               "point 1000 20000 500\n"
                               "cyst 0 30000 3000\n";

bool sameBytes(const std::vector<PciSimulatedPhantom::Point>& a, const std::vector<PciSimulatedPhantom::Point>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

TEST(PhantomFileTest, MalformedTextIsRefusedNamingItsLineAndChangesNothing)
{
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"sound 1540\nbubble 1 2 3\n", "line 2"},
        {"# header\n\npoint 1 2\n", "line 3"},
        {"point 1 2 3 4\n", "line 1"},
        {"point 0 0 1\ncyst 0 1000 0\n", "line 2"},
        {"sound -5\n", "line 1"},
        {"point 0 0 1\n\n\nspeckle 1 200 3\n", "line 4"},
        {"point x 2 3\n", "line 1"},
        // A vessel's line names the one rule it breaks.
        {"vessel 0 0 0 0 100 5\n", "line 1: \"vessel\" takes two different ends: \"vessel"},
        {"vessel 1 2 3 4 5\n",
         "line 1: \"vessel\" takes 6 or 8 valid numbers: x1 z1 x2 z2 radius peak-speed [period pulsatility]"},
        {"vessel 1 2 3 4 5 6 7\n", "line 1: \"vessel\" takes 6 or 8 valid numbers:"},
        {"vessel 1 2 3 4 5 6 x\n", "line 1: \"vessel\" takes 6 or 8 valid numbers:"},
        {"vessel 1 2 3 4 0 6\n", "line 1: \"vessel\" takes a radius above 0: \"vessel"},
        {"vessel 1 2 3 4 5 6 100 1.5\n", "line 1: \"vessel\" takes a pulsatility of 0 to 1: \"vessel"},
        // Flowing the other way under the name of this way.
        {"vessel 0 50000 -10000 40000 3000 -600000 800 1.0\n",
         "line 1: \"vessel\" takes a peak speed of 0 or more (swap the ends for flow the other way): \"vessel"},
        {"vessel 1 2 3 4 5 6 0 0.5\n", "line 1: \"vessel\" takes a period above 0: \"vessel"},
        {"sound 1540\nwall 5 1 30000 100 10 100\n", "line 2"}, // ends swapped
        {"wall 1 5 30000 100 10 -1\n", "line 1"},
        {"wall 1 5 30000 100 10\n", "line 1"},
        {"inclusion 0 0 0 2\n", "line 1"},
        {"inclusion 0 0 10 0\n", "line 1"},
        {"compress 0.2\n", "line 1"},
        {"compress -0.01\n", "line 1"},
        {"compress 0.01 2\n", "line 1"},
        {"sound 999\n", "line 1: \"sound\" takes 1 valid number, a sound speed of 1000 to 2500 m/s"},
        {"sound 2500.5\n", "line 1"},
        {"sound nan\n", "line 1"},
        {"point 0 1e999 1\n", "line 1"},
        {"point 0 -1 5\n", "line 1: \"point\" takes"},              // above the face
        {"wall 1 5 -30000 100 10 100\n", "line 1"},
        {"point 0 0 1\n\x01\x02\xff\n", "line 2: not text: \"\\x01\\x02\\xFF\""},
        {"po\x7fnt 0 0 1\n", "line 1: not text: \"po\\x7Fnt 0 0 1\""},
        {"\xc3\xa9 1\n", "line 1: unknown statement \"\\xC3\\xA9\""},
    };
    PciSimulatedPhantom phantom;
    std::string error;
    ASSERT_TRUE(phantom.parse(kSmall, error)) << error;
    const auto before = phantom.scatterers();
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(phantom.parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " -> " << error;
        EXPECT_DOUBLE_EQ(phantom.sound(), 1500) << c.text;
        EXPECT_EQ(phantom.seed(), 7u) << c.text;
        EXPECT_EQ(phantom.cysts().size(), 1u) << c.text;
        EXPECT_TRUE(sameBytes(phantom.scatterers(), before)) << c.text;
    }
}

TEST(PhantomFileTest, BoardKeepsItsPhantomWhenAFileIsRefused)
{
    ScratchFolder scratch;
    simulators::PciSimulatedKit kit;
    auto board = kit.plug();
    EXPECT_EQ(board->phantom().points().size(), PciSimulatedPhantom().points().size()); // the built-in one

    std::string error;
    ASSERT_TRUE(board->loadPhantom(scratch.store("good.txt", kSmall), error)) << error;
    ASSERT_EQ(board->phantom().points().size(), 1u);

    EXPECT_FALSE(board->loadPhantom(scratch.store("bad.txt", "sound 1540\npoint 0 0\n"), error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(board->loadPhantom(scratch.path() / "missing.txt", error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;

    const PciSimulatedPhantom kept = board->phantom();
    ASSERT_EQ(kept.points().size(), 1u);
    EXPECT_DOUBLE_EQ(kept.points()[0].x, 1000);
    EXPECT_DOUBLE_EQ(kept.sound(), 1500);
}

TEST(PhantomFileTest, SameSeedGivesTheSameScatterers)
{
    PciSimulatedPhantom a, b, other;
    std::string error;
    ASSERT_TRUE(a.parse(kSmall, error));
    ASSERT_TRUE(b.parse(std::string("# same, written apart\n") + kSmall, error));
    ASSERT_TRUE(other.parse("speckle 8 0.5 100\npoint 1000 20000 500\ncyst 0 30000 3000\n", error));
    EXPECT_GT(a.scatterers().size(), 1000u);
    EXPECT_TRUE(sameBytes(a.scatterers(), b.scatterers()));
    EXPECT_FALSE(sameBytes(a.scatterers(), other.scatterers()));
    EXPECT_TRUE(sameBytes(PciSimulatedPhantom().scatterers(), PciSimulatedPhantom().scatterers()));

    // No speckle scatterer is left inside the cyst.
    for (const auto& p : a.scatterers())
        EXPECT_GE((p.x) * (p.x) + (p.z - 30000) * (p.z - 30000), 3000.0 * 3000.0 - 1e-6);
}

// The speckle fills the convex probe's fan down to 120 mm (its edge at
// about ±87 mm, 98 mm down) at the density asked, as evenly in the core the
// field grew from as around it.
TEST(PhantomFileTest, SpeckleFillsTheWholeFanEvenly)
{
    PciSimulatedPhantom phantom;
    std::string error;
    ASSERT_TRUE(phantom.parse("speckle 3 2 100\n", error)) << error;
    // Squares of 10 mm: 200 scatterers each at 2 per mm².
    const auto countIn = [&](double x, double z) {
        return std::count_if(phantom.scatterers().begin(), phantom.scatterers().end(), [&](const auto& p) {
            return std::abs(p.x - x) < 5000 && std::abs(p.z - z) < 5000;
        });
    };
    for (const auto& [x, z] : {std::pair{0.0, 50000.0}, std::pair{-35000.0, 95000.0}, std::pair{0.0, 115000.0},
                               std::pair{-86000.0, 97000.0}, std::pair{86000.0, 97000.0}, std::pair{60000.0, 10000.0}})
        EXPECT_NEAR(countIn(x, z), 200, 45) << "at " << x << ", " << z;
    // Across the core's edge: as many just inside as just outside.
    EXPECT_NEAR(countIn(35000, 50000), countIn(45000, 50000), 60);
    EXPECT_NEAR(countIn(0, 95000), countIn(0, 105000), 60);
}

// Many cysts over a dense speckle: each scatterer is tested against the cysts
// near it only, and the phantom is the one a test against every cyst gives.
TEST(PhantomFileTest, ManyCystsBuildTheSamePhantom)
{
    const auto cystsText = [](int count, double radius) {
        std::string text;
        std::mt19937 random(98);
        std::uniform_real_distribution<double> x(-45000, 45000), z(-5000, 105000);
        for (int k = 0; k < count; ++k)
            text += "cyst " + std::to_string(x(random)) + " " + std::to_string(z(random)) + " " +
                    std::to_string(radius * (1 + k % 7)) + "\n";
        // One on the corner of a cell.
        return text + "cyst 0 0 312.5\n";
    };
    // The speckle the same seed draws without cysts, then left out of every
    // cyst by a test against each.
    const auto everyCyst = [](const PciSimulatedPhantom& phantom, double density) {
        PciSimulatedPhantom plain;
        std::string error;
        EXPECT_TRUE(plain.parse("speckle " + std::to_string(phantom.seed()) + " " + std::to_string(density) + " 100\n",
                                error))
            << error;
        std::vector<PciSimulatedPhantom::Point> kept;
        for (const auto& p : plain.scatterers()) {
            bool inside = false;
            for (const auto& cyst : phantom.cysts())
                inside = inside || (p.x - cyst.x) * (p.x - cyst.x) + (p.z - cyst.z) * (p.z - cyst.z) < cyst.radius * cyst.radius;
            if (!inside)
                kept.push_back(p);
        }
        return kept;
    };
    std::string error;
    for (const int count : {0, 1, 30, 360}) {
        PciSimulatedPhantom phantom;
        ASSERT_TRUE(phantom.parse("speckle 5 2 100\n" + cystsText(count, 400), error)) << error;
        EXPECT_TRUE(sameBytes(phantom.scatterers(), everyCyst(phantom, 2))) << count << " cysts";
        EXPECT_GT(phantom.scatterers().size(), 5000u);
    }
    // A cyst over the whole field leaves no speckle.
    PciSimulatedPhantom covered;
    ASSERT_TRUE(covered.parse("speckle 5 2 100\n" + cystsText(30, 400) + "cyst 0 50000 1e9\n", error));
    EXPECT_TRUE(covered.scatterers().empty());

    // How little the cysts add to drawing the densest speckle is measured in
    // bench/simulators/PhantomBuildBench.cpp.
}

// Statements that move things read in their units (periods in ms), and
// leave the still scatterers as the same file without them has them; a
// vessel takes the speckle inside it for its blood and leaves the rest in
// order.
TEST(PhantomFileTest, MovingStatementsLeaveTheStillScatterersAsBefore)
{
    PciSimulatedPhantom before, moving, flowing;
    std::string error;
    ASSERT_TRUE(before.parse(kSmall, error)) << error;
    EXPECT_TRUE(before.still());
    ASSERT_TRUE(moving.parse(std::string(kSmall) + "wall -5000 5000 40000 800 1000 500\n"
                                                   "inclusion 0 20000 4000 3\n"
                                                   "compress 0.01\n",
                             error))
        << error;
    EXPECT_TRUE(sameBytes(moving.scatterers(), before.scatterers()));
    EXPECT_FALSE(moving.still());
    const auto& motion = moving.motion();
    ASSERT_EQ(motion.walls().size(), 1u);
    EXPECT_DOUBLE_EQ(motion.walls()[0].period, 0.5);
    EXPECT_DOUBLE_EQ(motion.walls()[0].displacement, 1000);
    ASSERT_EQ(motion.inclusions().size(), 1u);
    EXPECT_DOUBLE_EQ(motion.inclusions()[0].ratio, 3);
    EXPECT_DOUBLE_EQ(motion.strainPerFrame(), 0.01);

    // A vessel 4 mm wide along x from -10 to 10 mm at 40 mm, pulsing once a second.
    ASSERT_TRUE(flowing.parse(std::string(kSmall) + "vessel -10000 40000 10000 40000 2000 250000 1000 0.5\n", error))
        << error;
    ASSERT_EQ(flowing.motion().vessels().size(), 1u);
    EXPECT_DOUBLE_EQ(flowing.motion().vessels()[0].period, 1.0);
    EXPECT_DOUBLE_EQ(flowing.motion().vessels()[0].pulsatility, 0.5);
    std::vector<PciSimulatedPhantom::Point> outside;
    for (const auto& p : before.scatterers())
        if (std::abs(p.x) > 10000 || std::abs(p.z - 40000) >= 2000)
            outside.push_back(p);
    EXPECT_LT(outside.size(), before.scatterers().size());
    EXPECT_TRUE(sameBytes(flowing.scatterers(), outside));
    // Blood twice as dense as the speckle: 80 mm² at 1 per mm².
    EXPECT_EQ(flowing.motion().bloodCount(), 80u);
    EXPECT_FALSE(flowing.still());
}

TEST(PhantomFileTest, BuiltInPhantomHasItsVesselAndWall)
{
    const PciSimulatedPhantom builtIn;
    EXPECT_EQ(builtIn.points().size(), 10u);
    EXPECT_EQ(builtIn.cysts().size(), 2u);
    const auto& vessels = builtIn.motion().vessels();
    ASSERT_EQ(vessels.size(), 1u);
    const auto& v = vessels[0];
    EXPECT_DOUBLE_EQ(2 * v.radius, 6000);
    EXPECT_DOUBLE_EQ((v.z1 + v.z2) / 2, 25000);
    EXPECT_DOUBLE_EQ(std::abs(v.z2 - v.z1), std::abs(v.x2 - v.x1)); // 45° to the face
    EXPECT_DOUBLE_EQ(v.peak, 400000);
    const auto& walls = builtIn.motion().walls();
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_DOUBLE_EQ(walls[0].z, 50000);
    EXPECT_DOUBLE_EQ(walls[0].displacement, 1000);
    EXPECT_DOUBLE_EQ(walls[0].period, 1.0);
    // The targets lie clear of the vessel.
    for (const auto& p : builtIn.points())
        EXPECT_FALSE(builtIn.motion().inVessel(p.x, p.z)) << p.x << ", " << p.z;
}

} // namespace
