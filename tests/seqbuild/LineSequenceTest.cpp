/*
 * Checks the ray line records a B sequencer plans: their order, their timing fields, the blank
 * fillers and the data block that receives the RF samples. The fixture's calculate rebuilds the
 * tables, after which a test inspects seq.m_raylines or calls one planning step, such as LimitFR,
 * AddBlankLine or AddLines, with a record vector of its own. Durations are in ticks of 25 ns, 40
 * to the microsecond.
 */
#include "BModeRig.h"
#include "RecordingDmaController.h"

#include "seqbuild/Focus.h"
#include "seqbuild/Shoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class LineSequenceTest : public seqbuild_test::BModeRig {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRig::SetUp();
        createB();
    }

    // Every table rebuilt from the variables, with members adjusted after
    // reading.
    void calculate(const std::function<void(SequencerB&)>& adjust = {})
    {
        // Reading comes before adjust because it fills members from the variables and could
        // overwrite a change made earlier.
        read();
        if (adjust)
            adjust(seq);
        // With all bits set no table counts as up to date, so nothing is carried over from a
        // previous calculation.
        seq.m_updateMask = -1;
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(seq.Calculate(true));
    }

    std::vector<int> lines() const
    {
        std::vector<int> result;
        for (const SeqRLPrms& r : seq.m_raylines)
            result.push_back(r.iLine);
        return result;
    }
};

TEST_F(LineSequenceTest, LinesStepByTheMultiLineFactorAndEndOnTheLast)
{
    setInt("MLA", 2);
    calculate();
    std::vector<int> expected;
    for (int l = 0; l < 127; l += 2)
        expected.push_back(l);
    expected.push_back(127);
    EXPECT_EQ(lines(), expected);
}

TEST_F(LineSequenceTest, FiringsOuterZonesInnerAndOneHeaderPerFrame)
{
    setInt("B Focus Count", 2);
    setInt("B Identical Lines", 2);
    calculate();
    ASSERT_EQ(seq.m_raylines.size(), 128u * 4);
    const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (size_t i = 0; i < seq.m_raylines.size(); ++i) {
        const SeqRLPrms& r = seq.m_raylines[i];
        const auto [firing, zone] = order[i % 4];
        EXPECT_EQ(r.iLine, static_cast<int>(i / 4));
        EXPECT_EQ(r.iFocus, zone);
        EXPECT_EQ(r.txId, seq.FindShoot(r.iLine, LineRF, zone, firing, nullptr, 0)) << i;
        // The header belongs to the frame, so neither a new line nor a second firing gets another
        // one.
        EXPECT_EQ(r.hasHeader, i == 0 ? 1 : 0) << i;
    }
}

TEST_F(LineSequenceTest, RecordFieldsOfRFAndBlankLines)
{
    setInt("B Tx Delay", 5);
    setInt("B Tempo Inhib Offset", 7);
    calculate([](SequencerB& s) { s.m_outputSync = 1; });
    const SeqRLPrms& rf = seq.m_raylines[3];
    const Focus* focus = nullptr;
    // The focus entry is needed for its FIFO value, which enters the timing below; the index of
    // the same entry is what rxId must hold.
    seq.FindFocus(3, LineRF, &focus, 0, 0);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(rf.lineType, LineRF);
    EXPECT_EQ(rf.rxId, seq.FindFocus(3, LineRF, nullptr, 0, 0));
    EXPECT_EQ(rf.tgcId, -1);
    EXPECT_EQ(rf.rfMode, 1);
    // A line of 2080 samples takes 2 * 2080 bytes, and the record counts units of 4 bytes: 1040.
    EXPECT_EQ(rf.samples, 2 * 2080 / 4);
    // The transmit delay of 5 lengthens the line from 2986 to 2991 ticks. It also appears in tbs,
    // 100 + 5, and in tbfsave.
    EXPECT_EQ(rf.lineDuration, 2986 + 5);
    EXPECT_EQ(rf.countL2L, rf.lineDuration);
    EXPECT_EQ(rf.tbs, 105);
    // tbdl is not pinned to a number, so tbfsave and tinhib are checked by their distance from it
    // and tbsave by its distance from tbfsave.
    EXPECT_EQ(rf.tbfsave - rf.tbdl, focus->getLoadFiFoValue() + 88 + 5);
    EXPECT_EQ(rf.tbsave, rf.tbfsave - 88);
    EXPECT_EQ(rf.tinhib, 7 + rf.tbdl);
    EXPECT_EQ(rf.sync, 1);
    EXPECT_EQ(rf.maxCounter, 16000);

    std::vector<SeqRLPrms> blank;
    seq.m_blankLineDuration = 5000;
    // The duration comes from m_blankLineDuration, set just before, and the arguments 4 and 9 come
    // back as teeMode and tag. Unlike the RF line, the blank keeps tbs at 100 without the delay
    // and gets no sync, although m_outputSync is on.
    seq.AddBlankLine(blank, 3, 4, 9);
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].lineType, LineBlank);
    EXPECT_EQ(blank[0].lineDuration, 5000);
    EXPECT_EQ(blank[0].samples, 0);
    EXPECT_EQ(blank[0].iFocus, 0);
    EXPECT_EQ(blank[0].teeMode, 4);
    EXPECT_EQ(blank[0].tag, 9);
    EXPECT_EQ(blank[0].tbs, 100);
    EXPECT_GE(blank[0].tbdl, 0);
    EXPECT_EQ(blank[0].sync, 0);

    // The channel-data link's sync modes take the sync off the RF lines.
    calculate([](SequencerB& s) {
        s.m_outputSync = 1;
        s.m_daqSyncMode = 2;
    });
    EXPECT_EQ(seq.m_raylines[3].sync, 0);
}

