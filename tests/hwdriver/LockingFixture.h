#pragma once

#include "hwdriver/DriverExports.h"
#include "simulators/PciSimulatedKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lockingBuild = kvz::KVZ_DRIVER_NAMESPACE;

inline constexpr bool kWideBuild = KVZ_DRIVER_BITS == 64;
inline constexpr uint32_t kDescriptorBytes = kWideBuild ? 32 : 16;

// A kernel driver handle on a fresh simulated kit and a locker over it;
// every test must leave every lock undone exactly once.
class LockingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lockingBuild::configure(kit, 0.0);
        ASSERT_EQ(kit->openKernelDriver(kernelHandle), platform::kUsbSuccess);
        locker = lockingBuild::createMemoryLocker(reinterpret_cast<void*>(kernelHandle), kCard);
    }

    void TearDown() override
    {
        locker.reset();
        EXPECT_EQ(kernel().locksHeld(), 0u);
        EXPECT_EQ(kernel().strayUnlocks(), 0u);
        kit->closeKernelDriver(kernelHandle);
        lockingBuild::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    }

    simulators::PciSimulatedKernel& kernel() { return kit->kernel(); }

    static constexpr uint32_t kCard = 0x51;
    std::shared_ptr<simulators::PciSimulatedKit> kit = std::make_shared<simulators::PciSimulatedKit>();
    platform::PciKernelHandle kernelHandle = 0;
    std::shared_ptr<kvz::IMemoryLocker> locker;
};

// One descriptor as the bridge reads it from host memory.
struct ChainEntry {
    uint64_t host = 0;
    uint32_t local = 0;
    uint32_t count = 0;
    uint32_t next = 0; // pointer and flags
    uint64_t at = 0;   // bus address of the descriptor itself
    bool wideTailZero = true;
};

inline uint32_t le32(const unsigned char* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Follows the chain from a first DMA address through the kernel's bus map,
// as the bridge does, until the end-of-chain bit, a link back to a
// descriptor already read, or an unmapped address (an empty entry ends it).
inline std::vector<ChainEntry> walkChain(const simulators::PciSimulatedKernel& kernel, uint32_t first,
                                         size_t limit = 200000)
{
    std::vector<ChainEntry> chain;
    uint64_t at = first & ~0xFu;
    const uint64_t head = at;
    while (chain.size() < limit) {
        const unsigned char* d = kernel.hostBytes(at, kDescriptorBytes);
        if (!d) {
            chain.push_back({});
            break;
        }
        ChainEntry e{le32(d), le32(d + 4), le32(d + 8), le32(d + 12), at, true};
        if (kWideBuild) {
            e.host |= uint64_t{le32(d + 16)} << 32;
            e.wideTailZero = le32(d + 20) == 0 && le32(d + 24) == 0 && le32(d + 28) == 0;
        }
        chain.push_back(e);
        if (e.next & 2)
            break;
        at = e.next & ~0xFu;
        if (at == head)
            break;
    }
    return chain;
}
