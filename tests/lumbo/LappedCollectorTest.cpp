// The M check on a collector held up for longer than the acquisition memory
// holds, as a busy machine holds it up now and then: the lines of the lap
// written over never come, and the check judges the lines that came, each
// at its time, naming those lost, rather than failing on the machine's pace.
#include "ShippedDefaults.h"
#include "WaitFor.h"

#include "lumbo-image/checks/ModeChecks.h"
#include "lumbo-image/session/ModeSession.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

// Holds the collecting thread up once, in the raw-data callback it calls,
// until the board has acquired `seconds` of M lines since: the lines'
// acquisition memory is written over past the collector's read position.
// Counted in the board's passes, so that the hold outlasts the memory
// whatever the machine's pace.
struct CollectorHold {
    simulators::PciSimulatedBoard* board = nullptr;
    const char* mLines = nullptr;
    double seconds = 0;
    std::atomic<bool> armed{false};
    std::atomic<bool> held{false};
    std::atomic<int> linesAfter{0};
    // Collector thread only: the lines seen before the hold and the
    // board's pass at the first of them.
    int lines = 0;
    std::uint64_t firstPass = 0;
};

CollectorHold& collectorHold()
{
    static CollectorHold h;
    return h;
}

void holdUpOnce(CollectorHold& h)
{
    const std::uint64_t passes = std::max<std::uint64_t>(h.board->passes() - h.firstPass, 1);
    const double linesPerPass = std::max(static_cast<double>(h.lines) / static_cast<double>(passes), 1e-3);
    const double linesPerSecond = 1e6 / std::max(lumboGetParam("M LRP"), 1);
    const std::uint64_t until =
        h.board->passes() + static_cast<std::uint64_t>(std::ceil(h.seconds * linesPerSecond / linesPerPass));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (h.board->passes() < until && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    h.held = true;
}

void heldUpOnce(void* user, void* data, int block, unsigned tag)
{
    CollectorHold& h = collectorHold();
    if (static_cast<const char*>(data) >= h.mLines) {
        if (h.held)
            ++h.linesAfter;
        else if (h.lines++ == 0)
            h.firstPass = h.board->passes();
        else if (h.armed)
            holdUpOnce(h);
    }
    lumbo_image::WallTrace::onFrame(user, data, block, tag);
}

class LappedCollectorTest : public ::testing::Test {
protected:
    void TearDown() override { lumboShutdown(); }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};
};

// The built-in wall on the convex probe, the collector held up for 1.5 s of
// lines (the memory holds 0.9 s) once the check's lines are in: the lines
// of a whole lap are lost and left at their time, and the wall's period,
// swing and depth are still the board's.
TEST_F(LappedCollectorTest, TheWallIsCheckedOnTheLinesThatCameLeavingThoseLostAtTheirTime)
{
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboActivateProbeConnector(1), 1);
    ASSERT_EQ(lumboSelectProbe(2), 1);
    const simulators::PciSimulatedPhantom phantom = defaults.board->phantom();
    const lumbo_image::RunTargets run{&phantom, lumboGetParam("b-depth"), false};
    const lumbo_image::ImagingMode& mode = *lumbo_image::findMode("m");
    lumbo_image::ModeSession session(mode, run, std::chrono::seconds(120));
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    // The session follows the lines from the collector's callback: the hold
    // is put in front of it, for the same trace.
    CollectorHold& h = collectorHold();
    h.board = defaults.board.get();
    h.mLines = static_cast<const char*>(lumboGetCineStart(1));
    h.seconds = 1.5;
    lumboSetRawDataCallback(heldUpOnce, &lumbo_image::wallTrace());
    ASSERT_TRUE(session.wholeSweep(std::chrono::seconds(600)));
    h.armed = true;
    // A second of lines after the hold: the newest five seconds the check
    // reads hold the lines lost.
    ASSERT_TRUE(waitFor(h.linesAfter, 1000000 / std::max(lumboGetParam("M LRP"), 1)));
    session.stop();
    lumboSetRawDataCallback(nullptr, nullptr);

    EXPECT_GT(lumbo_image::wallTrace().lost(), 0);
    const std::vector<lumbo_image::Check> checks = lumbo_image::checkMode(mode, session.inputs());
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].passed) << checks[0].text;
    EXPECT_NE(checks[0].text.find("(board 1.00), at 50."), std::string::npos) << checks[0].text;
    EXPECT_NE(checks[0].text.find(" lines lost, left at their time"), std::string::npos) << checks[0].text;
}

} // namespace