TEST_F(LineSequenceTest, FrameRateLimitFillsWithBlankLines)
{
    calculate();
    const double unlimited = seq.GetFR(false);
    // 128 lines of 2986 ticks at 25 ns last about 9.56 ms, or 104.7 frames per second.
    EXPECT_DOUBLE_EQ(unlimited, 1e9 / (25.0 * 128 * 2986));

    std::vector<SeqRLPrms> records;
    seq.m_sequenceTime = 900000;
    // The limit is in tenths of a hertz: 300 means 30 Hz, or 1333333 ticks per frame. With 900000
    // used, 433333 remain. 51 pieces of 8192 leave 15541, which goes into one last line instead of
    // 8192 and a short rest of 7349.
    ASSERT_TRUE(seq.LimitFR(300, records));
    ASSERT_EQ(records.size(), 52u);
    for (size_t i = 0; i < 51; ++i)
        EXPECT_EQ(records[i].lineDuration, 8192) << i;
    EXPECT_EQ(records[51].lineDuration, 15541);
    for (const SeqRLPrms& r : records) {
        EXPECT_EQ(r.iLine, 0);
        EXPECT_EQ(r.lineType, LineBlank);
    }
    // The sequence time must include the filler, since it started at 900000 and now has to match
    // the limited frame.
    EXPECT_EQ(seq.m_sequenceTime, 1333333);
}

TEST_F(LineSequenceTest, FrameRateLimitsBelowThreeTenthsAndShortFillers)
{
    calculate();
    // Each run gets a fresh vector and its own sequence time, so it does not see the filler or the
    // time left by the run before.
    const auto fill = [this](int limit, int duration, size_t& count) {
        std::vector<SeqRLPrms> records;
        seq.m_sequenceTime = duration;
        const bool limited = seq.LimitFR(limit, records);
        count = records.size();
        return limited;
    };
    size_t three = 0, count = 0;
    ASSERT_TRUE(fill(3, 900000, three));
    // Limits of 0.1 and 0.2 Hz add as many lines as 0.3 Hz does, whereas 0 means no limit at all.
    for (int limit : {1, 2}) {
        EXPECT_TRUE(fill(limit, 900000, count));
        EXPECT_EQ(count, three) << limit;
    }
    EXPECT_FALSE(fill(0, 900000, count));
    EXPECT_EQ(count, 0u);
    // A filler shorter than the board's shortest line: limited, nothing added.
    EXPECT_TRUE(fill(300, 1333333 - 500, count));
    EXPECT_EQ(count, 0u);
    // Already slower than the limit.
    EXPECT_FALSE(fill(300, 1400000, count));
}

TEST_F(LineSequenceTest, FrameRateReportedWithAndWithoutTheFiller)
{
    setInt("B Max Frame Rate", 300);
    calculate();
    // The frame is stretched to 30 Hz. Passing true leaves the filler out, so the rate is again
    // that of the 128 lines alone.
    EXPECT_NEAR(seq.GetFR(false), 30.0, 0.01);
    EXPECT_DOUBLE_EQ(seq.GetFR(true), 1e9 / (25.0 * 128 * 2986));
    EXPECT_GT(seq.m_raylines.size(), 128u);
}

TEST_F(LineSequenceTest, AutomaticFocusingNeverFiresBelowTheProbeMinimum)
{
    // 100 us minimum: 4000 ticks, above the 2986 of a line.
    probe.m_minLineDuration = 100;
    calculate([](SequencerB& s) {
        s.m_autoFocusing = true;
        s.m_autoFocusDurationAdjust = 50;
    });
    // The line of 2986 ticks is raised to 4000. Blank lines keep to the same floor: 3000 becomes
    // 4000, while 10000 lies above it and is kept.
    EXPECT_EQ(seq.CalcBLineDuration(true, 0), 4000);
    std::vector<SeqRLPrms> blank;
    seq.m_blankLineDuration = 3000;
    seq.AddBlankLine(blank, 0, 0, 0);
    EXPECT_EQ(blank[0].lineDuration, 4000);
    seq.m_blankLineDuration = 10000;
    seq.AddBlankLine(blank, 0, 0, 0);
    EXPECT_EQ(blank[1].lineDuration, 10000);
}

