#pragma once

#include "daq/DaqDevice.h"
#include "daq/DaqDeviceList.h"
#include "platform/UsbKit.h"

#include <chrono>
#include <memory>
#include <string>

namespace daq {

// The library's hold on the USB kit and the list of attached boxes. Boxes
// that arrive without controller firmware get it on open.
class DaqDriver {
public:
    static constexpr uint32_t kStatusFirmwareLoadFailed = 0x20000007;
    static constexpr std::chrono::milliseconds kDefaultSettleTime{3000};

    // settleTime: how long open waits for further boxes to arrive before it
    // takes the list as complete.
    DaqDriver(std::shared_ptr<platform::UsbKit> kit, std::chrono::milliseconds settleTime = kDefaultSettleTime);
    ~DaqDriver();
    DaqDriver(const DaqDriver&) = delete;
    DaqDriver& operator=(const DaqDriver&) = delete;

    uint32_t open(const std::string& firmwareFolder);
    // The kit stops reporting boxes and the list is released.
    void close();
    bool isOpen() const { return open_; }
    // -1 when the driver is not open.
    int32_t count() const;
    // An empty object when i is out of range.
    DaqDevice device(int32_t i) const;
    // -1 when the driver is not open, else 1 when a box arrived in time, 0 otherwise.
    int32_t wait(std::chrono::milliseconds timeout);
    // The message of the last firmware load.
    const std::string& loaderMessage() const { return loaderMessage_; }

private:
    void settle(int32_t previous);
    bool needsFirmware(int32_t index) const;
    bool loadFirmware(int32_t index, const std::string& firmwareFolder);

    std::shared_ptr<platform::UsbKit> kit_;
    std::chrono::milliseconds settleTime_;
    std::shared_ptr<DaqDeviceList> list_;
    bool open_ = false;
    std::string loaderMessage_;
};

} // namespace daq
