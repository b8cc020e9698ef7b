#include "commonui/utilsOrvena.h"

#include "foundation/KvzTString.h"
#include "platform/ScratchFolder.h"
#include "utility/VersionRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// This test program's version strings; it has no build date on purpose.
KVZ_VERSION_STRINGS("ProductName\0" "Kestrava Scanner\0" "CompanyName\0" "Kestrava Medical\0"
                    "ProductVersion\0" "6.2\0" "FileDescription\0" "commonui tests\0");

namespace fs = std::filesystem;

namespace {

std::string firstLineOf(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::array<char, 256> line{};
    if (!pipe || !std::fgets(line.data(), line.size(), pipe.get()))
        return {};
    return line.data();
}

class FakeSysfs : public ::testing::Test {
protected:
    FakeSysfs() { utilsOrvena::SetSysfsRoot(scratch.path().wstring()); }
    ~FakeSysfs() override { utilsOrvena::SetSysfsRoot(L""); }

    void adapter(const std::string& name, bool wireless)
    {
        fs::create_directories(scratch.path() / "class/net" / name / (wireless ? "wireless" : "statistics"));
    }
    void hid(const std::string& name) { fs::create_directories(scratch.path() / "bus/hid/devices" / name); }

    ScratchFolder scratch;
};

} // namespace

TEST(ProductInfo, FactsComeFromTheProgramsVersionStrings)
{
    ScratchFolder scratch;
    KvzTString::loadStringTable(scratch.write("strings.txt", "product.description.notset=Not set\n"));
    EXPECT_EQ(utilsOrvena::GetProductName(), L"Kestrava Scanner");
    EXPECT_EQ(utilsOrvena::GetProductPublisher(), L"Kestrava Medical");
    EXPECT_EQ(utilsOrvena::GetProductVersion(), L"6.2");
    EXPECT_EQ(utilsOrvena::GetStringTableEntry(L"FileDescription"), L"commonui tests");
    EXPECT_EQ(utilsOrvena::GetStringTableEntry(L"Missing"), L"");
    EXPECT_EQ(utilsOrvena::GetStringTableEntry(L"/bin/sh", L"ProductName"), L"");

    EXPECT_EQ(utilsOrvena::GetBuildDate(), L"Not set");
    // The fallback is kept: a later table is not asked again.
    KvzTString::loadStringTable(scratch.write("other.txt", "product.description.notset=Unbekannt\n"));
    EXPECT_EQ(utilsOrvena::GetBuildDate(), L"Not set");
    KvzTString::unloadStringTable();
}

TEST(MachineInfo, LocalAddressIsTheHostNamesIpv4Address)
{
    const std::string expected = firstLineOf("getent ahostsv4 \"$(hostname)\" | cut -d' ' -f1");
    const CString address = utilsOrvena::GetLocalIP();
    if (expected.empty()) {
        EXPECT_TRUE(address.IsEmpty());
        return;
    }
    const std::string trimmed = expected.substr(0, expected.find_first_of(" \n"));
    EXPECT_EQ(address, std::wstring(trimmed.begin(), trimmed.end()).c_str());
}

TEST_F(FakeSysfs, WirelessAdapterIsFoundByItsInstanceName)
{
    EXPECT_EQ(utilsOrvena::GetWirelessAdapterGuid(), L"");
    adapter("lo", false);
    adapter("eth0", false);
    EXPECT_FALSE(utilsOrvena::IsWirelessAdapterAvailable());
    adapter("wlp2s0", true);
    adapter("wlan1", true);

    const auto adapters = utilsOrvena::GetNetworkAdapters();
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0].instanceName, L"Network adapter eth0");
    EXPECT_EQ(adapters[1].instanceName, L"Wireless adapter wlan1");
    EXPECT_EQ(utilsOrvena::GetWirelessAdapterGuid(), L"wlan1");
    EXPECT_TRUE(utilsOrvena::IsWirelessAdapterAvailable());
}

TEST_F(FakeSysfs, FirstKnownTouchControllerDecides)
{
    EXPECT_EQ(utilsOrvena::QueryStelvoType(), utilsOrvena::eStelvoNone);
    hid("0003:046D:C52B.0001");
    hid("not-a-device");
    EXPECT_EQ(utilsOrvena::QueryStelvoType(), utilsOrvena::eStelvoNone);
    hid("0003:0EEF:7200.000A");
    EXPECT_EQ(utilsOrvena::QueryStelvoType(), utilsOrvena::eStelvoTouch0EEF);
    // Arrived later, so listed later, although its name sorts first.
    hid("0003:0DFC:0001.000B");
    EXPECT_EQ(utilsOrvena::QueryStelvoType(), utilsOrvena::eStelvoTouch0EEF);
    fs::remove(scratch.path() / "bus/hid/devices/0003:0EEF:7200.000A");
    EXPECT_EQ(utilsOrvena::QueryStelvoType(), utilsOrvena::eStelvoTouch0DFC);
}
