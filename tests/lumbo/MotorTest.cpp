#include "TestProbes.h"

#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoard.h"

#include <gtest/gtest.h>

#include <chrono>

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
    ASSERT_GE(moves.size(), 120u);
    for (auto it = moves.end() - 120; it != moves.end(); ++it)
        EXPECT_EQ(std::abs(*it), 1);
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
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
