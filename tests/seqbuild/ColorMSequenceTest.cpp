/*
 * Checks the line table that SequencerColorM builds when an M line, its colour lines, the colour
 * box and the B image share one repetition period. A test changes settings, then calculate reads
 * them and rebuilds m_raylines, the data blocks and the gain table, which the tests inspect. The
 * sequencer's own check, raylineTableCorrect, is tried on a good table and on copies with one
 * fault each.
 */
#include "BModeRig.h"
#include "BrokenSequences.h"

#include "seqbuild/SequencerColorM.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines of 2727 ticks (the B image's; the colour box's are 2600): a colour
// PRP of 150 µs holds two, one of 225 µs three.
class ColorMSequenceTest : public seqbuild_test::BModeRigOf<SequencerColorM> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<SequencerColorM>::SetUp();
        createB(0x2000000);
        setInt("PW Live", 0);
        setInt("Color Sampling Freq", 40000000);
        setText("Color Rect", L"[R] 0, 1950, 32, 93"); // colour lines 16 to 47
        setInt("Color Ensemble", 4);
        setInt("Color PRP", 150);
        // In µs: two groups of four colour firings, 150 µs apart, make 1200.
        setInt("M LRP", 2 * 4 * 150);
    }

    bool calculate()
    {
        read();
        // Sets every bit of the mask before Calculate, so the result does not hang on what an
        // earlier call left there.
        seq.m_updateMask = -1;
        return seq.Calculate(true);
    }
};

TEST_F(ColorMSequenceTest, ShortestRepetitionPeriodHoldsTwoGroups)
{
    ASSERT_TRUE(calculate());
    // At 40 ticks a µs the colour PRP is 6000 ticks. Two lines take 5454 and fit; three would need
    // 8181.
    EXPECT_EQ(seq.m_interleave, 2);
    EXPECT_EQ(seq.m_slots, 8);
    EXPECT_EQ(seq.m_groupsPerBlock, 2);
    // 16 blocks finish the box (no spare slots), 16 more place the 128 B lines.
    EXPECT_EQ(seq.m_mBlocks, 32);
    // A block has 8 slots of 2 interleaved lines, which makes 16 records.
    ASSERT_EQ(seq.m_raylines.size(), 32u * 16);
    EXPECT_EQ(seq.m_raylines[0].lineType, ltM);
    EXPECT_EQ(seq.m_raylines[1].lineType, ltColor);
    EXPECT_EQ(seq.m_raylines[1].hdrId, 3);
    EXPECT_EQ(seq.m_raylines[8].hdrId, 2);
    // Block 16 is the first after the colour box is finished, so its second group, from record 8,
    // carries B lines instead.
    EXPECT_EQ(seq.m_raylines[16 * 16 + 8].lineType, ltRF);
    EXPECT_DOUBLE_EQ(seq.GetTimerFR(), 1e6 / 1200);

    const DataBlock* m = seq.DataBlockByType(udtMRF, 0);
    const DataBlock* colourM = seq.DataBlockByType(udtColorSpectrumRF, 0);
    ASSERT_NE(colourM, nullptr);
    EXPECT_EQ(m->GetFramesPerSequence(), 32u);
    EXPECT_EQ(colourM->GetFramesPerSequence(), 32u);
    EXPECT_EQ(colourM->GetNumLines(), 4u);
    // The four shares add up to the whole cine memory: 0.3 + 0.45 + 0.05 + 0.2 = 1.
    const std::pair<uData, double> shares[] = {
        {udtRF, 0.3}, {udtColorRF, 0.45}, {udtMRF, 0.05}, {udtColorSpectrumRF, 0.2}};
    for (const auto& [type, share] : shares)
        EXPECT_DOUBLE_EQ(seq.DataBlockByType(type, 0)->GetMainPercentage(), share) << type;
}

