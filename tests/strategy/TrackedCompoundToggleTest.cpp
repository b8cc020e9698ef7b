/*
 * Toggles a compound strategy into Brilvo and back against a simulated tracker, and checks the
 * state published for one action with the session tracking and then stopped. SimulatedTracking
 * puts the tracker in place before the session is made, and the test waits for the session to
 * report the wanted tracking state before it toggles. Each toggle is followed by a delivery of
 * "level", which carries the change on to the strategy.
 */
#include "ActionStateRecorder.h"
#include "CollectionRig.h"

#include "Strategy/TrackerStatus.h"
#include "gps/GPS.h"
#include "platform/TrackerLibrary.h"
#include "simulators/TrackerSimulated.h"
#include "Eventually.h"

#include <chrono>
#include <memory>
#include <thread>

using namespace strategy_test;

namespace {

constexpr StrategyCommand kTrackedToggleBrilvo = StrategyCommand(6);
const ActionStateInfo kTrackedOrganRegistration(L"GPS", ActionStateType(2), L"GPS Organ Reg");

// The tracking session on a simulated tracker, closed again at the end.
class SimulatedTracking {
public:
    SimulatedTracking()
    {
        // An earlier session is destroyed before the library is swapped, so that the next
        // getInstance(true) meets the simulated tracker.
        TrackerStatus::SetQuery(nullptr);
        kvz::gps::Dll::destroy();
        platform::TrackerLibrary::install(tracker);
    }
    ~SimulatedTracking()
    {
        kvz::gps::Dll::destroy();
        platform::TrackerLibrary::install(nullptr);
    }

    static void listener() {}

    bool waitForTracking(bool tracking)
    {
        const auto end = std::chrono::steady_clock::now() + kvztest::kPatience;
        // The state is read before the clock, so a state already reached returns without sleeping;
        // past kPatience the wait gives up with false.
        while (kvz::gps::Dll::getInstance(true)->IsTracking() != tracking) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::shared_ptr<simulators::TrackerSimulated> tracker = std::make_shared<simulators::TrackerSimulated>();
};

TEST(TrackedCompoundToggle, LeavingBrilvoShowsOrganRegistrationWhileTheSessionTracks)
{
    SimulatedTracking tracking;
    ActionStateRecorder recorder({kTrackedOrganRegistration});
    StrategyFolders folders;
    folders.LoadVariables({{"level", "string", "P1", "<range start=\"P1\"/><range start=\"Brilvo S1\"/>"}});
    const std::string entry = Entry("Compound", "compound", {{"Compound Level", "s:level"}});
    folders.WriteTable(Table({entry}));
    CollectionRig rig(folders, {entry});

    kvz::gps::Dll* session = kvz::gps::Dll::getInstance(true);
    session->SetUpdateCallback(&SimulatedTracking::listener);
    session->SetSensorConfig(kvz::gps::Sensor0, kvz::gps::SensorNone, {});
    session->StartGPS();
    ASSERT_TRUE(tracking.waitForTracking(true));

    // "level" starts at P1, so the first toggle enters Brilvo S1 and the second leaves it. Rearm
    // stands between them to keep the first toggle's states out of the comparison.
    const auto leaveBrilvo = [&] {
        rig.collection.DoCommand(kTrackedToggleBrilvo, 0, 1);
        rig.Deliver({"level"});
        recorder.Rearm();
        rig.collection.DoCommand(kTrackedToggleBrilvo, 0, 1);
        rig.Deliver({"level"});
    };
    leaveBrilvo();
    EXPECT_EQ(recorder.lines, std::vector<std::wstring>{ActionStateRecorder::StateLine(kTrackedOrganRegistration, 1)});

    session->StopGPS();
    ASSERT_TRUE(tracking.waitForTracking(false));
    leaveBrilvo();
    EXPECT_EQ(recorder.lines, std::vector<std::wstring>{ActionStateRecorder::StateLine(kTrackedOrganRegistration, 0)});
}

} // namespace
