/*
 * Tests how a block divides its DMA memory into equal slots, each a tag followed by frame data,
 * and how blocks share out their cine memory. Stepping, end of block, counting and erasing are
 * checked on ten 100-byte slots. The layout tests build blocks whose cine memory fits a chosen
 * number of sequences, put them in a map and let SetupCineBlocks cut a group down to its smallest
 * fit. The tag size is common to all blocks, so a test that changes it has to put it back.
 */
#include "sysutil/DataBlock.h"

#include "sysutil/CineBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A block of 10 slots of 100 bytes: a 4-byte tag and 96 bytes of data.
class TenSlots : public ::testing::Test {
protected:
    TenSlots() : memory(1000)
    {
        block.SetupFrames().SetLines(2).SetLineSize(48);
        block.Init(1000, 0, memory.data(), memory.data() + 1000);
    }

    unsigned char* slot(int index) { return memory.data() + 100 * index; }

    std::vector<unsigned char> memory;
    DataBlock block;
};

void setCounter(unsigned char* slot, uint16_t counter)
{
    std::memcpy(slot, &counter, sizeof counter);
}

} // namespace

TEST_F(TenSlots, SteppingWrapsOrClampsAtTheEnds)
{
    // The result is the distance really moved: 8 + 3 without wrap stops at slot 9 and reports 1.
    // With wrap the count may exceed the block: 3 + 25 lands on 28 modulo 10, slot 8, and reports
    // 25. A negative count steps the other way, so 5 and -2 give slot 3.
    struct Case {
        int from;
        int n;
        bool wrap;
        bool back;
        int to;
        int moved;
    } cases[] = {
        {8, 3, true, false, 1, 3},   {8, 3, false, false, 9, 1},  {0, 1, false, true, 0, 0},
        {0, 1, true, true, 9, 1},    {3, 25, true, false, 8, 25}, {1, 23, true, true, 8, 23},
        {2, 4, false, true, 0, 2},   {4, 3, false, false, 7, 3},  {9, 0, true, false, 9, 0},
        {5, -2, false, false, 3, -2},
    };
    for (const Case& c : cases) {
        const unsigned char* pointer = slot(c.from);
        const int moved = c.back ? block.Decrement(&pointer, c.n, c.wrap) : block.Increment(&pointer, c.n, c.wrap);
        EXPECT_EQ(moved, c.moved) << c.from << (c.back ? " - " : " + ") << c.n << (c.wrap ? " wrap" : "");
        EXPECT_EQ(pointer, slot(c.to)) << c.from << (c.back ? " - " : " + ") << c.n << (c.wrap ? " wrap" : "");
    }
    unsigned char* writable = slot(8);
    EXPECT_EQ(block.Increment(&writable, 3, true), 3);
    EXPECT_EQ(writable, slot(1));
    const unsigned char* none = nullptr;
    // A null pointer is left null and no movement is reported.
    EXPECT_EQ(block.Increment(&none, 1, true), 0);
    EXPECT_EQ(none, nullptr);
}

TEST_F(TenSlots, PointerOutsideTheBlockCountsAsSlotZero)
{
    for (const unsigned char* outside : {memory.data() + 1000, memory.data() + 5000}) {
        const unsigned char* pointer = outside;
        // Both addresses lie at or past the end, so the two steps are taken from slot 0.
        EXPECT_EQ(block.Increment(&pointer, 2, false), 2);
        EXPECT_EQ(pointer, slot(2));
    }
    std::vector<unsigned char> other(16);
    const unsigned char* before = other.data();
    EXPECT_EQ(block.Decrement(&before, 1, true), 1);
    EXPECT_EQ(before, slot(9));
}

TEST_F(TenSlots, SlotCountsFollowTheEndAndTheTagSize)
{
    EXPECT_EQ(block.GetFrameSize(), 100u);
    EXPECT_EQ(block.GetMaxFrames(), 10);
    EXPECT_EQ(block.GetNumFitFrames(), 10);
    EXPECT_TRUE(block.IsValid());

    // The end is the product of the two numbers: 4 * 150 = 600 bytes in, which is slot 6, so six
    // frames fit.
    EXPECT_TRUE(block.SetEndOfBlock(4, 150));
    EXPECT_EQ(block.GetActualEnd(), slot(6));
    EXPECT_EQ(block.GetMaxFrames(), 6);
    // 1100 bytes exceed the block's 1000: the call fails and the former end stays.
    EXPECT_FALSE(block.SetEndOfBlock(11, 100));
    EXPECT_EQ(block.GetActualEnd(), slot(6));

    DataBlock other;
    other.SetupFrames().SetLines(1).SetLineSize(96);
    DataBlock::SetTagSize(8);
    // Both blocks have 96 data bytes a frame, so both grow to 96 + 8 = 104, even the one set up
    // earlier.
    EXPECT_EQ(block.GetFrameSize(), 104u);
    EXPECT_EQ(other.GetFrameSize(), 104u);
    DataBlock::SetTagSize(4);
    EXPECT_EQ(DataBlock::GetTagSize(), 4u);
    EXPECT_FALSE(other.IsValid());
}

