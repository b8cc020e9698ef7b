// The smart battery module's protocol and monitor against a simulated
// module on a pseudo-terminal.
#include "widgets/BatteryConnection.h"
#include "widgets/BatteryMonitor.h"
#include "widgets/BatteryStatus.h"

#include "SimulatedBatteryModule.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/ScratchFolder.h"
#include "platform/UsbDeviceTree.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/SerialPortNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// The 5 has to match the ttyUSB5 directory that addAdapter() creates, because BatteryMonitorTest
// redirects this same port number to the simulated module.
constexpr int kBatteryTestPort = SerialPortNames::kUsbSerialBase + 5;

// Opens up two inner parts of the connection to the tests: the wait for a single acknowledgement,
// and the number of acknowledgements received but not yet taken.
class BatteryConnectionProbe : public BatteryConnection {
public:
    using BatteryConnection::WaitForAcknowledge;
    size_t storedAcks()
    {
        // The reader thread adds to the acknowledgements while a test counts them, so the size is
        // read under the connection's own lock.
        CriticalSectionLock guard(ackLock);
        return acks.size();
    }
};

// Returns count bytes valued 1, 2, 3 and so on. Neighbouring bytes differ, so a payload cut or
// shifted by one place would not compare equal. The value wraps to 0 at the 256th byte, far beyond
// the 38 and 39 used here.
std::vector<uint8_t> numbered(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// Ties a real connection to the simulated module by pointing the test port at the slave side of
// its pseudo-terminal. Tests open the port themselves, so that one of them can start its log
// capture first.
class BatteryLink : public ::testing::Test {
protected:
    // The path has to be redirected before a test calls Open, which is given just the port number.
    void SetUp() override
    {
        SerialPortNames::SetDevicePath(kBatteryTestPort, module.slavePath());
    }
    // Closes the connection while the module still exists, then drops the redirection, which is
    // shared by the whole process and would otherwise reach the next test.
    void TearDown() override
    {
        connection.Close(false);
        SerialPortNames::ResetDevicePaths();
    }
    // Waits, five seconds at most, until the condition holds: the reader
    // thread may be kept waiting for long on a loaded machine.
    template <typename Condition>
    static void waitUntil(Condition condition)
    {
        // The steady clock is used because a change of the system time must not shorten or stretch
        // the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Running out of time is not reported here. A caller that depends on the condition has to
        // check it again afterwards, as the stale reply test does with its ASSERT_EQ.
        while (!condition() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits until the reader took every byte the driver held.
    void waitDrained()
    {
        waitUntil([this] { return connection.ReadDataWaiting() == 0; });
    }

    SimulatedBatteryModule module;
    // Declared after the module, so it is destroyed before it.
    BatteryConnectionProbe connection;
};

TEST_F(BatteryLink, LeadingNoiseIsDroppedAndTheFrameFound)
{
    ASSERT_TRUE(connection.Open(kBatteryTestPort, 38400));
    // One byte that does not start a frame goes out in the same write as the frame, so the reader
    // has to skip it to find the start.
    std::vector<uint8_t> bytes{0x00};
    const std::vector<uint8_t> payload = numbered(39);
    const std::vector<uint8_t> ack = SimulatedBatteryModule::frame(0x2E, payload);
    bytes.insert(bytes.end(), ack.begin(), ack.end());
    module.write(bytes);
    unsigned char length = 0;
    // The length comes back in an unsigned char, so it is 255 at most and the data fits this
    // buffer whatever the module sends.
    unsigned char data[255] = {};
    ASSERT_TRUE(connection.WaitForAcknowledge(0x2E, length, data, kGenerousWaitMs));
    EXPECT_EQ(39, length);
    EXPECT_EQ(payload, std::vector<uint8_t>(data, data + 39));
    // Taking the acknowledgement also removes it from the store, so a count of 0 shows that the
    // frame was not stored twice.
    EXPECT_EQ(0u, connection.storedAcks()) << "exactly one acknowledgement";
}

TEST_F(BatteryLink, ABrokenFrameIsLoggedAndAFrameStartingAtItsEndByteIsFound)
{
    // The logger starts before the reader thread that writes to it.
    const auto lines = LogLineCapture::during([&] {
        // A failing ASSERT leaves just this lambda, not the test, so the checks after the capture
        // still run.
        ASSERT_TRUE(connection.Open(kBatteryTestPort, 38400));
        // The first frame's end byte is the start of the next one.
        module.write({0xB9, 0x11, 0x01, 0x00, 0xB9, 0x1C, 0x01, 0x00, 0xAA});
        unsigned char length = 0;
        unsigned char data[255] = {};
        ASSERT_TRUE(connection.WaitForAcknowledge(0x1C, length, data, kGenerousWaitMs));
        EXPECT_EQ(1, length);
        // Closing inside the capture keeps the reader thread's work within it. TearDown closes the
        // connection a second time, so Close has to put up with being repeated.
        connection.Close(false);
    });
    // Traced by bytes: B9 11 01 00 announces one data byte, 00, and should then end with AA, but
    // B9 follows. That gives one log line. Searching on from this B9 finds B9 1C 01 00 AA, a whole
    // frame with command 1C and one data byte. Skipping the broken frame's end byte would lose the
    // second frame.
    EXPECT_EQ(1u, linesWith(lines, L"Invalid ACK").size());
    EXPECT_EQ(0u, connection.storedAcks()) << "the broken frame is not stored";
}

TEST_F(BatteryLink, AFrameSplitOverTwoReadsIsCompleted)
{
    ASSERT_TRUE(connection.Open(kBatteryTestPort, 38400));
    const std::vector<uint8_t> ack = SimulatedBatteryModule::frame(0x2E, numbered(39));
    // Twenty bytes are fewer than the 39 of the payload alone, so the first part cannot pass for a
    // whole frame.
    module.write(std::vector<uint8_t>(ack.begin(), ack.begin() + 20));
    // Gives the reader the chance to take the first part by itself. If both parts were written
    // back to back, they could arrive in one read and the joining would go untested.
    waitDrained();
    // A partial frame must be held back rather than stored as an acknowledgement.
    EXPECT_EQ(0u, connection.storedAcks());
    module.write(std::vector<uint8_t>(ack.begin() + 20, ack.end()));
    unsigned char length = 0;
    unsigned char data[255] = {};
    ASSERT_TRUE(connection.WaitForAcknowledge(0x2E, length, data, kGenerousWaitMs));
    EXPECT_EQ(39, length);
}

TEST_F(BatteryLink, AStatusOfAnotherLengthFailsAndIsDiscarded)
{
    ASSERT_TRUE(connection.Open(kBatteryTestPort, 38400));
    // The payload is one byte short of the 39 that a status needs, though the frame around it is
    // well formed. The two replies are answers to two successive queries.
    module.queueStatusReply(SimulatedBatteryModule::frame(0x2E, numbered(38)));
    // The arguments of status() are the battery state, the voltage word, the charge in percent and
    // the conditions, whose lowest bit means mains power.
    module.queueStatusReply(SimulatedBatteryModule::frame(0x2E, SimulatedBatteryModule::status(4, 540, 77, 1)));
    BatteryStatus status;
    EXPECT_FALSE(connection.GetBatteryStatus(status));
    EXPECT_EQ(0, status.GetPercent()) << "left as it was";
    // The second query succeeds only if the short reply was thrown away by the first one and is
    // not found again.
    ASSERT_TRUE(connection.GetBatteryStatus(status));
    EXPECT_EQ(77, status.GetPercent());
}

TEST_F(BatteryLink, AStaleReplyIsNeverTakenForTheCurrentOne)
{
    ASSERT_TRUE(connection.Open(kBatteryTestPort, 38400));
    // A reply that came after its caller gave up.
    module.write(SimulatedBatteryModule::frame(0x2E, SimulatedBatteryModule::status(4, 540, 11, 1)));
    // The old reply has to be in the store before the query starts. Otherwise it could arrive
    // during the query and be a genuine candidate for the answer.
    waitUntil([this] { return connection.storedAcks() != 0; });
    ASSERT_EQ(1u, connection.storedAcks());
    module.queueStatusReply(SimulatedBatteryModule::frame(0x2E, SimulatedBatteryModule::status(4, 540, 66, 1)));
    BatteryStatus status;
    ASSERT_TRUE(connection.GetBatteryStatus(status));
    // The charge tells the replies apart: 11 belongs to the old one, 66 to the one queued for this
    // query.
    EXPECT_EQ(66, status.GetPercent());
}

TEST_F(BatteryLink, PingNeedsItsSingleZeroByte)
{
    ASSERT_TRUE(connection.Open(kBatteryTestPort, 38400));
    EXPECT_TRUE(connection.PingBattery());
    // The bytes cross the pseudo-terminal with a delay, so the test waits for them. The size check
    // comes first because begin() + 4 would run past the end of a shorter vector.
    EXPECT_TRUE(module.waitReceived([](const std::vector<uint8_t>& r) {
        return r.size() >= 4 && std::vector<uint8_t>(r.begin(), r.begin() + 4) == std::vector<uint8_t>{0x46, 0xE3, 0x00, 0x55};
    }));
}

TEST(BatteryStatusRecord, NamesOfTheBytes)
{
    // The record has 39 bytes, so indexes 0 to 38 have names, while 39 and -1 lie just outside and
    // give the number in brackets, padded to two characters. Bytes 10 and 31 are expected to share
    // one name.
    const struct {
        int index;
        const wchar_t* name;
    } cases[] = {
        {0, L"StatusCode"},           {10, L"RawADCAverage[3](15:8)"},   {31, L"RawADCAverage[3](15:8)"},
        {34, L"FAN_ALRM_B"},          {35, L"ConditionsBuf(7:0)"},       {36, L"ConditionsBuf(15:8)"},
        {38, L"ConditionsBuf(31:24)"}, {39, L" [39]"},                   {-1, L" [-1]"},
        {5, L" [ 5]"},
    };
    for (const auto& c : cases) {
        if (c.index == 5)
            EXPECT_EQ(L"FuelGauge.BatteryVoltageInt(7:0)", BatteryStatus::GetDataName(5));
        else
            EXPECT_EQ(c.name, BatteryStatus::GetDataName(c.index)) << c.index;
    }
}

TEST(BatteryStatusRecord, DerivedValues)
{
    std::vector<uint8_t> raw = SimulatedBatteryModule::status(10, 0x0220, 55, 0x01);
    // status() takes just the state, voltage word, charge and conditions, so the other bytes that
    // the derived values need are written by hand.
    raw[9] = 64;
    raw[12] = 0x01;
    raw[13] = 0x90;
    BatteryStatus status;
    status.Initialize(raw.data());
    // The voltage word is scaled by 0.03894 V: 0x220 is 544, which gives about 21.18 V.
    EXPECT_DOUBLE_EQ(0x220 * 0.03894, status.GetVoltage());
    EXPECT_DOUBLE_EQ(50.0, status.GetAge());
    EXPECT_DOUBLE_EQ(25.0, status.GetTMPTemp());
    EXPECT_TRUE(status.OnAC());
    EXPECT_TRUE(status.FaultState());
    EXPECT_STREQ(L"Battery state 10: Fault-Discharge", status.GetState());
    // A fault is new only in comparison with the record passed in. Against itself it is not new,
    // against a reset record it is. The monitor's fault history depends on this distinction.
    EXPECT_FALSE(status.NewFaultState(status));
    EXPECT_TRUE(status.NewFaultState(BatteryStatus()));
}

// A fake USB tree in which the module's adapter is ttyUSB5.
class BatteryMonitorTest : public ::testing::Test {
protected:
    // Both redirections are needed: the USB tree lets the monitor find the adapter's port number,
    // and the device path leads that number to the simulated module.
    void SetUp() override
    {
        platform::UsbDeviceTree::setRoot(tree.path().string());
        SerialPortNames::SetDevicePath(kBatteryTestPort, module.slavePath());
    }
    // The logging switch, the callback, the tree root and the device paths are static, so they are
    // put back here to keep one test from changing the next.
    void TearDown() override
    {
        BatteryMonitor::SetExtensiveLogging(false);
        BatteryMonitor::SetCallback(nullptr);
        platform::UsbDeviceTree::setRoot("");
        SerialPortNames::ResetDevicePaths();
    }
    // Builds the adapter the way Linux lays it out in sysfs: text attributes ending in a newline
    // in the device's directory, and the port as a subdirectory of its interface 1-4:1.0. It has
    // to run before DetectBattery, which searches this tree.
    void addAdapter()
    {
        tree.store("1-4/idVendor", "10c4\n");
        tree.store("1-4/idProduct", "ea60\n");
        tree.store("1-4/serial", "0001\n");
        std::filesystem::create_directories(tree.path() / "1-4/1-4:1.0/ttyUSB5");
    }

    ScratchFolder tree;
    SimulatedBatteryModule module;
};

TEST_F(BatteryMonitorTest, WithoutTheAdapterNoPortIsOpened)
{
    BatteryMonitor monitor;
    EXPECT_FALSE(monitor.DetectBattery());
    EXPECT_FALSE(monitor.IsValid());
    IPowerMonitor::EPowerSource source;
    int level = 0;
    const wchar_t* text = nullptr;
    IPowerMonitor::WarningLevel warning;
    EXPECT_FALSE(monitor.GetCurrentStatus(source, level, text, warning));
    // The simulated port is reachable, so an empty record shows that the monitor sent nothing
    // rather than that nothing could arrive.
    EXPECT_TRUE(module.received().empty());
}

TEST_F(BatteryMonitorTest, AModuleThatDoesNotAnswerThePingIsLetGo)
{
    addAdapter();
    // The adapter is found but the ping stays unanswered. Finding the adapter alone must not make
    // the monitor valid.
    module.setPingAnswer(false);
    BatteryMonitor monitor;
    EXPECT_FALSE(monitor.DetectBattery());
    EXPECT_FALSE(monitor.IsValid());
}

TEST_F(BatteryMonitorTest, StatusGivesSourceChargeTextAndWarningByVoltage)
{
    addAdapter();
    BatteryMonitor monitor;
    ASSERT_TRUE(monitor.DetectBattery());
    // A static can be used without a capture, so the lambda stays convertible to a plain function
    // pointer. It is set to 0 because it would keep its count if the test were repeated in one
    // process.
    static std::atomic<int> calls{0};
    calls = 0;
    BatteryMonitor::SetCallback([](const BatteryStatus&) { ++calls; });
    // Voltage words: 540 is 21.03 V, 539 20.99 V, 530 20.64 V, 529 20.60 V
    // (just below), 519 20.21 V, 518 20.17 V.
    const struct {
        unsigned word;
        uint8_t conditions;
        IPowerMonitor::WarningLevel warning;
        IPowerMonitor::EPowerSource source;
    } cases[] = {
        {540, 1, IPowerMonitor::NoWarning, IPowerMonitor::OnMains},
        {539, 0, IPowerMonitor::WarningLow, IPowerMonitor::OnBattery},
        {530, 0, IPowerMonitor::WarningLow, IPowerMonitor::OnBattery},
        {529, 0, IPowerMonitor::WarningVeryLow, IPowerMonitor::OnBattery},
        {519, 0, IPowerMonitor::WarningVeryLow, IPowerMonitor::OnBattery},
        {518, 0, IPowerMonitor::WarningCritical, IPowerMonitor::OnBattery},
    };
    for (const auto& c : cases) {
        module.queueStatusReply(SimulatedBatteryModule::frame(0x2E, SimulatedBatteryModule::status(4, c.word, 42, c.conditions)));
        IPowerMonitor::EPowerSource source;
        int level = 0;
        const wchar_t* text = nullptr;
        IPowerMonitor::WarningLevel warning;
        ASSERT_TRUE(monitor.GetCurrentStatus(source, level, text, warning)) << c.word;
        EXPECT_EQ(c.warning, warning) << c.word;
        EXPECT_EQ(c.source, source) << c.word;
        // The charge is 42 in each row, so the warning can only follow from the other values.
        EXPECT_EQ(42, level);
        EXPECT_STREQ(L"Battery state 4: Discharge", text);
    }
    // One call for each of the six queries. DetectBattery does not call back.
    EXPECT_EQ(6, calls.load());
}

TEST_F(BatteryMonitorTest, ExtensiveLoggingWritesTheRecord)
{
    addAdapter();
    module.queueStatusReply(SimulatedBatteryModule::frame(0x2E, SimulatedBatteryModule::status(2, 540, 90, 1)));
    const auto all = LogLineCapture::during([&] {
        BatteryMonitor monitor;
        ASSERT_TRUE(monitor.DetectBattery());
        // Switched on after the detection, so that the ping adds no lines to the count below.
        BatteryMonitor::SetExtensiveLogging(true);
        IPowerMonitor::EPowerSource source;
        int level = 0;
        const wchar_t* text = nullptr;
        IPowerMonitor::WarningLevel warning;
        ASSERT_TRUE(monitor.GetCurrentStatus(source, level, text, warning));
        BatteryMonitor::SetExtensiveLogging(false);
    });
    ASSERT_EQ(40u, all.size()) << "the query's lines alone";
    EXPECT_NE(std::wstring::npos, all[0].find(L"Current battery state:"));
    EXPECT_NE(std::wstring::npos, all[2].find(L"CurrentState                             = 0x02")) << all[2];
}

TEST_F(BatteryMonitorTest, AFaultShowsOnEveryQueryAndItsHistoryOnce)
{
    addAdapter();
    // State 2 is no fault, 9 and 13 are. The repeated 9 separates being in a fault from entering
    // one: three queries report a fault, but the state changes to a new fault twice.
    const uint8_t states[] = {2, 9, 9, 13};
    const auto lines = LogLineCapture::during([&] {
        BatteryMonitor monitor;
        ASSERT_TRUE(monitor.DetectBattery());
        for (uint8_t state : states) {
            module.queueStatusReply(SimulatedBatteryModule::frame(0x2E, SimulatedBatteryModule::status(state, 540, 90, 1)));
            IPowerMonitor::EPowerSource source;
            int level = 0;
            const wchar_t* text = nullptr;
            IPowerMonitor::WarningLevel warning;
            ASSERT_TRUE(monitor.GetCurrentStatus(source, level, text, warning));
        }
    });
    const auto balloons = linesWith(lines, L"balloon.battery.fault.header");
    ASSERT_EQ(3u, balloons.size()) << "every query in a fault state";
    EXPECT_NE(std::wstring::npos, balloons[0].find(L"|LOG_ERROR|"));
    EXPECT_EQ(2u, linesWith(lines, L"Battery fault detected! Previous 5 battery states:").size()) << "9, then 13";
    const auto ago = linesWith(lines, L" ago");
    // Each of the two histories has four lines counting down from 4 queries ago to 1 query ago,
    // the last one in the singular. The first fault comes at the second query, so places not yet
    // filled are listed as well.
    ASSERT_EQ(8u, ago.size());
    EXPECT_NE(std::wstring::npos, ago[0].find(L"Battery state 4 queries ago"));
    EXPECT_NE(std::wstring::npos, ago[3].find(L"Battery state 1 query ago"));
}

} // namespace
