/*
 * Checks the compound sequencers, which build one sequence out of several sub-frames: regular ones
 * steered around the centre, followed by side frames with their own angle, line density, frequency
 * and gain curve. Settings go through calculate into the shoot table and the line records, where a
 * record's tag is its sub-frame number. The dual variant is checked for switching image and data
 * block with the active display.
 */
#include "BModeRig.h"

#include "seqbuild/GainTable.h"
#include "seqbuild/SequencerBBX.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The base depends on Seq, so inherited members are reached through this-> inside the template;
// the tests themselves use a concrete type and may leave it out.
template <typename Seq> class CompoundRig : public seqbuild_test::BModeRigOf<Seq> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<Seq>::SetUp();
        // Wide enough for the default angles, and the limit that the clamping test runs into.
        this->probe.m_maxSteerAngle = 30000;
    }

    bool calculate()
    {
        this->read();
        this->seq.m_updateMask = -1;
        return this->seq.Calculate(true);
    }

    void setSubFrames(int total, int side)
    {
        this->setInt("BXIQ Num Angles", total);
        this->setInt("BXIQ Num Side Frames", side);
    }

    // Gives null when the table has no such shoot, so tests can also ask for the first line past
    // the end. The pointer leads into the shoot table and should not be kept over another
    // calculate.
    const Shoot::shootInfo* shoot(int line, int zone, int firing, int subFrame) const
    {
        const int at = this->seq.m_shootTable->find(line, LineRF, zone, firing, subFrame);
        // Not found is the blank shoot at 0.
        if (at <= 0 || at >= this->seq.m_shootTable->getShootCount())
            return nullptr;
        return &this->seq.m_shootTable->getShoot(at)->getShootInfo();
    }

    // Ticks of the records of each sub-frame.
    std::map<int, int64_t> ticksPerSubFrame() const
    {
        std::map<int, int64_t> ticks;
        for (const SeqRLPrms& r : this->seq.m_raylines)
            ticks[r.tag] += r.lineDuration;
        return ticks;
    }
};

using CompoundSequenceTest = CompoundRig<SequencerBX>;
using DualCompoundSequenceTest = CompoundRig<SequencerBBX>;

TEST_F(CompoundSequenceTest, DefaultsAreThreeSideFrames)
{
    this->createB(0x2000000);
    ASSERT_TRUE(calculate());
    // Side frame k at "BXIQ Angle New k + 1", where the compound processor
    // draws it.
    const int steering[] = {-4000, -6000, -8000};
    const int density[] = {64, 96, 96};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(seq.isRegular(i));
        EXPECT_EQ(seq.steeringOf(i), steering[i]);
        EXPECT_EQ(seq.lineDensityOf(i), density[i]);
        EXPECT_EQ(seq.txFrequencyOf(i), 4500000);
        // One shoot per line of the sub-frame's density, fired at its angle.
        const Shoot::shootInfo* middle = shoot(density[i] / 2, 0, 0, i);
        ASSERT_NE(middle, nullptr);
        EXPECT_EQ(middle->steeringAngle, steering[i]);
        EXPECT_EQ(middle->txFreq, 4500000);
        EXPECT_EQ(middle->focusDistance, 20000);
        // Lines count from 0, so the density itself is the first line that must not exist.
        EXPECT_EQ(shoot(density[i], 0, 0, i), nullptr);
    }
    const auto ticks = ticksPerSubFrame();
    ASSERT_EQ(ticks.size(), 3u);
    // One record per line: a side frame has one zone and one firing.
    EXPECT_EQ(seq.m_raylines.size(), 64u + 96u + 96u);
    // The sequence time is in ticks of 25 ns. The frame rate counts sub-frames, hence three for
    // each sequence.
    EXPECT_DOUBLE_EQ(seq.GetFR(false), 1e9 / (25.0 * seq.m_sequenceTime) * 3);
    EXPECT_EQ(seq.getFocusCacheId(), L"BX");
    EXPECT_EQ(seq.DataBlockByType(udtRF, 0)->GetFramesPerSequence(), 3u);
}

TEST_F(CompoundSequenceTest, RegularFramesAroundTheCentreThenSideFrames)
{
    setSubFrames(5, 2);
    // The side setting turns the sign of the two side frames only. The three regular frames stay
    // at -5000, 0 and 5000.
    for (int steerSide : {0, 1}) {
        SCOPED_TRACE(steerSide);
        setInt("BXIQ Brilvo Steer Side", steerSide);
        read();
        const int sign = steerSide ? 1 : -1;
        const std::vector<int> expected = {-5000, 0, 5000, sign * 4000, sign * 6000};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(seq.steeringOf(i), expected[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(seq.lineDensityOf(1), 128);
        EXPECT_EQ(seq.lineDensityOf(3), 64);
        EXPECT_EQ(seq.lineDensityOf(4), 96);
        // Slot |i - N / 2| of the regular frames, slot 0 falling back to B.
        EXPECT_EQ(seq.txFrequencyOf(0), 4500000);
        EXPECT_EQ(seq.txFrequencyOf(2), seq.m_txFreq);
        EXPECT_EQ(seq.txFrequencyOf(4), 4500000);
    }
}

TEST_F(CompoundSequenceTest, OutOfTableSettingsAreRefused)
{
    this->createB(0x2000000);
    // In turn: more side frames than frames, six side frames, ten frames in all, and none.
    const struct {
        int total, side;
    } refused[] = {{3, 4}, {6, 6}, {10, 0}, {0, 0}};
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::Message() << c.total << " " << c.side);
        setSubFrames(c.total, c.side);
        EXPECT_FALSE(calculate());
    }
    // Nine regular frames still pass, so the total is limited to nine.
    setSubFrames(9, 0);
    EXPECT_TRUE(calculate());
}

