#pragma once

#include "daq/DeviceContext.h"
#include "daq/OSEvent.h"
#include "platform/UsbKit.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace daq {

// The attached boxes in order of attachment, kept by the kit's attach and
// detach events and read by the driver.
class DaqDeviceList {
public:
    bool attach(const platform::UsbDeviceInfo& info);
    // Returns once every operation that still holds the box has finished.
    void detach(platform::UsbDeviceHandle handle);
    int32_t count() const;
    std::shared_ptr<DEVICE_CONTEXT> at(int32_t index) const;
    // Waits for the next attach; false on time-out.
    bool wait(std::chrono::milliseconds timeout);
    void clear();

private:
    OSEvent attached_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<DEVICE_CONTEXT>> devices_;
};

} // namespace daq
