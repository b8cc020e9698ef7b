#include "platform/AdlLibrary.h"
#include "platform/DrmConnectors.h"
#include "platform/DynamicModules.h"
#include "platform/I2cBus.h"
#include "platform/I2cDevBus.h"
#include "platform/MonitorConfiguration.h"
#include "platform/NvApi.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class DrmTree : public ::testing::Test {
protected:
    DrmTree() { platform::drm::setSysfsRoot(folder.path()); }
    ~DrmTree() override { platform::drm::setSysfsRoot({}); }

    void card(int n, const char* vendor)
    {
        fs::create_directories(folder.path() / ("card" + std::to_string(n)) / "device");
        std::ofstream(folder.path() / ("card" + std::to_string(n)) / "device" / "vendor") << vendor;
    }
    fs::path connector(const std::string& name, const char* status)
    {
        const fs::path path = folder.path() / name;
        fs::create_directories(path);
        std::ofstream(path / "status") << status;
        return path;
    }

    ScratchFolder folder;
};

TEST_F(DrmTree, ReadsConnectorsWithTheirCardBusAndEdid)
{
    card(0, "0x10de\n");
    card(1, "0x1002\n");
    card(2, "not a number\n");
    const fs::path hdmi = connector("card0-HDMI-A-1", "connected\n");
    fs::create_directories(folder.path() / "bus" / "i2c-7");
    fs::create_directory_symlink(folder.path() / "bus" / "i2c-7", hdmi / "ddc");
    std::ofstream(hdmi / "edid", std::ios::binary) << std::string("\x00\xFF\xFF", 3);
    const fs::path dp = connector("card0-DP-1", "disconnected\n");
    fs::create_directories(dp / "i2c-12");
    connector("card1-DVI-D-1", "connected\n");
    connector("card2-VGA-1", "connected\n");
    // Not connectors: the card folders themselves and other entries.
    connector("renderD128", "connected\n");
    connector("cardX-HDMI-A-1", "connected\n");

    const auto all = platform::drm::listConnectors();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "card0-DP-1");
    EXPECT_FALSE(all[0].connected);
    EXPECT_EQ(all[0].i2cBus, 12);
    EXPECT_EQ(all[0].indexInCard, 0);
    EXPECT_EQ(all[1].name, "card0-HDMI-A-1");
    EXPECT_TRUE(all[1].connected);
    EXPECT_EQ(all[1].i2cBus, 7);
    EXPECT_EQ(all[1].indexInCard, 1);
    EXPECT_EQ(all[1].vendor, platform::drm::kVendorNvidia);
    EXPECT_EQ(all[1].edid, (std::vector<std::uint8_t>{0x00, 0xFF, 0xFF}));
    EXPECT_EQ(all[2].card, 1);
    EXPECT_EQ(all[2].indexInCard, 0);
    EXPECT_EQ(all[2].i2cBus, -1);
    EXPECT_EQ(all[3].vendor, 0);

    EXPECT_EQ(platform::drm::listConnectors(platform::drm::kVendorAmd).size(), 1u);
    platform::drm::setSysfsRoot(folder.path() / "missing");
    EXPECT_TRUE(platform::drm::listConnectors().empty());
}

TEST_F(DrmTree, VendorInterfacesWithoutTheirCardsAnswerNothing)
{
    card(0, "0x8086\n");
    connector("card0-eDP-1", "connected\n");
    EXPECT_NE(NvAPI_Initialize(), NVAPI_OK);
    NvDisplayHandle display = 0;
    EXPECT_NE(NvAPI_EnumNvidiaDisplayHandle(0, &display), NVAPI_OK);
    EXPECT_NE(ADL_Main_Control_Create([](int size) { return std::malloc(static_cast<std::size_t>(size)); }, 1), ADL_OK);
    int count = -1;
    EXPECT_NE(ADL_Adapter_NumberOfAdapters_Get(&count), ADL_OK);
    char send[] = {0x6F};
    int receive = 10;
    char reply[10];
    EXPECT_NE(ADL_Display_DDCBlockAccess_Get(0, 0, 0, 0, 1, send, &receive, reply), ADL_OK);
}

TEST_F(DrmTree, VendorInterfacesRefuseMalformedRequests)
{
    card(0, "0x10de\n");
    connector("card0-DP-1", "connected\n");
    ASSERT_EQ(NvAPI_Initialize(), NVAPI_OK);
    NvDisplayHandle display = 0;
    ASSERT_EQ(NvAPI_EnumNvidiaDisplayHandle(0, &display), NVAPI_OK);
    EXPECT_EQ(NvAPI_EnumNvidiaDisplayHandle(1, &display), NVAPI_END_ENUMERATION);
    NvPhysicalGpuHandle gpus[NVAPI_MAX_PHYSICAL_GPUS] = {};
    std::uint32_t count = 0, output = 0;
    ASSERT_EQ(NvAPI_GetPhysicalGPUsFromDisplay(display, gpus, &count), NVAPI_OK);
    ASSERT_EQ(NvAPI_GetAssociatedDisplayOutputId(display, &output), NVAPI_OK);
    EXPECT_EQ(output, 1u);
    std::uint8_t data[4] = {};
    NV_I2C_INFO info;
    info.displayMask = output;
    info.bIsDDCPort = 1;
    info.pbData = data;
    info.cbSize = 4;
    EXPECT_EQ(NvAPI_I2CWrite(gpus[0], &info), NVAPI_INVALID_ARGUMENT); // no version
    info.version = NV_I2C_INFO_VER1;
    info.regAddrSize = 1; // but no register bytes
    EXPECT_EQ(NvAPI_I2CWrite(gpus[0], &info), NVAPI_INVALID_ARGUMENT);
    info.regAddrSize = 0;
    info.displayMask = 2; // no such output
    EXPECT_EQ(NvAPI_I2CRead(gpus[0], &info), NVAPI_INVALID_ARGUMENT);
    // The connector has no DDC bus.
    info.displayMask = output;
    EXPECT_EQ(NvAPI_I2CRead(gpus[0], &info), NVAPI_ERROR);
    EXPECT_EQ(NvAPI_Unload(), NVAPI_OK);
    EXPECT_EQ(NvAPI_I2CRead(gpus[0], &info), NVAPI_API_NOT_INITIALIZED);
}

