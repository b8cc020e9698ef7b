/*
 * Tests how frame listeners are added to and removed from a display collection, using two B
 * displays side by side. Listeners are registered statically, and a layout hands them to the
 * displays it creates. Each test lays out the collection, attaches rings if it needs frames,
 * acquires them and counts the calls. One test removes a listener while another thread is still
 * acquiring.
 */
#include "CollectionFixture.h"

namespace {

using namespace display_test;
using namespace std::chrono_literals;

class FrameListenerTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        initialize({{"B 1", "B", true, CRect(0, 0, 80, 60)}, {"B 2", "B", true, CRect(80, 0, 160, 60)}});
    }
    void layout()
    {
        ASSERT_TRUE(create());
        for (int i = 0; i < collection->GetSize(); ++i)
            collection->GetAt(i)->Update(true);
    }
    // One frame through both displays and onto the screen.
    void frame(short id)
    {
        // Read before the frame is acquired; read afterwards, the count might already include its
        // draw, and the wait would be for one that never comes.
        const std::uint64_t draws = collection->GetDrawPassCount();
        acquire(id);
        ASSERT_TRUE(waitForDraws(draws + 1));
    }
};

} // namespace

TEST_F(FrameListenerTest, ListenersReachTheDisplaysOfTheNextLayoutOnce)
{
    CountingListener early, late;
    IDisplayCollection::AddFrameListener(&early);
    // The second registration and the null one must have no effect: two displays give 2 calls for
    // the frame, not 4.
    IDisplayCollection::AddFrameListener(&early);
    IDisplayCollection::AddFrameListener(nullptr);
    layout();
    attachRings();
    IDisplayCollection::AddFrameListener(&late);
    frame(1);
    EXPECT_EQ(early.count(), 2); // once per display
    EXPECT_EQ(late.count(), 0); // not before the next layout
    EXPECT_EQ(early.seen, (std::vector<IDisplay*>{collection->GetAt(0), collection->GetAt(1)}));

    // The new layout is made while the collection's thread is paused. It picks up the late
    // listener, so one more frame brings the counts to 2 + 2 = 4 and 0 + 2 = 2.
    collection->PauseThread();
    layout();
    collection->UnpauseThread();
    frame(2);
    EXPECT_EQ(early.count(), 4);
    EXPECT_EQ(late.count(), 2);
    IDisplayCollection::RemoveFrameListener(&early);
    IDisplayCollection::RemoveFrameListener(&late);
    IDisplayCollection::RemoveFrameListener(&late); // not listed: nothing changes
    frame(3);
    EXPECT_EQ(early.count(), 4);
    EXPECT_EQ(late.count(), 2);
}

TEST_F(FrameListenerTest, NoCallReachesAListenerAfterItsRemovalReturns)
{
    // The counters are atomic because the calls arrive on a different thread from those that read
    // them.
    struct Watch : IFrameListener {
        void OnNewImageFrameArrive(IDisplay&) override
        {
            ++calls;
            // The flag is set only after the removal has returned, so a call that sees it has come
            // too late.
            if (removed)
                ++late;
        }
        std::atomic<int> calls{0}, late{0};
        std::atomic<bool> removed{false};
    } watch;
    IDisplayCollection::AddFrameListener(&watch);
    layout();
    attachRings();
    std::atomic<bool> stop{false};
    std::thread acquisition([&] {
        for (short id = 1; !stop; ++id) {
            acquire(id);
            std::this_thread::sleep_for(1ms);
        }
    });
    std::thread remover([&] {
        // Waits until frames are really flowing, so that the removal competes with live calls.
        while (watch.calls < 5)
            std::this_thread::sleep_for(1ms);
        IDisplayCollection::RemoveFrameListener(&watch);
        watch.removed = true;
    });
    remover.join();
    // Acquisition goes on for another 50 ms, which gives a late call the chance to show up.
    std::this_thread::sleep_for(50ms);
    stop = true;
    acquisition.join();
    EXPECT_GE(watch.calls, 5);
    EXPECT_EQ(watch.late, 0);
}

TEST_F(FrameListenerTest, RecordsBeyondTheDisplaysAreEmpty)
{
    layout();
    int counter = 77;
    // One past the last display, a negative index and one far beyond the end. The caller's counter
    // must keep its value in each case.
    for (int index : {2, -1, 100}) {
        const CDisplayData record = collection->GetData(kB, counter, index);
        EXPECT_EQ(record.kind, static_cast<uData>(0));
        EXPECT_EQ(record.width, -1);
        EXPECT_EQ(record.height, -1);
        EXPECT_EQ(record.bitsPerSample, -1);
        for (const auto& corner : record.region)
            EXPECT_TRUE(corner.x == 0 && corner.y == 0);
        EXPECT_EQ(record.reservedCount, 0);
        EXPECT_EQ(record.image, nullptr);
        EXPECT_FALSE(record.newFrame);
        EXPECT_EQ(counter, 77);
    }
}
