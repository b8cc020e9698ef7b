/*
 * Checks the steering angle of each frame in a compounding cycle, and the doubling that raises a
 * side frame's line density to at least the main one. One helper builds a cycle and another reads
 * its angles back in frame order.
 */
#include "imgchain/CompoundAngles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

prmsScanConvertBxIq cycle(int mainAngles, int sideFrames, bool steerSide = false)
{
    prmsScanConvertBxIq g;
    // The total includes the side frames, which come last: cycle(3, 2) has five frames, with side
    // frames at indices 3 and 4.
    g.m_numAngles = mainAngles + sideFrames;
    g.m_numSideFrames = sideFrames;
    // Each magnitude serves both signs and the centre needs none, so four entries cover up to nine
    // main angles.
    g.m_angles = {5000, 10000, 15000, 20000};
    g.m_newAngles = {25000, 30000, 35000};
    g.m_steerSide = steerSide ? 1 : 0;
    return g;
}

std::vector<int> angles(const prmsScanConvertBxIq& g)
{
    std::vector<int> out;
    for (int i = 0; i < g.m_numAngles; ++i)
        out.push_back(compound::GetBXAngle(g, i));
    return out;
}

TEST(CompoundAngles, MainAnglesSteerSymmetricallyAroundTheCentre)
{
    EXPECT_EQ(angles(cycle(5, 0)), (std::vector<int>{-10000, -5000, 0, 5000, 10000}));
    EXPECT_EQ(angles(cycle(7, 0)), (std::vector<int>{-15000, -10000, -5000, 0, 5000, 10000, 15000}));
    const auto nine = angles(cycle(9, 0));
    EXPECT_EQ(nine.front(), -20000);
    EXPECT_EQ(nine.back(), 20000);
    EXPECT_EQ(angles(cycle(1, 0)), (std::vector<int>{0}));
}

TEST(CompoundAngles, SideFramesTakeTheirOwnSteeringNegativeUnlessSteeredToTheSide)
{
    EXPECT_EQ(angles(cycle(3, 2)), (std::vector<int>{-5000, 0, 5000, -25000, -30000}));
    EXPECT_EQ(angles(cycle(3, 2, true)), (std::vector<int>{-5000, 0, 5000, 25000, 30000}));
    const auto g = cycle(3, 2);
    // Indices outside 0 to 4 give 0, the same value as the centre frame.
    EXPECT_EQ(compound::GetBXAngle(g, -1), 0);
    EXPECT_EQ(compound::GetBXAngle(g, 5), 0);
}

TEST(CompoundAngles, SideDensitiesDoubleUpToTheMainDensity)
{
    struct Case {
        int density, target, repetitions, upsampled;
    };
    // Doubling stops at the first value not below the target, so 30 goes 60, 120, 240, 480.
    const Case cases[] = {
        {256, 256, 0, 256},        // at the main density
        {200, 256, 1, 400},        // just below
        {64, 256, 2, 256},         // a quarter
        {30, 256, 4, 480},         // far below: more doublings than the interpolation gives
        {0, 256, 0, 0},            // none
        {-5, 256, 0, -5},          // invalid
        {1 << 30, 0x7fffffff, 0, 1 << 30}, // a doubling would overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compound::upsampleRepetitions(c.density, c.target), c.repetitions) << c.density;
        EXPECT_EQ(compound::upsampledLineDensity(c.density, c.target), c.upsampled) << c.density;
    }
}

} // namespace
