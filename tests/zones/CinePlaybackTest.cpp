/*
 * Plays a cine on its real timer and checks that the steps run on the GUI thread and that a tick
 * already queued has no effect once playback has stopped or the zone is gone. Each test runs the
 * Qt loop for a while, lets one more tick queue up without it, ends playback and then drains the
 * queue.
 */
#include "CineZoneFixture.h"
#include "ZoneFeedback.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using zones_test::CineBDisplay;
using zones_test::CineZoneTest;

namespace {

class CinePlaybackTest : public CineZoneTest {
protected:
    // Waits, without running the GUI loop, until the timer has posted a tick.
    static bool tickPosted(const CZoneCine* zone)
    {
        const auto limit = std::chrono::steady_clock::now() + kvztest::kPatience;
        // Yielding instead of running the loop keeps the tick in the queue; kPatience bounds the
        // wait.
        while (!zone->IsTickQueued()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    zones_test::ChangeSetWindow queue;
};

TEST_F(CinePlaybackTest, PlaybackStepsOnTheGuiThreadAndLateTicksDoNothing)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 200, 30);
    CZoneCine* zone = showCine(0);
    zone->Start(true);
    ASSERT_TRUE(zone->IsPlaying());
    ASSERT_TRUE(runQtUntil([&] { return zone->GetCurrentFrame() >= 6 && calls.threads().size() >= 5; }));
    const std::uint32_t gui = platform::CurrentThreadId();
    const std::vector<std::uint32_t> threads = calls.threads();
    EXPECT_TRUE(std::all_of(threads.begin(), threads.end(), [gui](std::uint32_t t) { return t == gui; }));

    ASSERT_TRUE(tickPosted(zone));
    zone->Stop();
    const int stoppedAt = zone->GetCurrentFrame();
    // Emptied so that a call found after the drain can only come from the late tick.
    calls.take();
    ASSERT_TRUE(queue.drain());
    EXPECT_EQ(zone->GetCurrentFrame(), stoppedAt);
    EXPECT_TRUE(calls.take().empty());
}

TEST_F(CinePlaybackTest, AZoneDestroyedWhilePlayingLeavesNoTickBehind)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 200, 30);
    CZoneCine* zone = showCine(0);
    zone->Start(false);
    ASSERT_TRUE(runQtUntil([&] { return zone->GetCurrentFrame() < 195; }));
    ASSERT_TRUE(tickPosted(zone));
    // The zone goes while its tick is still queued; the zone pointer dangles from here, so only
    // the recorded calls are checked.
    zones.clear();
    calls.take();
    ASSERT_TRUE(queue.drain());
    EXPECT_TRUE(calls.take().empty());
}

} // namespace