TEST(DataBlockTest, EndOfBlockMustFitTheBlock)
{
    std::vector<unsigned char> memory(4096);
    DataBlock block;
    block.Init(4096, 64, memory.data(), memory.data() + 4096);
    EXPECT_EQ(block.GetSize(), 4096u);
    EXPECT_EQ(block.GetOffset(), 64u);
    EXPECT_FALSE(block.SetEndOfBlock(5, 1000));
    EXPECT_EQ(block.GetActualEnd(), memory.data() + 4096);
    EXPECT_TRUE(block.SetEndOfBlock(4, 1000));
    EXPECT_EQ(block.GetActualEnd(), memory.data() + 4000);
}

TEST_F(TenSlots, FrameCountFollowsTheHardwareCounter)
{
    EXPECT_EQ(block.GetFrameCount(), 0);
    block.SetReadBuffer(slot(4));
    // Slot 0's counter is still zero, so the count comes from the read position, slot 4.
    EXPECT_EQ(block.GetFrameCount(), 4);
    setCounter(slot(0), 10);
    // Slot 0's counter now reads 10 and the count follows it, though the read position is still
    // slot 4.
    EXPECT_EQ(block.GetFrameCount(), 10);
    block.Clear();
    EXPECT_EQ(block.GetReadBuffer(), nullptr);
    EXPECT_EQ(block.GetFrameCount(), 0);
    *block.GetReadBufferPtr() = slot(2);
    EXPECT_EQ(block.GetReadBuffer(), slot(2));
}

TEST_F(TenSlots, EraseZeroesEveryTagUpToTheEnd)
{
    std::fill(memory.begin(), memory.end(), 0xAB);
    // The end now stands at slot 3, yet the loop below expects zero tags in all ten slots: Erase
    // goes by the full size of the block. The byte after each tag keeps its 0xAB.
    block.SetEndOfBlock(3, 100);
    block.SetReadBuffer(slot(1));
    block.Erase();
    EXPECT_EQ(block.GetReadBuffer(), nullptr);
    for (int s = 0; s < 10; ++s) {
        uint32_t tag = 1;
        std::memcpy(&tag, slot(s), 4);
        EXPECT_EQ(tag, 0u) << s;
        EXPECT_EQ(slot(s)[4], 0xAB) << s;
    }
}

namespace {

// A block of group g with 2 lines of 10 bytes (26 bytes a cine slot with
// its record) whose cine memory fits a number of sequences.
std::unique_ptr<DataBlock> cineBlockFitting(std::vector<unsigned char>& cine, std::vector<unsigned char>& dma,
                                            unsigned sequences, unsigned framesPerSequence, unsigned group)
{
    // The block is given raw pointers into both vectors, so the caller must keep them alive and
    // not resize them.
    auto block = std::make_unique<DataBlock>();
    block->SetupFrames().SetLines(2).SetLineSize(10).SetFramesPerSequence(framesPerSequence).SetGroup(group);
    dma.resize(1024);
    block->Init(1024, 0, dma.data(), dma.data() + 1024);
    // The 5 spare bytes are less than a slot and must not count as one; with 0 sequences they are
    // the whole memory.
    cine.resize(26 * framesPerSequence * sequences + 5);
    block->CreateCineBlock(cine.data(), static_cast<unsigned>(cine.size()));
    return block;
}

// map comes last and so is destroyed first, while the memory its blocks point into still exists.
struct BlockSet {
    std::vector<unsigned char> cine[4];
    std::vector<unsigned char> dma[4];
    DataBlock::BlockMap map;
};

} // namespace

TEST(CineLayoutTest, GroupTakesTheSmallestFit)
{
    BlockSet set;
    set.map[static_cast<uData>(0x4)].push_back(cineBlockFitting(set.cine[0], set.dma[0], 10, 1, 0));
    set.map[static_cast<uData>(0x200)].push_back(cineBlockFitting(set.cine[1], set.dma[1], 7, 4, 0));
    // The blocks fit 10 and 7 sequences, so both get 7: 7 slots for the first and 7 * 4 = 28 for
    // the second. One slot is kept back from the frame count, hence the + 1 below. The period of
    // 4000 is divided by the frames per sequence, giving 1000 for the second.
    EXPECT_TRUE(DataBlock::SetupCineBlocks(set.map, 4000, 16000));
    const CineBlock* first = set.map[static_cast<uData>(0x4)][0]->GetCineBlock();
    const CineBlock* second = set.map[static_cast<uData>(0x200)][0]->GetCineBlock();
    EXPECT_EQ(first->GetMaxFrames() + 1, 7u);
    EXPECT_EQ(second->GetMaxFrames() + 1, 28u);
    EXPECT_EQ(first->GetDataSize(), 20u);
    EXPECT_EQ(first->GetFramePeriod(), 4000u);
    EXPECT_EQ(second->GetFramePeriod(), 1000u);
    // The frames of a pass, which a time strip tells as one image.
    EXPECT_EQ(first->GetFramesPerSequence(), 1u);
    EXPECT_EQ(second->GetFramesPerSequence(), 4u);
}

