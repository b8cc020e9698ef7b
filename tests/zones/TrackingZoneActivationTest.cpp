/*
 * Drives one tracking zone through its numbered actions, updates and freezes while a simulated
 * tracker stands behind it, and checks that zone state, window visibility and tracker agree.
 * Actions go straight to DoAction; the variables a zone starts with come as XML through
 * tracking(). The tracker starts and stops with a delay, so its state is polled with waitUntil,
 * while the balloon and the feedback arrive through the Qt event loop and need runQtUntil. The
 * status item, the main thread window and the tracker singleton are shared beyond a single zone,
 * which makes the teardown order matter.
 */
#include "TrackingZoneFixture.h"
#include "ZoneFeedback.h"

#include "commonui/CMainThreadWnd.h"
#include "commonui/CStatusStreaming.h"
#include "platform/gui/BalloonTipWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using zones_test::FeedbackConsumer;
using zones_test::TrackingZoneTest;

namespace {

class TrackingZoneActivationTest : public TrackingZoneTest {
protected:
    void SetUp() override
    {
        TrackingZoneTest::SetUp();
        ASSERT_TRUE(CMainThreadWnd::Create());
        streaming = CStatusStreaming::createInstance();
        // One listener for each of the three action types, so a single change of the zone arrives
        // three times. Tests that count arrivals rely on this.
        for (int type : {1, 2, 3})
            feedback.listen(ActionStateInfo(L"Tracking", ActionStateType(type)));
    }
    // The streaming state is set through a static call, so it goes back to idle before its status
    // item is released. The zones go before the window and the base fixture they were created on.
    void TearDown() override
    {
        CStatusStreaming::setState(CStatusStreaming::eNotStreaming);
        streaming.reset();
        zones.clear();
        CMainThreadWnd::Destroy();
        TrackingZoneTest::TearDown();
    }
    static const BalloonTipWindow* tip() { return CMainThreadWnd::Instance()->ToolTip().GetToolTipWindow(); }
    // Starts the tracker directly instead of through the zone. A failed ASSERT here leaves only
    // this helper, and the calling test goes on.
    void run()
    {
        tracker->StartGPS();
        ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return tracker->IsTracking(); }));
    }

    FeedbackConsumer feedback;
    std::unique_ptr<IStatusItem> streaming;
};

}  // namespace

TEST_F(TrackingZoneActivationTest, ActivationIsRefusedWhileResearchDataStreamsToDisk)
{
    CZoneGPS* zone = tracking();
    CStatusStreaming::setState(CStatusStreaming::eStreamingDisk2);
    zone->DoAction(0, 0);
    EXPECT_FALSE(zone->IsActive());
    ASSERT_TRUE(runQtUntil([] { return tip() && tip()->isActive(); }));
    EXPECT_NE(std::wstring::npos, tip()->text().find(L"balloon.tovixgps.cannotstart.msg")) << tip()->text();
    EXPECT_FALSE(tracker->IsTracking());

    // Only the state differs from the refused attempt: the same action on the same zone now
    // succeeds.
    CStatusStreaming::setState(CStatusStreaming::eStreamingDisk);
    zone->DoAction(0, 0);
    EXPECT_TRUE(zone->IsActive());
    EXPECT_TRUE(zone->IsWindowVisible());
    EXPECT_TRUE(SimulatedTrackerSession::waitUntil([&] { return tracker->IsTracking(); }));
    zone->DoAction(1, 0);
    EXPECT_FALSE(zone->IsActive());
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_TRUE(SimulatedTrackerSession::waitUntil([&] { return !tracker->IsTracking(); }));
}

