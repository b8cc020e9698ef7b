#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The USB devices as sysfs lists them, and the serial ports (ttyUSBk) that
// their interfaces provide. A test points the tree's root at a fake one.
class UsbDeviceTree {
public:
    struct Device {
        std::filesystem::path folder;
        std::string vendorId;  // four lower-case hex digits, as sysfs writes them
        std::string productId;
        std::string serial;
        std::string description; // the "product" text
    };

    UsbDeviceTree() = delete;

    // "/sys/bus/usb/devices" unless set; an empty root goes back to it.
    static void setRoot(const std::string& root);
    static std::filesystem::path root();

    // The attached devices in the order of their bus addresses.
    static std::vector<Device> devices();
    // k of the first ttyUSBk node below the device's folder; -1 when none.
    static int serialPortIndex(const Device& device);
    // k of the ttyUSBk of the device with this vendor, product and serial
    // (blanks in the serial match "_", as the adapters' serials are kept);
    // -1 when no such device or it has no serial port.
    static int findSerialPort(unsigned short vendorId, unsigned short productId, const std::string& serial);
};

} // namespace platform
