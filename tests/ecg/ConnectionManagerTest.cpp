/*
 * Runs the static source search of CECGConnection against simulated USB, serial and analog
 * sources, then checks sources built directly. The fixture maps simulators into the bench's port
 * table or installs an analog board, and probe() starts the search and waits for its thread before
 * reading the resulting instance. Connection, thread id and board registration are shared by the
 * whole process, so the fixture clears them after each test. The closing test holds a waveform
 * callback inside a delivery to check how callbacks are exchanged.
 */
#include "EcgTestBench.h"
#include "SerialEcgSimulator.h"
#include "UsbEcgSimulator.h"
#include "ecg/ECGMouseMonitor.h"
#include "ecg/ECGSerial.h"
#include "ecg/ECGUSB.h"
#include "simulators/AnalogInputSimulated.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

using platform::AnalogInput;
using platform::SimulatedAnalogBoard;

namespace {

using Clock = std::chrono::steady_clock;

// Polls the shared thread id, where 0 means that no search is running, so it returns at once when
// none was started. The id is read afresh at the end: a search that finishes right at the deadline
// still counts.
bool waitForProbeEnd(int timeoutMs = kvztest::kPatienceMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (CECGConnection::m_connectThread != 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return CECGConnection::m_connectThread == 0;
}

// The machine for one probe: which sources answer.
class ConnectionManagerTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the connection goes while its simulator,
    // board and port table still exist.
    ~ConnectionManagerTest() override
    {
        CECGConnection::DestroyConnection();
        AnalogInput::installBoard(0, nullptr);
    }

    // The port number comes from the adapter entry, kUsbSerialBase + 0, so listing and mapping
    // agree. The returned reference is valid until usb is reset or filled again.
    UsbEcgSimulator& addUsbModule()
    {
        usb.emplace();
        bench.mapPort(bench.addAdapter("EMI12", 0), usb->slavePath());
        return *usb;
    }
    SerialEcgSimulator& addSerialModule(int port)
    {
        serial = std::make_unique<SerialEcgSimulator>(SerialEcgSimulator::Mode::Greeting);
        bench.mapPort(port, serial->slavePath());
        return *serial;
    }
    std::shared_ptr<SimulatedAnalogBoard> addBoard()
    {
        board = std::make_shared<SimulatedAnalogBoard>([](int, long) { return 0.0; });
        AnalogInput::installBoard(0, board);
        return board;
    }
    // CreateConnection returns while the search still runs, hence the wait before the instance is
    // read. The result is null when no source answered.
    CECGConnection* probe()
    {
        CECGConnection::CreateConnection();
        EXPECT_TRUE(waitForProbeEnd());
        return CECGConnection::GetInstance();
    }

    // Declared first and therefore destroyed last: the port table is restored after the simulators
    // are gone.
    EcgTestBench bench;
    std::optional<UsbEcgSimulator> usb;
    std::unique_ptr<SerialEcgSimulator> serial;
    std::shared_ptr<SimulatedAnalogBoard> board;
};

TEST_F(ConnectionManagerTest, ProbeTakesTheFirstSourceInItsOrder)
{
    // USB module, serial module, small-animal monitor: the first that answers wins.
    addUsbModule();
    addSerialModule(1);
    addBoard();
    CECGConnection* found = probe();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetVersion(), ECG_VERSION_USB);
    // The later sources must not even have been asked, which is stronger than not having been
    // chosen.
    EXPECT_TRUE(serial->received().empty());
    EXPECT_EQ(board->scansStarted(), 0);
    // The next search needs this: with a connection in place, probe() would return the same one.
    CECGConnection::DestroyConnection();
    EXPECT_EQ(CECGConnection::GetInstance(), nullptr);

    usb.reset();
    bench.mapPort(SerialPortNames::kUsbSerialBase, ""); // the adapter stays listed, its port is gone
    found = probe();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetVersion(), ECG_VERSION_SERIAL);
    CECGConnection::DestroyConnection();

    serial.reset();
    bench.mapPort(1, "");
    found = probe();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetVersion(), ECG_VERSION_MOUSE_MONITOR);
}

