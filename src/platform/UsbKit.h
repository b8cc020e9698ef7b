#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Kit statuses: 0 is success, every other value a failure with a text from
// UsbKit::statusText.
enum UsbStatus : uint32_t {
    kUsbSuccess = 0,
    kUsbInvalidHandle = 0x20000001,
    kUsbInvalidParameter = 0x20000002,
    kUsbTimeout = 0x20000003,
    kUsbStall = 0x20000004,
    kUsbDeviceGone = 0x20000005,
    kUsbIoError = 0x20000006,
    kUsbInsufficientResources = 0x20000008,
    kUsbNotAvailable = 0x20000009,
    kUsbOverflow = 0x2000000A,
};

// Opaque handles; 0 never names a device or a stream.
using UsbDeviceHandle = uint64_t;
using UsbStreamHandle = uint64_t;

struct UsbMatch {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

struct UsbDeviceInfo {
    UsbDeviceHandle handle = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint32_t interfaceNumber = 0;
    uint32_t alternateSetting = 0;
};

// Both run on the kit's own thread. attach answers whether the device is
// taken; detach may block until its users have let go of the device, and the
// kit does not reuse or close the handle before it returns.
struct UsbKitEvents {
    std::function<bool(const UsbDeviceInfo&)> attach;
    std::function<void(UsbDeviceHandle)> detach;
};

// The USB services the acquisition boxes need: device arrival and removal,
// bulk pipes, vendor requests on the default pipe and read streams.
// A pipe number carries the direction bit (0x81 is the IN endpoint 1).
class UsbKit {
public:
    static constexpr size_t kSetupPacketSize = 8;
    using SetupPacket = uint8_t[kSetupPacketSize];

    virtual ~UsbKit() = default;

    // Begins reporting matching devices: the attach event comes for every
    // matching device already present and for every later arrival.
    virtual uint32_t start(const std::vector<UsbMatch>& matches, UsbKitEvents events) = 0;
    // Ends reporting and forgets every device; safe to call when not started.
    virtual void stop() = 0;
    // Returns once the events of every change the kit already knows of have
    // been delivered. A real bus learns of arrivals only through its own
    // events, so there is nothing to wait for; a simulated bus knows at once.
    virtual void waitForKnownEvents() {}

    virtual uint32_t transfer(UsbDeviceHandle device, uint8_t pipe, bool read, uint8_t* buffer,
                              uint32_t length, uint32_t& transferred, uint32_t timeoutMs) = 0;
    // The setup packet is sent as given: request type, request, value, index
    // and length, 16-bit fields least significant byte first.
    virtual uint32_t transferDefaultPipe(UsbDeviceHandle device, bool read, uint8_t* buffer,
                                         uint32_t length, uint32_t& transferred,
                                         const SetupPacket& setup, uint32_t timeoutMs) = 0;
    virtual uint32_t resetPipe(UsbDeviceHandle device, uint8_t pipe) = 0;

    // A stream keeps up to bufferSize bytes read ahead from an IN pipe in
    // transfers of rxSize bytes. A read of a blocking stream waits until the
    // whole length is there or the time-out passes; a read of a non-blocking
    // stream gives what is there. Either may give fewer bytes than asked.
    virtual uint32_t streamOpen(UsbDeviceHandle device, uint8_t pipe, uint32_t bufferSize, uint32_t rxSize,
                                bool blocking, uint32_t timeoutMs, UsbStreamHandle& stream) = 0;
    virtual uint32_t streamStart(UsbStreamHandle stream) = 0;
    virtual uint32_t streamRead(UsbStreamHandle stream, uint8_t* buffer, uint32_t length,
                                uint32_t& transferred) = 0;
    virtual uint32_t streamStop(UsbStreamHandle stream) = 0;
    virtual uint32_t streamClose(UsbStreamHandle stream) = 0;

    // The device's descriptive text, NUL-terminated in the buffer; size is
    // the buffer's size on entry and the text's length with its NUL on return.
    virtual uint32_t deviceText(UsbDeviceHandle device, char* buffer, uint32_t& size) = 0;

    static std::string statusText(uint32_t status);
};

} // namespace platform
