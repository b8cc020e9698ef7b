/*
 * Checks a driver that answers monitor control codes by loading gamma ramps, mostly against a fake
 * sink that records the loads. Creating a driver reads the stored settings and loads a first ramp,
 * setting a value loads another, and destroying it puts back the ramp found at the start. The
 * tests therefore prepare the profile and the sink before they create the driver. The last tests
 * cover the XRandr side: resampling, a missing display and a virtual one.
 */
#include "commonui/VirtualDisplay.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/XRandrGammaRamp.h"
#include "sysutil/sysutil.h"
#include "widgets/FakeGammaSink.h"
#include "widgets/WinI2CDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The constructor redirects the profile to a scratch folder and ramps to the fake sink, and the
// destructor undoes both. Drivers are locals of the test bodies, so they are gone, and have
// restored their ramp, before the sink is taken away.
class GammaRampDriverTest : public ::testing::Test {
protected:
    GammaRampDriverTest()
    {
        platform::ProfileStore::setFolder(m_profile.path());
        platform::gamma::setSink(sink);
    }
    ~GammaRampDriverTest() override
    {
        platform::gamma::setSink(nullptr);
        platform::ProfileStore::setFolder({});
    }

    static void store(const wchar_t* key, int value) { sysutil::WriteProfileInt(L"Settings\\Display", key, value); }
    // The default of -1 lies outside the range of these settings and so tells a missing entry from
    // a stored 0.
    static int stored(const wchar_t* key) { return sysutil::GetProfileIntW(L"Settings\\Display", key, -1); }

    // minimum starts at 9 so that a driver which leaves it unwritten fails the check for 0. A
    // refused read is recorded as a failure but does not stop the test; the helper then normally
    // returns 0.
    static unsigned char valueOf(const WinI2CDriver& driver, unsigned char code, unsigned index = 0)
    {
        unsigned char minimum = 9, maximum = 0, current = 0;
        EXPECT_TRUE(driver.GetVcpValue(index, code, minimum, maximum, current));
        EXPECT_EQ(minimum, 0);
        return current;
    }

    ScratchFolder m_profile;
    std::shared_ptr<FakeGammaSink> sink = std::make_shared<FakeGammaSink>();
};

TEST_F(GammaRampDriverTest, DefaultsGiveTheIdentityRamp)
{
    WinI2CDriver driver(false);
    // Construction alone loads exactly one ramp.
    ASSERT_EQ(sink->loads.size(), 1u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(sink->current.red[i], 256 * i);
        EXPECT_EQ(sink->current.green[i], 256 * i);
        EXPECT_EQ(sink->current.blue[i], 256 * i);
    }
    EXPECT_EQ(driver.FindMonitors(), 1);
    std::string name;
    // Index 7 is accepted although there is one monitor, because the index does not select
    // anything.
    EXPECT_TRUE(driver.GetMonitorName(7, name));
    EXPECT_EQ(name, "All Displays");
}

TEST_F(GammaRampDriverTest, RaisedDefaultsSteepenAndLiftTheRamp)
{
    WinI2CDriver driver(true);
    // An entry is 256 * (slope * i + offset), rounded and limited to 65535. Brightness 115 gives
    // the offset (115 - 100) / 2 = 7.5. Entry 128 is 256 * 161.1 = 41241.6, so 41242; entry 255
    // would be 80256 and is cut to 65535.
    EXPECT_EQ(valueOf(driver, 0x10), 115);
    EXPECT_EQ(valueOf(driver, 0x12), 180);
    // slope 1.2, offset 7.5
    const std::pair<int, int> entries[] = {{0, 1920}, {1, 2227}, {128, 41242}, {255, 65535}};
    for (auto [i, value] : entries)
        EXPECT_EQ(sink->current.green[i], value) << i;
}

TEST_F(GammaRampDriverTest, DarkestSettingsKeepTheTopEntryAtHalf)
{
    store(L"Brightness", 0);
    store(L"Contrast", 0);
    store(L"RedGain", 0);
    WinI2CDriver driver(false);
    // Brightness 0 gives the offset -50 and contrast 0 the slope 0.75, so the top entry of green
    // is 256 * (191.25 - 50) = 36160. Red gain 0 takes off another 25, which would leave 29760;
    // the lower limit of 32768 holds instead.
    EXPECT_EQ(sink->current.red[255], 32768);
    EXPECT_EQ(sink->current.green[255], 36160);
    EXPECT_EQ(sink->current.blue[255], 36160);
}

