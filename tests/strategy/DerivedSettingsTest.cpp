#include "StrategyTestSupport.h"

#include "Strategy/DepthAdjustStrategy.h"
#include "Strategy/DopplerStrategy.h"
#include "Strategy/LineDensityStrategy.h"
#include "Strategy/MotorControlStrategy.h"
#include "Strategy/OAFocusStrategy.h"

#include "sysutil/KvzProbe.h"

using namespace strategy_test;

namespace {

TEST(DepthAdjust, ConvertsMillimetresForTheSpeedOfSound)
{
    struct Case {
        int depth;
        int velocity;
        int expected; // 0: nothing written
    };
    for (const Case c : {Case{50, 1540, 50000}, Case{50, 1600, 51948}, Case{0, 1540, 0}, Case{-3, 1540, 0}}) {
        SCOPED_TRACE(c.depth);
        StrategyFolders folders;
        folders.LoadVariables({{"in", "integer", std::to_string(c.depth)},
                               {"c", "integer", std::to_string(c.velocity)},
                               {"out", "integer", "0"}});
        folders.WriteTable(Table({Entry("Adjust Depth", "d", {{"Depth In", "in"}, {"SoundVelocity", "c"}, {"Depth Out", "out"}})}));
        BoundStrategy<DepthAdjustStrategy> bound(folders, 17);
        const std::set<std::string> written = bound.Run();
        EXPECT_EQ(folders.Int("out"), c.expected);
        EXPECT_EQ(written.empty(), c.expected == 0);
    }
}

TEST(OAFocus, KeepsTheFocusInsideTheImage)
{
    struct Case {
        int depth;
        int focus;
        int height;
        int newFocus;
        int newHeight;
    };
    for (const Case c : {Case{40000, 50000, 30000, 37000, 1000}, Case{5000, 50000, 30000, 3000, -1000},
                         Case{40000, 20000, 3000, 20000, 3000}}) {
        SCOPED_TRACE(c.depth);
        StrategyFolders folders;
        folders.LoadVariables({{"depth", "integer", std::to_string(c.depth)},
                               {"focus", "integer", std::to_string(c.focus)},
                               {"height", "integer", std::to_string(c.height)}});
        folders.WriteTable(Table({Entry("OA Focus Control", "oa",
                                        {{"Depth", "depth"}, {"OA Focus Depth", "focus"}, {"OA Focus Height", "height"}})}));
        BoundStrategy<OAFocusStrategy> bound(folders, 14);
        bound.Run();
        EXPECT_EQ(folders.Int("focus"), c.newFocus);
        EXPECT_EQ(folders.Int("height"), c.newHeight);
    }
}

class MotorControl : public ::testing::Test {
protected:
    void TearDown() override { VariableReader::m_probe = nullptr; }
    // Frames per volume after a full update; -1 when nothing was written.
    int Frames(int fov, int stepsPerFrame, const KvzProbe* probe)
    {
        StrategyFolders folders;
        folders.LoadVariables({{"fov", "integer", std::to_string(fov)},
                               {"spf", "integer", std::to_string(stepsPerFrame)},
                               {"frames", "integer", "-1"}});
        folders.WriteTable(Table({Entry("Motor Control", "m",
                                        {{"FOV", "fov"}, {"Steps Per Frame", "spf"}, {"Frames Per Volume", "frames"}})}));
        VariableReader::m_probe = probe;
        BoundStrategy<MotorControlStrategy> bound(folders, 9);
        bound.Run();
        return folders.Int("frames");
    }
};

TEST_F(MotorControl, CountsAnOddNumberOfFramesPerSweep)
{
    KvzProbe probe;
    probe.m_motorFOV = 60000;
    probe.m_motorSteps = 100;
    EXPECT_EQ(Frames(60000, 2, &probe), 101);
    EXPECT_EQ(Frames(60000, 3, &probe), 67);
    EXPECT_EQ(Frames(30000, 2, &probe), 51);
    EXPECT_EQ(Frames(60000, 2, nullptr), -1);
    // Frames are counted per step group: none below one step.
    EXPECT_EQ(Frames(60000, 0, &probe), -1);
    EXPECT_EQ(Frames(60000, -1, &probe), -1);
    probe.m_motorFOV = 0;
    EXPECT_EQ(Frames(60000, 2, &probe), 1);
}

TEST(DeclaringKinds, DopplerDeclaresItsVariablesAndLineDensityNone)
{
    std::vector<varAssignments> list;
    DopplerStrategy(StrategyType(1)).GetVariablesToAssign(list);
    ASSERT_EQ(list.size(), 15u);
    EXPECT_STREQ(list.front().name, "PW PRF");
    EXPECT_STREQ(list.back().name, "Color WF");
    for (const varAssignments& entry : list) {
        EXPECT_NE(entry.access, ACCESS_READ) << entry.name;
        EXPECT_NE(entry.access, ACCESS_WRITE) << entry.name;
    }
    LineDensityStrategy(StrategyType(0)).GetVariablesToAssign(list);
    EXPECT_TRUE(list.empty());
}

} // namespace
