/*
 * Runs two vendor display drivers against a fake display rig and compares the exact bytes and
 * pauses they produce, then checks the reply parser and the EDID name reader on their own. The
 * parameterised tests run once per vendor, so both drivers are held to the same wire traffic.
 * FindMonitors has to come first: it probes the displays and fixes the indices the other calls
 * take. Its probe also lands in the recorded wire, which is why tests clear the records before the
 * call they measure.
 */
#include "TestData.h"
#include "widgets/ATII2CDriver.h"
#include "widgets/DdcCiChannel.h"
#include "widgets/EdidMonitorName.h"
#include "widgets/FakeDisplayRig.h"
#include "widgets/NvidiaI2CDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class VendorRoad { Nvidia, Amd };

// The caller gets the driver through its base interface, so a test body cannot depend on the
// vendor.
std::unique_ptr<I2CDriver> makeVendorDriver(VendorRoad road)
{
    if (road == VendorRoad::Nvidia)
        return std::make_unique<NvidiaI2CDriver>();
    return std::make_unique<ATII2CDriver>();
}

// Has to match makeVendorDriver: a driver finds no monitors on a card with the other vendor's id.
std::uint16_t vendorOf(VendorRoad road)
{
    return road == VendorRoad::Nvidia ? platform::drm::kVendorNvidia : platform::drm::kVendorAmd;
}

// GoogleTest builds a new fixture for each test and parameter, so cards and recorded traffic do
// not carry over.
class VendorDriverTest : public ::testing::TestWithParam<VendorRoad> {
protected:
    FakeDisplayRig rig;
};

// Both vendor roads put the same bytes on the wire and wait the same pauses.
TEST_P(VendorDriverTest, SendsTheDdcCiMessagesAndWaits)
{
    rig.addCard(0, vendorOf(GetParam()));
    auto monitor = rig.addConnector(0, "HDMI-A-1", true, 3, edidNamed("S1901-W"));
    auto driver = makeVendorDriver(GetParam());
    ASSERT_EQ(driver->FindMonitors(), 1);
    monitor->wire.clear();
    rig.sleeps.clear();

    // The minimum starts at 9 so that the 0 expected below proves it was written.
    unsigned char minimum = 9, maximum = 0, current = 0;
    ASSERT_TRUE(driver->GetVcpValue(0, 0x10, minimum, maximum, current));
    // The length byte is 0x80 plus the two bytes that follow it, 0x01 and the code 0x10. The last
    // byte is the XOR of those before it: 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10 = 0xAC.
    EXPECT_EQ(monitor->writes(), (std::vector<Bytes>{{0x6E, 0x51, 0x82, 0x01, 0x10, 0xAC}}));
    // 0x6F is the address 0x6E with the read bit set: the reply is fetched after the request.
    EXPECT_EQ(monitor->wire.back(), Bytes{0x6F});
    EXPECT_EQ(rig.sleeps, (std::vector<unsigned>{40, 30}));
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 50);

    monitor->wire.clear();
    rig.sleeps.clear();
    ASSERT_TRUE(driver->SetVcpValue(0, 0x10, 50));
    // The value travels high byte first, so 50 is 0x00 0x32, and the length byte 0x84 counts four
    // bytes. No read follows a write.
    EXPECT_EQ(monitor->wire, (std::vector<Bytes>{{0x6E, 0x51, 0x84, 0x03, 0x10, 0x00, 0x32, 0x9A}}));
    EXPECT_EQ(rig.sleeps, std::vector<unsigned>{50});

    monitor->wire.clear();
    rig.sleeps.clear();
    ASSERT_TRUE(driver->SaveMonitorSettings(0));
    EXPECT_EQ(monitor->wire, (std::vector<Bytes>{{0x6E, 0x51, 0x81, 0x0C, 0xB2}}));
    EXPECT_EQ(rig.sleeps, std::vector<unsigned>{200});
    EXPECT_EQ(monitor->badMessages, 0);

    // The colour preset's minimum is 2 once its maximum allows it.
    ASSERT_TRUE(driver->GetVcpValue(0, 0x14, minimum, maximum, current));
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(maximum, 11);

    std::string name;
    ASSERT_TRUE(driver->GetMonitorName(0, name));
    // The name keeps the EDID padding: seven letters, a line feed and four blanks make twelve
    // bytes.
    EXPECT_EQ(name, "S1901-W\n    ");
}

