#include "TestProbes.h"

#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoard.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class MotorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lumbo_test::writeTestProbes(defaults);
        ASSERT_EQ(lumboInit(0, defaults.firmware().c_str(), defaults.settings().c_str(), "", "", 3, 3, 0, 0, 64), 1);
    }
    void TearDown() override { lumboShutdown(); }

    lumbo_test::ShippedDefaults defaults;
};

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
