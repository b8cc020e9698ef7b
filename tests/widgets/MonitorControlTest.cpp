/*
 * Runs DDCControl::LocateDevices against fake hardware and checks which devices it lists, what
 * they send and what is logged. The fixture sets up three sources: vendor cards with connectors, a
 * fake Dxva2.dll and a gamma sink. A test fills them, calls locate(), which hands back the log
 * lines written meanwhile, and then reads the static list through GetNumDevices and GetDevice. The
 * list, profile folder, gamma sink and module mapping are shared by the whole process, so the
 * fixture undoes them after every test.
 */
#include "TestData.h"
#include "platform/DynamicModules.h"
#include "platform/MonitorConfiguration.h"
#include "widgets/DdcCiChannel.h"
#include "platform/ProfileStore.h"
#include "sysutil/LogLineCapture.h"
#include "widgets/DDCControl.h"
#include "widgets/FakeDisplayRig.h"
#include "widgets/FakeGammaSink.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fake monitor configuration module, reached through the module loader
// as the driver reaches it.
class FakeDxva2Module {
public:
    FakeDxva2Module()
    {
        // The mapping decides which file the name stands for, so it must be in place before
        // LoadLibraryW asks for that name.
        platform::modules::setModuleFile(L"Dxva2.dll", KVZ_FAKE_DXVA2_PATH);
        m_module = LoadLibraryW(L"Dxva2.dll");
        reset = function<void()>("fakeDxva2Reset");
        addMonitor = function<void(std::uint32_t, const char*)>("fakeDxva2AddMonitor");
        calls = function<int()>("fakeDxva2Calls");
        openHandles = function<int()>("fakeDxva2OpenHandles");
        // LoadLibraryW counts references, so the module may already have been loaded with monitors
        // in it; the reset gives an empty start either way.
        reset();
    }
    ~FakeDxva2Module()
    {
        // The pointer leads into the module's own code, so the call has to come before
        // FreeLibrary.
        reset();
        FreeLibrary(m_module);
        platform::modules::setModuleFile(L"Dxva2.dll", "");
    }
    FakeDxva2Module(const FakeDxva2Module&) = delete;
    FakeDxva2Module& operator=(const FakeDxva2Module&) = delete;

    void (*reset)() = nullptr;
    void (*addMonitor)(std::uint32_t, const char*) = nullptr;
    int (*calls)() = nullptr;
    int (*openHandles)() = nullptr;

private:
    // F is a plain function type such as int(). The cast checks nothing, so F must match the
    // signature the module exports. ADD_FAILURE records a missing name without leaving the
    // function, so the remaining names are looked up too.
    template <typename F>
    F* function(const char* name)
    {
        auto* f = reinterpret_cast<F*>(GetProcAddress(m_module, name));
        if (!f)
            ADD_FAILURE() << name << " is missing from the fake module";
        return f;
    }
    HMODULE m_module = nullptr;
};

// The members are built before the constructor body and destroyed after the destructor body. The
// profile path therefore exists when the store is pointed at it, and the sink and the fake module
// are still there while the devices are destroyed.
class MonitorControlTest : public ::testing::Test {
protected:
    MonitorControlTest()
    {
        platform::ProfileStore::setFolder(profile.path());
        platform::gamma::setSink(sink);
    }
    ~MonitorControlTest() override
    {
        // Comes first because dropping the gamma driver puts the old ramp back, which needs the
        // sink still set.
        DDCControl::Destroy();
        platform::gamma::setSink(nullptr);
        platform::ProfileStore::setFolder({});
    }

    // Rebuilds the device list and returns the lines logged during that call alone, so a test can
    // also demand silence by expecting an empty result.
    std::vector<std::wstring> locate(bool allowGammaFallback, bool raisedDefaults = false)
    {
        return LogLineCapture::during([&] { DDCControl::LocateDevices(allowGammaFallback, raisedDefaults); });
    }

    FakeDisplayRig rig;
    FakeDxva2Module dxva2;
    ScratchFolder profile;
    std::shared_ptr<FakeGammaSink> sink = std::make_shared<FakeGammaSink>();
};

