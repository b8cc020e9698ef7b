#include "platform/UsbKitLibusb.h"

#include <libusb-1.0/libusb.h>

#include <gtest/gtest.h>

namespace {

using platform::UsbKitLibusb;

// No box is attached here and /dev/bus/usb may be out of reach: the kit must
// start (or refuse to) cleanly, refuse unknown handles and stop cleanly.
TEST(UsbKitLibusbTest, StartsAndStopsWithoutABox)
{
    UsbKitLibusb kit;
    kit.stop();
    platform::UsbKitEvents events;
    events.attach = [](const platform::UsbDeviceInfo&) { return true; };
    events.detach = [](platform::UsbDeviceHandle) {};
    const uint32_t status = kit.start({{0x04B4, 0x1004}, {0x04B4, 0x0082}}, events);
    EXPECT_TRUE(status == platform::kUsbSuccess || status == platform::kUsbNotAvailable) << status;

    uint8_t buffer[8] = {};
    uint32_t transferred = 1;
    EXPECT_EQ(kit.transfer(0xDEAD, 0x01, false, buffer, 2, transferred, 10), platform::kUsbInvalidHandle);
    EXPECT_EQ(transferred, 0u);
    const platform::UsbKit::SetupPacket setup = {0x40, 0xA0, 0, 0xE6, 0, 0, 1, 0};
    EXPECT_EQ(kit.transferDefaultPipe(0xDEAD, false, buffer, 1, transferred, setup, 10), platform::kUsbInvalidHandle);
    EXPECT_EQ(kit.resetPipe(0xDEAD, 0x81), platform::kUsbInvalidHandle);
    platform::UsbStreamHandle stream = 7;
    EXPECT_EQ(kit.streamOpen(0xDEAD, 0x86, 5120000, 1024, true, 10, stream), platform::kUsbInvalidHandle);
    EXPECT_EQ(stream, 0u);
    EXPECT_EQ(kit.streamRead(0xBEEF, buffer, 8, transferred), platform::kUsbInvalidHandle);
    EXPECT_EQ(kit.streamClose(0xBEEF), platform::kUsbInvalidHandle);
    char text[16];
    uint32_t size = sizeof text;
    EXPECT_EQ(kit.deviceText(0xDEAD, text, size), platform::kUsbInvalidHandle);
    kit.stop();
    kit.stop();
}

TEST(UsbKitLibusbTest, LibusbErrorsBecomeKitStatuses)
{
    EXPECT_EQ(UsbKitLibusb::statusOf(LIBUSB_SUCCESS), platform::kUsbSuccess);
    EXPECT_EQ(UsbKitLibusb::statusOf(LIBUSB_ERROR_TIMEOUT), platform::kUsbTimeout);
    EXPECT_EQ(UsbKitLibusb::statusOf(LIBUSB_ERROR_PIPE), platform::kUsbStall);
    EXPECT_EQ(UsbKitLibusb::statusOf(LIBUSB_ERROR_NO_DEVICE), platform::kUsbDeviceGone);
    EXPECT_EQ(UsbKitLibusb::statusOf(LIBUSB_ERROR_IO), platform::kUsbIoError);
    EXPECT_EQ(platform::UsbKit::statusText(platform::kUsbTimeout), "Time-out expired");
    EXPECT_EQ(platform::UsbKit::statusText(0x12345678), "Unknown status 0x12345678");
}

} // namespace
