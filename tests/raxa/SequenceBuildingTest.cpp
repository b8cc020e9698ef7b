/*
 * Drives a sequence through the C interface from begin to end and checks its rules. A probe and a
 * gain entry must exist before it begins, and each line then adds its own transmit and receive
 * entries or names existing ones by index. Ending it fixes the frame size and loads the simulated
 * board. The entry tables are shared by the lines, so the tests also follow what a change of probe
 * does to them. Refusals are checked by return value and often by the text on stderr.
 */
#include "RaxaRig.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using raxa_test::RaxaRig;
using raxa_test::RaxaStarted;
using Memory = simulators::PciSimulatedBoard::Memory;

bool anyNonZero(const std::vector<std::uint32_t>& words)
{
    return std::any_of(words.begin(), words.end(), [](std::uint32_t w) { return w != 0; });
}

// Adds a gain entry and an open sequence to the started SDK, in that order, because beginning
// fails without a gain entry. Tests built on it can add lines at once.
class RaxaSequence : public RaxaStarted {
protected:
    void SetUp() override
    {
        RaxaStarted::SetUp();
        ASSERT_EQ(raxaAddTGCFixed(0.5), 1);
        ASSERT_EQ(raxaBeginSequence(), 1);
    }

    // A line at element 2 × index adding its own entries; its output.
    raxaLineInfo addLine(int index, int transmitIndex = -1, int receiveIndex = -1, int* result = nullptr)
    {
        raxaTransmitParams tp = raxaTestTransmitAt(2.0 * index);
        raxaReceiveParams rp = raxaTestReceiveAt(2.0 * index);
        tp.tableIndex = transmitIndex;
        rp.tableIndex = receiveIndex;
        // Starting from -1 makes an output that was never written fail the callers' checks for
        // positive values.
        raxaLineInfo out{-1, -1};
        const int added = raxaAddLine(tp, rp, &out);
        // A caller that passes a result pointer expects a refusal and checks it itself; otherwise
        // the line must be accepted here.
        if (result)
            *result = added;
        else
            EXPECT_EQ(added, 1) << index;
        return out;
    }
};