TEST_P(VendorDriverTest, FailuresAnswerFalseWithoutRetries)
{
    rig.addCard(0, vendorOf(GetParam()));
    auto monitor = rig.addConnector(0, "DP-1", true, 5, edidNamed("Plain"));
    auto driver = makeVendorDriver(GetParam());
    ASSERT_EQ(driver->FindMonitors(), 1);
    monitor->wire.clear();
    rig.sleeps.clear();

    unsigned char minimum = 0, maximum = 0, current = 0;
    // An index past the monitors found sends nothing.
    EXPECT_FALSE(driver->GetVcpValue(1, 0x10, minimum, maximum, current));
    EXPECT_FALSE(driver->SetVcpValue(1, 0x10, 1));
    EXPECT_FALSE(driver->SaveMonitorSettings(1));
    std::string name = "kept";
    EXPECT_FALSE(driver->GetMonitorName(1, name));
    EXPECT_TRUE(monitor->wire.empty());

    // An unsupported code (result byte 1) is one request and a false.
    EXPECT_FALSE(driver->GetVcpValue(0, 0x60, minimum, maximum, current));
    EXPECT_EQ(monitor->writes().size(), 1u);

    // A bus that refuses: false at once, no pause, no second try.
    monitor->wire.clear();
    // The unsupported request above belongs to the earlier check, so its pauses must not count
    // here.
    rig.sleeps.clear();
    monitor->refuseAll = true;
    EXPECT_FALSE(driver->GetVcpValue(0, 0x10, minimum, maximum, current));
    EXPECT_FALSE(driver->SetVcpValue(0, 0x10, 1));
    EXPECT_FALSE(driver->SaveMonitorSettings(0));
    EXPECT_TRUE(rig.sleeps.empty());
}

TEST_P(VendorDriverTest, ListsOnlyConnectedMonitorsThatAnswerTheBrightnessProbe)
{
    rig.addCard(0, vendorOf(GetParam()));
    rig.addConnector(0, "DP-1", false, 4);
    auto silent = rig.addConnector(0, "DP-2", true, 5, edidNamed("Silent"));
    // Without a brightness value the display is connected but fails the probe, so it must not take
    // up an index.
    silent->values.erase(0x10);
    rig.addConnector(0, "HDMI-A-1", true, 6, edidNamed("Answers"));
    // A card of the other vendor is not this driver's.
    rig.addCard(1, GetParam() == VendorRoad::Nvidia ? platform::drm::kVendorAmd : platform::drm::kVendorNvidia);
    rig.addConnector(1, "HDMI-A-2", true, 7, edidNamed("Other"));
    auto driver = makeVendorDriver(GetParam());
    ASSERT_EQ(driver->FindMonitors(), 1);
    std::string name;
    // Index 0 is the third connector of the card, since the two before it were left out.
    ASSERT_TRUE(driver->GetMonitorName(0, name));
    EXPECT_EQ(name, "Answers\n    ");
}

INSTANTIATE_TEST_SUITE_P(Roads, VendorDriverTest, ::testing::Values(VendorRoad::Nvidia, VendorRoad::Amd));

// The card's vendor id belongs to neither driver, so even a connected display with a name stays
// unlisted.
TEST(VendorDriverAbsence, WithoutTheirCardsBothDriversFindNothing)
{
    FakeDisplayRig rig;
    rig.addCard(0, 0x8086);
    rig.addConnector(0, "eDP-1", true, 2, edidNamed("Panel"));
    NvidiaI2CDriver nvidia;
    ATII2CDriver amd;
    EXPECT_EQ(nvidia.FindMonitors(), 0);
    EXPECT_EQ(amd.FindMonitors(), 0);
    std::string name;
    EXPECT_FALSE(amd.GetMonitorName(0, name));
}

// The AMD library reports each display of a card under every adapter (output)
// of the card; the display counts once, and a display that failed its probe
// under one adapter is probed again under the next.
TEST(AmdDriver, CountsADisplayOnceAcrossAdaptersAndProbesAgainAfterAFailure)
{
    FakeDisplayRig rig;
    rig.addCard(0, platform::drm::kVendorAmd);
    auto monitor = rig.addConnector(0, "DP-1", true, 3, edidNamed("Twice"));
    // The unconnected output adds a second adapter, under which the display on DP-1 is reported
    // again.
    rig.addConnector(0, "HDMI-A-1", false, 4);
    ATII2CDriver driver;
    EXPECT_EQ(driver.FindMonitors(), 1);
    // Having answered under the first adapter, the display is not probed under the second.
    EXPECT_EQ(monitor->writes().size(), 1u);

    monitor->wire.clear();
    // The first probe fails and the second, under the next adapter, succeeds: two writes, still
    // one monitor.
    monitor->probesToFail = 1;
    EXPECT_EQ(driver.FindMonitors(), 1);
    EXPECT_EQ(monitor->writes().size(), 2u);
}

TEST(AmdDriver, NamesADisplayWithoutAnEdidNameByTheLibrarysDisplayName)
{
    FakeDisplayRig rig;
    rig.addCard(2, platform::drm::kVendorAmd);
    // A block of zeros holds no name descriptor, so the name has to come from the card and the
    // connector.
    rig.addConnector(2, "DVI-D-1", true, 3, std::vector<std::uint8_t>(128, 0));
    ATII2CDriver driver;
    ASSERT_EQ(driver.FindMonitors(), 1);
    std::string name;
    ASSERT_TRUE(driver.GetMonitorName(0, name));
    EXPECT_EQ(name, "card2-DVI-D-1");
}