TEST_F(TrackingZoneActivationTest, ToggleDeactivatesWhileTrackingAndActivatesOnlyAProbeWithTracking)
{
    // Action 7 turns a running zone off whatever the probe can do. A stopped zone comes on only if
    // the probe supports tracking.
    struct Case {
        bool running;
        bool probeTracks;
        bool active;
    };
    const Case cases[] = {
        {true, true, false},
        {true, false, false},  // deactivates even without tracking support
        {false, true, true},
        {false, false, false},
    };
    for (const Case& c : cases) {
        CZoneGPS* zone = tracking();
        if (c.running) {
            zone->DoAction(0, 0);
            run();
        }
        // Changed after the activation, so that the case {true, false} meets a zone that was
        // started while the probe still had support.
        geometry.probe.m_gps = c.probeTracks;
        zone->DoAction(7, 0);
        EXPECT_EQ(c.active, zone->IsActive()) << c.running << c.probeTracks;
        // A zone never activated stays as its variables show it.
        if (c.running || c.active) {
            EXPECT_EQ(c.active, zone->IsWindowVisible() != 0) << c.running << c.probeTracks;
        }
        // "GPS Fine Tune Toggle" leaves every state as it is.
        zone->DoAction(8, 0);
        EXPECT_EQ(c.active, zone->IsActive());
        pause();
        zones.clear();
        geometry.probe.m_gps = true;
    }
}

TEST_F(TrackingZoneActivationTest, ShutdownEndsTheTrackerAndALaterActivationMakesItAgain)
{
    CZoneGPS* zone = tracking();
    zone->DoAction(0, 0);
    zone->DoAction(11, 0);
    EXPECT_FALSE(zone->IsActive());
    EXPECT_EQ(nullptr, kvz::gps::Dll::_gpsdll);
    zone->DoAction(0, 0);
    ASSERT_NE(nullptr, kvz::gps::Dll::_gpsdll);
    EXPECT_TRUE(zone->IsActive());
    // Action 11 ended the object the fixture pointed to, so the pointer is taken anew before
    // pause() and the teardown.
    tracker = kvz::gps::Dll::_gpsdll;
    pause();
}

TEST_F(TrackingZoneActivationTest, AHiddenZoneFollowsTheProbeSensorOnAnUpdate)
{
    CZoneGPS* zone = tracking();
    zone->DoAction(0, 0);
    run();
    // All three arrivals of the activation must be in before the list is cleared, or a late one
    // would mix with those of the update.
    ASSERT_TRUE(runQtUntil([&] { return feedback.states[L""] == 1 && feedback.arrivals.size() >= 3; }));
    setBool(0, "Shown", false);

    // Running, but the probe sensor reads the zero vector.
    feedback.arrivals.clear();
    zone->Update(true);
    EXPECT_FALSE(zone->IsActive());
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_EQ((std::vector<std::wstring>{L"|0", L"|0", L"|0"}), feedback.arrivals);
    EXPECT_TRUE(SimulatedTrackerSession::waitUntil([&] { return !tracker->IsTracking(); }));

    // A reading on the probe's port activates the zone.
    sensorAt(0, 10, 20, 30);
    // The update before stopped the tracker, so it has to run again for the new reading to count.
    run();
    zone->Update(true);
    EXPECT_TRUE(zone->IsActive());
    EXPECT_TRUE(zone->IsWindowVisible());
    pause();
}

TEST_F(TrackingZoneActivationTest, FreezingPausesTheTrackerAndTheVariablesReachFilterAndRate)
{
    CZoneGPS* zone = tracking(0, R"(<variable id="Update Data Rates" type="integer" value="40"/>
<variable id="GPS Scale Factor" type="integer" value="1250"/>
<variable id="GPS Up Offset" type="integer" value="-150"/>
<variable id="GPS Compensation Start" type="integer" value="75"/>
)");
    // Scale and offset are given as integers: 1250 / 1000 = 1.25 and -150 / 100 = -1.5, while 75
    // is taken as it is. The factor 1.0 and the limit 120 have no variable here and show the
    // defaults.
    EXPECT_EQ(40, tracker->GetRawDataRate());
    const GpsCalibrationOverrides& overrides = zone->CalibrationOverrides();
    EXPECT_FLOAT_EQ(1.25f, overrides.axialFactor);
    EXPECT_FLOAT_EQ(-1.5f, overrides.upOffset);
    EXPECT_FLOAT_EQ(1.0f, overrides.ga21AxialFactor);
    EXPECT_EQ(75, overrides.compensationStart);
    EXPECT_EQ(120, overrides.compensationFull);

    zone->DoAction(0, 0);
    run();
    freeze(zone, true);
    EXPECT_TRUE(SimulatedTrackerSession::waitUntil([&] { return !tracker->IsTracking(); }));
    freeze(zone, false);
    EXPECT_TRUE(SimulatedTrackerSession::waitUntil([&] { return tracker->IsTracking(); }));
    pause();
}
