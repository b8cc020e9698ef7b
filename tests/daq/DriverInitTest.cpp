/*
 * Checks how daqDriverInit finds the plugged boxes, loads controller firmware into those that lack
 * it and numbers them, and how error and name texts reach the caller. Boxes are plugged into the
 * simulated kit before daqDriverInit, which then fills the device table used by the index-based
 * calls. The error text belongs to the library singleton and builds up over several calls, so the
 * tests compare it as a whole.
 */
#include "BoxBench.h"

#include "daq/DaqLibrary.h"
#include "daq/daq.h"

#include <cstring>

namespace daqtest {
namespace {

std::string lastError()
{
    return daq::DaqLibrary::instance().lastError();
}

class DriverInitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        daq::DaqLibrary::instance().configure(kit, kSettle);
        // The two files differ in their single byte, 0x10 against 0x11, so a box's memory shows
        // which one it was given.
        dir.write("1.0/cypress.hex", hexRecord(0, 0x0000, {0x10}) + hexEnd());
        dir.write("1.1/cypress.hex", hexRecord(0, 0x0000, {0x11}) + hexEnd());
        daqSetFirmwarePath(dir.path().c_str());
    }
    void TearDown() override { daq::DaqLibrary::instance().configure(std::make_shared<platform::UsbSimulatedKit>()); }

    // Returns the box so that a test can change it before daqDriverInit or inspect it afterwards.
    std::shared_ptr<Box> plug(Box::Version version, bool firmware)
    {
        auto box = std::make_shared<Box>(version, firmware);
        kit->plug(box);
        return box;
    }

    TempDir dir;
    std::shared_ptr<platform::UsbSimulatedKit> kit = std::make_shared<platform::UsbSimulatedKit>();
};

TEST_F(DriverInitTest, BoxesWithoutFirmwareGetTheirVersionsFile)
{
    const auto v10 = plug(Box::Version::V1_0, false);
    const auto v11 = plug(Box::Version::V1_1, false);
    ASSERT_EQ(daqDriverInit(), 1) << lastError();
    EXPECT_EQ(v10->controllerMemory(0, 1), Bytes{0x10});
    EXPECT_EQ(v11->controllerMemory(0, 1), Bytes{0x11});
    EXPECT_EQ(v10->productId(), 0x1004);
    EXPECT_EQ(v11->productId(), 0x1006);
    EXPECT_EQ(daq::DaqLibrary::instance().driver().count(), 2);
    // The boxes come back in the order they were loaded.
    EXPECT_DOUBLE_EQ(daqGetDeviceVersion(0), 1.0);
    EXPECT_DOUBLE_EQ(daqGetDeviceVersion(1), 1.1);
    EXPECT_EQ(lastError(), "");
}

TEST_F(DriverInitTest, FailedLoadFailsTheInit)
{
    plug(Box::Version::V1_0, true);
    plug(Box::Version::V1_1, false);
    std::filesystem::remove(dir.path() / "1.1/cypress.hex");
    // A driver of its own shows the status and the loader's message, which the library reduces to
    // one general text. It is closed before the library opens the same kit.
    daq::DaqDriver driver(kit, kSettle);
    EXPECT_EQ(driver.open(dir.path().string()), daq::DaqDriver::kStatusFirmwareLoadFailed);
    EXPECT_NE(driver.loaderMessage().find("Can't open"), std::string::npos);
    driver.close();

    EXPECT_EQ(daqDriverInit(), 0);
    EXPECT_EQ(lastError(), " Failed to initialize the windriver and load the hex file");
}

TEST_F(DriverInitTest, FiveBoxesAreTooMany)
{
    // One more than the four slots of the device table.
    for (int i = 0; i < 5; ++i)
        plug(Box::Version::V1_1, true);
    EXPECT_EQ(daqDriverInit(), 0);
    EXPECT_EQ(lastError(), " Too many devices connected to the system");
}

TEST_F(DriverInitTest, BoxStillAwaitingFirmwareHasVersionZero)
{
    const auto box = plug(Box::Version::V1_0, false);
    box->setProductAfterFirmware(0x0082);  // its firmware never takes over
    ASSERT_EQ(daqDriverInit(), 1) << lastError();
    // The box counts as connected and the init succeeds; only the version 0 tells that its
    // firmware is not running.
    ASSERT_EQ(daqIsConnected(0), 1);
    EXPECT_DOUBLE_EQ(daqGetDeviceVersion(0), 0.0);
}

TEST_F(DriverInitTest, ConnectionTextsAreAppendedInOrder)
{
    EXPECT_EQ(daqIsConnected(0), 0);
    EXPECT_DOUBLE_EQ(daqGetDeviceVersion(0), 0.0);
    char name[32];
    EXPECT_EQ(daqGetDeviceList(0, name, sizeof name), 0);
    const std::string notInit = " The windriver has not been initialized";
    // Each of the three calls above has added its text once.
    EXPECT_EQ(lastError(), notInit + notInit + notInit);

    plug(Box::Version::V1_0, true);
    ASSERT_EQ(daqDriverInit(), 1);
    EXPECT_EQ(daqIsConnected(0), 1);
    EXPECT_EQ(daqIsConnected(-1), 0);
    EXPECT_EQ(daqIsConnected(1), 0);
    // The successful daqDriverInit did not clear the earlier texts. A negative index and one past
    // the last device add different messages.
    EXPECT_EQ(lastError(), notInit + notInit + notInit + " No device was selected, use connect(index) first" +
                               " The selected device index surpasses the number of connected devices");
}

TEST_F(DriverInitTest, TextsAreCutToTheBufferAndAlwaysTerminated)
{
    auto box = plug(Box::Version::V1_0, true);
    box->setDescription("Acquisition box 7");
    ASSERT_EQ(daqDriverInit(), 1);

    char buffer[12];
    std::memset(buffer, 'x', sizeof buffer);
    // The size includes the terminator: 8 leaves room for 7 characters, and byte 8 of the buffer
    // stays untouched.
    ASSERT_EQ(daqGetDeviceList(0, buffer, 8), 1);
    EXPECT_STREQ(buffer, "Acquisi");
    EXPECT_EQ(buffer[8], 'x');
    ASSERT_EQ(daqGetDeviceList(0, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Acquisition");
    EXPECT_EQ(daqGetDeviceList(1, buffer, sizeof buffer), 0);
    EXPECT_EQ(daqGetDeviceList(-1, buffer, sizeof buffer), 0);
    // The refused indices above return 0 without adding any text.
    EXPECT_EQ(lastError(), "");

    daq::DaqLibrary::instance().setError("0123456789ABCDEF");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(daqGetLastError(buffer, 5), buffer);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(buffer[5], 'x');
    // With no room even for a terminator the call still returns the buffer it was given.
    EXPECT_EQ(daqGetLastError(buffer, 0), buffer);
    EXPECT_EQ(daqGetLastError(nullptr, 5), nullptr);
}

} // namespace
} // namespace daqtest
