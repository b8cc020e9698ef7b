/*
 * Checks how the sequencer finds its data blocks and how it divides memory between them. The tests
 * describe the blocks in seq.layout, let create() build them, and then call SetupSequencing() for
 * the private memory or SynchronizeBlocks() for the shared cine memory. The layout must be set
 * before create(). Expected sizes come from the bytes one sequence writes, which for the blocks
 * here is lines times bytes per line plus 4.
 */
#include "RecordingDmaController.h"
#include "SequencerRig.h"

#include "ecg/EcgTestBench.h"
#include "sysutil/CineBlock.h"
#include "sysutil/FrameHolder.h"
#include "sysutil/MemoryBlock.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using seqbuild_test::BlockLayout;
using SequencerBlocksTest = seqbuild_test::SequencerRig;

TEST_F(SequencerBlocksTest, BlocksAreFoundByTypeAndIndex)
{
    // The index counts within one type, so the colour block is number 0 of its type although it is
    // third in the layout.
    seq.layout = {{udtRF}, {udtRF}, {udtColorRF}};
    create();
    const DataBlock* second = seq.GetDatablocks().at(udtRF)[1].get();
    EXPECT_EQ(seq.DataBlockByType(udtRF, 1), second);
    EXPECT_EQ(seq.DataBlockByType(udtRF, 2), nullptr);
    EXPECT_EQ(seq.DataBlockByType(udtMRF, 0), nullptr);
    EXPECT_EQ(seq.GetBlockByType(udtRF, 1), second->GetCineBlock());
    EXPECT_EQ(seq.GetBlockByType(udtPWRF, 0), nullptr);

    const auto cineBlocks = seq.GetCineBlocks();
    // Three blocks but two entries, since the list is grouped by type.
    ASSERT_EQ(cineBlocks.size(), 2u);
    EXPECT_EQ(Sequencer::GetBlockByType(cineBlocks, udtRF, 1), second->GetCineBlock());
    EXPECT_EQ(Sequencer::GetBlockByType(cineBlocks, udtColorRF, 0), seq.GetBlockByType(udtColorRF, 0));
    EXPECT_EQ(Sequencer::GetBlockByType(cineBlocks, udtColorRF, 1), nullptr);
    EXPECT_EQ(Sequencer::GetBlockByType(cineBlocks, udtBPre, 0), nullptr);
}

// A third of 1000 bytes is 333, cut down to a multiple of 8, which is 328. The shares start at 0,
// 328 and 656, and the last 16 bytes stay unused.
TEST_F(SequencerBlocksTest, PrivateMemoryIsSplitInSharesOfWholeWords)
{
    MemoryBlock memory;
    ASSERT_NE(memory.Alloc(1000, 0), nullptr);
    seq.layout = {{udtRF}, {udtColorRF}, {udtMRF}};
    ASSERT_TRUE(cine.create(0x1000, nullptr, 0));
    ASSERT_TRUE(seq.Create(&cine, &memory, &probe));
    // A leftover value, to show that the setup clears it.
    seq.m_sequenceTime = 1234;
    ASSERT_TRUE(seq.SetupSequencing(true));
    EXPECT_EQ(seq.m_sequenceTime, 0);
    const unsigned char* expected[] = {memory.Ptr(), memory.Ptr() + 328, memory.Ptr() + 656};
    const uData types[] = {udtRF, udtColorRF, udtMRF};
    for (int i = 0; i < 3; ++i) {
        const CineBlock* block = seq.GetBlockByType(types[i], 0);
        EXPECT_EQ(block->GetStartAddr(), expected[i]) << i;
        // Exactly 328 bytes: one frame of that size with its record fits, one
        // word more does not.
        const unsigned record = FrameHolder::GetInfoSize();
        EXPECT_EQ(block->CalcFitFrames(328 - record, 1, 1), 1u) << i;
        EXPECT_EQ(block->CalcFitFrames(336 - record, 1, 1), 0u) << i;
    }
}

// Blocks laid out over the 0x10000-byte cine memory of the rig.
class SynchronizedBlocksTest : public SequencerBlocksTest {
protected:
    void lay(std::vector<BlockLayout> layout)
    {
        seq.layout = std::move(layout);
        create();
    }
    // Bytes up to the last whole sequence, which can be fewer than GetSize().
    static unsigned used(const DataBlock* block)
    {
        return static_cast<unsigned>(block->GetActualEnd() - block->GetBegin());
    }
};

// The two channel-data blocks split the upper 0x8000 bytes. The inactive colour block gets
// nothing, so RF has the lower half to itself.
TEST_F(SynchronizedBlocksTest, ChannelDataTakesHalfTheCineMemory)
{
    lay({{udtRF, 4, 100, 1}, {udtColorRF, 2, 100, 2, 0, false}, {udtDAQRF, 128, 16, 1}, {udtDAQRF, 128, 16, 1}});
    EXPECT_TRUE(seq.SynchronizeBlocks(INT_MAX, 0));
    const DataBlock* rf = seq.DataBlockByType(udtRF, 0);
    const DataBlock* colour = seq.DataBlockByType(udtColorRF, 0);
    const DataBlock* daq0 = seq.DataBlockByType(udtDAQRF, 0);
    const DataBlock* daq1 = seq.DataBlockByType(udtDAQRF, 1);
    EXPECT_EQ(rf->GetSize(), 0x8000u);
    EXPECT_EQ(rf->GetOffset(), 0u);
    EXPECT_EQ(rf->GetBegin(), cine.getBase());
    EXPECT_EQ(colour->GetSize(), 0u);
    EXPECT_EQ(daq0->GetSize(), 0x4000u);
    EXPECT_EQ(daq0->GetOffset(), 0x8000u);
    EXPECT_EQ(daq1->GetOffset(), 0xC000u);
    EXPECT_EQ(daq1->GetEnd(), cine.getBase() + 0x10000);
    // Each block of the group ends after the same number of whole sequences:
    // as many as the channel-data block holds.
    const unsigned sequences = 0x4000 / (128 * 16 + 4);
    EXPECT_EQ(used(daq0), sequences * (128 * 16 + 4));
    EXPECT_EQ(used(rf), sequences * 404);
    EXPECT_EQ(used(colour), 0u);
}