TEST_F(CompoundSequenceTest, CrowdedShootTableLowersTheRegularDensity)
{
    setSubFrames(5, 2);
    setInt("B Identical Lines", 4);
    setInt("B Focus Count", 3);
    setInt("B Focus Span", 8000);
    this->createB(0x2000000);
    ASSERT_TRUE(calculate());
    ASSERT_EQ(seq.m_focusDepths.size(), 3u);
    // (3359 - 160) / (3 zones x 4 firings x 3 frames) = 88: the lowest step.
    EXPECT_EQ(seq.m_compoundDensity, 64);
    EXPECT_NE(shoot(63, 2, 3, 0), nullptr);
    EXPECT_EQ(shoot(64, 0, 0, 0), nullptr);
    const Shoot* found = nullptr;
    const int at = seq.FindShoot(127, LineRF, 0, 0, &found, 0);
    EXPECT_EQ(at, seq.m_shootTable->find(63, LineRF, 0, 0, 0));
    // Side frames keep their own lines.
    EXPECT_EQ(seq.FindShoot(95, LineRF, 0, 0, &found, 4), seq.m_shootTable->find(95, LineRF, 0, 0, 4));
}

TEST_F(CompoundSequenceTest, FrameRateLimitPerSubFrame)
{
    this->createB(0x2000000);
    for (int limit : {1, 2}) {
        setInt("B Max Frame Rate", limit);
        ASSERT_TRUE(calculate());
        // Both limits stretch every sub-frame to the same length, 133,333,333 ticks of 25 ns or
        // about 3.3 seconds. The tolerance of one tick covers rounding to whole ticks.
        for (const auto& [subFrame, ticks] : ticksPerSubFrame())
            EXPECT_NEAR(static_cast<double>(ticks), 1e9 / (25 * 0.3), 1.0) << subFrame;
    }
    // Zero means no limit, and the table is one record a line again.
    setInt("B Max Frame Rate", 0);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.m_raylines.size(), 64u + 96u + 96u);
}

TEST_F(CompoundSequenceTest, SteeringBeyondTheProbeIsClamped)
{
    setInt("BXIQ Angle New 1", 45000);
    this->createB(0x2000000);
    ASSERT_TRUE(calculate());
    // The angle is cut to the probe's 30000 before or after it gets its sign, but the sign stays:
    // the default side steers to the negative.
    EXPECT_EQ(shoot(32, 0, 0, 0)->steeringAngle, -30000);
}

TEST_F(CompoundSequenceTest, SideFramesHaveTheirOwnGainCurve)
{
    setSubFrames(5, 2);
    setInt("B Focus Count", 2);
    setInt("B Focus Span", 10000);
    this->createB(0x2000000);
    ASSERT_TRUE(calculate());
    const GainTable& gain = *seq.m_gainTable;
    ASSERT_EQ(gain.getNumCurves(), 10);
    // Two B zones, then the side frames' entry, then flat ones.
    const auto points = [&gain](int entry) { return gain.getAnalogTGC(entry)->GetPoints(); };
    EXPECT_NE(points(2), points(1));
    for (int32_t point : points(3))
        ASSERT_EQ(point, 0);
    // For regular frames iFocus is the zone, 0 or 1. Side frames use the entry behind the last
    // zone, 2, so they never take a B zone's curve.
    for (const SeqRLPrms& r : seq.m_raylines) {
        if (r.lineType != LineRF)
            continue;
        if (seq.isRegular(r.tag))
            ASSERT_LT(r.iFocus, 2) << r.tag;
        else
            ASSERT_EQ(r.iFocus, 2) << r.tag;
    }
}

TEST_F(CompoundSequenceTest, ExcitationsPerSubFrameAndSlot)
{
    // Each style has a number in brackets, a name, a pulse shape and a frequency. The 0 of the
    // first style leaves the sub-frame's own 4500000 in use, while the second style's 2000000
    // replaces it.
    settings.store("pulses.txt", "<0>\r\nplain\r\n+0-\r\n0\r\n<3>\r\nlong\r\n++--\r\n2000000\r\n");
    setSubFrames(4, 1);
    // The shape is repeated this many times: "+0-" becomes "+0-+0-".
    setInt("B # Pulses", 2);
    read();
    seq.CalcExcitations();
    // Slots 0 and 1 have style 0, slots 2 and 3 style 3.
    EXPECT_EQ(seq.m_subFramePulse[0][0], "+0-+0-");
    EXPECT_EQ(seq.m_subFrameFrequency[0][0], 4500000);
    EXPECT_EQ(seq.m_subFramePulse[2][3], "++--++--");
    EXPECT_EQ(seq.m_subFrameFrequency[2][3], 2000000);
    EXPECT_EQ(seq.m_subFramePulse[3][0], "+0-+0-");
}

TEST_F(DualCompoundSequenceTest, DisplaysReadTheirOwnImage)
{
    setText("Dual: BW Image Rect", L"[R] 0, 1500, 0, 127");
    this->createB(0x2000000);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.m_imageRect.bottom, 2077);
    EXPECT_EQ(seq.m_steerSide, 0);
    EXPECT_TRUE(seq.DataBlockByType(udtRF, 0)->IsActive());
    EXPECT_FALSE(seq.DataBlockByType(udtRF, 1)->IsActive());

    // The display number picks the image rectangle, the steering side and the data block together.
    // Both blocks exist throughout, and just one is active.
    setInt("Active Display", 1);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.m_imageRect.bottom, 1500);
    EXPECT_EQ(seq.m_steerSide, 1);
    EXPECT_FALSE(seq.DataBlockByType(udtRF, 0)->IsActive());
    EXPECT_TRUE(seq.DataBlockByType(udtRF, 1)->IsActive());
}

} // namespace
