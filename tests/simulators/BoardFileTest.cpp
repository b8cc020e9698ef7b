#include "simulators/PciSimulatedBoardFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using simulators::PciSimulatedBoardConfig;
using simulators::PciSimulatedBoardFile;

TEST(BoardFileTest, StatementsSetTheBoardAndThePhantom)
{
    PciSimulatedBoardFile file(PciSimulatedBoardConfig{.autoRun = true, .probeCodes = {1, 2, 31}});
    std::string error;
    ASSERT_TRUE(file.parse("generation 4 # the newest\n"
                           "pci 4\n"
                           "module 6\n"
                           "firmware 2 17\n"
                           "autorun 0\n"
                           "connector 1 3\n"           // the fixture's phased probe: its row comes along
                           "connector 2 9 192 200 40000\n"
                           "point 0 20000 500\n",
                           error))
        << error;
    const PciSimulatedBoardConfig& c = file.config();
    EXPECT_EQ(c.generation, 4);
    EXPECT_EQ(c.pciVersion, 4);
    EXPECT_EQ(c.moduleVersion, 6);
    EXPECT_EQ(c.rxFirmwareId, 2u);
    EXPECT_EQ(c.rxConfiguration, 17u);
    EXPECT_FALSE(c.autoRun);
    EXPECT_EQ(c.probeCodes, (std::array<int32_t, 3>{1, 3, 9}));
    EXPECT_EQ(c.geometries[0].elements, 128); // untouched
    EXPECT_EQ(c.geometries[1].elements, 64);
    EXPECT_DOUBLE_EQ(c.geometries[1].pitch, 250);
    EXPECT_EQ(c.geometries[2].elements, 192);
    EXPECT_DOUBLE_EQ(c.geometries[2].radius, 40000);
    ASSERT_EQ(file.phantom().points().size(), 1u);
    EXPECT_DOUBLE_EQ(file.phantom().points()[0].z, 20000);

    // A board alone keeps the phantom it had.
    ASSERT_TRUE(file.parse("generation 2\n", error)) << error;
    EXPECT_EQ(file.config().generation, 2);
    EXPECT_EQ(file.phantom().points().size(), 1u);
}

// A point is taken where it lies in the medium below the face of one of
// the board's element rows: just under a convex face's end, which lies
// above the face's centre, too; never above every face or behind a convex
// one's arc.
TEST(BoardFileTest, APointIsTakenAnywhereBelowAFace)
{
    const std::string convex = "connector 0 2\nconnector 1 2\nconnector 2 2\n";
    const std::string flat = "connector 0 1\nconnector 1 3\nconnector 2 3\n";
    struct Case {
        std::string board;
        const char* point;
        bool taken;
    };
    const Case cases[] = {
        {convex, "-29509 -2085 6000", true},  // 5 mm under the face at 27°
        {convex, "29509 -2085 6000", true},
        {convex, "-45000 -5000 6000", true},  // beside the face's end
        {convex, "-20179 -4558 6000", false}, // 1 mm behind the face at 20°
        {convex, "0 -1 6000", false},         // above the face's centre
        {convex, "-45000 -9000 6000", false}, // above the face's ends
        {flat, "-29509 -2085 6000", false},
        {flat, "-29509 0 6000", true},
        {flat + "connector 2 2\n", "-29509 -2085 6000", true}, // one convex row is enough
    };
    for (const Case& c : cases) {
        PciSimulatedBoardFile file(PciSimulatedBoardConfig{});
        std::string error;
        const std::string text = c.board + "point " + c.point + "\n";
        EXPECT_EQ(file.parse(text, error, "board.txt"), c.taken) << text << error;
        if (!c.taken)
            EXPECT_NE(error.find("\"point\" takes 3 valid numbers, the point in the medium below a probe's face"),
                      std::string::npos)
                << text << error;
        else
            EXPECT_EQ(file.phantom().points().size(), 1u) << text;
    }
}

TEST(BoardFileTest, MalformedLineIsNamedAndChangesNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"generation 5\n", "line 1"},
        {"generation 3.5\n", "line 1"},
        {"generation\n", "line 1"},
        {"\nmodule 4 4\n", "line 2"},
        {"firmware 16 0\n", "line 1"},
        {"autorun 2\n", "line 1"},
        {"pci three\n", "line 1"},
        {"generation 4\nconnector 3 1\n", "line 2"},
        {"connector 0 32\n", "line 1"},
        {"connector 0 1 128 300\n", "line 1"},
        {"connector 0 1 0 300 0\n", "line 1"},
        {"connector 0 1 128 -300 0\n", "line 1"},
        {"generation 4\n# fine so far\npoint 0 1\n", "line 3"}, // the phantom's own check
        {"probe 1\n", "line 1"},
    };
    PciSimulatedBoardFile file(PciSimulatedBoardConfig{});
    std::string error;
    ASSERT_TRUE(file.parse("point 0 20000 500\n", error));
    for (const auto& [text, line] : cases) {
        error.clear();
        EXPECT_FALSE(file.parse(text, error, "board.txt")) << text;
        EXPECT_NE(error.find(std::string("board.txt ") + line), std::string::npos) << text << " -> " << error;
        EXPECT_EQ(file.config().generation, 3) << text;
        EXPECT_EQ(file.config().probeCodes[0], 31) << text;
        EXPECT_EQ(file.phantom().points().size(), 1u) << text;
    }
}

} // namespace