TEST_F(ConnectionManagerTest, NoSourceAfterThreePasses)
{
    UsbEcgSimulator& module = addUsbModule();
    module.silent = true;
    EXPECT_EQ(probe(), nullptr);
    // Each pass sends the silent module one 0x0800 frame, so three passes count 3.
    EXPECT_EQ(module.countOf(0x0800), 3);
}

// Searching nothing is seen at the sources, not in how soon the probe ends:
// none of them was asked.
TEST_F(ConnectionManagerTest, ScanSwitchedOffSearchesNothing)
{
    UsbEcgSimulator& module = addUsbModule();
    SerialEcgSimulator& serialModule = addSerialModule(1);
    addBoard();
    // Written to the bench's scratch profile, so the setting does not reach other tests. It must
    // be in place before the search starts.
    EcgTestBench::setProfile(L"Settings\\Status", L"ScanECGSerialPorts", 0);
    EXPECT_EQ(probe(), nullptr);
    EXPECT_TRUE(module.received().empty());
    EXPECT_TRUE(serialModule.received().empty());
    EXPECT_EQ(board->scansStarted(), 0);
}

TEST_F(ConnectionManagerTest, OneProbeRunsAtATime)
{
    UsbEcgSimulator& module = addUsbModule();
    module.silent = true;
    CECGConnection::CreateConnection();
    // The silent module keeps the search busy, so the thread id is still set here and at the
    // second CreateConnection.
    const unsigned long first = CECGConnection::m_connectThread;
    EXPECT_NE(first, 0u);
    CECGConnection::CreateConnection();
    EXPECT_EQ(CECGConnection::m_connectThread, first);
    ASSERT_TRUE(waitForProbeEnd());
    // A second search would have raised the count to 6.
    EXPECT_EQ(module.countOf(0x0800), 3) << "one thread, three passes";
}

TEST_F(ConnectionManagerTest, ProbeWithAConnectionChangesNothing)
{
    addBoard();
    CECGConnection* found = probe();
    ASSERT_NE(found, nullptr);
    // The same pointer comes back: an existing connection is neither replaced nor rebuilt.
    EXPECT_EQ(probe(), found);
}

TEST_F(ConnectionManagerTest, DestroyDuringASearchStopsAndAwaitsTheProbe)
{
    UsbEcgSimulator& module = addUsbModule();
    module.silent = true;
    addBoard(); // the probe would find the monitor after the USB module
    CECGConnection::CreateConnection();
    // Waiting for the first frame makes sure that the destroy call lands in the middle of a
    // search.
    ASSERT_TRUE(module.waitForFrame(0x0800, -1));
    CECGConnection::DestroyConnection();
    // Read without waiting: the thread must have ended by the time DestroyConnection returns. The
    // unscanned board and the single frame below show that the search did not go on.
    EXPECT_EQ(CECGConnection::m_connectThread, 0u);
    EXPECT_EQ(CECGConnection::GetInstance(), nullptr);
    EXPECT_EQ(board->scansStarted(), 0);
    EXPECT_EQ(module.countOf(0x0800), 1);

    // Nothing of it is left: a new search works as before.
    module.silent = false;
    CECGConnection* found = probe();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetVersion(), ECG_VERSION_USB);
}

TEST_F(ConnectionManagerTest, DestroyWithoutAConnection)
{
    CECGConnection::DestroyConnection();
    EXPECT_EQ(CECGConnection::GetInstance(), nullptr);
    CECGConnection* none = nullptr;
    // The pointer is passed by reference and set to null on return, so a null one has to be
    // accepted and stay null.
    CECGConnection::DestroyInstance(none);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ConnectionManagerTest, CreateInstanceBuildsUnconnectedSources)
{
    struct Case {
        int version;
        int rateCode;
    };
    for (const Case& c : {Case{2, 1}, Case{3, 1}, Case{4, 3}}) {
        CECGConnection* source = CECGConnection::CreateInstance(static_cast<ecgVersion>(c.version));
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetVersion(), c.version);
        // No board is installed in this test. With one present, a CECGMouseMonitor reads as
        // connected even before Connect.
        EXPECT_FALSE(source->IsConnected());
        EXPECT_EQ(source->GetSampleRateCode(), c.rateCode);
        EXPECT_EQ(source->GetMaxValue(), 240);
        CECGConnection::DestroyInstance(source);
        EXPECT_EQ(source, nullptr);
    }
    // A version outside the known ones gives null, not a default source, so callers have to check
    // the result.
    EXPECT_EQ(CECGConnection::CreateInstance(static_cast<ecgVersion>(5)), nullptr);
}

