#pragma once

#include "hwdriver/DmaControllerBase.h"
#include "hwdriver/IMemoryLocker.h"
#include "hwdriver/KvzDriverBase.h"
#include "hwdriver/Releaser.h"
#include "platform/PciKit.h"

#include <cstdint>
#include <memory>

namespace kvz {
// The size of every kernel buffer (1 MiB), by which the chain is cut.
uint32_t getKernelBufferSize();
} // namespace kvz

// What each build of the driver library exports; a program links one build.
namespace kvz::driver_32 {
// A new driver object for generation 2, 3 or 4, else null; freed by release.
KvzDriverBase* createDriver(int generation);
// A new, empty DMA controller; the caller frees it through release.
DmaControllerBase* createDmaController();
// A locker over the kernel driver handle and card handle of a driver object;
// neither is checked here.
Released<IMemoryLocker> createMemoryLocker(void* kernelHandle, uint32_t cardHandle);
// The kit the build's drivers reach the card through, and the wait scale.
void configure(std::shared_ptr<platform::PciKit> kit, double waitScale);
} // namespace kvz::driver_32

namespace kvz::driver_64 {
KvzDriverBase* createDriver(int generation);
DmaControllerBase* createDmaController();
Released<IMemoryLocker> createMemoryLocker(void* kernelHandle, uint32_t cardHandle);
void configure(std::shared_ptr<platform::PciKit> kit, double waitScale);
} // namespace kvz::driver_64
