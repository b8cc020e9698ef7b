#pragma once

#include "hwdriver/WinDriverDmaRecord.h"

namespace kvz {

// Deleter of a locked DMA record: unlocks it through the kernel driver, then
// frees it, whatever the kernel driver answers.
class FreeWDDMA {
public:
    explicit FreeWDDMA(void* kernelHandle) : kernelHandle_(kernelHandle) {}
    void operator()(WinDriverDmaRecord* record) const;

private:
    void* kernelHandle_;
};

} // namespace kvz