TEST(DdcCiReply, IsCheckedByteByByte)
{
    // Bytes 6 and 7 are the maximum and 8 and 9 the current value, high byte first: 0x0064 is 100
    // and 0x0032 is 50.
    const Bytes good{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32};
    // Each case changes one byte of the good reply; byte -1 leaves it whole. Byte 3 is the result
    // and byte 4 the echoed code, which must equal the one asked for. A high byte other than 0 in
    // 6 or 8 is refused, as the results are single bytes.
    struct Case {
        int byte;
        std::uint8_t value;
        std::uint8_t code;
        bool accepted;
        int minimum;
    } cases[] = {
        {-1, 0, 0x10, true, 0},    {3, 0x01, 0x10, false, 0}, {6, 0x01, 0x10, false, 0}, {8, 0x01, 0x10, false, 0},
        {0, 0x6F, 0x10, false, 0}, {1, 0x87, 0x10, false, 0}, {2, 0x03, 0x10, false, 0}, {5, 0x01, 0x10, false, 0},
        {4, 0x12, 0x10, false, 0}, {4, 0x14, 0x14, true, 2},
    };
    for (const Case& c : cases) {
        Bytes reply = good;
        if (c.byte >= 0)
            reply[static_cast<std::size_t>(c.byte)] = c.value;
        unsigned char minimum = 7, maximum = 0, current = 0;
        EXPECT_EQ(DdcCiChannel::ParseVcpReply(reply.data(), c.code, minimum, maximum, current), c.accepted)
            << "byte " << c.byte;
        if (c.accepted) {
            EXPECT_EQ(minimum, c.minimum);
            EXPECT_EQ(maximum, 100);
            EXPECT_EQ(current, 50);
        }
    }
    // Brackets the rule for code 0x14: a maximum of 1 keeps the minimum at 0, while from 2 on it
    // becomes 2.
    for (auto [preset, minimum] : {std::pair{1, 0}, std::pair{2, 2}, std::pair{11, 2}}) {
        Bytes reply = good;
        reply[4] = 0x14;
        reply[7] = static_cast<std::uint8_t>(preset);
        unsigned char low = 9, high = 0, now = 0;
        ASSERT_TRUE(DdcCiChannel::ParseVcpReply(reply.data(), 0x14, low, high, now));
        EXPECT_EQ(low, minimum) << "maximum " << preset;
    }
}

// A file that cannot be opened gives an empty vector, so callers assert the size of 128 before
// using the data.
std::vector<unsigned char> edidFixture(const std::string& name)
{
    std::ifstream in(kvztest::dataFolder() / "edid" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EdidMonitorName, FixturesAreValidEdids)
{
    // The outside tool is optional; where the shell cannot find it, the test is skipped rather
    // than failed.
    if (std::system("command -v edid-decode >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "edid-decode is not installed";
    for (const char* name : {"name-ten-letters.bin", "two-names.bin", "long-name.bin"}) {
        const std::string command =
            "edid-decode --check '" + (kvztest::dataFolder() / "edid" / name).string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
    }
}

TEST(EdidMonitorName, TakesTheFirstTwelveBytesOfEachNameDescriptor)
{
    // Names shorter than twelve bytes keep their line feed and blanks. With two descriptors the
    // twelve-byte pieces are joined in order, padding included, and a longer name is cut after its
    // twelfth letter.
    struct Case {
        const char* file;
        std::string expected;
    } cases[] = {
        {"name-ten-letters.bin", "ABCDEFGHIJ\n "},
        {"two-names.bin", std::string("S1901\n      ") + "-W\n         "},
        {"long-name.bin", "ABCDEFGHIJKL"},
    };
    for (const Case& c : cases) {
        const auto edid = edidFixture(c.file);
        ASSERT_EQ(edid.size(), 128u) << c.file;
        // The old content must be replaced, not added to.
        std::string name = "old";
        EXPECT_TRUE(GetEdidMonitorName(edid.data(), 128, name)) << c.file;
        EXPECT_EQ(name, c.expected) << c.file;
    }
}

TEST(EdidMonitorName, WithoutANameOrWithTooFewBytes)
{
    auto edid = edidFixture("name-ten-letters.bin");
    ASSERT_EQ(edid.size(), 128u);
    std::string name = "old";
    // 127 bytes are the least accepted; below that the call fails before touching the name.
    EXPECT_FALSE(GetEdidMonitorName(edid.data(), 126, name));
    EXPECT_EQ(name, "old");
    EXPECT_TRUE(GetEdidMonitorName(edid.data(), 127, name));

    // The same block with its name descriptor turned into a serial number.
    for (unsigned offset : {54u, 72u, 90u, 108u})
        if (edid[offset + 3] == 0xFC)
            edid[offset + 3] = 0xFF;
    // Unlike the short block, a full block without a name descriptor fails and also empties the
    // name.
    name = "old";
    EXPECT_FALSE(GetEdidMonitorName(edid.data(), 128, name));
    EXPECT_EQ(name, "");
}

} // namespace