// Brightness is the capability that gets a monitor listed: below, one with contrast alone is
// skipped and one with brightness alone is kept.
constexpr std::uint32_t kAllCaps = MC_CAPS_BRIGHTNESS | MC_CAPS_CONTRAST | MC_CAPS_COLOR_TEMPERATURE |
                                   MC_CAPS_RED_GREEN_BLUE_GAIN;

// Without the fallback an empty search is silent: no warning, no ramp loaded, and index 0 is
// already past the end, which gives null.
TEST_F(MonitorControlTest, NoMonitorAndNoFallbackGiveNoDevice)
{
    const auto lines = locate(false);
    EXPECT_EQ(DDCControl::GetNumDevices(), 0u);
    EXPECT_EQ(DDCControl::GetDevice(0), nullptr);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(sink->loads.empty());
}

// The second round shows that a call replaces the list instead of adding to it, as the count stays
// 1, and that the warning is not held back after its first use.
TEST_F(MonitorControlTest, TheFallbackIsOneGammaDeviceAndWarnsOncePerCall)
{
    for (int call = 0; call < 2; ++call) {
        const auto lines = locate(true);
        EXPECT_EQ(linesWith(lines, L"Could not locate DDC/CI devices, using gamma ramps").size(), 1u);
        ASSERT_EQ(DDCControl::GetNumDevices(), 1u);
        std::string name;
        ASSERT_TRUE(DDCControl::GetDevice(0)->GetName(name));
        EXPECT_EQ(name, "All Displays");
    }
    EXPECT_EQ(DDCControl::GetDevice(1), nullptr);
}

// All three sources could supply a device here. The two usable Dxva2 monitors win, so the vendor
// card gets no traffic and no gamma ramp is loaded, although the fallback is allowed.
TEST_F(MonitorControlTest, MonitorConfigurationMonitorsComeFirstAndAlone)
{
    dxva2.addMonitor(kAllCaps, "First");
    dxva2.addMonitor(MC_CAPS_CONTRAST, "NoBrightness");
    dxva2.addMonitor(MC_CAPS_BRIGHTNESS, "Second");
    // A vendor card with an answering monitor that must not be asked.
    rig.addCard(0, platform::drm::kVendorNvidia);
    auto nvidiaMonitor = rig.addConnector(0, "HDMI-A-1", true, 3, edidNamed("Vendor"));
    locate(true);
    ASSERT_EQ(DDCControl::GetNumDevices(), 2u);
    std::string first, second;
    ASSERT_TRUE(DDCControl::GetDevice(0)->GetName(first));
    ASSERT_TRUE(DDCControl::GetDevice(1)->GetName(second));
    // On this road the name comes back with a line feed added, unlike the gamma device's name
    // above.
    EXPECT_EQ(first, "First\n");
    EXPECT_EQ(second, "Second\n");
    EXPECT_TRUE(nvidiaMonitor->wire.empty());
    EXPECT_TRUE(sink->loads.empty());
    // The monitor without brightness gave its handle back at once.
    EXPECT_EQ(dxva2.openHandles(), 2);

    unsigned char minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(DDCControl::GetDevice(0)->GetValue(DDC_BRIGHTNESS, minimum, maximum, current));
    EXPECT_EQ(maximum, 0x64);
    ASSERT_TRUE(DDCControl::GetDevice(0)->SetValue(DDC_BRIGHTNESS, 77));
    ASSERT_TRUE(DDCControl::GetDevice(0)->GetValue(DDC_BRIGHTNESS, minimum, maximum, current));
    EXPECT_EQ(current, 77);
    ASSERT_TRUE(DDCControl::GetDevice(0)->GetValue(DDC_COLOR_PRESET, minimum, maximum, current));
    EXPECT_EQ(minimum, 2);
    EXPECT_TRUE(DDCControl::GetDevice(0)->SaveValues());
    // The second monitor lacks contrast.
    EXPECT_FALSE(DDCControl::GetDevice(1)->GetValue(DDC_CONTRAST, minimum, maximum, current));

    // Manufacturer registers are refused before the module is asked.
    const int calls = dxva2.calls();
    EXPECT_FALSE(DDCControl::GetDevice(0)->SetValue(DDC_AUTO_ECOVIEW, 0));
    EXPECT_FALSE(DDCControl::GetDevice(0)->GetValue(DDC_AUTO_ECOVIEW, minimum, maximum, current));
    // The counter was taken just before the two refused calls, so an equal value proves that
    // neither reached the module.
    EXPECT_EQ(dxva2.calls(), calls);
}