TEST_F(LineSequenceTest, MotorStepsFillTheFrameToWholeSteps)
{
    probe.m_motorSteps = 200;
    setInt("Motor Status", 1);
    setInt("Steps Per Frame", 3);
    calculate();
    // 128 lines do not divide by 3 steps, so one blank at the last line position makes 129, or 43
    // lines per step.
    ASSERT_EQ(seq.m_raylines.size(), 129u);
    EXPECT_EQ(seq.m_raylines.back().lineType, LineBlank);
    EXPECT_EQ(seq.m_raylines.back().iLine, 127);
    EXPECT_EQ(seq.m_raylines.back().lineDuration, seq.m_zoneLineDurations[0]);
}

TEST_F(LineSequenceTest, RFBlockHoldsTheFrameAndTheBlend)
{
    setInt("B Identical Lines", 2);
    calculate();
    const DataBlock* block = seq.DataBlockByType(udtRF, 0);
    ASSERT_NE(block, nullptr);
    // Two identical lines double the 128 lines of the frame, and a sample takes 2 bytes.
    EXPECT_EQ(block->GetNumLines(), 256u);
    EXPECT_EQ(block->GetLineSize(), 2u * 2080);
    EXPECT_EQ(block->GetFramesPerSequence(), 1u);
    EXPECT_TRUE(block->IsActive());

    setInt("B Focus Count", 3);
    setInt("B Focus Depth", 10000);
    setInt("B Focus Blend Length", 8);
    calculate();
    // Three zones meet at two seams, each adding the 8 samples of the blend: 2096 samples, 4192
    // bytes. The pointer from the first calculation is used again, so recalculating has to update
    // the block in place.
    EXPECT_EQ(block->GetLineSize(), 2u * (2080 + 2 * 8));
    EXPECT_EQ(seq.DataBlockByType(udtDAQRF, 0), nullptr);
}

// The hardware sends the RF lines on their DMA stream into the block laid
// out for them: the controller hears of the block, which image it is and how
// many passes fit, and a sequencer without a controller lays out the same.
TEST_F(LineSequenceTest, TheRFBlockIsRegisteredWithTheDmaController)
{
    RecordingDmaController recorder;
    DmaControllerBase* const own = seq.m_dmaController;
    // The rig's own controller is set aside and put back at the end, because the recorder lives
    // only as long as this test.
    seq.m_dmaController = &recorder;
    calculate();
    const DataBlock* block = seq.DataBlockByType(udtRF, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(recorder.blocks, (std::vector<RecordingDmaController::Block>{{ltRF, block->GetFrameSize(), 1}}));
    ASSERT_FALSE(recorder.selections.empty());
    EXPECT_TRUE(std::all_of(recorder.selections.begin(), recorder.selections.end(), [](int32_t i) { return i == 0; }))
        << "one image";
    // A pass writes one frame here, so the passes that fit are the block size divided by the frame
    // size.
    const auto passes = static_cast<int32_t>(block->GetSize() / block->GetFrameSize());
    ASSERT_EQ(recorder.frameCounts.size(), 1u);
    EXPECT_EQ(recorder.frameCounts[0], passes);

    seq.m_dmaController = nullptr;
    calculate();
    EXPECT_EQ(seq.DataBlockByType(udtRF, 0)->GetFrameSize(), block->GetFrameSize());
    seq.m_dmaController = own;
}

TEST_F(LineSequenceTest, LineListsBecomeRecordsEntryByEntry)
{
    calculate();
    std::vector<SequencerB::SeqLine> list;
    int line = 126;
    // AddBLine advances line itself, giving 126, 127 and then the blank. A value of 7000 overrides
    // the duration, while 0 leaves the line its normal 2986.
    for (int i = 0; i < 3; ++i)
        seq.AddBLine(list, line, i == 0 ? 7000 : 0);
    // Past the last line the entry is a blank at the first.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].kind, 7);
    EXPECT_EQ(list[2].line, 0);
    // The entry's own 6000 wins over the general blank duration of 4000, and AddLines must leave
    // that member at 4000 for later blanks.
    list[2].value = 6000;
    seq.m_blankLineDuration = 4000;
    std::vector<SeqRLPrms> records;
    seq.AddLines(records, list);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].lineDuration, 7000);
    EXPECT_EQ(records[1].lineDuration, 2986);
    EXPECT_EQ(records[2].lineDuration, 6000);
    EXPECT_EQ(seq.m_blankLineDuration, 4000);
}

} // namespace
