#pragma once

#include <set>
#include <string>

// Finds the serial port numbers of the FTDI USB serial adapters by their
// device descriptions. The adapters are read from the USB device tree in
// sysfs (platform::UsbDeviceTree, whose root a test points at a fake tree).
class FTDIPort {
public:
    enum PortType {
        PORT_ECG = 0,     // "EMI12"
        PORT_CONSOLE = 1, // "FT232R USB UART"
    };

    FTDIPort() = delete;

    // The port number of the first adapter with the type's description; -1
    // when there is none or it has no serial port.
    static long GetCOMPortNum(PortType type);
    // The port numbers of every adapter whose description is not "EMI12".
    static std::set<long> GetDIZEPortNumbers();

    // The folder that lists the USB devices; "/sys/bus/usb/devices" unless set.
    static void SetDeviceTreeRoot(const std::string& root);
};
