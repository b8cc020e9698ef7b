#pragma once

#include "daq/DaqDriver.h"
#include "daq/DaqSlot.h"
#include "platform/UsbKit.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace daq {

// The state the plain daq functions share: the last-error text, the firmware
// folder, the USB driver and the four device slots.
class DaqLibrary {
public:
    static constexpr int32_t kSlots = 4;

    static DaqLibrary& instance();

    // Chooses the USB kit (the libusb kit unless one is given), how long
    // opening the driver waits for boxes to settle, and the share of the
    // boxes' settling waits that is really waited (1: all of it; tests wait
    // less). Closes the current driver and starts every slot, the folder and
    // the last-error text afresh; running monitors are stopped and joined.
    void configure(std::shared_ptr<platform::UsbKit> kit,
                   std::chrono::milliseconds settleTime = DaqDriver::kDefaultSettleTime, double waitScale = 1.0);

    // Every wait that gives the box time to settle goes through here.
    void pause(std::chrono::milliseconds duration) const;

    DaqDriver& driver();
    // Null for an index outside 0 to 3.
    DaqSlot* slot(int32_t device);

    void appendError(std::string_view text);
    // Appends the text when the step failed; gives the step's result.
    bool check(bool ok, std::string_view text);
    void setError(std::string_view text);
    void clearError();
    std::string lastError() const;

    void setFirmwareFolder(std::string folder);
    std::string firmwareFolder() const;

private:
    DaqLibrary();
    ~DaqLibrary();

    mutable std::mutex mutex_;
    std::string lastError_;
    std::string folder_;
    std::atomic<double> waitScale_{1.0};
    std::unique_ptr<DaqDriver> driver_;
    std::array<std::unique_ptr<DaqSlot>, kSlots> slots_;
};

} // namespace daq
