#pragma once

#include "daq/OSEvent.h"
#include "platform/UsbKit.h"

#include <memory>
#include <mutex>

namespace daq {

// One attached box, shared by the device list and every operation on it.
// Destroying it signals its event, which is how a detach learns that the
// last operation has let go of the box.
struct DEVICE_CONTEXT {
    explicit DEVICE_CONTEXT(const platform::UsbDeviceInfo& info);
    ~DEVICE_CONTEXT();
    DEVICE_CONTEXT(const DEVICE_CONTEXT&) = delete;
    DEVICE_CONTEXT& operator=(const DEVICE_CONTEXT&) = delete;

    platform::UsbDeviceHandle handle;
    uint16_t vendorId;
    uint16_t productId;
    uint32_t interfaceNumber;
    uint32_t alternateSetting;
    std::shared_ptr<OSEvent> event;
    // Held around each request and its reply, so that the caller and the
    // acquisition monitor cannot take each other's replies.
    std::recursive_mutex exchangeLock;
};

} // namespace daq
