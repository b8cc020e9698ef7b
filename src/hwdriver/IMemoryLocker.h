#pragma once

#include "hwdriver/IMemoryLock.h"
#include "hwdriver/Releaser.h"

#include <cstdint>

namespace kvz {

// Pins a caller's buffer or allocates a pinned kernel buffer; null on failure.
class IMemoryLocker {
public:
    virtual Released<IMemoryLock> lock(void* buffer, uint32_t length) = 0;
    virtual Released<IMemoryLock> allocateKernelBuffer() = 0;
    virtual void release() = 0;
    virtual ~IMemoryLocker() = default;
};

} // namespace kvz
