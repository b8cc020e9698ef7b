/*
 * Checks single steps of the sequencer's calculation: excitation patterns, the shoot table, the
 * gain curves and the gain offset of each line. SetUp creates a B image, reads it and computes the
 * focus distances, so that a test can call one step directly instead of a whole Calculate. Tests
 * set members by hand after the read and then look at the results that step leaves in seq.
 */
#include "BModeRig.h"

#include "seqbuild/GainTable.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

class ExcitationAndGainTest : public seqbuild_test::BModeRig {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRig::SetUp();
        createB();
        read();
        ASSERT_TRUE(seq.CalcFocusDistances());
    }

    // The lines whose shoots are keyed as RF lines.
    std::set<int> rfKeyedLines() const
    {
        std::set<int> lines;
        // A shoot's index holds the line number from bit 16 up and the line type in bits 12 to 15.
        // The set keeps a line once even if it has several shoots.
        for (const auto& item : seq.m_shootTable->getShoots())
            if (((item.shoot.getShootInfo().index >> 12) & 0xF) == LineRF)
                lines.insert(item.shoot.getShootInfo().index >> 16);
        return lines;
    }
};

TEST_F(ExcitationAndGainTest, PatternRepeatsPerPulseAndFallsBackWithoutFile)
{
    const struct {
        int pulses;
        const char* pattern;
    } cases[] = {{3, "+-+-+-"}, {1, "+-"}, {0, ""}};
    for (const auto& c : cases) {
        seq.m_pulseCount = c.pulses;
        seq.CalcExcitations();
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(seq.m_excitation[static_cast<size_t>(k)], c.pattern) << c.pulses;
            EXPECT_EQ(seq.m_excitationFreq[static_cast<size_t>(k)], 5000000);
        }
    }
}

TEST_F(ExcitationAndGainTest, PulseRecordsGiveEachSlotItsPatternAndFrequency)
{
    // Records are found by the number in angle brackets, not by their place in the file. Slot 1 is
    // pointed at record 1, slot 0 takes record 0, and record 3 serves the later slots. Two pulses
    // write each pattern twice.
    settings.store("pulses.txt", "<1>\r\nwide\r\n+0-0\r\n2500000\r\n"
                                 "<0>\r\nplain\r\n++--\r\n0\r\n"
                                 "<3>\r\nharmonic\r\n+-0\r\n7000000\r\n");
    seq.m_excitationStyle[1] = 1;
    seq.m_pulseCount = 2;
    seq.CalcExcitations();
    // Frequency 0 keeps the B transmit frequency.
    EXPECT_EQ(seq.m_excitation[0], "++--++--");
    EXPECT_EQ(seq.m_excitationFreq[0], 5000000);
    EXPECT_EQ(seq.m_excitation[1], "+0-0+0-0");
    EXPECT_EQ(seq.m_excitationFreq[1], 2500000);
    EXPECT_EQ(seq.m_excitation[2], "+-0+-0");
    EXPECT_EQ(seq.m_excitationFreq[3], 7000000);
}

TEST_F(ExcitationAndGainTest, AcousticTestWindowKeysOnlyItsLinesAsRF)
{
    seq.CalcExcitations();
    // -1 switches the window off, so all 128 lines are keyed.
    seq.m_acousticTestCenter = -1;
    seq.CalcShootTable();
    EXPECT_EQ(rfKeyedLines().size(), 128u);
    // One blank shoot ahead of one per line.
    EXPECT_EQ(seq.m_shootTable->getShootCount(), 129);

    seq.m_acousticTestCenter = 64;
    seq.m_acousticTestWidth = 1;
    seq.CalcShootTable();
    EXPECT_EQ(rfKeyedLines(), std::set<int>{64});
    // The window is centred on its line: width 5 around 64 reaches two lines to each side, 62 to
    // 66.
    seq.m_acousticTestWidth = 5;
    seq.CalcShootTable();
    EXPECT_EQ(rfKeyedLines(), (std::set<int>{62, 63, 64, 65, 66}));
}

TEST_F(ExcitationAndGainTest, EveryZoneHasItsGainCurveAndTheRestArePlaceholders)
{
    setInt("B Focus Count", 3);
    read();
    ASSERT_TRUE(seq.CalcFocusDistances());
    seq.CalcTGCTable();
    ASSERT_EQ(seq.m_gainTable->getNumCurves(), 10);
    // Three zones fill curves 0 to 2; curves 3 to 9 share one smaller size.
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(seq.m_gainTable->getTGCSize(i), seq.m_gainTable->getTGCSize(3)) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(seq.m_gainTable->getTGCSize(i), seq.m_gainTable->getTGCSize(3)) << i;
    EXPECT_EQ(seq.GetTGCLine(5, LineRF, LineRF, 2), 2);
}

TEST_F(ExcitationAndGainTest, LateralGainMirrorsTheOffsets)
{
    seq.m_lateralTGCCurve = UCurve(0, 0, 0, 50);
    const struct {
        int density;
        std::vector<int> offsets;
        std::vector<int> gains;
    } cases[] = {
        {4, {100, 200}, {100, 200, 200, 100}},
        {4, {100, 200, 300, 400}, {100, 200, 200, 100}}, // extra offsets ignored
        {4, {100}, {100, 0, 0, 100}},
        {5, {100, 200}, {100, 200, 200, 100, 100}}, // odd: the mirror stops at the first
        {4, {-50, 2500}, {0, 2000, 2000, 0}},
    };
    // A line without an offset gets 0, and results are held between 0 and 2000: -50 becomes 0 and
    // 2500 becomes 2000.
    for (const auto& c : cases) {
        seq.m_lineDensity = c.density;
        seq.m_lateralTGCOffset = c.offsets;
        seq.AddLateralTGC();
        EXPECT_EQ(seq.m_lateralTGC, c.gains) << c.density << " " << c.offsets.size();
    }
    // Relies on the last case above, which leaves the gains 0, 2000, 2000, 0.
    EXPECT_EQ(seq.LineGainOffset(1), 2000);
    EXPECT_EQ(seq.LineGainOffset(9), 0); // beyond the last line: the last line's
}

TEST_F(ExcitationAndGainTest, PhasedArrayCompensatesSteepLinesOnly)
{
    probe.m_transmitOffset = 1.0;
    probe.m_maxSteerAngle = 45000;
    seq.m_phaseArrayGainComp = 1;
    // Straight ahead the compensation is none, not 0/0.
    EXPECT_EQ(seq.LineGainOffset(0), 0);
    seq.m_lineExtensionAngle = 60000;
    const int edge = seq.LineGainOffset(0);
    EXPECT_GT(edge, 0);
    EXPECT_EQ(seq.LineGainOffset(127), edge);
    EXPECT_LT(seq.LineGainOffset(50), edge);
}

} // namespace