TEST_F(SynchronizedBlocksTest, ActiveBlocksShareInProportionToWhatASequenceWrites)
{
    // A sequence writes 964 bytes of RF and 3 × 964 of colour, so the memory is split 1 to 3. Each
    // share has room for 16 sequences, so the limit of 4 decides where the blocks end.
    lay({{udtRF, 10, 96, 1, 0}, {udtColorRF, 10, 96, 3, 1}});
    EXPECT_TRUE(seq.SynchronizeBlocks(4, 0));
    const DataBlock* rf = seq.DataBlockByType(udtRF, 0);
    const DataBlock* colour = seq.DataBlockByType(udtColorRF, 0);
    EXPECT_EQ(rf->GetSize(), 0x4000u);
    EXPECT_EQ(colour->GetSize(), 0xC000u);
    // Groups are limited on their own, each to the most sequences asked for.
    EXPECT_EQ(used(rf), 4u * 964);
    EXPECT_EQ(used(colour), 4u * 3 * 964);
}

TEST_F(SynchronizedBlocksTest, AGroupThatCannotHoldTwoFramesFailsButEverythingIsSized)
{
    // Two RF frames need 80008 bytes, more than the whole 65536-byte memory, so the failure does
    // not depend on how the shares fall.
    lay({{udtRF, 100, 400, 1}, {udtMRF, 1, 100, 1, 1}});
    LogCapture log;
    EXPECT_FALSE(seq.SynchronizeBlocks(INT_MAX, 0));
    EXPECT_EQ(countLines(log.stop(), L"Frame (size 40004) for block 0 is too large to be collected (need 2 frames, "
                                     L"only 1 will fit)"),
              1);
    EXPECT_GT(seq.DataBlockByType(udtRF, 0)->GetSize(), 0u);
    EXPECT_GT(seq.DataBlockByType(udtMRF, 0)->GetSize(), 0u);
    EXPECT_EQ(used(seq.DataBlockByType(udtMRF, 0)), seq.DataBlockByType(udtMRF, 0)->GetSize() / 104 * 104);
}

TEST_F(SynchronizedBlocksTest, TheDmaGroupsWholeSequencesAreTheControllersFrameCount)
{
    // Channel data takes half the memory in a group of its own, so the two
    // groups hold different numbers of sequences.
    lay({{udtRF, 4, 100, 1, 0}, {udtDAQRF, 128, 16, 1, 1}});
    RecordingDmaController recorder;
    DmaControllerBase* const own = seq.m_dmaController;
    seq.m_dmaController = &recorder;
    const struct {
        unsigned dmaGroup;
        // The counts are 81 for the RF group and 15 for channel data. No block belongs to group 2,
        // so the controller is told nothing.
        std::vector<int32_t> counts;
    } cases[] = {{0, {0x8000 / 404}}, {1, {0x8000 / (128 * 16 + 4)}}, {2, {}}};
    for (const auto& c : cases) {
        // The recorder collects counts across calls, so each case starts with an empty list.
        recorder.frameCounts.clear();
        EXPECT_TRUE(seq.SynchronizeBlocks(INT_MAX, c.dmaGroup));
        EXPECT_EQ(recorder.frameCounts, c.counts) << "group " << c.dmaGroup;
    }
    // Without a controller the blocks are laid out all the same.
    seq.m_dmaController = nullptr;
    EXPECT_TRUE(seq.SynchronizeBlocks(INT_MAX, 0));
    EXPECT_EQ(used(seq.DataBlockByType(udtRF, 0)), 0x8000u / 404 * 404);
    // Gives the sequencer back the controller it had from create(), since the fixture's sequencer
    // lives longer than this test body.
    seq.m_dmaController = own;
}

TEST_F(SynchronizedBlocksTest, MissingCineOrBlockFails)
{
    seq.layout = {{udtRF}};
    {
        // The inner scope ends this capture before the second one starts.
        LogCapture log;
        EXPECT_FALSE(seq.SynchronizeBlocks(INT_MAX, 0));
        EXPECT_EQ(countLines(log.stop(), L"Attempt to synchronize blocks with no shared cine"), 1);
    }
    create();
    // The layout has no colour block, so this makes a new entry for the type with the null pointer
    // at index 0.
    seq.m_dataBlocks[udtColorRF].push_back(nullptr);
    LogCapture log;
    EXPECT_FALSE(seq.SynchronizeBlocks(INT_MAX, 0));
    EXPECT_EQ(countLines(log.stop(), L"Block of type udtColorRF at index 0 is null"), 1);
}

} // namespace