TEST_F(ColorMSequenceTest, RepetitionSettingsWithoutRoomAreRefused)
{
    struct Case {
        int lrp, ensemble;
        const wchar_t* error;
    };
    // 1199 µs is one short of the two groups' 1200 and is logged in ticks: 1199 * 40 = 47960.
    const Case cases[] = {
        {1199, 4, L"LRP 47960 is too short for color ensemble 4"},
        {1200, 0, L"Color ensemble 0 is too small for color M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lrp);
        setInt("M LRP", c.lrp);
        setInt("Color Ensemble", c.ensemble);
        LogCapture log;
        EXPECT_FALSE(calculate());
        EXPECT_GE(countLines(log.stop(), c.error), 1);
        // A refusal leaves one block and an empty table, not the results of a former calculation.
        EXPECT_EQ(seq.m_mBlocks, 1);
        EXPECT_TRUE(seq.m_raylines.empty());
    }
}

TEST_F(ColorMSequenceTest, NarrowBoxStillTakesABlock)
{
    setText("Color Rect", L"[R] 0, 1950, 64, 65"); // lines 32 and 33, the M line's
    setInt("M LRP", 4 * 4 * 150);                   // four groups a block
    ASSERT_TRUE(calculate());
    // Block 1: the line, then two groups of B lines (16); 112 more by 24.
    EXPECT_EQ(seq.m_mBlocks, 1 + 5);
    EXPECT_TRUE(seq.raylineTableCorrect(seq.m_raylines));
}

TEST_F(ColorMSequenceTest, FillerLineOnlyBeyondTwoLinesAPeriod)
{
    struct Case {
        int prp;
        int interleave;
        LineType first;
    };
    // 225 µs are 9000 ticks and hold three lines of 2727. The third place goes to a blank line,
    // which comes first and moves the M line to record 1.
    for (const Case& c : {Case{150, 2, ltM}, Case{225, 3, ltBlank}}) {
        setInt("Color PRP", c.prp);
        // Grows with the colour PRP, so that both cases keep two groups of four a block.
        setInt("M LRP", 2 * 4 * c.prp);
        ASSERT_TRUE(calculate());
        EXPECT_EQ(seq.m_interleave, c.interleave);
        const std::vector<SeqRLPrms>& r = seq.m_raylines;
        EXPECT_EQ(r[0].lineType, c.first);
        const size_t m = c.first == ltM ? 0 : 1;
        EXPECT_EQ(r[m].lineType, ltM);
        EXPECT_EQ(r[m + 1].lineType, ltColor);
        // M line, colour M line and filler make one colour PRP.
        EXPECT_EQ(r[0].lineDuration + r[1].lineDuration + (m == 1 ? r[2].lineDuration : 0), 40 * c.prp);
    }
}

TEST_F(ColorMSequenceTest, CheckNamesEachFault)
{
    ASSERT_TRUE(calculate());
    const std::vector<SeqRLPrms> good = seq.m_raylines;
    EXPECT_TRUE(seq.raylineTableCorrect(good));
    // Each fault is chosen to touch one rule. Clearing samples makes the check stop counting a
    // line, so 32 M lines become 31. Adding 8 ticks shifts a period: 1200 µs are 48000 ticks and
    // become 48008.
    const std::vector<seqbuild_test::BrokenSequence> cases = {
        {"M header", [](auto& r) { r[0].hasHeader = 0; }, L"M line missing header at 0"},
        {"M samples", [](auto& r) { r[0].samples += 2; }, L"Incorrect M samples"},
        {"M period", [](auto& r) { r[15].lineDuration += 8; }, L"Incorrect M LRP: expected 48000, sequenced 48008"},
        {"colour samples", [](auto& r) { r[1].samples += 2; }, L"Incorrect Color samples"},
        {"colour period", [](auto& r) { r[2].lineDuration += 8; },
         L"Incorrect Color PRP: expected 6000, sequenced 6008 at line 32"},
        {"type", [](auto& r) { r[1].lineType = ltQLNE; }, L"Erroneous line type sequenced: QLNE"},
        {"M lines", [](auto& r) { r[31 * 16].samples = 0; }, L"Sequenced 31 M lines and 32 M color ensembles"},
        {"colour ensemble", [](auto& r) { r[8].samples = 0; },
         L"Incorrect color ensemble: expected 4, sequenced 3 for line 16 (block 2)"},
    };
    seqbuild_test::expectEachFaultNamed(good, cases, [this](const auto& r) { return seq.raylineTableCorrect(r); });
}

TEST_F(ColorMSequenceTest, MLinesTakeTheBGain)
{
    ASSERT_TRUE(calculate());
    struct Case {
        LineType type, next;
        int entry;
    };
    // These are the entries the colour sequence uses with a B line in place of the M line: 15 into
    // colour, 16 out of it and 0 between the two.
    const Case cases[] = {{ltM, ltColor, 15}, {ltColor, ltM, 16}, {ltM, ltRF, 0}, {ltColor, ltColor, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(seq.GetTGCLine(20, c.type, c.next, 0), c.entry) << c.type << " " << c.next;
}

} // namespace
