/*
 * Runs the Dll tracking session against a simulated tracker and checks the calls it sends, the
 * samples it keeps, and how it pauses and closes. A typical test prepares the simulator, then
 * obtains the session, either from sim.tracking(), which returns it already tracking, or from
 * Dll::getInstance(), whose argument decides whether a newly made session gets a thread. That
 * thread cycles at its own pace, so the tests wait for a recorded call, a read count or
 * IsTracking() before they assert. The session is one shared instance that keeps its settings and
 * samples until Dll::destroy().
 */
#include "SimulatedTrackerSession.h"
#include "ProfileScratch.h"
#include "TrackerTestRecords.h"

#include "gps/LocatorFactory.h"

#include "sysutil/LogLineCapture.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using gpstest::record;
using kvz::gps::Dll;
using simulators::TrackerCall;

// Keeps the recorded order but drops sample reads and error lookups. How many reads occur depends
// on timing, so only the remaining calls can be compared by position.
std::vector<TrackerCall> configurationCalls(const simulators::TrackerSimulated& tracker)
{
    std::vector<TrackerCall> out;
    for (const TrackerCall& call : tracker.calls())
        if (call.function != "GetAsynchronousRecord" && call.function != "GetErrorText")
            out.push_back(call);
    return out;
}

// How often the transmitter was switched off, that is tracking stopped.
size_t transmitterOffCalls(const simulators::TrackerSimulated& tracker)
{
    size_t count = 0;
    // Type 0 carries the transmitter choice as an int16_t: -1 is off, while 0, sent when tracking
    // starts, does not count. Each comparison adds 0 or 1.
    for (const TrackerCall& call : tracker.callsOf("SetSystemParameter"))
        count += call.type == 0 && call.bytes == bytesOf(int16_t(-1));
    return count;
}

// One board value for the simulator, with the rate, minimum filter alpha and drive bay revision
// the session must derive from it.
struct ConfigurationCase {
    uint16_t boardValue;
    double rate;
    uint16_t alphaMin;
    kvz::gps::DriveBayRevision revision;
};

class TrackerConfiguration : public ::testing::TestWithParam<ConfigurationCase> {};

