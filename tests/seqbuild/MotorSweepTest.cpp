/*
 * Checks the motor table for a sweep there and back, the driver calls that go with it and the
 * upper limit of the frame counter. Tests set members such as m_framesPerVolume directly after the
 * variables have been read, then call the method under test. The simulated driver keeps its calls
 * as text, and the fixture clears that list so that calls made during setup do not count. A second
 * fixture covers the anatomical M sequencer, whose counter does not depend on the motor.
 */
#include "BModeRig.h"

#include "ecg/EcgTestBench.h"

#include "seqbuild/SequencerAnatM.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Record = std::array<int, 6>;

class MotorSweepTest : public seqbuild_test::BModeRig {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRig::SetUp();
        probe.m_motorSteps = 200;
        createB();
        read();
        driver->calls.clear();
    }

    // Six table values form one record; an incomplete group at the end is left out.
    std::vector<Record> records() const
    {
        std::vector<Record> result;
        for (size_t i = 0; i + 6 <= seq.m_motorTable.size(); i += 6)
            result.push_back({seq.m_motorTable[i], seq.m_motorTable[i + 1], seq.m_motorTable[i + 2],
                              seq.m_motorTable[i + 3], seq.m_motorTable[i + 4], seq.m_motorTable[i + 5]});
        return result;
    }
};

TEST_F(MotorSweepTest, TableSweepsThereAndBack)
{
    seq.m_zoneLineDurations = {3000};
    ASSERT_TRUE(seq.loadMotorControlTable());
    // 32 records for each way with six values apiece make 384.
    ASSERT_EQ(seq.m_motorTable.size(), 384u);
    const auto r = records();
    for (int i = 0; i < 30; ++i) {
        // The way back repeats the pattern 32 records later, with 0x41 in place of 0xC1.
        EXPECT_EQ(r[static_cast<size_t>(i)], (Record{0xC1, 0, 0, 0, 0, 80})) << i;
        EXPECT_EQ(r[static_cast<size_t>(32 + i)], (Record{0x41, 0, 0, 0, 0, 80})) << i;
    }
    // The last two records of a half differ from the plain ones, and the very last already carries
    // the first value of the other half.
    EXPECT_EQ(r[30], (Record{0xC1, 0, 4, 0, 8, 80}));
    EXPECT_EQ(r[31], (Record{0x41, 4, 0, 20, 0, 80}));
    EXPECT_EQ(r[62], (Record{0x41, 0, 4, 0, 8, 80}));
    EXPECT_EQ(r[63], (Record{0xC1, 4, 0, 20, 0, 80}));

    // Three frames and a sensor: one plain record each way; the sensor's 12.
    probe.m_motorHomeMethod = 1;
    seq.m_framesPerVolume = 3;
    // The single 1 is a marker: with three frames the call succeeds but leaves the table as it
    // was.
    seq.m_motorTable = {1};
    ASSERT_TRUE(seq.loadMotorControlTable());
    EXPECT_EQ(seq.m_motorTable, (std::vector<int>{1}));
    seq.m_framesPerVolume = 4;
    seq.m_stepsPerFrame = 2;
    ASSERT_TRUE(seq.loadMotorControlTable());
    // Four frames give eight records. Two steps per frame turn 0xC1 and 0x41 into 0xC2 and 0x42,
    // and home method 1 turns the 8 near the end of a half into 12.
    EXPECT_EQ(records(), (std::vector<Record>{{0xC2, 0, 0, 0, 0, 80},
                                              {0xC2, 0, 0, 0, 0, 80},
                                              {0xC2, 0, 4, 0, 12, 80},
                                              {0x42, 4, 0, 20, 0, 80},
                                              {0x42, 0, 0, 0, 0, 80},
                                              {0x42, 0, 0, 0, 0, 80},
                                              {0x42, 0, 4, 0, 12, 80},
                                              {0xC2, 4, 0, 20, 0, 80}}));
}

