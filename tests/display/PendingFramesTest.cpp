/*
 * Checks how a display picks the next cine frame and tells its listeners. Tests write frames into
 * a CineRing, attach its block, then call NeedsUpdate, which counts the pending frames and selects
 * one, and UpdateBuffers, which closes the pass and sets the dropped count. A listener test runs
 * Process directly.
 */
#include "DisplayFixture.h"

using namespace display_test;

namespace {

// A frame without data reads as 0, so the frame ids compared through it here are non-zero.
unsigned char firstByte(const CineBlock::Frame& frame)
{
    return frame.data ? frame.data[0] : 0;
}

} // namespace

TEST(PendingFramesTest, TheOldestPendingFrameIsProcessedAndTheRestSkippedAndCounted)
{
    CineRing ring;
    ring.write(10);
    ring.write(11);
    ring.write(12);
    TestDisplay display;
    display.AddCineBlock(kB, &ring.block);

    ASSERT_TRUE(display.NeedsUpdate());
    // Three frames wait and the oldest, 10, is selected. UpdateBuffers then uses up the whole
    // backlog, so 3 - 1 = 2 count as dropped and nothing is pending afterwards.
    EXPECT_EQ(display.m_pendingFrames[0], 3);
    EXPECT_EQ(firstByte(display.m_currentFrames[0]), 10);
    EXPECT_TRUE(display.UpdateBuffers());
    EXPECT_EQ(display.m_dropped, 2);
    EXPECT_FALSE(display.NeedsUpdate());

    ring.write(13);
    ASSERT_TRUE(display.NeedsUpdate());
    EXPECT_EQ(firstByte(display.m_currentFrames[0]), 13);
    display.UpdateBuffers();
    // The count belongs to the last pass and does not add up: one frame written, one processed, 0
    // dropped.
    EXPECT_EQ(display.m_dropped, 0);
}

TEST(PendingFramesTest, NothingToProcessWithoutBlocksFramesOrActivity)
{
    TestDisplay noBlocks;
    EXPECT_FALSE(noBlocks.NeedsUpdate());

    CineRing empty;
    TestDisplay emptyBlock;
    emptyBlock.AddCineBlock(kB, &empty.block);
    EXPECT_FALSE(emptyBlock.NeedsUpdate());
    EXPECT_EQ(emptyBlock.m_currentFrames[0].data, nullptr);
    emptyBlock.UpdateBuffers();
    EXPECT_EQ(emptyBlock.m_dropped, 0);

    CineRing ring;
    ring.write(1);
    TestDisplay inactive;
    inactive.AddCineBlock(kB, &ring.block);
    inactive.m_active = false;
    EXPECT_FALSE(inactive.NeedsUpdate());
}

TEST(PendingFramesTest, WithTwoBlocksTheLastBlockDecides)
{
    CineRing filled, empty;
    filled.write(7);

    TestDisplay lastEmpty;
    lastEmpty.AddCineBlock(kB, &filled.block);
    lastEmpty.AddCineBlock(kRF, &empty.block);
    // The first block's frame is still loaded, yet the empty last block makes the answer false.
    EXPECT_FALSE(lastEmpty.NeedsUpdate());
    EXPECT_EQ(firstByte(lastEmpty.m_currentFrames[0]), 7);

    TestDisplay lastFilled;
    lastFilled.AddCineBlock(kRF, &empty.block);
    lastFilled.AddCineBlock(kB, &filled.block);
    EXPECT_TRUE(lastFilled.NeedsUpdate());

    // A third block is never taken.
    CineRing third;
    lastFilled.AddCineBlock(kB, &third.block);
    EXPECT_TRUE(lastFilled.NeedsUpdate());
}

TEST(PendingFramesTest, ListenersHearEachProcessedFrameOnceInOrder)
{
    struct Listener : IFrameListener {
        std::vector<int>* calls;
        int id;
        IDisplay* seen = nullptr;
        void OnNewImageFrameArrive(IDisplay& display) override
        {
            calls->push_back(id);
            seen = &display;
        }
    };
    std::vector<int> calls;
    Listener first{}, second{};
    first.calls = second.calls = &calls;
    first.id = 1;
    second.id = 2;
    TestDisplay display;
    display.AddConsumer(&first);
    display.AddConsumer(&second);
    // A repeated listener and a null one are both ignored, so the calls below stay at 1, 2.
    display.AddConsumer(&first);
    display.AddConsumer(nullptr);
    display.Process();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(first.seen, static_cast<IDisplay*>(&display));
    // The base GetData leaves the counter alone and returns an empty record, with a width of -1.
    int counter = 42;
    const CDisplayData record = display.GetData(kB, counter);
    EXPECT_EQ(counter, 42);
    EXPECT_EQ(record.image, nullptr);
    EXPECT_EQ(record.width, -1);
}
