#pragma once

#include "hwdriver/DriverExports.h"
#include "hwdriver/IMemoryLocker.h"

#include <cstdint>

namespace kvz {

// Pins memory through the kernel driver under the handle the card is
// registered with.
class WinDriverLocker : public IMemoryLocker {
public:
    // The kernel driver handle stays the hardware driver's; it must stay open
    // until every lock made here is released.
    WinDriverLocker(void* kernelHandle, uint32_t cardHandle);

    Released<IMemoryLock> lock(void* buffer, uint32_t length) override;
    Released<IMemoryLock> allocateKernelBuffer() override;
    void release() override;

    Released<IMemoryLock> lock(void* buffer, uint32_t bytes, uint32_t pages, uint32_t options);

private:
    void* kernelHandle_;
    uint32_t cardHandle_;
};

} // namespace kvz