TEST_F(GammaRampDriverTest, SetValueClampsStoresNothingAndReadsBack)
{
    WinI2CDriver driver(false);
    // 250 is above the maximum of 200 and is cut to it, not refused.
    ASSERT_TRUE(driver.SetVcpValue(0, 0x10, 250));
    unsigned char minimum = 9, maximum = 0, current = 0;
    // Any index is the one device.
    ASSERT_TRUE(driver.GetVcpValue(5, 0x10, minimum, maximum, current));
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 200);
    EXPECT_EQ(current, 200);
    // One load came from the constructor, one from the change. The profile stays untouched until
    // SaveMonitorSettings().
    EXPECT_EQ(sink->loads.size(), 2u);
    EXPECT_EQ(stored(L"Brightness"), -1);

    ASSERT_TRUE(driver.SaveMonitorSettings(3));
    EXPECT_EQ(stored(L"Brightness"), 200);
    // Saving writes the settings that were never changed as well, here with their defaults.
    EXPECT_EQ(stored(L"Contrast"), 100);
    EXPECT_EQ(stored(L"ColorTemp"), 6);
    EXPECT_EQ(stored(L"BlueGain"), 100);

    // Codes it does not imitate, Auto EcoView's among them.
    for (unsigned char code : {0xE1, 0xE2, 0x60, 0x00}) {
        EXPECT_FALSE(driver.SetVcpValue(0, code, 1)) << int(code);
        EXPECT_FALSE(driver.GetVcpValue(0, code, minimum, maximum, current)) << int(code);
    }
    // A refused code must not load a ramp either.
    EXPECT_EQ(sink->loads.size(), 2u);
}

TEST_F(GammaRampDriverTest, AGainSwitchesToUserColourAndAPresetSetsTheGains)
{
    WinI2CDriver driver(false);
    ASSERT_TRUE(driver.SetVcpValue(0, 0x14, 2));
    // Changing one gain by hand leaves preset 2 and makes the colour setting 6, user colour.
    ASSERT_TRUE(driver.SetVcpValue(0, 0x16, 50));
    EXPECT_EQ(valueOf(driver, 0x14), 6);
    // Gain 50 lowers red by 12.5 steps: entries up to 12 are 0 and entry 13 is 256 * 0.5 = 128.
    // The products are whole numbers, so an exact comparison works.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(sink->current.red[i], std::max(0.0, 256 * (i - 12.5))) << i;

    const std::size_t before = sink->loads.size();
    ASSERT_TRUE(driver.SetVcpValue(0, 0x14, 3));
    // The preset changes three gains but loads the ramp once.
    EXPECT_EQ(sink->loads.size(), before + 1);
    EXPECT_EQ(valueOf(driver, 0x16), 80);
    EXPECT_EQ(valueOf(driver, 0x18), 88);
    EXPECT_EQ(valueOf(driver, 0x1A), 100);
    // A preset beyond the last is the last (user colour).
    ASSERT_TRUE(driver.SetVcpValue(0, 0x14, 9));
    EXPECT_EQ(valueOf(driver, 0x14), 6);
}

TEST_F(GammaRampDriverTest, ARefusedRampAnswersFalseButKeepsTheValue)
{
    WinI2CDriver driver(false);
    // Set after construction, so the first ramp still went through and only the change is refused.
    sink->refuse = true;
    EXPECT_FALSE(driver.SetVcpValue(0, 0x12, 150));
    EXPECT_EQ(valueOf(driver, 0x12), 150);
}

// A stored value out of range must not wrap round to a dark screen.
TEST_F(GammaRampDriverTest, StoredValuesAreClampedWhole)
{
    // The limit has to be applied before the value is narrowed to a byte: 300 would otherwise
    // become 44, and -20 would become 236.
    store(L"Brightness", 300);
    store(L"Contrast", -20);
    store(L"ColorTemp", 262);
    store(L"GreenGain", 356);
    WinI2CDriver driver(false);
    EXPECT_EQ(valueOf(driver, 0x10), 200);
    EXPECT_EQ(valueOf(driver, 0x12), 0);
    EXPECT_EQ(valueOf(driver, 0x14), 6);
    EXPECT_EQ(valueOf(driver, 0x18), 100);
}

