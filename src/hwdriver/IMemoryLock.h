#pragma once

#include "hwdriver/PageRange.h"

#include <vector>

namespace kvz {

// Memory pinned for DMA; destroying the lock lets go of the memory.
class IMemoryLock {
public:
    virtual void release() = 0;
    virtual std::vector<PageRange> pages() const = 0;
    virtual void* userAddress() const = 0;
    virtual ~IMemoryLock() = default;
};

} // namespace kvz