TEST(CineLayoutTest, OwnFramePeriodWins)
{
    BlockSet set;
    auto block = cineBlockFitting(set.cine[0], set.dma[0], 5, 2, 0);
    block->SetupFrames().SetLines(2).SetLineSize(10).SetFramesPerSequence(2).SetFramePeriod(777).SetExtraA(1);
    set.map[static_cast<uData>(0x4)].push_back(std::move(block));
    EXPECT_TRUE(DataBlock::SetupCineBlocks(set.map, 4000, 16000));
    // Dividing would give 4000 / 2 = 2000; the block's own 777 is taken instead.
    EXPECT_EQ(set.map[static_cast<uData>(0x4)][0]->GetCineBlock()->GetFramePeriod(), 777u);
}

TEST(CineLayoutTest, TwoSequencesOrAMissingGroupFail)
{
    {
        BlockSet set;
        set.map[static_cast<uData>(0x4)].push_back(cineBlockFitting(set.cine[0], set.dma[0], 10, 1, 0));
        set.map[static_cast<uData>(0x10)].push_back(cineBlockFitting(set.cine[1], set.dma[1], 2, 1, 0));
        // The smallest fit is 2 sequences, which is too few, although the other block has room for
        // 10.
        EXPECT_FALSE(DataBlock::SetupCineBlocks(set.map, 4000, 16000));
        // Both blocks still hold the group's two sequences.
        EXPECT_EQ(set.map[static_cast<uData>(0x4)][0]->GetCineBlock()->GetMaxFrames(), 1u);
    }
    {
        BlockSet set;
        set.map[static_cast<uData>(0x4)].push_back(cineBlockFitting(set.cine[0], set.dma[0], 10, 1, 0));
        set.map[static_cast<uData>(0x10)].push_back(cineBlockFitting(set.cine[1], set.dma[1], 10, 1, 2));
        // Groups 0 and 2 are present but group 1 is missing.
        EXPECT_FALSE(DataBlock::SetupCineBlocks(set.map, 4000, 16000));
    }
    {
        DataBlock::BlockMap empty;
        EXPECT_FALSE(DataBlock::SetupCineBlocks(empty, 4000, 16000));
    }
}

TEST(CineLayoutTest, BlockThatFitsNoSequenceFailsItsGroupWhereverItStands)
{
    // The block that fits nothing comes first in map order, a roomy one after it.
    BlockSet set;
    set.map[static_cast<uData>(0x4)].push_back(cineBlockFitting(set.cine[0], set.dma[0], 0, 1, 0));
    set.map[static_cast<uData>(0x10)].push_back(cineBlockFitting(set.cine[1], set.dma[1], 10, 1, 0));
    EXPECT_FALSE(DataBlock::SetupCineBlocks(set.map, 4000, 16000));
    // The smallest fit is 0, so the roomy block gets no frames either.
    EXPECT_EQ(set.map[static_cast<uData>(0x10)][0]->GetCineBlock()->GetMaxFrames(), 0u);
}

TEST(CineLayoutTest, BlocksWithoutMemoryOrSizesAreLeftOut)
{
    BlockSet set;
    set.map[static_cast<uData>(0x4)].push_back(cineBlockFitting(set.cine[0], set.dma[0], 5, 1, 0));
    auto idle = cineBlockFitting(set.cine[1], set.dma[1], 1, 1, 0);
    // With its end at its start the block is left out; otherwise its single sequence would pull
    // the group down to 1 and fail it.
    idle->SetEndOfBlock(0, 100); // no DMA memory in use
    set.map[static_cast<uData>(0x10)].push_back(std::move(idle));
    EXPECT_TRUE(DataBlock::SetupCineBlocks(set.map, 4000, 16000));
    EXPECT_EQ(set.map[static_cast<uData>(0x4)][0]->GetCineBlock()->GetMaxFrames(), 4u);
    EXPECT_EQ(set.map[static_cast<uData>(0x10)][0]->GetCineBlock()->GetMaxFrames(), 0u);
}

TEST(DataBlockTest, SettersAndDefaults)
{
    DataBlock block;
    EXPECT_EQ(block.m_collectorCounter, 0);
    EXPECT_EQ(block.GetMLA(), 1);
    EXPECT_EQ(block.GetFramesPerSequence(), 1u);
    EXPECT_TRUE(block.IsActive());
    EXPECT_FALSE(block.IsValid());
    // The cine block exists from the start, before CreateCineBlock gives it memory.
    EXPECT_NE(block.GetCineBlock(), nullptr);
    block.SetMLA(2);
    block.SetActive(false);
    block.SetMainPercentage(0.25);
    block.SetGroup(3);
    EXPECT_EQ(block.GetMLA(), 2);
    EXPECT_FALSE(block.IsActive());
    EXPECT_DOUBLE_EQ(block.GetMainPercentage(), 0.25);
    EXPECT_EQ(block.GetGroup(), 3u);
}
