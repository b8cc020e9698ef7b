// The platform pieces the power monitors stand on: the port of a USB serial
// adapter found by vendor, product and serial; the initialisation-file
// profile; the volume controls' factory.
#include "platform/IVolumeControl.h"
#include "platform/ProfileStore.h"
#include "platform/UsbDeviceTree.h"
#include "platform/WinIniProfile.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

class FakeUsbDeviceTree {
public:
    FakeUsbDeviceTree() { platform::UsbDeviceTree::setRoot(m_folder.path().string()); }
    ~FakeUsbDeviceTree() { platform::UsbDeviceTree::setRoot(""); }

    void add(const std::string& bus, const std::string& vendor, const std::string& product,
             const std::string& serial, int tty)
    {
        m_folder.store(bus + "/idVendor", vendor + "\n");
        m_folder.store(bus + "/idProduct", product + "\n");
        m_folder.store(bus + "/serial", serial + "\n");
        if (tty >= 0)
            std::filesystem::create_directories(m_folder.path() / bus / (bus + ":1.0") / ("ttyUSB" + std::to_string(tty)));
    }

private:
    ScratchFolder m_folder;
};

TEST(UsbSerialPortLookup, FindsTheAdapterByVendorProductAndSerial)
{
    FakeUsbDeviceTree tree;
    tree.add("1-1", "10c4", "ea61", "0001", 0);
    tree.add("1-2", "10c4", "ea60", "0002", 1);
    tree.add("1-3", "10C4", "EA60", "0001", 3);
    tree.add("1-4", "0403", "6001", "A B", 4);
    tree.add("1-5", "0403", "6002", "X", -1);

    EXPECT_EQ(3, platform::UsbDeviceTree::findSerialPort(0x10C4, 0xEA60, "0001"));
    // The adapters' serials are kept with their blanks as underscores.
    EXPECT_EQ(4, platform::UsbDeviceTree::findSerialPort(0x0403, 0x6001, "A_B"));
    EXPECT_EQ(4, platform::UsbDeviceTree::findSerialPort(0x0403, 0x6001, "A B"));
    EXPECT_EQ(-1, platform::UsbDeviceTree::findSerialPort(0x0403, 0x6002, "X")) << "no serial port";
    EXPECT_EQ(-1, platform::UsbDeviceTree::findSerialPort(0x10C4, 0xEA60, "0003"));
}

TEST(UsbSerialPortLookup, AMissingTreeFindsNothing)
{
    platform::UsbDeviceTree::setRoot("/nonexistent/usb/tree");
    EXPECT_TRUE(platform::UsbDeviceTree::devices().empty());
    EXPECT_EQ(-1, platform::UsbDeviceTree::findSerialPort(0x10C4, 0xEA60, "0001"));
    platform::UsbDeviceTree::setRoot("");
}

class WinIniProfileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ProfileStore::setFolder(m_folder.path()); }
    void TearDown() override { platform::ProfileStore::setFolder({}); }
    ScratchFolder m_folder;
};

TEST_F(WinIniProfileTest, ReadsTheValueOfItsSection)
{
    EXPECT_EQ(m_folder.path() / "win.ini", platform::WinIniProfile::file());
    EXPECT_EQ(7, platform::WinIniProfile::GetProfileInt(L"System", L"_IsUpdating", 7)) << "no file";
    m_folder.store("win.ini", "; comment\r\n[Other]\r\n_IsUpdating=5\r\n[ system ]\r\n _isupdating = 12ab\r\n"
                              "Empty=\r\nNegative=-3\r\n");
    const struct {
        const wchar_t* section;
        const wchar_t* key;
        int expected;
    } cases[] = {
        {L"System", L"_IsUpdating", 12}, {L"Other", L"_IsUpdating", 5}, {L"System", L"Empty", 0},
        {L"System", L"Negative", -3},    {L"System", L"Missing", 99},   {L"Missing", L"_IsUpdating", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, platform::WinIniProfile::GetProfileInt(c.section, c.key, 99)) << c.key;
}

class FixedVolume : public IVolumeControl {
public:
    explicit FixedVolume(unsigned max) : m_max(max) {}
    bool isValid() const override { return true; }
    unsigned getVolume() const override { return 1; }
    bool setVolume(unsigned) override { return true; }
    bool getMute() const override { return false; }
    bool setMute(bool) override { return true; }
    unsigned getMin() const override { return 0; }
    unsigned getMax() const override { return m_max; }

private:
    unsigned m_max;
};

TEST(VolumeControlFactory, UnusableUntilAnImplementationRegisters)
{
    std::unique_ptr<IVolumeControl> none = IVolumeControl::create(IVolumeControl::Master);
    ASSERT_NE(nullptr, none);
    EXPECT_FALSE(none->isValid());
    EXPECT_FALSE(none->setVolume(3));

    IVolumeControl::setFactory([](IVolumeControl::VolumeType type) {
        return std::make_unique<FixedVolume>(type == IVolumeControl::Wave ? 200 : 100);
    });
    EXPECT_TRUE(IVolumeControl::create(IVolumeControl::Master)->isValid());
    EXPECT_EQ(200u, IVolumeControl::create(IVolumeControl::Wave)->getMax());
    IVolumeControl::setFactory({});
    EXPECT_FALSE(IVolumeControl::create(IVolumeControl::Wave)->isValid());
}

} // namespace