TEST_F(ConnectionManagerTest, RefusedGainAndLeadStayStored)
{
    addBoard();
    CECGMouseMonitor monitor;
    EXPECT_EQ(monitor.GetGain(), ECG_GAIN_2);
    EXPECT_EQ(monitor.GetLead(), ECG_LEAD_2);
    // Lead 6 has no channel, so the call fails, yet both the gain and the lead are kept as asked.
    EXPECT_FALSE(monitor.SetGainLead(ECG_GAIN_1, static_cast<ecgLead>(6)));
    EXPECT_EQ(monitor.GetGain(), ECG_GAIN_1);
    EXPECT_EQ(monitor.GetLead(), 6);
    // Gain 0 is a valid level. The call fails because lead 6 is still stored, and a valid lead
    // makes the next call succeed.
    EXPECT_FALSE(monitor.SetGain(ECG_GAIN_0));
    EXPECT_EQ(monitor.GetGain(), ECG_GAIN_0);
    EXPECT_TRUE(monitor.SetLead(ECG_LEAD_1));
    EXPECT_EQ(monitor.GetLead(), ECG_LEAD_1);
    monitor.SetFilterType(ECG_FILTER_BLACKMAN);
    EXPECT_EQ(monitor.GetFilterType(), ECG_FILTER_BLACKMAN);
}

TEST_F(ConnectionManagerTest, RawReadsOnlyWhileNotStreaming)
{
    SerialEcgSimulator& sim = addSerialModule(2);
    CEcgLT module;
    ASSERT_TRUE(module.Connect(2));
    ASSERT_TRUE(module.StartStreaming());
    sim.write({0x10, 0x11});
    unsigned char buffer[8];
    // Bytes were sent to the module, but a raw read returns 0 while it streams.
    EXPECT_EQ(module.ReadRawData(buffer, 8), 0);

    CEcgLT closed;
    EXPECT_EQ(closed.ReadRawData(buffer, 8), 0);
}

// Callbacks that count their calls; the first can be held inside a delivery.
std::atomic<int> g_first{0};
std::atomic<int> g_second{0};
// Callbacks are plain functions without captures, so test and callback talk through globals. They
// are atomic because deliveries run on another thread.
std::atomic<bool> g_hold{false};
std::atomic<bool> g_inside{false};

// g_inside is set before the loop, so the test can tell that a delivery has begun. The delivering
// thread stays here until g_hold is cleared.
void firstCallback(unsigned char*, uint32_t)
{
    ++g_first;
    g_inside = true;
    while (g_hold)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_inside = false;
}

void secondCallback(unsigned char*, uint32_t)
{
    ++g_second;
}

TEST_F(ConnectionManagerTest, LastInstallerWinsAndInstallingWaitsForADelivery)
{
    addBoard();
    CECGMouseMonitor monitor;
    ASSERT_TRUE(monitor.Connect(-1));
    g_first = 0;
    g_second = 0;
    g_hold = true;
    monitor.SetWaveformCallback(&firstCallback);
    ASSERT_TRUE(monitor.StartStreaming());
    // Without this wait the second callback could be installed before any delivery, and nothing
    // would hold it up.
    ASSERT_TRUE(kvztest::eventually([] { return g_inside.load(); }));

    std::atomic<bool> installed{false};
    // Installing blocks during a delivery, and this thread is the one that clears g_hold. Calling
    // it here directly would hang the test.
    std::thread other([&] {
        monitor.SetWaveformCallback(&secondCallback);
        installed = true;
    });
    // Gives the other thread time to finish, should installing not wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(installed) << "a delivery is in progress";
    g_hold = false;
    other.join();
    EXPECT_TRUE(installed);

    // Once installing has returned, the first callback can no longer be entered, so its count must
    // stay at this value while the second one receives at least two blocks.
    const int first = g_first;
    ASSERT_TRUE(kvztest::eventually([] { return g_second > 1; }));
    EXPECT_EQ(g_first, first) << "only the last installer receives";
    monitor.SetWaveformCallback(nullptr);
    monitor.StopStreaming();
}

} // namespace
