/*
 * Turns a kit status into a short English text; a value without a text of its own is shown as its
 * number, so the result is never empty.
 */
#include "platform/UsbKit.h"

#include <cstdio>

namespace platform {

std::string UsbKit::statusText(uint32_t status)
{
    switch (status) {
    case kUsbSuccess: return "Success";
    case kUsbInvalidHandle: return "Invalid handle";
    case kUsbInvalidParameter: return "Invalid parameter";
    case kUsbTimeout: return "Time-out expired";
    case kUsbStall: return "Pipe stalled";
    case kUsbDeviceGone: return "Device not connected";
    case kUsbIoError: return "Input/output error";
    case kUsbInsufficientResources: return "Insufficient resources";
    case kUsbNotAvailable: return "USB services not available";
    case kUsbOverflow: return "Device sent more data than asked for";
    default: break;
    }
    // Ample room: 0x20000007 gives "Unknown status 0x20000007", 25 characters and a NUL.
    char text[48];
    std::snprintf(text, sizeof text, "Unknown status 0x%lx", static_cast<unsigned long>(status));
    return text;
}

} // namespace platform
