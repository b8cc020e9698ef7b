/*
 * Drives the probe motor through the SDK and compares the angle each call returns with the step
 * commands the simulated board recorded. Recorded moves and angles have opposite signs: direction
 * 1 records positive steps and returns a negative angle. The record is cleared before a move whose
 * commands are checked.
 */
#include "TestProbes.h"

#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using MotorTest = lumbo_test::StartedOnTestProbes;

TEST_F(MotorTest, AnglesFollowTheProbesFieldOfViewAndSteps)
{
    ASSERT_EQ(lumboSelectProbe(9), 1);
    EXPECT_DOUBLE_EQ(lumboStepMotor(1, 10), -2.5);
    EXPECT_DOUBLE_EQ(lumboStepMotor(0, 4), 1.0);

    defaults.board->motor().clearMoves();
    EXPECT_DOUBLE_EQ(lumboGoToPosition(0.0), 0.0);
    const auto& moves = defaults.board->motor().moves();
    // Home is at 30 degrees, so reaching 0 takes 30 / 0.25 = 120 steps, each sent singly. The size
    // check also keeps end() - 120 inside the record.
    ASSERT_GE(moves.size(), 120u);
    for (auto it = moves.end() - 120; it != moves.end(); ++it)
        EXPECT_EQ(std::abs(*it), 1);
}

// The step count has six bits of the motor command byte: a longer move is
// split, never ORed into the direction and flag bits.
TEST_F(MotorTest, LongMovesGoOutAsCommandsOfAtMost63Steps)
{
    ASSERT_EQ(lumboSelectProbe(9), 1);
    const struct {
        int direction, steps;
        std::vector<int> moves;
    } cases[] = {
        {1, 63, {63}},
        {1, 64, {63, 1}},
        {0, 200, {-63, -63, -63, -11}},
        {1, 0, {}},
        {0, -5, {}},
    };
    for (const auto& c : cases) {
        defaults.board->motor().clearMoves();
        const double angle = lumboStepMotor(c.direction, c.steps);
        EXPECT_EQ(defaults.board->motor().moves(), c.moves) << c.direction << " " << c.steps;
        // A negative count moves nothing, so -5 expects 0 degrees; 200 steps expect 50, however
        // they are split.
        const double degrees = std::max(c.steps, 0) * 0.25;
        EXPECT_DOUBLE_EQ(angle, c.direction ? -degrees : degrees) << c.steps;
    }
}

TEST_F(MotorTest, NoMotorOrAStuckOneEndsAtOnce)
{
    ASSERT_EQ(lumboSelectProbe(1), 1);
    EXPECT_EQ(lumboStepMotor(1, 10), 0.0) << "no motor: no division by zero steps";
    EXPECT_EQ(lumboGoToPosition(10.0), 0.0);

    ASSERT_EQ(lumboSelectProbe(9), 1);
    defaults.board->motor().setStuck(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lumboStepMotor(0, 10), 0.0);
    EXPECT_DOUBLE_EQ(lumboGoToPosition(0.0), 30.0) << "stopped at home, not at the target";
    // The limit covers both calls on the stuck motor together.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
