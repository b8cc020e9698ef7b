#pragma once

#include "hwdriver/IMemoryLock.h"
#include "hwdriver/WinDriverDmaRecord.h"

#include <memory>
#include <vector>

namespace kvz {

// Memory the kernel driver locked: its page list, as the kernel driver
// reported it, and the record, unlocked when the last share goes.
class WinDriverLock : public IMemoryLock {
public:
    explicit WinDriverLock(std::shared_ptr<WinDriverDmaRecord> record);

    void release() override;
    std::vector<PageRange> pages() const override;
    void* userAddress() const override;

private:
    std::shared_ptr<WinDriverDmaRecord> record_;
    std::vector<PageRange> pages_;
    void* userAddress_;
};

} // namespace kvz
