/*
 * Checks sequences that mix M lines with B lines or hold an M line alone. The M repetition time is
 * divided into equal slots: an M line opens a group, B lines take the slots after it, and blanks
 * fill up once the B lines run out. calculate reads the variables and rebuilds the tables, while
 * tests of a single step call read and then that step. Times are set in microseconds and planned
 * in ticks, 40 to the microsecond.
 */
#include "BModeRig.h"

#include "ecg/EcgTestBench.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/SequencerM.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class MModeSequenceTest : public seqbuild_test::BModeRigOf<SequencerM> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<SequencerM>::SetUp();
        // 1950 samples at 40 MHz and the line overhead: a B line of 2600 ticks.
        setRect(0, 1950, 0, 127);
        createB();
    }

    bool calculate()
    {
        read();
        // All bits set ask for a full rebuild. The result is returned, not asserted, because one
        // test expects a refusal.
        seq.m_updateMask = -1;
        return seq.Calculate(true);
    }

    std::vector<LineType> types() const
    {
        std::vector<LineType> result;
        for (const SeqRLPrms& r : seq.m_raylines)
            result.push_back(r.lineType);
        return result;
    }
};

TEST_F(MModeSequenceTest, RepetitionPeriodFitsWholeSlots)
{
    struct Case {
        int lrp;
        int minLineUs;
        int identical;
        bool ok;
        int period;
        int between;
        const wchar_t* error;
    };
    // 1000 us are 40000 ticks. Fifteen lines of 2600 would fit, but ten is the largest count that
    // divides evenly, so a slot is 4000 ticks with 9 left for B. A probe minimum of 150 us, or
    // 6000 ticks, allows six slots at most, and five divide evenly: 8000 each. With two identical
    // lines the ten slots form two rounds of five, leaving 4 between M lines.
    const Case cases[] = {
        {1000, 0, 1, true, 4000, 9, nullptr},
        {1000, 150, 1, true, 8000, 4, nullptr},
        {1000, 0, 2, true, 4000, 4, nullptr},
        {65, 0, 1, false, 2600, 0, L"M LPRP 2600 is too short for line duration 2600"},
        {100, 0, 1, false, 4000, 0, L"M LPRP 4000 is too short for line duration 4000"},
    };
    for (const Case& c : cases) {
        // The sum differs from case to case and serves only to label a failure.
        SCOPED_TRACE(c.lrp * 1000 + c.minLineUs + c.identical);
        probe.m_minLineDuration = c.minLineUs;
        setInt("M LRP", c.lrp);
        setInt("B Identical Lines", c.identical);
        read();
        int between = -1;
        int period = 0;
        LogCapture log;
        EXPECT_EQ(seq.GetLineRepetitionParameters(between, period), c.ok);
        // The period is set on refusal too. 65 us are 2600 ticks and 100 us are 4000; both have
        // room for a single slot, so no B line could follow the M line.
        EXPECT_EQ(period, c.period);
        if (c.ok) {
            EXPECT_EQ(between, c.between);
            // On success the B line is stretched to the slot length, so M and B lines share one
            // raster.
            EXPECT_EQ(seq.m_zoneLineDurations[0], c.period);
            // Slots, repeats and period must multiply back to the exact repetition time, with no
            // tick left over.
            EXPECT_EQ((between + 1) * c.identical * period, c.lrp * 40);
        } else {
            EXPECT_EQ(countLines(log.stop(), c.error), 1);
        }
    }
}

TEST_F(MModeSequenceTest, DuplexPlacesTheMLineEveryTenthSlotThenBLinesThenBlanks)
{
    ASSERT_TRUE(calculate());
    // 128 B lines over 15 groups of 9: 150 slots, 7 of them blank.
    ASSERT_EQ(seq.m_raylines.size(), 150u);
    // nextB is the B line expected next, lastM the start tick of the latest M line, with -1 before
    // the first, and ticks the start of the current slot.
    int nextB = 0;
    int lastM = -1;
    int ticks = 0;
    for (size_t s = 0; s < seq.m_raylines.size(); ++s) {
        const SeqRLPrms& r = seq.m_raylines[s];
        EXPECT_EQ(r.lineDuration, 4000) << s;
        if (s % 10 == 0) {
            ASSERT_EQ(r.lineType, ltM) << s;
            EXPECT_EQ(r.iLine, 64);
            EXPECT_EQ(r.hasHeader, 1);
            EXPECT_EQ(r.hdrId, 1);
            // The record counts pairs of samples, hence half of m_rfSamples, while the block's
            // line size counts 2 bytes per sample.
            EXPECT_EQ(r.samples, seq.m_rfSamples / 2);
            // The M line's transmit entry stands last in the shoot table, behind those of the B
            // lines.
            EXPECT_EQ(r.txId, seq.m_shootTable->getShootCount() - 1);
            if (lastM >= 0) {
                // Ten slots of 4000 ticks lie between two M lines, which is the 1000 us asked for.
                EXPECT_EQ(ticks - lastM, 40000);
            }
            lastM = ticks;
        } else if (nextB < 128) {
            ASSERT_EQ(r.lineType, LineRF) << s;
            EXPECT_EQ(r.iLine, nextB++);
        } else {
            EXPECT_EQ(r.lineType, LineBlank) << s;
        }
        ticks += r.lineDuration;
    }
    EXPECT_EQ(nextB, 128);
    EXPECT_GT(seq.m_rfSamples, 0);
    EXPECT_DOUBLE_EQ(seq.GetFR(false), 1e9 / (150 * 4000 * 25.0));
    EXPECT_DOUBLE_EQ(seq.m_lineRate, 1000.0);

    const DataBlock* m = seq.DataBlockByType(udtMRF, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetFramesPerSequence(), 15u);
    EXPECT_EQ(m->GetLineSize(), static_cast<unsigned>(seq.m_rfSamples * 2));
    // Nine of ten slots belong to B and one to M; the 7 blanks count on the B side, since they
    // stand in B slots.
    EXPECT_DOUBLE_EQ(seq.DataBlockByType(udtRF, 0)->GetMainPercentage(), 0.9);
    EXPECT_DOUBLE_EQ(m->GetMainPercentage(), 0.1);
    EXPECT_TRUE(seq.DataBlockByType(udtRF, 0)->IsActive());
}

