#include "../gps/SimulatedTrackerSession.h"
#include "ZoneFixture.h"

#include "Zones/GpsSampleWindow.h"
#include "Zones/GpsUpdateRelay.h"
#include "platform/Window.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using zones_test::ZoneTest;

namespace {

// A window whose handling of the tracking message is slowed down like a
// long redraw.
class TrackingUpdateRelayTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        window = platform::createWindow([this](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
            if (message != GpsUpdateRelay::kTrackingMessage || !relay)
                return 0;
            last = relay->Take().params;
            ++handled;
            std::this_thread::sleep_for(redraw);
            // The loop hands on messages as long as they come: the tracker
            // stops from in here once it has read enough records.
            if (stopTracker && sim.tracker->readsOf(0) >= stopAfterReads && stopTracker->IsTracking())
                stopTracker->StopGPS();
            return 0;
        });
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        relay.reset();
        platform::destroyWindow(window);
        ZoneTest::TearDown();
    }
    static void spin(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    SimulatedTrackerSession sim;
    HWND window = nullptr;
    GpsSampleWindow samples;
    std::unique_ptr<GpsUpdateRelay> relay;
    std::optional<kvz::gps::Params> last;
    int handled = 0;
    std::chrono::milliseconds redraw{0};
    kvz::gps::Dll* stopTracker = nullptr;
    uint64_t stopAfterReads = 0;
};

}  // namespace

TEST_F(TrackingUpdateRelayTest, UpdatesDuringALongRedrawCollapseAndTheLastRecordIsShown)
{
    sim.tracker->recordReads(false);
    sim.tracker->setScript(0, [](uint64_t n) {
        simulators::TrackerSimulated::Record record{};
        record.s[0][0] = record.s[1][1] = record.s[2][2] = 1;
        record.q[0] = 1;
        record.quality = static_cast<uint16_t>(n % 1000);
        return record;
    });
    kvz::gps::Dll* tracker = sim.tracking();
    relay = std::make_unique<GpsUpdateRelay>(window, samples);
    relay->Install();
    SimulatedTrackerSession::updates = 0;
    const int before = SimulatedTrackerSession::updates;
    redraw = std::chrono::milliseconds(60);
    stopTracker = tracker;
    stopAfterReads = 300;
    // However fast the tracker reads, the window handles messages until it
    // stops it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tracker->IsTracking() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(tracker->IsTracking());
    spin(std::chrono::milliseconds(100));

    const uint64_t reads = sim.tracker->readsOf(0);
    EXPECT_GE(reads, 300u);
    EXPECT_GE(handled, 2);
    // Each 60 ms redraw spans several reads, and they leave one message.
    EXPECT_LT(handled, static_cast<int>(reads / 3));
    EXPECT_EQ(before, SimulatedTrackerSession::updates);  // the relay took the callback
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(tracker->getGpsParams().probeQuality, last->probeQuality);
    EXPECT_EQ(samples.read().params.probeQuality, last->probeQuality);
}

TEST_F(TrackingUpdateRelayTest, TheRelayGoesWhileTheTrackerRuns)
{
    sim.tracker->recordReads(false);
    kvz::gps::Dll* tracker = sim.tracking();
    for (int round = 0; round < 5; ++round) {
        relay = std::make_unique<GpsUpdateRelay>(window, samples);
        relay->Install();
        spin(std::chrono::milliseconds(40));
        relay.reset();
    }
    EXPECT_GT(handled, 0);
    const int seen = handled;
    spin(std::chrono::milliseconds(50));
    EXPECT_EQ(seen, handled);
    EXPECT_TRUE(tracker->IsTracking());

    // Once the tracker object is destroyed, a new relay installs on the one
    // made again.
    relay = std::make_unique<GpsUpdateRelay>(window, samples);
    relay->Install();
    kvz::gps::Dll::destroy();
    relay.reset();
    relay = std::make_unique<GpsUpdateRelay>(window, samples);
    relay->Install();
    EXPECT_NE(nullptr, kvz::gps::Dll::_gpsdll);
    relay.reset();
}
