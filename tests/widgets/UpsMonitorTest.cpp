// The UPS protocol and monitor, the monitor factory and the shutdowns
// against simulated devices on pseudo-terminals.
#include "widgets/CUPSConnection.h"
#include "widgets/CUPSMonitor.h"
#include "widgets/IPowerMonitor.h"

#include "SimulatedBatteryModule.h"
#include "SimulatedUps.h"
#include "platform/Event.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/UsbDeviceTree.h"
#include "sysutil/CCircularBuffer.h"
#include "sysutil/SerialPortNames.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

namespace {

constexpr int kUsb = SerialPortNames::kUsbSerialBase;
const wchar_t* const kStatus = L"Settings\\Status";

class CUPSMonitorProbe : public CUPSMonitor {
public:
    using CUPSMonitor::TestUPSPort;
};

// Every port the scan may try leads nowhere unless a test puts a device on
// it; the profile and the USB tree are the test's own.
class UpsRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ProfileStore::setFolder(profile.path());
        platform::UsbDeviceTree::setRoot(tree.path().string());
        for (int i = 0; i <= 20; ++i) {
            SerialPortNames::SetDevicePath(i, "/nonexistent/ttyS" + std::to_string(i));
            SerialPortNames::SetDevicePath(kUsb + i, "/nonexistent/ttyUSB" + std::to_string(i));
        }
    }
    void TearDown() override
    {
        SerialPortNames::ResetDevicePaths();
        platform::UsbDeviceTree::setRoot("");
        platform::ProfileStore::setFolder({});
    }
    void addAdapter(const std::string& bus, const std::string& vendor, const std::string& product,
                    const std::string& serial, const std::string& description, int tty)
    {
        tree.store(bus + "/idVendor", vendor + "\n");
        tree.store(bus + "/idProduct", product + "\n");
        tree.store(bus + "/serial", serial + "\n");
        tree.store(bus + "/product", description + "\n");
        std::filesystem::create_directories(tree.path() / bus / (bus + ":1.0") / ("ttyUSB" + std::to_string(tty)));
    }
    static void place(int port, const PtyPeer& peer) { SerialPortNames::SetDevicePath(port, peer.slavePath()); }

    struct Status {
        bool ok = false;
        IPowerMonitor::EPowerSource source = IPowerMonitor::SourceUnknown;
        int level = -2;
        const wchar_t* text = nullptr;
        IPowerMonitor::WarningLevel warning = IPowerMonitor::NoWarning;
    };
    static Status query(IPowerMonitor& monitor)
    {
        Status s;
        s.ok = monitor.GetCurrentStatus(s.source, s.level, s.text, s.warning);
        return s;
    }

    ScratchFolder profile;
    ScratchFolder tree;
};

TEST_F(UpsRig, SourceRepliesGiveSourceAndText)
{
    SimulatedUps ups;
    place(3, ups);
    CUPSMonitorProbe monitor;
    ASSERT_TRUE(monitor.TestUPSPort(3));
    const struct {
        const char* reply;
        bool ok;
        IPowerMonitor::EPowerSource source;
        const wchar_t* text;
    } cases[] = {
        {"1\r", true, IPowerMonitor::OnMains, L"UPS charging"},
        {"0\r", true, IPowerMonitor::OnBattery, L"UPS depleting"},
        {"7\r", false, IPowerMonitor::SourceUnknown, L"UPS unknown"},
    };
    for (const auto& c : cases) {
        ups.setSource(c.reply);
        const Status s = query(monitor);
        EXPECT_EQ(c.ok, s.ok) << c.reply;
        EXPECT_EQ(c.source, s.source) << c.reply;
        EXPECT_STREQ(c.text, s.text) << c.reply;
    }
}

TEST_F(UpsRig, TheLevelIsTheMeanOfTheReadingsThatCount)
{
    SimulatedUps ups;
    place(3, ups);
    CUPSMonitorProbe monitor;
    ASSERT_TRUE(monitor.TestUPSPort(3));
    ups.queueLevels({"80\r", "82\r", "84\r"});
    EXPECT_EQ(82, query(monitor).level);
    // A reply without digits is no reading.
    ups.queueLevels({"xy\r", "50\r", "61\r"});
    EXPECT_EQ(55, query(monitor).level);
    // The third request goes unanswered.
    ups.setLevel("");
    ups.queueLevels({"80\r", "101\r"});
    const Status s = query(monitor);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(80, s.level);
    ups.queueLevels({"abc", "\r", "200\r"});
    EXPECT_FALSE(query(monitor).ok) << "no reading counted";
}

TEST_F(UpsRig, WarningsAtTheDefaultThresholds)
{
    SimulatedUps ups;
    place(3, ups);
    CUPSMonitorProbe monitor;
    ASSERT_TRUE(monitor.TestUPSPort(3));
    const struct {
        const char* level;
        IPowerMonitor::WarningLevel warning;
    } cases[] = {
        {"35\r", IPowerMonitor::NoWarning},
        {"34\r", IPowerMonitor::WarningLow},
        {"19\r", IPowerMonitor::WarningVeryLow},
        {"9\r", IPowerMonitor::WarningCritical},
    };
    for (const auto& c : cases) {
        ups.setLevel(c.level);
        EXPECT_EQ(c.warning, query(monitor).warning) << c.level;
    }
}

// Tells when the reader handed bytes over.
class UpsConnectionProbe : public CUPSConnection {
public:
    ~UpsConnectionProbe() override { Close(false); }
    platform::Event handedOver{true, false};

protected:
    void Tokenize(CCircularBuffer& polled) override
    {
        CUPSConnection::Tokenize(polled);
        handedOver.set();
    }
};