TEST_P(TrackerConfiguration, StartingTrackingSendsTheConfigurationInOrder)
{
    const ConfigurationCase c = GetParam();
    SimulatedTrackerSession sim;
    sim.tracker->setBoardValue(c.boardValue);
    sim.tracker->recordReads(false);
    Dll* session = Dll::getInstance(true);
    session->SetUpdateCallback(&SimulatedTrackerSession::countUpdate);
    ASSERT_TRUE(sim.tracker->waitForCount("InitializeBIRDSystem", 1, kvztest::kPatience));
    // The first cycle opens the tracker, then the thread waits for a start.
    ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return sim.tracker->countOf("SetSystemParameter") == 1; }));
    EXPECT_TRUE(session->IsGPSAvailable());
    EXPECT_FALSE(session->IsTracking());
    // A fresh session runs at a rate of 40, a 25 ms period, so 60 ms spans two periods. The counts
    // below must still show one open and no configuration, which is held back until StartGPS().
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(sim.tracker->countOf("InitializeBIRDSystem"), 1u);
    EXPECT_EQ(sim.tracker->countOf("GetBIRDSystemConfiguration"), 0u);

    // Drops the calls made while opening, so that the recorded list and its counts begin with
    // StartGPS().
    sim.tracker->clearCalls();
    session->StartGPS();
    // Each of the four sensors gets one filter call and three later settings, 16 in all. The
    // sixteenth is also the last call expected, so the sequence is complete once it arrives.
    ASSERT_TRUE(sim.tracker->waitForCount("SetSensorParameter", 4 + 3 * 4, kvztest::kPatience));
    ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return session->IsTracking(); }));

    const std::vector<uint8_t> zeroAngles = bytesOf(0.0, 0.0, 0.0);
    // The 21 two-byte values fill 42 bytes and the zero pads them to 44, so the four-byte switch
    // starts on its boundary and the block is 48 bytes long.
    const uint16_t a = c.alphaMin, max = 20000;
    // Seven minimum and seven maximum alphas, the seven values, two bytes
    // up to the 4-byte boundary and the switch.
    const std::vector<uint8_t> filter = bytesOf(a, a, a, a, a, a, a, max, max, max, max, max, max, max,
                                                uint16_t(2), uint16_t(4), uint16_t(8), uint16_t(16), uint16_t(32),
                                                uint16_t(32), uint16_t(32), uint16_t(0), int32_t(1));

    // Each entry gives function, id, type and bytes, with -1 where a call has no id or type. The
    // last member is not compared below.
    std::vector<TrackerCall> expected = {
        {"SetSystemParameter", -1, 0, bytesOf(int16_t(0)), 0},
        {"GetBIRDSystemConfiguration", -1, -1, {}, 0},
        {"GetBoardConfiguration", 0, -1, {}, 0},
        {"GetTransmitterParameter", 0, 4, {}, 0},
        {"SetSystemParameter", -1, 1, bytesOf(50.0), 0},
        {"SetSystemParameter", -1, 2, bytesOf(int32_t(1)), 0},
        {"SetSystemParameter", -1, 4, bytesOf(72.0), 0},
        {"SetSystemParameter", -1, 5, bytesOf(int32_t(1)), 0},
        {"SetSystemParameter", -1, 3, bytesOf(c.rate), 0},
    };
    // All four filters go out before the transmitter settings. The other sensor settings follow
    // after them, sensor by sensor, not setting by setting.
    for (int sensor = 0; sensor < 4; ++sensor)
        expected.push_back({"SetSensorParameter", sensor, 6, filter, 0});
    expected.push_back({"SetTransmitterParameter", 0, 1, zeroAngles, 0});
    expected.push_back({"SetTransmitterParameter", 0, 2, bytesOf(int32_t(0)), 0});
    for (int sensor = 0; sensor < 4; ++sensor) {
        expected.push_back({"SetSensorParameter", sensor, 0, bytesOf(int32_t(32)), 0});
        expected.push_back({"SetSensorParameter", sensor, 1, zeroAngles, 0});
        expected.push_back({"SetSensorParameter", sensor, 2, bytesOf(int32_t(0)), 0});
    }
    const std::vector<TrackerCall> calls = configurationCalls(*sim.tracker);
    // A fatal check, because the loop indexes calls by the length of expected and would run past
    // the end of a shorter list.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + " " + expected[i].function);
        EXPECT_EQ(calls[i].function, expected[i].function);
        EXPECT_EQ(calls[i].id, expected[i].id);
        EXPECT_EQ(calls[i].type, expected[i].type);
        EXPECT_EQ(calls[i].bytes, expected[i].bytes);
    }
    EXPECT_FALSE(session->GetMRTFlag());
    // This call interrupts and restarts tracking. It comes last, and calls is already a copy, so
    // it cannot disturb the comparison above.
    EXPECT_EQ(session->ProbeAdjustment(0), c.revision);
}

// Boards 46 and 7 share rate and alpha but differ in revision, while 1 and 7 share the revision
// and differ in the rest. The revision therefore cannot be derived from the rate or the alpha.
INSTANTIATE_TEST_SUITE_P(BoardValues, TrackerConfiguration,
                         ::testing::Values(ConfigurationCase{1, 37.0, 500, kvz::gps::DriveBayRevision1},
                                           ConfigurationCase{46, 200.0, 360, kvz::gps::DriveBayRevision0},
                                           ConfigurationCase{7, 200.0, 360, kvz::gps::DriveBayRevision1}),
                         [](const auto& info) { return "Board" + std::to_string(info.param.boardValue); });

TEST(TrackerSession, TheTransmitterModelSetsTheMrtFlag)
{
    // Each model gets its own simulator and is set before tracking() starts the session, so the
    // flag from one model cannot answer for the next.
    for (const auto& [model, mrt] : {std::pair<std::string, bool>{"6DBBTUCT", false}, {"6DMRT001", true}}) {
        SimulatedTrackerSession sim;
        sim.tracker->setModelString(model);
        EXPECT_EQ(sim.tracking()->GetMRTFlag(), mrt) << model;
    }
}

// The leading bytes of the probe memory, and the two flags the session must report after reading
// them.
struct EepromCase {
    std::vector<uint8_t> kind;
    bool newProbe;
    bool sti;
};

class ProbeSensorChange : public ::testing::TestWithParam<EepromCase> {};