// Both S1901-W here and the bare S1901 further down are treated as having Auto EcoView, so text
// may follow the model name. The lower-case s1901 is not matched and sees no writes beyond its
// probe.
TEST_F(MonitorControlTest, AutoEcoViewIsSwitchedOffOnVendorRoadsByCaseSensitiveName)
{
    rig.addCard(0, platform::drm::kVendorNvidia);
    auto eizo = rig.addConnector(0, "DP-1", true, 3, edidNamed("S1901-W"));
    rig.addCard(1, platform::drm::kVendorAmd);
    auto lower = rig.addConnector(1, "DP-2", true, 4, edidNamed("s1901"));
    const auto lines = locate(false);
    ASSERT_EQ(DDCControl::GetNumDevices(), 2u);

    // Register 0xE2 is reached by first writing 0xE0 to 0xE1, and 0x00 to 0xE1 closes it again.
    // Both the switching off and the read-back go through this bracket.
    const Bytes unlock = DdcCiChannel::SetVcpCommand(0xE1, 0xE0);
    const Bytes off = DdcCiChannel::SetVcpCommand(0xE2, 0x00);
    const Bytes relock = DdcCiChannel::SetVcpCommand(0xE1, 0x00);
    const Bytes readEcoView = DdcCiChannel::GetVcpRequest(0xE2);
    const auto writes = eizo->writes();
    // One probe and six further messages make 7. The assertion also guards begin() + 1 below. A
    // read request counts as a write, since it is sent to the monitor too.
    ASSERT_GE(writes.size(), 7u);
    // After the brightness probe: the writes, then the read-back sequence.
    EXPECT_EQ(std::vector<Bytes>(writes.begin() + 1, writes.end()),
              (std::vector<Bytes>{unlock, off, relock, unlock, readEcoView, relock}));
    EXPECT_EQ(lower->writes().size(), 1u); // its probe only
    EXPECT_TRUE(lines.empty());
}