TEST_F(UpsRig, AReplyStartingWithItsCarriageReturnIsDroppedWhole)
{
    SimulatedUps ups("\r123\r", "");
    place(3, ups);
    UpsConnectionProbe connection;
    ASSERT_TRUE(connection.Open(3, 2400));
    unsigned char reply[3] = {};
    EXPECT_FALSE(connection.SendCommand('P', reply, sizeof reply));
    ups.setSource("1\r");
    unsigned char source[1] = {};
    ASSERT_TRUE(connection.SendCommand('P', source, sizeof source)) << "nothing of the dropped reply is left";
    EXPECT_EQ('1', source[0]);
}

TEST_F(UpsRig, BytesWaitingBeforeACommandAreNotItsReply)
{
    SimulatedUps ups("1\r", "80\r");
    place(3, ups);
    UpsConnectionProbe connection;
    ASSERT_TRUE(connection.Open(3, 2400));
    ups.write({'5', '5', '\r'});
    ASSERT_TRUE(connection.handedOver.wait(kGenerousWaitMs));
    unsigned char reply[3] = {};
    ASSERT_TRUE(connection.SendCommand('B', reply, sizeof reply));
    EXPECT_EQ(std::string("80\0", 3), std::string(reinterpret_cast<char*>(reply), 3));
}

TEST_F(UpsRig, TheTouchScreensPortIsNeverTried)
{
    SimulatedUps ups;
    place(3, ups);
    sysutil::WriteProfileInt(kStatus, L"UPSPort", 3);
    sysutil::WriteProfileInt(L"System\\HW Options", L"TouchScreenSerialPort", 3);
    sysutil::WriteProfileInt(kStatus, L"ScanUPSPorts", 0);
    CUPSMonitor monitor;
    EXPECT_FALSE(monitor.Create());
    EXPECT_TRUE(ups.received().empty());
}

TEST_F(UpsRig, WithoutScanningOnlyTheStoredPortIsTried)
{
    SimulatedUps silent("", "");
    SimulatedUps ups;
    place(4, silent);
    place(5, ups);
    sysutil::WriteProfileInt(kStatus, L"ScanUPSPorts", 0);
    {
        CUPSMonitor monitor;
        EXPECT_FALSE(monitor.Create()) << "no stored port";
        EXPECT_TRUE(silent.received().empty());
    }
    sysutil::WriteProfileInt(kStatus, L"UPSPort", 4);
    CUPSMonitor monitor;
    EXPECT_FALSE(monitor.Create());
    EXPECT_EQ("P", silent.commands());
    EXPECT_TRUE(ups.received().empty());
}

TEST_F(UpsRig, TheScanSkipsTheEcgAndMotorAdaptersAndRemembersThePort)
{
    addAdapter("1-1", "0403", "6001", "E1", "EMI12", 1);
    addAdapter("1-2", "0403", "6001", "M1", "Motor Controller", 2);
    SimulatedUps ecg, motor, ups;
    place(kUsb + 1, ecg);
    place(kUsb + 2, motor);
    place(kUsb + 3, ups);
    CUPSMonitor monitor;
    ASSERT_TRUE(monitor.Create());
    EXPECT_TRUE(monitor.IsValid());
    EXPECT_TRUE(ecg.received().empty());
    EXPECT_TRUE(motor.received().empty());
    EXPECT_EQ(kUsb + 3, sysutil::GetProfileIntW(kStatus, L"UPSPort", 255));
}

TEST_F(UpsRig, ShutdownsRefuseWhileAnUpdateRuns)
{
    EXPECT_FALSE(CUPSMonitor::ShutdownUPS()) << "no monitor";
    SimulatedUps ups;
    place(3, ups);
    sysutil::WriteProfileInt(kStatus, L"UPSPort", 3);
    auto monitor = std::make_unique<CUPSMonitor>();
    ASSERT_TRUE(monitor->Create());
    profile.store("win.ini", "[System]\r\n_IsUpdating=1\r\n");
    EXPECT_FALSE(CUPSMonitor::ShutdownUPS());
    EXPECT_TRUE(CUPSMonitor::ShutdownUPSInverter()) << "the inverter reads the host's profile";
    sysutil::WriteProfileInt(L"System", L"_IsUpdating", 1);
    EXPECT_FALSE(CUPSMonitor::ShutdownUPSInverter());
    profile.store("win.ini", "[System]\r\n_IsUpdating=0\r\n");
    EXPECT_TRUE(CUPSMonitor::ShutdownUPS());
    EXPECT_EQ("PBBBXD", ups.commands()) << "the handshake, the inverter and the UPS, nothing refused";
    monitor.reset();
    EXPECT_FALSE(CUPSMonitor::ShutdownUPS()) << "the monitor is gone";
}

TEST_F(UpsRig, TheFactoryPrefersTheBatteryModule)
{
    EXPECT_EQ(nullptr, IPowerMonitor::Create()) << "neither device";
    addAdapter("1-4", "10c4", "ea60", "0001", "CP2102", 5);
    SimulatedBatteryModule module;
    SimulatedUps ups;
    place(kUsb + 5, module);
    place(3, ups);
    sysutil::WriteProfileInt(kStatus, L"UPSPort", 3);
    std::unique_ptr<IPowerMonitor> monitor(IPowerMonitor::Create());
    ASSERT_NE(nullptr, monitor);
    EXPECT_TRUE(monitor->IsBatteryModule());
    EXPECT_TRUE(ups.received().empty());
}

} // namespace