TEST_F(MModeSequenceTest, TemperatureSensorAddsItsBlankLinesAndGroups)
{
    probe.m_minLineDuration = 150; // 4 B lines between M lines
    probe.m_tempAngleSensor = true;
    ASSERT_TRUE(calculate());
    // 134 lines grouped by 4: 34 groups, 170 slots, 8 blank, and six more.
    ASSERT_EQ(seq.m_raylines.size(), 176u);
    std::vector<int> modes;
    for (const SeqRLPrms& r : seq.m_raylines)
        if (r.teeMode != 0)
            modes.push_back(r.teeMode);
    // Zero marks lines outside the sensor's set, so just the six added ones are collected; mode 3
    // occurs twice among them.
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 3, 4, 5}));
    // They stand just before the last blank slot.
    EXPECT_EQ(seq.m_raylines[169].teeMode, 1);
    // The six go in at index 169, the last of the 170 slots, and push the blank that stood there
    // to 175.
    EXPECT_EQ(seq.m_raylines[174].teeMode, 5);
    EXPECT_EQ(seq.m_raylines[175].lineType, LineBlank);
    EXPECT_EQ(seq.m_raylines[175].teeMode, 0);
    EXPECT_EQ(seq.DataBlockByType(udtMRF, 0)->GetFramesPerSequence(), 34u);
}

TEST_F(MModeSequenceTest, MOnlyFillsThePeriodWithBlankLines)
{
    setInt("M Mode", 1);
    setInt("M LRP", 5000);
    ASSERT_TRUE(calculate());
    const int fill = 200000 - seq.m_zoneLineDurations[0];
    // Full pieces last 65535 ticks and the last takes the remainder modulo 65536, so rounding up
    // gives the number of blank records behind the M line.
    const int pieces = static_cast<int>(std::ceil(fill / 65536.0));
    ASSERT_EQ(seq.m_raylines.size(), static_cast<size_t>(pieces + 1));
    EXPECT_EQ(seq.m_raylines[0].lineType, ltM);
    for (int i = 1; i < pieces; ++i)
        EXPECT_EQ(seq.m_raylines[static_cast<size_t>(i)].lineDuration, 65535);
    EXPECT_EQ(seq.m_raylines.back().lineType, LineBlank);
    EXPECT_EQ(seq.m_raylines.back().lineDuration, fill % 65536);
    // The B block is still laid out when M runs alone, but it is not active.
    EXPECT_FALSE(seq.DataBlockByType(udtRF, 0)->IsActive());
    EXPECT_EQ(seq.DataBlockByType(udtMRF, 0)->GetFramesPerSequence(), 1u);
}

TEST_F(MModeSequenceTest, MOnlyPeriodShorterThanTheMLineIsRefused)
{
    setInt("M Mode", 1);
    setInt("M LRP", 10);
    LogCapture log;
    EXPECT_FALSE(calculate());
    const auto lines = log.stop();
    int refusals = 0;
    for (const std::wstring& line : lines)
        refusals += line.find(L"M LPRP 400 is too short for line duration") != std::wstring::npos;
    // The text is matched only up to the duration, whose value is not fixed here, and the message
    // may appear more than once in a calculation.
    EXPECT_GE(refusals, 1);
    EXPECT_TRUE(seq.m_raylines.empty());
}

TEST_F(MModeSequenceTest, MEntriesStayLastAndMoveAloneWithTheLine)
{
    setInt("B Line Density", 256);
    setRect(0, 1950, 0, 127);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.GetDopplerLine(), 128);
    const int shoots = seq.m_shootTable->getShootCount();
    const int foci = seq.m_focusTable->getFocusCount();
    EXPECT_EQ(seq.FindShoot(128, ltM, 0, 0, nullptr, 0), shoots - 1);
    EXPECT_EQ(seq.FindFocus(128, ltM, nullptr, 0, 0), foci - 1);
    const int bShoot = seq.FindShoot(5, LineRF, 0, 0, nullptr, 0);

    setInt("M Horizontal Line Pos", 32);
    read();
    // The second round shows that the M entries are replaced and not appended: appending would
    // raise the counts and leave old entries behind.
    for (int round = 0; round < 2; ++round) {
        seq.m_updateMask = 0x100;
        ASSERT_TRUE(seq.Calculate(false));
        EXPECT_EQ(seq.m_shootTable->getShootCount(), shoots);
        EXPECT_EQ(seq.m_focusTable->getFocusCount(), foci);
        EXPECT_EQ(seq.FindShoot(64, ltM, 0, 0, nullptr, 0), shoots - 1);
        EXPECT_EQ(seq.FindFocus(64, ltM, nullptr, 0, 0), foci - 1);
        EXPECT_EQ(seq.FindShoot(5, LineRF, 0, 0, nullptr, 0), bShoot);
    }
}

TEST_F(MModeSequenceTest, SteeringAddsToTheMLineOnly)
{
    setInt("M Steer Angle", 1500);
    read();
    EXPECT_EQ(seq.GetLineAngle(10, ltM), seq.GetLineAngle(10, LineRF) + 1500);
}

} // namespace