TEST_F(MonitorControlTest, AutoEcoViewThatStaysOnIsLogged)
{
    rig.addCard(0, platform::drm::kVendorNvidia);
    auto stuck = rig.addConnector(0, "DP-1", true, 3, edidNamed("S1701"));
    // The status starts as on and the code is fixed, so the off command is sent but the read-back
    // still finds it on.
    stuck->values[0xE2] = {1, 1};
    stuck->fixedCodes.insert(0xE2);
    const auto lines = locate(false);
    ASSERT_EQ(DDCControl::GetNumDevices(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Auto EcoView not disabled").size(), 1u);
}

// Without a value for 0xE2 the read fails while the off command does not, so one line is logged
// and the device is still listed. The second half repeats the read alone: unlock and request go
// out, and the closing write does not follow.
TEST_F(MonitorControlTest, AFailedAutoEcoViewReadSendsNoRelock)
{
    rig.addCard(0, platform::drm::kVendorNvidia);
    auto monitor = rig.addConnector(0, "DP-1", true, 3, edidNamed("S1901"));
    monitor->values.erase(0xE2);
    const auto lines = locate(false);
    ASSERT_EQ(DDCControl::GetNumDevices(), 1u);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Could not read back Auto EcoView status").size(), 1u);

    // Drops the traffic of the search, so that what is compared belongs to the single GetValue
    // below.
    monitor->wire.clear();
    unsigned char minimum = 0, maximum = 0, current = 0;
    EXPECT_FALSE(DDCControl::GetDevice(0)->GetValue(DDC_AUTO_ECOVIEW, minimum, maximum, current));
    EXPECT_EQ(monitor->writes(), (std::vector<Bytes>{DdcCiChannel::SetVcpCommand(0xE1, 0xE0),
                                                     DdcCiChannel::GetVcpRequest(0xE2)}));
}

// Both measured calls replace a list of one device, which makes their costs comparable. Equal
// counts mean that the attempts to switch off and read back were refused before the module was
// called, yet each of them logs its error.
TEST_F(MonitorControlTest, OnTheMonitorConfigurationRoadAutoEcoViewLogsTwoErrors)
{
    // What a rebuild costs in module calls for a monitor without Auto EcoView.
    dxva2.addMonitor(kAllCaps, "Plain");
    locate(false);
    int before = dxva2.calls();
    EXPECT_TRUE(locate(false).empty());
    const int plainCalls = dxva2.calls() - before;

    dxva2.reset();
    dxva2.addMonitor(kAllCaps, "S1901");
    before = dxva2.calls();
    const auto lines = locate(false);
    ASSERT_EQ(DDCControl::GetNumDevices(), 1u);
    EXPECT_EQ(dxva2.calls() - before, plainCalls);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(linesWith(lines, L"Could not set Auto EcoView status to off").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Could not read back Auto EcoView status").size(), 1u);
}

TEST_F(MonitorControlTest, UnknownTypesAnswerFalseAndSendNothing)
{
    rig.addCard(0, platform::drm::kVendorAmd);
    auto monitor = rig.addConnector(0, "DP-1", true, 3, edidNamed("Plain"));
    locate(false);
    ASSERT_EQ(DDCControl::GetNumDevices(), 1u);
    monitor->wire.clear();
    DDCControl* device = DDCControl::GetDevice(0);
    unsigned char minimum = 0, maximum = 0, current = 0;
    for (int type : {7, -1, 1000}) {
        EXPECT_FALSE(device->GetValue(static_cast<DDCValueType>(type), minimum, maximum, current)) << type;
        EXPECT_FALSE(device->SetValue(static_cast<DDCValueType>(type), 1)) << type;
    }
    EXPECT_TRUE(monitor->wire.empty());
    // A known type still gets through, so the empty wire above comes from the refusals and not
    // from a dead device.
    ASSERT_TRUE(device->SetValue(DDC_CONTRAST, 33));
    EXPECT_EQ(monitor->wire, (std::vector<Bytes>{DdcCiChannel::SetVcpCommand(0x12, 33)}));
}

// The list is rebuilt by the second call but the gamma driver is kept, so the changed flag has no
// effect: brightness stays 115 and the ramp has been loaded once, not twice.
TEST_F(MonitorControlTest, TheGammaDriverKeepsTheDefaultsOfItsFirstCall)
{
    locate(true, true);
    unsigned char minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(DDCControl::GetDevice(0)->GetValue(DDC_BRIGHTNESS, minimum, maximum, current));
    EXPECT_EQ(current, 115);
    locate(true, false);
    ASSERT_TRUE(DDCControl::GetDevice(0)->GetValue(DDC_BRIGHTNESS, minimum, maximum, current));
    EXPECT_EQ(current, 115);
    EXPECT_EQ(sink->loads.size(), 1u);
}

TEST_F(MonitorControlTest, DestroyEmptiesTheListRestoresTheRampAndLeavesCopiesWorking)
{
    locate(true);
    ASSERT_EQ(DDCControl::GetNumDevices(), 1u);
    EXPECT_FALSE(sameRamp(sink->current, sink->initial));
    // The copy has to be made before Destroy, which ends the listed device it is made from.
    DDCControl copy(*DDCControl::GetDevice(0));
    DDCControl::Destroy();
    EXPECT_EQ(DDCControl::GetNumDevices(), 0u);
    EXPECT_EQ(DDCControl::GetDevice(0), nullptr);
    // The copy still holds the gamma driver, so its ramp stays until it goes.
    EXPECT_TRUE(copy.SetValue(DDC_CONTRAST, 150));
    unsigned char minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(copy.GetValue(DDC_CONTRAST, minimum, maximum, current));
    EXPECT_EQ(current, 150);
}

// With no copy left, Destroy lets go of the last holder of the gamma driver, and the driver puts
// the initial ramp back as it goes.
TEST_F(MonitorControlTest, DestroyWithoutCopiesPutsTheFirstRampBack)
{
    locate(true);
    DDCControl::Destroy();
    EXPECT_TRUE(sameRamp(sink->current, sink->initial));
    // A new gamma driver is made on the next call.
    locate(true);
    EXPECT_EQ(DDCControl::GetNumDevices(), 1u);
    EXPECT_FALSE(sameRamp(sink->current, sink->initial));
}

} // namespace
