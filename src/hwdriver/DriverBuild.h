#pragma once

#include <cstdint>

#ifndef KVZ_DRIVER_BITS
#error "KVZ_DRIVER_BITS (32 or 64) selects the build of the driver library"
#endif

// The places where the build for the 64-bit kernel differs from the build
// for the 32-bit kernel; everything else is the same source.
namespace DriverBuild {

inline constexpr bool kWideKernel = KVZ_DRIVER_BITS == 64;

// The 64-bit kernel driver numbers its requests 0x400 functions higher.
inline constexpr uint32_t kControlCodeShift = kWideKernel ? 0x1000 : 0;
inline constexpr uint32_t kDmaLockCode = 0x953826fb + kControlCodeShift;
inline constexpr uint32_t kDmaUnlockCode = 0x9538240b + kControlCodeShift;

// Locking a caller's buffer: 4, plus 0x80 (host pages above 4 GiB) where the
// bridge reads 64-bit host addresses. Kernel buffers hold the descriptor
// chain and stay below 4 GiB in both builds.
inline constexpr uint32_t kLockOptions = kWideKernel ? 0x84 : 0x4;
inline constexpr uint32_t kKernelBufferOptions = 0x1;

// Descriptor size, and the bridge's DMA mode when it starts the chain (bit 18
// makes it load the wide descriptors with their upper host address).
inline constexpr uint32_t kDescriptorSize = kWideKernel ? 32 : 16;
inline constexpr uint32_t kDmaMode = kWideKernel ? 0x45B03 : 0x5B03;

} // namespace DriverBuild
