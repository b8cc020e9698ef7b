#include "RaxaRig.h"

#include "simulators/PciSimulatedMotor.h"
#include "simulators/PciSimulatedTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <vector>

namespace {

// The motor probe (60 degrees over 100 steps each way, 400 between pulses)
// on connector 0.
class RaxaMotor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.init(), 1);
        ASSERT_EQ(raxaActivateProbeConnector(0), 1);
        ASSERT_EQ(raxaGetProbeHasMotor(), 1);
    }
    simulators::PciSimulatedMotor& motor() { return rig.board->motor(); }

    raxa_test::RaxaRig rig{true, [] {
                              auto config = raxa_test::boardOf(3);
                              config.probeCodes = {9, 2, 31};
                              return config;
                          }()};
};

TEST_F(RaxaMotor, PositionsAreReachedFromHomeInSingleSteps)
{
    // Homing moves in coarse steps; the way from home to the angle goes in
    // single steps, clockwise (+1) towards the start of the sweep.
    const struct {
        double angle;
        int steps;
    } cases[] = {{30.0, 0}, {45.0, -50}, {0.0, 100}};
    for (const auto& c : cases) {
        motor().setBusyReads(2);
        motor().clearMoves();
        const int before = motor().statusReads();
        EXPECT_DOUBLE_EQ(raxaGoToPosition(c.angle), c.angle) << c.angle;
        const std::vector<int>& moves = motor().moves();
        const auto single = std::count_if(moves.begin(), moves.end(), [](int m) { return std::abs(m) == 1; });
        EXPECT_EQ(single, std::abs(c.steps)) << c.angle;
        ASSERT_GE(moves.size(), static_cast<size_t>(std::abs(c.steps)));
        for (auto it = moves.end() - std::abs(c.steps); it != moves.end(); ++it)
            EXPECT_EQ(*it, c.steps > 0 ? 1 : -1) << c.angle;
        // Each step waited out the busy reads of the one before.
        EXPECT_GE(motor().statusReads() - before, 2 * std::abs(c.steps)) << c.angle;
        // The timing was set first and is the one left.
        EXPECT_EQ(motor().config().speed, 90u);
        EXPECT_EQ(motor().config().period, 800u);
        EXPECT_EQ(motor().config().value3, 0u);
        EXPECT_EQ(motor().config().value4, 61u);
    }
}

TEST_F(RaxaMotor, StepsGiveTheirAngleAndLongMovesAreSplit)
{
    const struct {
        int cw, steps;
        double angle;
        std::vector<int> moves;
    } cases[] = {
        {1, 10, -3.0, {10}},        {0, 10, 3.0, {-10}},   {1, 63, -18.9, {63}},
        {0, 100, 30.0, {-63, -37}}, {1, 0, 0.0, {}},       {0, -5, 0.0, {}},
    };
    for (const auto& c : cases) {
        motor().clearMoves();
        EXPECT_DOUBLE_EQ(raxaStepMotor(c.cw, c.steps), c.angle) << c.cw << " " << c.steps;
        EXPECT_EQ(motor().moves(), c.moves) << c.cw << " " << c.steps;
    }
    EXPECT_EQ(motor().config().period, 800u);
    EXPECT_TRUE(motor().enabled());
}

TEST_F(RaxaMotor, WithoutMotorDataNothingMoves)
{
    ASSERT_EQ(raxaSelectProbe(1), 1);
    motor().clearMoves();
    EXPECT_EQ(raxaGoToPosition(45.0), 0.0);
    EXPECT_EQ(raxaStepMotor(1, 10), 0.0);
    EXPECT_TRUE(motor().moves().empty());
}

// Table loads the board was given since the trace was cleared.
std::size_t raxaTestTableWrites(const simulators::PciSimulatedBoard& board)
{
    std::size_t writes = 0;
    for (const simulators::PciTraceEntry& entry : board.trace())
        if (entry.kind == simulators::PciTraceEntry::Kind::MemoryWrite)
            ++writes;
    return writes;
}

TEST_F(RaxaMotor, TheSetUpSweepsTheNextSequence)
{
    EXPECT_EQ(raxaSetupMotor(0, 4, 5), 1);
    EXPECT_FALSE(motor().enabled());
    EXPECT_EQ(raxaSetupMotor(1, 4, 5), 1);
    EXPECT_TRUE(motor().enabled());
    ASSERT_EQ(raxaAddTGCFixed(0.5), 1);
    ASSERT_EQ(raxaBeginSequence(), 1);
    raxaLineInfo out;
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(raxaAddLine(raxaTestTransmitAt(i), raxaTestReceiveAt(i), &out), 1);
    ASSERT_GT(raxaEndSequence(), 0);
    // Four frames each way, six words a frame, five steps a frame.
    ASSERT_EQ(motor().tableLength(), 48u);
    EXPECT_EQ(motor().tableWord(0), 5u | 0xC0);
    EXPECT_EQ(motor().tableWord(24), 5u | 0x40);
}

TEST_F(RaxaMotor, SetUpPowerAndSyncSignals)
{
    EXPECT_EQ(raxaSetupMotor(0, 4, 5), 1);

    // Before a sequence the power is only stored.
    rig.board->clearTrace();
    EXPECT_EQ(raxaSetPower(10, 20, 20), 1);
    EXPECT_EQ(raxaTestTableWrites(*rig.board), 0u);
    ASSERT_EQ(raxaAddTGCFixed(0.5), 1);
    ASSERT_EQ(raxaBeginSequence(), 1);
    raxaLineInfo out;
    ASSERT_EQ(raxaAddLine(raxaTestTransmitAt(0), raxaTestReceiveAt(0), &out), 1);
    ASSERT_GT(raxaEndSequence(), 0);
    // After it the tables go out again.
    rig.board->clearTrace();
    EXPECT_EQ(raxaSetPower(12, 20, 20), 1);
    EXPECT_GT(raxaTestTableWrites(*rig.board), 0u);

    ASSERT_EQ(raxaRunImage(), 1);
    rig.board->clearTrace();
    raxaSetSyncSignals(1, 2, 3);
    EXPECT_EQ(raxaTestTableWrites(*rig.board), 0u) << "nothing changes while imaging";
    ASSERT_EQ(raxaStopImage(), 1);
    rig.board->clearTrace();
    raxaSetSyncSignals(1, 2, 3);
    EXPECT_GT(raxaTestTableWrites(*rig.board), 0u);
}

} // namespace
