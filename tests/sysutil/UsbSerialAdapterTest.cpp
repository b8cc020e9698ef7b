#include "sysutil/FTDIPort.h"

#include "platform/ScratchFolder.h"
#include "sysutil/SerialPortNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr long kUsb = SerialPortNames::kUsbSerialBase;

// A USB device tree laid out as sysfs lays it out: one folder per device
// with its vendor and product, the serial node under its interface.
class FakeUsbTree {
public:
    FakeUsbTree() { FTDIPort::SetDeviceTreeRoot(m_folder.path().string()); }
    ~FakeUsbTree() { FTDIPort::SetDeviceTreeRoot(""); }

    void add(const std::string& bus, const std::string& vendor, const std::string& product, int ttyIndex)
    {
        const fs::path device = m_folder.path() / bus;
        fs::create_directories(device);
        std::ofstream(device / "idVendor") << vendor << "\n";
        std::ofstream(device / "product") << product << "\n";
        if (ttyIndex >= 0)
            fs::create_directories(device / (bus + ":1.0") / ("ttyUSB" + std::to_string(ttyIndex)) / "tty");
    }

private:
    ScratchFolder m_folder;
};

} // namespace

TEST(UsbSerialAdapterTest, NoAdapterGivesNothing)
{
    FakeUsbTree tree;
    tree.add("1-4", "046d", "USB Keyboard", -1);
    EXPECT_EQ(FTDIPort::GetCOMPortNum(FTDIPort::PORT_ECG), -1);
    EXPECT_EQ(FTDIPort::GetCOMPortNum(FTDIPort::PORT_CONSOLE), -1);
    EXPECT_TRUE(FTDIPort::GetDIZEPortNumbers().empty());

    FTDIPort::SetDeviceTreeRoot("/nonexistent/usb/devices");
    EXPECT_EQ(FTDIPort::GetCOMPortNum(FTDIPort::PORT_ECG), -1);
    EXPECT_TRUE(FTDIPort::GetDIZEPortNumbers().empty());
}

TEST(UsbSerialAdapterTest, EcgAdapterAndTheOthersAreTold)
{
    FakeUsbTree tree;
    tree.add("1-1", "0403", "EMI12", 7);
    tree.add("1-2", "0403", "FT232R USB UART", 4);
    tree.add("1-3", "0403", "Motor Controller", 9);
    tree.add("1-5", "067b", "Other Serial", 2);
    EXPECT_EQ(FTDIPort::GetCOMPortNum(FTDIPort::PORT_ECG), kUsb + 7);
    EXPECT_EQ(FTDIPort::GetCOMPortNum(FTDIPort::PORT_CONSOLE), kUsb + 4);
    EXPECT_EQ(FTDIPort::GetDIZEPortNumbers(), (std::set<long>{kUsb + 4, kUsb + 9}));
    EXPECT_EQ(SerialPortNames::DevicePath(static_cast<int>(kUsb + 7)), "/dev/ttyUSB7");
}

TEST(UsbSerialAdapterTest, DescriptionsMatchExactly)
{
    FakeUsbTree tree;
    tree.add("1-1", "0403", "emi12", 3);
    tree.add("1-2", "0403", "EMI12 ", 5);
    EXPECT_EQ(FTDIPort::GetCOMPortNum(FTDIPort::PORT_ECG), -1);
}

TEST(UsbSerialAdapterTest, SameDescriptionOpensTheFirstAdapterEachTime)
{
    FakeUsbTree tree;
    tree.add("2-1", "0403", "Motor Controller", 6);
    tree.add("2-2", "0403", "Motor Controller", 8);
    EXPECT_EQ(FTDIPort::GetDIZEPortNumbers(), (std::set<long>{kUsb + 6}));
}

TEST(UsbSerialAdapterTest, AdapterWithoutSerialPortGivesMinusOne)
{
    FakeUsbTree tree;
    tree.add("3-1", "0403", "EMI12", -1);
    tree.add("3-2", "0403", "Battery", -1);
    tree.add("3-3", "0403", "Motor Controller", 2);
    EXPECT_EQ(FTDIPort::GetCOMPortNum(FTDIPort::PORT_ECG), -1);
    EXPECT_EQ(FTDIPort::GetDIZEPortNumbers(), (std::set<long>{-1, kUsb + 2}));
}
