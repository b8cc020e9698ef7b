#include "platform/ScratchFolder.h"
#include "simulators/PciSimulatedKit.h"
#include "simulators/PciSimulatedPhantom.h"

#include <gtest/gtest.h>

#include <cstring>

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

} // namespace
