#pragma once

#include <string>

// Which device file a serial port number opens. Unless a path was set for
// it, port n of 1 ... 255 is the on-board line /dev/ttyS(n-1), and port
// kUsbSerialBase + k is the USB serial adapter /dev/ttyUSBk. Tests point
// port numbers at pseudo-terminals.
class SerialPortNames {
public:
    static constexpr int kUsbSerialBase = 256;

    SerialPortNames() = delete;

    static std::string DevicePath(int port);
    static void SetDevicePath(int port, const std::string& path);
    // Forgets every path that was set.
    static void ResetDevicePaths();
};