// The real bus form on a descriptor that is not an I2C adapter: the
// transfers are refused, not misread.
TEST(I2cDevBus, RefusesTransfersOnADeviceThatIsNoAdapter)
{
    int controller = -1, device = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&controller, &device, name, nullptr, nullptr), 0);
    platform::I2cDevBus bus(name);
    ASSERT_TRUE(bus.isOpen());
    const std::uint8_t request[] = {0x51, 0x82, 0x01, 0x10, 0xAC};
    EXPECT_FALSE(bus.write(0x37, request, sizeof request));
    std::uint8_t reply[10] = {};
    EXPECT_FALSE(bus.read(0x37, reply, sizeof reply));
    EXPECT_FALSE(bus.write(0x80, request, sizeof request)); // not a 7-bit address
    // Nothing reached the other end.
    fcntl(controller, F_SETFL, O_NONBLOCK);
    char byte;
    EXPECT_LT(::read(controller, &byte, 1), 1);
    close(controller);
    close(device);
}

TEST(I2cDevBus, OpensAdaptersFromTheDeviceFolder)
{
    ScratchFolder folder;
    platform::i2c::setDeviceFolder(folder.path().string());
    EXPECT_EQ(platform::i2c::openBus(3), nullptr);
    EXPECT_EQ(platform::i2c::openBus(-1), nullptr);
    std::ofstream(folder.path() / "i2c-3") << "";
    auto bus = platform::i2c::openBus(3);
    ASSERT_NE(bus, nullptr);
    const std::uint8_t data[] = {1};
    EXPECT_FALSE(bus->write(0x37, data, 1));
    platform::i2c::setDeviceFolder("");
}

TEST(MonitorConfiguration, CapabilityFlagsFollowTheListedCodes)
{
    const std::uint8_t codes[] = {0x02, 0x10, 0x16, 0xE2};
    EXPECT_EQ(platform::monitorconfig::capabilitiesFromCodes(codes, 4), MC_CAPS_BRIGHTNESS | MC_CAPS_RED_GREEN_BLUE_GAIN);
    const std::uint8_t others[] = {0x12, 0x14, 0x1A};
    EXPECT_EQ(platform::monitorconfig::capabilitiesFromCodes(others, 3),
              MC_CAPS_CONTRAST | MC_CAPS_COLOR_TEMPERATURE | MC_CAPS_RED_GREEN_BLUE_GAIN);
    EXPECT_EQ(platform::monitorconfig::capabilitiesFromCodes(nullptr, 3), 0u);
}

// The built-in module works through libddcutil where it is installed; this
// machine has no I2C adapters, so it finds no display.
TEST(MonitorConfiguration, BuiltInModuleLoadsWithTheLibrary)
{
    HMODULE module = LoadLibraryW(L"Dxva2.dll");
    if (!platform::monitorconfig::libraryAvailable()) {
        EXPECT_EQ(module, nullptr);
        GTEST_SKIP() << "libddcutil is not installed";
    }
    ASSERT_NE(module, nullptr);
    for (const char* name : {"GetVCPFeatureAndVCPFeatureReply", "SetVCPFeature", "SaveCurrentSettings",
                             "DestroyPhysicalMonitor", "GetNumberOfPhysicalMonitorsFromHMONITOR",
                             "GetPhysicalMonitorsFromHMONITOR", "GetMonitorCapabilities", "EnumDisplayMonitors",
                             "GetPhysicalMonitorEdid"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(module, "DllGetVersion"), nullptr);
    auto* enumerate = reinterpret_cast<EnumDisplayMonitorsFn*>(GetProcAddress(module, "EnumDisplayMonitors"));
    int displays = 0;
    EXPECT_EQ(enumerate(
                  [](HMONITOR, void* seen) -> int {
                      ++*static_cast<int*>(seen);
                      return 1;
                  },
                  &displays),
              1);
    EXPECT_EQ(displays, 0);
    auto* getCount = reinterpret_cast<GetNumberOfPhysicalMonitorsFromHMONITORFn*>(
        GetProcAddress(module, "GetNumberOfPhysicalMonitorsFromHMONITOR"));
    std::uint32_t count = 0;
    EXPECT_EQ(getCount(reinterpret_cast<HMONITOR>(1), &count), 0); // no such display
    auto* setVcp = reinterpret_cast<SetVCPFeatureFn*>(GetProcAddress(module, "SetVCPFeature"));
    int unknown = 0;
    EXPECT_EQ(setVcp(&unknown, 0x10, 50), 0); // not a handle it gave out
    EXPECT_TRUE(FreeLibrary(module));
}

} // namespace