// The probe sensor's memory: the kind bytes, then two offset sets of six
// packed values (sign byte, unused byte, whole part, 255ths) at 4 and 28.
std::vector<uint8_t> probeMemory(const std::vector<uint8_t>& kind)
{
    // Two sets of six four-byte values start at 4 and 28, so the second ends at 4 + 24 + 24 = 52.
    // The kind may fill bytes 0 to 3 only; a longer one would run into the first set.
    std::vector<uint8_t> memory(52, 0);
    std::copy(kind.begin(), kind.end(), memory.begin());
    // The value is whole + fraction / 255, negated if the sign byte is 1: 3 and 51 give 3 + 0.2,
    // hence -3.2. The unused byte is not zero, so a decoder that took it in would miss the
    // expected values.
    const auto pack = [&](int address, bool negative, uint8_t whole, uint8_t fraction) {
        memory[address] = negative ? 1 : 0;
        memory[address + 1] = 9;
        memory[address + 2] = whole;
        memory[address + 3] = fraction;
    };
    pack(4, true, 3, 51);     // first set x: -3.2
    // Offset 12 within a set is the fourth value, after three values of four bytes each.
    pack(4 + 12, false, 45, 0); // first set a: 45
    pack(28 + 12, false, 90, 0); // second set a: 90
    return memory;
}

TEST_P(ProbeSensorChange, TheProbeKindDecidesWhetherOffsetsLoad)
{
    const EepromCase c = GetParam();
    SimulatedTrackerSession sim;
    sim.tracker->setEeprom(0, probeMemory(c.kind));
    Dll* session = sim.tracking();

    EXPECT_EQ(session->ProbeAdjustment(0), kvz::gps::DriveBayRevision1);
    EXPECT_EQ(session->GetNewProbeFlag(), c.newProbe);
    EXPECT_EQ(session->GetSTIProbeFlag(), c.sti);
    EXPECT_TRUE(session->IsTracking()) << "tracking restarts after the change";
    const uint64_t reads = sim.tracker->readsOf(0);
    // The first new read may belong to a cycle already under way. Waiting for two puts a whole
    // cycle between the probe change and the parameters read next.
    ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return sim.tracker->readsOf(0) > reads + 1; }));
    const kvz::gps::Params params = session->getGpsParams();
    EXPECT_NEAR(params.xEEprom, c.newProbe ? -3.2 : 0.0, 1e-6);
    EXPECT_NEAR(params.aEeprom, c.newProbe ? 45.0 : 0.0, 1e-6);
    EXPECT_NEAR(params.baseAEeprom, c.newProbe ? 90.0 : 0.0, 1e-6);
}

// The last byte decides within a family: 1, 20, 10 is accepted with 1 or 2 but not 3, and 2, 20,
// 14 with 1 but not 2. Only the accepted kind of the second family sets the STI flag.
INSTANTIATE_TEST_SUITE_P(Kinds, ProbeSensorChange,
                         ::testing::Values(EepromCase{{1, 20, 10, 1}, true, false},
                                           EepromCase{{1, 20, 10, 2}, true, false},
                                           EepromCase{{2, 20, 14, 1}, true, true},
                                           EepromCase{{1, 20, 10, 3}, false, false},
                                           EepromCase{{2, 20, 14, 2}, false, false}),
                         [](const auto& info) {
                             // Gives names such as Bytes_1_20_10_1. They must be unique and may
                             // hold only letters, digits and underscores.
                             std::string name = "Bytes";
                             for (uint8_t b : info.param.kind)
                                 name += "_" + std::to_string(b);
                             return name;
                         });

TEST(TrackerSession, RevisionZeroBoardsNeverReadTheProbeMemory)
{
    SimulatedTrackerSession sim;
    sim.tracker->setBoardValue(46);
    // This kind loads offsets on a revision 1 board, so a cleared flag below is due to the board
    // and not to the memory contents.
    sim.tracker->setEeprom(0, probeMemory({1, 20, 10, 1}));
    Dll* session = sim.tracking();
    EXPECT_EQ(session->ProbeAdjustment(0), kvz::gps::DriveBayRevision0);
    EXPECT_EQ(sim.tracker->countOf("GetSensorParameter"), 0u);
    EXPECT_FALSE(session->GetNewProbeFlag());
}