TEST(RaxaBeginSequence, NeedsAProbeAndAGainCurve)
{
    RaxaRig rig;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(raxaBeginSequence(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "beginSequence(): needs to be initialized\n");

    // Start-up alone is not enough: without a probe the message is the same as before start-up.
    ASSERT_EQ(rig.init(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(raxaBeginSequence(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "beginSequence(): needs to be initialized\n");

    ASSERT_EQ(raxaSelectProbe(1), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(raxaBeginSequence(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "SequencerCustom::BeginSequence() No gain table entries available\n");

    const raxaCurve curve{100, 200, 300, 50};
    ASSERT_EQ(raxaAddTGC(&curve, 40000, 0.25), 1);
    // A null curve is refused and leaves the entry added just before, so beginning still succeeds
    // on the next line.
    EXPECT_EQ(raxaAddTGC(nullptr, 40000, 0.25), 0);
    EXPECT_EQ(raxaBeginSequence(), 1);
    raxaClearTGCs();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(raxaBeginSequence(), 0);
    ::testing::internal::GetCapturedStderr();
}

TEST_F(RaxaSequence, EndingWithoutLinesFails)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(raxaEndSequence(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SequencerCustom::EndSequence() No raylines added\n");
}

TEST_F(RaxaSequence, LinesAddEntriesOrReuseThem)
{
    // An index of -1, the default here, adds a new entry; after these two lines the tables hold
    // entries 0 and 1.
    addLine(0);
    addLine(1);
    // Two lines, two entries each way: index 1 is there, 2 is not.
    addLine(2, 0, 0);
    addLine(3, 1, 1);
    int result = -1;
    ::testing::internal::CaptureStderr();
    // The receive index 0 is valid, so only the missing transmit entry 2 can cause the refusal.
    addLine(4, 2, 0, &result);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No shoot available for the line (2)\n");
    EXPECT_EQ(result, 0);
    // Entries added apart count as well.
    EXPECT_EQ(raxaAddTransmit(raxaTestTransmitAt(10)), 1);
    EXPECT_EQ(raxaAddReceive(raxaTestReceiveAt(10)), 1);
    // Accepted now, as the entries added apart took index 2. It also shows that a refused line
    // does not spoil the open sequence.
    addLine(5, 2, 2);
    ::testing::internal::CaptureStderr();
    // Three receive entries make 3 the first index past the end, while transmit 0 exists.
    addLine(6, 0, 3, &result);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No focus available for the line (3)\n");
    EXPECT_EQ(result, 0);
}

TEST_F(RaxaSequence, SixtyFourLinesEndWithTheirFrameInTheBoard)
{
    long long ticks = 0;
    int bytes = 0;
    for (int i = 0; i < 64; ++i) {
        const raxaLineInfo out = addLine(i);
        EXPECT_GT(out.lineSize, 0);
        EXPECT_GT(out.lineDuration, 250);
        ticks += out.lineDuration;
        bytes += out.lineSize;
    }
    // The frame size is already the sum of the line sizes before the sequence ends, and ending it
    // returns the same number.
    EXPECT_EQ(raxaGetFrameSize(), bytes);
    EXPECT_EQ(raxaEndSequence(), bytes);
    EXPECT_EQ(raxaGetFrameSize(), bytes);
    // Durations are in ticks of 25 ns, so the rate is one second over the summed line times. For
    // example, 64 lines of 4000 ticks make 256000 ticks or 6.4 ms, which is 156.25 frames a
    // second.
    EXPECT_DOUBLE_EQ(raxaGetFrameRate(), 1e9 / (25.0 * static_cast<double>(ticks)));
    EXPECT_GT(raxaGetMaxFrameCount(), 0);
    EXPECT_TRUE(anyNonZero(rig.board->memory(Memory::Transmit, 0, 0x1000)));
    EXPECT_TRUE(anyNonZero(rig.board->memory(Memory::Rayline, 0, 0x1000)));
    EXPECT_TRUE(anyNonZero(rig.board->memory(Memory::Delay, 0, 0x1000)));
}

TEST_F(RaxaSequence, SelectingAProbeEmptiesTheTablesSelectingAnotherKeepsThem)
{
    addLine(0);
    // The entries made for probe 1 must survive this change, so the next line can reuse index 0 in
    // both tables.
    ASSERT_EQ(raxaSelectOtherProbe(2), 1);
    EXPECT_EQ(raxaGetProbePitch(), 475);
    addLine(1, 0, 0);

    // Going back to probe 1 this way does not bring its entries back: the tables are empty, and
    // even index 0 is refused.
    ASSERT_EQ(raxaSelectProbe(1), 1);
    int result = -1;
    ::testing::internal::CaptureStderr();
    addLine(2, 0, 0, &result);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No shoot available for the line (0)\n");
    EXPECT_EQ(result, 0);
}

TEST_F(RaxaSequence, DelayReadBackTakesTheSequencesDelays)
{
    ScratchFolder folder;
    const std::string file = (folder.path() / "delays.txt").string();
    // The parent folder does not exist, so the file cannot be created and the call must report it.
    EXPECT_EQ(raxaSetDelayReadBack((folder.path() / "missing" / "delays.txt").string().c_str()), 0);
    ASSERT_EQ(raxaSetDelayReadBack(file.c_str()), 1);
    for (int i = 0; i < 4; ++i)
        addLine(i);
    ASSERT_GT(raxaEndSequence(), 0);
    // Ending the sequence closed the file: all its delays are there.
    EXPECT_FALSE(readFileBytes(file).empty());
    // Called only after the file was read, so the delays found there cannot be due to this close.
    // It must also cope with a file that is already closed.
    raxaCloseDelayReadBack();
}

TEST(RaxaSequenceWithoutSdk, EverythingRefuses)
{
    RaxaRig rig;
    // The values 7 and 8 are marks: a refused line must leave the caller's output untouched.
    raxaLineInfo out{7, 8};
    EXPECT_EQ(raxaAddLine(raxaTestTransmitAt(0), raxaTestReceiveAt(0), &out), 0);
    EXPECT_EQ(out.lineSize, 7);
    EXPECT_EQ(out.lineDuration, 8);
    EXPECT_EQ(raxaAddTransmit(raxaTestTransmitAt(0)), 0);
    EXPECT_EQ(raxaAddReceive(raxaTestReceiveAt(0)), 0);
    // Failure is -1 here, as for a sequence without lines, while the calls that add something
    // answer 0.
    EXPECT_EQ(raxaEndSequence(), -1);
    const raxaCurve curve{1, 2, 3, 4};
    EXPECT_EQ(raxaAddTGC(&curve, 1000, 0.5), 0);
    EXPECT_EQ(raxaAddTGCFixed(0.5), 0);
    EXPECT_EQ(raxaSetDelayReadBack("/tmp/unused"), 0);
    raxaClearTGCs();
    raxaCloseDelayReadBack();
    EXPECT_EQ(raxaGetFrameSize(), 0);
    EXPECT_EQ(raxaGetFrameRate(), 0.0);
    EXPECT_EQ(raxaGetMaxFrameCount(), 0);
}

} // namespace