TEST_F(MotorSweepTest, TimingFollowsTheLinesBetweenSteps)
{
    seq.m_lineRect = URect(0, 0, 0, 100);
    seq.m_zoneLineDurations = {300000};
    ASSERT_TRUE(seq.loadMotorControlTable());
    // The list is compared as a whole, so loading must make exactly one driver call.
    EXPECT_EQ(driver->calls, std::vector<std::string>{"setMotorParams 90 262140 0 549"});

    driver->calls.clear();
    seq.m_framesPerVolume = 32;
    seq.m_stepsPerFrame = 1;
    seq.m_framesOffCenter = 3;
    // The call carries 1 step per frame, 16 as half of the 32 frames, and the offset of 3.
    seq.Init3DMotorParams();
    EXPECT_EQ(driver->calls, std::vector<std::string>{"setMotorSweep 1 16 3"});
}

TEST_F(MotorSweepTest, OverlongTableIsCut)
{
    seq.m_zoneLineDurations = {3000};
    // 400 frames for each of two ways, times six values, are 4800. The load still succeeds, but
    // the cut falls inside a record: 4096 is 682 records and 4 values.
    seq.m_framesPerVolume = 400;
    LogCapture log;
    ASSERT_TRUE(seq.loadMotorControlTable());
    EXPECT_EQ(countLines(log.stop(), L"Motor control table too large, is 4800 DWORDs (only 4096 supported)"), 1);
    EXPECT_EQ(seq.m_motorTable.size(), 4096u);
}

TEST_F(MotorSweepTest, CineRingHoldsWholeVolumes)
{
    // With a motor, the number of counter values, index plus one, is a multiple of the volume: 500
    // * 32 = 16000, 533 * 30 = 15990 and 5333 * 3 = 15999. Without one the index is 16000.
    const struct {
        int frames;
        bool motor;
        int index;
    } cases[] = {{32, true, 15999}, {30, true, 15989}, {32, false, 16000}, {3, true, 15998}};
    for (const auto& c : cases) {
        probe.m_motorSteps = c.motor ? 200 : 0;
        seq.m_framesPerVolume = c.frames;
        EXPECT_EQ(seq.GetMaxFrameIndex(), c.index) << c.frames << " " << c.motor;
    }
}

class AnatomicalMTest : public seqbuild_test::BModeRigOf<SequencerAnatM> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<SequencerAnatM>::SetUp();
        createB();
    }
};

TEST_F(AnatomicalMTest, InactiveMBlockBesideTheBFrame)
{
    ASSERT_TRUE(seq.UpdateSequencing(true));
    const DataBlock* m = seq.DataBlockByType(udtMPre, 0);
    ASSERT_NE(m, nullptr);
    // The M block is laid out but stays inactive, and the sequence keeps just the 128 lines of the
    // B frame.
    EXPECT_EQ(m->GetNumLines(), 1u);
    EXPECT_EQ(m->GetLineSize(), 512u);
    EXPECT_FALSE(m->IsActive());
    const DataBlock* b = seq.DataBlockByType(udtRF, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetNumLines(), 128u);
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(seq.m_raylines.size(), 128u);
}

TEST_F(AnatomicalMTest, LineSettingsMarkOnlyTheSequence)
{
    read();
    // read returns bits for what has changed since the read before. It must give 0 here, so that
    // the 0x2 below comes from the angle alone.
    ASSERT_EQ(read(), 0);
    setInt("M Anatomical Angle", 45000);
    EXPECT_EQ(read(), 0x2);
    EXPECT_EQ(seq.m_anatomicalAngle, 45000);

    std::vector<varAssignments> list;
    seq.GetVariablesToAssign(list);
    ASSERT_GE(list.size(), 5u);
    // Counting from the end keeps the check independent of how many variables stand before these
    // five.
    EXPECT_STREQ(list[list.size() - 5].name, "M Anatomical Pos X");
    EXPECT_STREQ(list.back().name, "Image Flip");
}

TEST_F(AnatomicalMTest, CineRingIgnoresTheMotor)
{
    probe.m_motorSteps = 200;
    seq.m_framesPerVolume = 30;
    // With the motor taken into account, volumes of 30 frames would give 15989.
    EXPECT_EQ(seq.GetMaxFrameIndex(), 16000);
}

} // namespace