TEST(TrackerSession, PausesItselfAfter201CyclesWithoutAListener)
{
    SimulatedTrackerSession sim;
    Dll* session = sim.tracking();
    session->SetUpdateCallback(nullptr);
    const uint64_t before = sim.tracker->readsOf(0);
    ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return !session->IsTracking(); }));
    // IsTracking() can turn false while a cycle is still finishing. The pause lets it end, so that
    // the count taken next is final.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint64_t paused = sim.tracker->readsOf(0);
    // The cycle that noticed the missing listener may have been under way.
    EXPECT_GE(paused - before, 200u);
    EXPECT_LE(paused - before, 202u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sim.tracker->readsOf(0), paused) << "paused";

    // The callback is still null, yet an explicit start must get reads going again.
    session->StartGPS();
    EXPECT_TRUE(SimulatedTrackerSession::waitUntil([&] { return sim.tracker->readsOf(0) > paused; }));
}

TEST(TrackerSession, AFreshSessionPausesAfterExactly201ReadsWithoutAListener)
{
    SimulatedTrackerSession sim;
    Dll* session = Dll::getInstance(true);
    session->SetGPSDataRate(1000);
    // Without a probe port each cycle would reopen the tracker instead of reading. The 1 ms period
    // set above keeps 201 cycles short.
    session->SetSensorConfig(kvz::gps::Sensor0, kvz::gps::SensorNone, {});
    // Opening the tracker switches the transmitter off once, so the second such call after
    // StartGPS() marks the pause. No listener was ever set, so every cycle counts and the number
    // of reads is exact.
    ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return transmitterOffCalls(*sim.tracker) == 1; }));
    session->StartGPS();
    ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return transmitterOffCalls(*sim.tracker) == 2; }));
    EXPECT_EQ(sim.tracker->readsOf(0), 201u);
}

TEST(TrackerSession, WithoutAProbePortEveryCycleReopensTheTracker)
{
    SimulatedTrackerSession sim;
    Dll* session = Dll::getInstance(true);
    // The listener keeps the session from pausing itself. SetSensorConfig() is not called, so
    // there is no probe port and the opens keep adding up.
    session->SetUpdateCallback(&SimulatedTrackerSession::countUpdate);
    session->SetGPSDataRate(1000);
    session->StartGPS();
    EXPECT_TRUE(sim.tracker->waitForCount("InitializeBIRDSystem", 10, kvztest::kPatience));
    EXPECT_TRUE(session->IsGPSAvailable());
}

TEST(TrackerSession, AFailedOpenLeavesTheTrackerUnavailableAndIsLogged)
{
    SimulatedTrackerSession sim;
    sim.tracker->failOpens(simulators::TrackerSimulated::kOpenFailure);
    const auto lines = LogLineCapture::during([&] {
        Dll* session = Dll::getInstance(true);
        ASSERT_TRUE(sim.tracker->waitForCount("GetErrorText", 1, kvztest::kPatience));
        EXPECT_FALSE(session->IsGPSAvailable());
        // Destroying the session inside the capture ends its work before the lines are counted, so
        // each message must appear exactly once.
        Dll::destroy();
    });
    EXPECT_EQ(linesWith(lines, L"Simulated tracker error 0x80000006").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Calling InitializeBIRDSystem()...").size(), 1u);
}

// Counts notices through user, which must point to a std::atomic<int>. A notice of another type or
// size is left out, so comparing the count with the reads checks both as well.
bool countProbeRecord(void* user, const void*, int, uData type, int size)
{
    if (type == udtGPS1 && size == 168)
        ++*static_cast<std::atomic<int>*>(user);
    return true;
}

TEST(TrackerSession, TheProbeRingWrapsAt100000RecordsWithFrame0TheOldest)
{
    SimulatedTrackerSession sim;
    sim.tracker->recordReads(false);
    // Sets x to the read number, starting at 0, so that a frame's x tells which read filled it.
    sim.tracker->setScript(0, [](uint64_t n) { return record({double(n), 0, 0}, 0, 0, 0); });
    std::atomic<int> notified{0};
    Dll* session = Dll::getInstance(true);
    session->SetNotifyCallback(&countProbeRecord, &notified);
    session->SetUpdateCallback(&SimulatedTrackerSession::countUpdate);
    session->SetDataRate(2000); // 0.5 ms: the thread does not sleep at all
    session->SetSensorConfig(kvz::gps::Sensor0, kvz::gps::SensorNone, {});
    session->StartGPS();
    // A generous bound: a loaded machine with checked builds reads slowly.
    ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return sim.tracker->readsOf(0) > 100100; },
                                                   std::chrono::seconds(300)));
    session->StopGPS();
    ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return !session->IsTracking(); }));

    // Taken only after tracking has stopped, so the total no longer moves.
    const auto total = static_cast<int>(sim.tracker->readsOf(0));
    EXPECT_EQ(notified, total);
    EXPECT_EQ(session->GetRawDataCount(udtGPS1), Dll::kRingSize);
    EXPECT_EQ(session->GetRawDataCount(udtGPS2), 0);
    EXPECT_EQ(session->GetRawDataCount(udtECG), 0);
    const auto xOf = [&](int frame) {
        return static_cast<const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD*>(session->GetRawDataFrame(udtGPS1, frame))->x;
    };
    // With a total of 100150, for example, frame 0 holds x = 150 and the last frame 100149. Frame
    // 100000 wraps round to the slot of frame 0.
    EXPECT_EQ(xOf(0), total - Dll::kRingSize);
    EXPECT_EQ(xOf(Dll::kRingSize - 1), total - 1);
    EXPECT_EQ(xOf(Dll::kRingSize), total - Dll::kRingSize) << "past the ring: the slot written next";
    EXPECT_EQ(session->GetRawDataFrame(udtGPS1, -1), nullptr);
    EXPECT_EQ(session->GetRawDataFrame(udtECG, 0), nullptr);
}

