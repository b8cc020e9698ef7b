/*
 * Runs a display collection with its real processing and drawing threads and checks how frames,
 * pausing and termination pass between them. Frames enter through acquire(), the processing thread
 * reports a finished pass to the frame listeners, and the drawing thread then raises the draw pass
 * count. The tests wait on those two signals separately, since one thread can be done before the
 * other. Short sleeps are used only where something must be shown not to happen or a thread needs
 * time to settle.
 */
#include "CollectionFixture.h"

#include "sysutil/LogLineCapture.h"

#include "Eventually.h"

#include <QImage>

namespace {

using namespace display_test;
using namespace std::chrono_literals;

class DisplayThreadsTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        initialize({{"B 1"}});
    }
    // Registers the listener before create() and attaches the rings last, so that the first frame
    // already finds its listener and a positioned display.
    void start(IFrameListener* listener)
    {
        IDisplayCollection::AddFrameListener(listener);
        ASSERT_TRUE(create());
        collection->GetAt(0)->Update(true);
        attachRings();
    }
    void TearDown() override
    {
        for (IFrameListener* listener : listeners)
            IDisplayCollection::RemoveFrameListener(listener);
        CollectionTest::TearDown();
    }
    // The echo of the point target acquire() writes, as the window shows it:
    // bright where the target lands, dark a few pixels away from it.
    void expectEchoShown()
    {
        CDisplay* made = collection->GetAt(0);
        // The drawing thread works on the same buffer, so the lock is held for the whole scan.
        std::lock_guard lock(made->bufferMutex());
        const QImage& window = made->backBuffer();
        ASSERT_EQ(window.size(), QSize(kWidth, kHeight));
        const auto [tx, ty] = pixelOf(lines() / 2, 40);
        const auto grey = [&](int x, int y) { return qGray(window.pixel(x, y)); };
        int brightest = 0;
        // The peak is sought in a 5 x 5 square, as the echo may land a little off the computed
        // pixel. The dark check leaves out 8 pixels to each side, so the blurred rim between the
        // two is not judged.
        for (int y = ty - 2; y <= ty + 2; ++y)
            for (int x = tx - 2; x <= tx + 2; ++x)
                brightest = std::max(brightest, grey(x, y));
        EXPECT_GT(brightest, 64) << "no echo at " << tx << "," << ty;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (std::abs(x - tx) > 8 || std::abs(y - ty) > 8) {
                    ASSERT_LT(grey(x, y), 16) << "bright away from the echo at " << x << "," << y;
                }
    }

    // A test must enter its listeners here itself: start() registers but does not record them, and
    // TearDown removes only what it finds in this list.
    std::vector<IFrameListener*> listeners;
};

} // namespace

TEST_F(DisplayThreadsTest, AWrittenFrameIsProcessedAndDrawn)
{
    CountingListener counting;
    listeners = {&counting};
    start(&counting);
    acquire(1);
    ASSERT_TRUE(counting.waitFor(1));
    ASSERT_TRUE(waitForDraws(1));
    expectEchoShown();
    EXPECT_EQ(counting.seen.front(), collection->GetAt(0));

    for (const wchar_t* name : {L"Process", L"Draw", L"Terminate Displays", L"Unpause Displays"})
        EXPECT_TRUE(platform::named::exists(name)) << name;
}

TEST_F(DisplayThreadsTest, PauseWaitsForTheRunningPassAndHoldsTheThreads)
{
    GateListener gate;
    CountingListener counting;
    listeners = {&gate, &counting};
    IDisplayCollection::AddFrameListener(&counting);
    start(&gate);
    acquire(1);
    ASSERT_TRUE(gate.waitEntered());

    std::atomic<bool> paused{false};
    // PauseThread blocks until the running pass ends, and that pass is held by the gate this
    // thread has to release, so the call needs a thread of its own.
    std::thread pauser([&] { paused = collection->PauseThread(); });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(paused); // the pass is still open
    gate.release();
    pauser.join();
    EXPECT_TRUE(paused);
    EXPECT_TRUE(gate.hasLeft());
    ASSERT_TRUE(counting.waitFor(1));
    std::this_thread::sleep_for(20ms); // the drawing thread wakes for that pass and finds the pause
    const std::uint64_t drawsBefore = collection->GetDrawPassCount();

    // A frame written during the pause must cause neither a pass nor a drawing.
    acquire(2);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(counting.count(), 1);
    EXPECT_EQ(collection->GetDrawPassCount(), drawsBefore);

    EXPECT_TRUE(collection->UnpauseThread());
    acquire(3);
    // One more pass is enough here, although two frames were written since the pause began.
    ASSERT_TRUE(counting.waitFor(2));
    EXPECT_TRUE(waitForDraws(drawsBefore + 1));
}

TEST_F(DisplayThreadsTest, ADrawingInProgressDoesNotHoldUpTheNextFrame)
{
    CountingListener counting;
    listeners = {&counting};
    start(&counting);
    const std::uint64_t drawsBefore = collection->GetDrawPassCount();
    {
        // The drawing thread stalls on the window's buffer, where a kind that
        // draws in place would hold its image lock.
        std::lock_guard window(collection->GetAt(0)->bufferMutex());
        acquire(1);
        ASSERT_TRUE(counting.waitFor(1));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(collection->GetDrawPassCount(), drawsBefore);
        acquire(2);
        EXPECT_TRUE(counting.waitFor(2)) << "the merged frame waited for the drawing";
    }
    // Has to follow the block above: no drawing can finish while this thread holds the buffer, and
    // expectEchoShown() locks it too.
    ASSERT_TRUE(waitForDraws(drawsBefore + 1));
    expectEchoShown();
}

TEST_F(DisplayThreadsTest, TerminateWithIdleThreadsReturnsAtOnceAndLogsNothing)
{
    start(nullptr);
    // A wait far beyond any loaded machine's delay: only a join that waits
    // it out takes longer than the test's patience.
    collection->SetTerminateWait(2 * kvztest::kPatienceMs);
    const auto began = std::chrono::steady_clock::now();
    const auto lines = LogLineCapture::during([&] { collection->Terminate(); });
    EXPECT_LT(std::chrono::steady_clock::now() - began, kvztest::kPatience);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(platform::named::exists(L"Terminate Displays"));
}

TEST_F(DisplayThreadsTest, APassThatOutlivesTheWaitIsLoggedAndStillJoined)
{
    GateListener gate;
    listeners = {&gate};
    start(&gate);
    // The wait of 30 ms runs out long before the gate opens at 200 ms, which forces the log line
    // for the processing thread. The drawing thread is idle and ends in time, so it logs nothing.
    collection->SetTerminateWait(30);
    acquire(1);
    ASSERT_TRUE(gate.waitEntered());
    // Started before Terminate, which blocks this thread until the gated pass is over.
    std::thread releaser([&] {
        std::this_thread::sleep_for(200ms);
        gate.release();
    });
    const auto lines = LogLineCapture::during([&] { collection->Terminate(); });
    releaser.join();
    EXPECT_TRUE(gate.hasLeft()); // Terminate came back only after the pass
    EXPECT_EQ(linesWith(lines, L"Terminating the processing thread...").size(), 1u);
    EXPECT_TRUE(linesWith(lines, L"Terminating the drawing thread...").empty());
}