TEST_F(GammaRampDriverTest, StoredColourTemperatureSetsTheGainsUnlessGainsAreStored)
{
    store(L"ColorTemp", 4);
    store(L"BlueGain", 70);
    WinI2CDriver driver(false);
    // Stored gains that do not match the preset leave the colour setting at 4, unlike a gain set
    // through SetVcpValue(), which switches it to 6.
    EXPECT_EQ(valueOf(driver, 0x14), 4);
    // Gains not stored read as their default of 100, not the preset's.
    EXPECT_EQ(valueOf(driver, 0x16), 100);
    EXPECT_EQ(valueOf(driver, 0x1A), 70);
}

TEST_F(GammaRampDriverTest, DestructionPutsTheFirstRampBack)
{
    {
        WinI2CDriver driver(true);
        driver.SetVcpValue(0, 0x10, 20);
        // Shows that the ramp really was changed, since the check after the scope would otherwise
        // prove nothing.
        EXPECT_FALSE(sameRamp(sink->current, sink->initial));
    }
    EXPECT_TRUE(sameRamp(sink->current, sink->initial));
}

TEST_F(GammaRampDriverTest, AnUnreadableFirstRampIsNotPutBack)
{
    // Must be set before the driver exists, because the ramp to put back is read during
    // construction.
    sink->refuseGet = true;
    {
        WinI2CDriver driver(false);
        ASSERT_EQ(sink->loads.size(), 1u);
    }
    // The driver's own ramp stays rather than an empty one.
    EXPECT_EQ(sink->loads.size(), 1u);
    EXPECT_EQ(sink->current.green[255], 256 * 255);
}

TEST(XRandrGammaRamp, ResamplesToOtherTableSizes)
{
    std::uint16_t ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = static_cast<std::uint16_t>(257 * i);
    // Both tables span the same range, so entry i of 16 corresponds to entry i * 255 / 15 = 17 * i
    // of 256. Entry 5 falls exactly on 85, and on the way back 85 falls exactly on 5, so neither
    // check depends on rounding.
    std::uint16_t small[16];
    platform::XRandrGammaRamp::resample(ramp, 256, small, 16);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(small[15], 65535);
    EXPECT_EQ(small[5], 257 * 85);
    std::uint16_t back[256];
    platform::XRandrGammaRamp::resample(small, 16, back, 256);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[85], 257 * 85);
    EXPECT_EQ(back[255], 65535);
}

TEST(XRandrGammaRamp, WithoutADisplaySettingFails)
{
    platform::XRandrGammaRamp none(":9999");
    GammaRamp ramp;
    EXPECT_FALSE(none.get(ramp));
    EXPECT_FALSE(none.set(ramp));
}

// On a real X server: a ramp that is set reads back, or the set answers false
// (a server without gamma tables) and the driver keeps its value.
TEST(XRandrGammaRamp, SetsAndReadsBackOnAVirtualDisplay)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    // Declared before the driver and so destroyed after it; the driver's destructor still needs
    // the display to put the ramp back.
    VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    ScratchFolder profile;
    platform::ProfileStore::setFolder(profile.path());
    GammaRamp before;
    // Read before the driver loads its own ramp; the last check compares with this state, and only
    // if it could be read.
    const bool readable = GetDeviceGammaRamp(before);
    {
        WinI2CDriver driver(false);
        const bool set = driver.SetVcpValue(0, 0x10, 60);
        unsigned char minimum = 0, maximum = 0, current = 0;
        ASSERT_TRUE(driver.GetVcpValue(0, 0x10, minimum, maximum, current));
        EXPECT_EQ(current, 60);
        if (set) {
            GammaRamp now;
            ASSERT_TRUE(GetDeviceGammaRamp(now));
            // brightness 60 of 200: offset -20, entry i = 256 (i - 20), at least 0
            EXPECT_EQ(now.green[0], 0);
            // The tolerance of 300 is a little more than one step of 256.
            EXPECT_NEAR(now.green[128], 256 * 108, 300);
            EXPECT_NEAR(now.green[255], 256 * 235, 300);
        }
    }
    if (readable) {
        GammaRamp after;
        ASSERT_TRUE(GetDeviceGammaRamp(after));
        EXPECT_NEAR(after.red[200], before.red[200], 300);
    }
    platform::ProfileStore::setFolder({});
}

} // namespace