TEST(TrackerSession, SensorPositionsKeepSamplesByKind)
{
    SimulatedTrackerSession sim;
    sim.tracker->setOpen(true);
    sim.tracker->setRecord(1, record({1, 2, 3}, 0, 0, 0));
    Dll* session = Dll::getInstance(false);
    for (int kind = 0; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        session->InitMemory(2, 1, 0, 0);
        session->SetPoint(0, 0);
        session->SetPoint(0, 0);
        EXPECT_EQ(session->GetSensorPosition(kvz::gps::Sensor1, kvz::gps::SensorPort(kind)), XVector3by1(1, 2, 3));
        session->GetSensorPosition(kvz::gps::Sensor1, kvz::gps::SensorPort(kind));
        // Each calibration runs only with the samples it needs.
        EXPECT_EQ(session->CalibrateProbe(), kind <= 1 ? 1 : 0);
        EXPECT_EQ(session->CalibrateNeedleTip(), kind == 2 || kind == 3 ? 1 : 0);
        // A new session for each kind, so samples kept for one cannot satisfy a calibration for
        // the next.
        Dll::destroy();
        session = Dll::getInstance(false);
    }
    sim.tracker->failReads(1, simulators::TrackerSimulated::kReadFailure);
    session->InitMemory(0, 1, 0, 0);
    EXPECT_EQ(session->GetSensorPosition(kvz::gps::Sensor1, kvz::gps::Sensor2), XVector3by1());
    EXPECT_EQ(session->CalibrateNeedleTip(), 0) << "a failed read keeps no sample";
}

TEST(TrackerSession, SerialNumbersComeFromTheSensorConfiguration)
{
    SimulatedTrackerSession sim;
    sim.tracker->setSerialNumber(2, 40123);
    Dll* session = Dll::getInstance(false);
    EXPECT_EQ(session->GetSensorSN(kvz::gps::Sensor2), 0) << "closed";
    sim.tracker->setOpen(true);
    EXPECT_EQ(session->GetSensorSN(kvz::gps::Sensor2), 40123);
    EXPECT_EQ(session->GetSensorSN(kvz::gps::SensorNone), 0);
}

TEST(TrackerSession, DataRatesSetThePeriod)
{
    SimulatedTrackerSession sim;
    Dll* session = Dll::getInstance(false);
    EXPECT_EQ(session->GetRawDataRate(), 40);
    // The integer setter truncates the period to whole milliseconds: 300 gives 3 ms, read back as
    // 1000 / 3 = 333, while the double setter keeps 3.33 ms and gives 300. An integer rate of 2000
    // gives a period of 0, reported as INT_MAX.
    const struct {
        bool integer;
        double rate;
        int expected;
    } cases[] = { // 1000 / (1000 / 30.0) truncates to 29
        {true, 30, 30}, {true, 300, 333}, {false, 300, 300}, {false, 30, 29}, {true, 2000, INT_MAX}};
    for (const auto& c : cases) {
        if (c.integer)
            session->SetGPSDataRate(static_cast<int>(c.rate));
        else
            session->SetDataRate(c.rate);
        EXPECT_EQ(session->GetRawDataRate(), c.expected) << c.rate;
    }
    // The loop ended with INT_MAX, so a refused rate must leave that value in place.
    session->SetGPSDataRate(0);
    session->SetDataRate(-5);
    EXPECT_EQ(session->GetRawDataRate(), INT_MAX) << "rates that are not positive are refused";
}

TEST(TrackerSession, ASessionMadeWithFalseRunsNoThread)
{
    SimulatedTrackerSession sim;
    Dll* session = Dll::getInstance(false);
    // Asking for a thread later returns the existing session and does not start one; the 80 ms
    // wait would reveal an open.
    EXPECT_EQ(Dll::getInstance(true), session);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(sim.tracker->countOf("InitializeBIRDSystem"), 0u);
    EXPECT_FALSE(session->IsGPSAvailable());
    Dll::destroy();
    EXPECT_EQ(Dll::_gpsdll, nullptr);
    EXPECT_EQ(sim.tracker->countOf("CloseBIRDSystem"), 0u) << "no thread, nothing to close";
}

TEST(TrackerSession, ClosingStopsTrackingReleasesTheLocatorThenClosesTheTracker)
{
    SimulatedTrackerSession sim;
    ProfileScratch profile;
    sysutil::WriteProfileStringW(L"Settings\\GPSTracking", L"OrganReg_Scheme", L"Scheme1P");
    ASSERT_TRUE(LocatorFactory::GetLocator(true));
    sim.tracker->recordReads(false);
    sim.tracking();
    // Makes the first recorded configuration call the first one of closing. Reads that still
    // arrive before destroy() are filtered out by configurationCalls().
    sim.tracker->clearCalls();
    Dll::destroy();
    EXPECT_FALSE(LocatorFactory::GetLocator(false));
    const std::vector<TrackerCall> calls = configurationCalls(*sim.tracker);
    // Guards front() and back() against an empty list and makes sure they are two different calls.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().function, "SetSystemParameter");
    EXPECT_EQ(calls.front().bytes, bytesOf(int16_t(-1))) << "transmitter off";
    EXPECT_EQ(calls.back().function, "CloseBIRDSystem");
    EXPECT_FALSE(sim.tracker->isOpen());
    EXPECT_EQ(Dll::_gpsdll, nullptr);
}

// A caller converts points, reads results and changes ports while the
// thread cycles as fast as it can.
TEST(TrackerSession, CallersAndCyclesShareTheSessionSafely)
{
    SimulatedTrackerSession sim;
    sim.tracker->recordReads(false);
    sim.tracker->setScript(0, [](uint64_t n) { return record({double(n % 50), 10, 20}, double(n % 30), 5, 0); });
    sim.tracker->setRecord(2, record({30, 40, 50}, 10, 20, 30));
    sim.tracker->setRecord(3, record({-30, 40, 50}, 0, 0, 0));
    Dll* session = sim.tracking();
    session->SetDataRate(2000);
    const uint64_t start = sim.tracker->readsOf(0);
    // Ends after 2000 more reads. The bound on i stops the loop if the thread stalls, and the
    // final check then fails.
    for (int i = 0; sim.tracker->readsOf(0) < start + 2000 && i < 200000; ++i) {
        std::vector<kvz::gps::SensorPort> fiducials;
        // The ports repeat every six turns: i = 0 has neither a second port nor a fiducial, i = 1
        // has both, i = 2 only the fiducial and i = 3 only the second port.
        if (i % 3 != 0)
            fiducials.push_back(kvz::gps::Sensor3);
        session->SetSensorConfig(kvz::gps::Sensor0, i % 2 ? kvz::gps::Sensor2 : kvz::gps::SensorNone, fiducials);
        CGpsMark mark;
        // The results are not checked, since they depend on which cycle ran last. What is asserted
        // is that reads carry on throughout these calls.
        session->UsPtToGpsPt(kvz::gps::QRParams{20, 5}, mark, 0);
        session->GpsPtToUsPt(mark, 0);
        session->GetImagePlaneCenter();
        session->getGpsParams();
        session->GetRawDataCount(udtGPS1);
    }
    EXPECT_GE(sim.tracker->readsOf(0), start + 2000);
}

} // namespace
