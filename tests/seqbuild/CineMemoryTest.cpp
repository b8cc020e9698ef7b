/*
 * Checks how CineMemory allocates, reuses and clears its memory, and how it pins that memory
 * through the kernel driver when create is given a handle. The simulated kernel counts locks and
 * unlocks, so each test can compare what was pinned with what was released. Failed allocations
 * come from a replacement realloc.
 */
#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/CineMemory.h"
#include "simulators/PciSimulatedKernel.h"
#include "simulators/PciSimulatedKit.h"
#include "sysutil/MemoryBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A kernel driver handle of a fresh simulated kit, as an open card reports it.
class CineMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvzDriverFactory::configure(kit, 0.0);
        ASSERT_EQ(kit->openKernelDriver(kernelHandle), platform::kUsbSuccess);
    }
    void TearDown() override
    {
        // The replacement is set through a static function and would outlive the test, so it is
        // taken out here.
        MemoryBlockHeap::setRealloc(nullptr);
        kit->closeKernelDriver(kernelHandle);
        KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    }

    void* handle() const { return reinterpret_cast<void*>(kernelHandle); }
    simulators::PciSimulatedKernel& kernel() { return kit->kernel(); }

    static bool allZero(const unsigned char* bytes, size_t count)
    {
        return std::all_of(bytes, bytes + count, [](unsigned char b) { return b == 0; });
    }

    std::shared_ptr<simulators::PciSimulatedKit> kit = std::make_shared<simulators::PciSimulatedKit>();
    platform::PciKernelHandle kernelHandle = 0;
};

TEST_F(CineMemoryTest, ALargerBlockIsKeptAndClearedForASmallerSize)
{
    CineMemory cine;
    EXPECT_EQ(cine.getBase(), nullptr);
    EXPECT_EQ(cine.getSize(), 0);
    cine.erase(); // nothing to clear yet
    EXPECT_NE(cine.getDmaController(), nullptr);

    ASSERT_TRUE(cine.create(0x2000, nullptr, 0));
    unsigned char* base = cine.getBase();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 16, 0u);
    // Filled with a nonzero pattern so that clearing can be seen.
    std::memset(base, 0xAB, 0x2000);

    ASSERT_TRUE(cine.create(0x1000, nullptr, 0));
    EXPECT_EQ(cine.getBase(), base);
    EXPECT_EQ(cine.getSize(), 0x1000);
    // The whole old block is cleared, including the half beyond the new size of 0x1000.
    EXPECT_TRUE(allZero(base, 0x2000));

    // Erasing clears only the size asked for.
    std::memset(base, 0xAB, 0x2000);
    cine.erase();
    EXPECT_TRUE(allZero(base, 0x1000));
    EXPECT_EQ(base[0x1000], 0xAB);
    EXPECT_EQ(kernel().locksMade(), 0u); // no handle: nothing is pinned
}

TEST_F(CineMemoryTest, AFailedAllocationLeavesNoMemoryAndPinsNothing)
{
    // Refuses requests above 0x3000 bytes, so the first create below succeeds and the one for
    // 0x8000 fails.
    MemoryBlockHeap::setRealloc([](void* block, std::size_t bytes) -> void* {
        return bytes > 0x3000 ? nullptr : std::realloc(block, bytes);
    });
    CineMemory cine;
    ASSERT_TRUE(cine.create(0x1000, nullptr, 0));
    EXPECT_FALSE(cine.create(0x8000, handle(), 1));
    EXPECT_EQ(cine.getBase(), nullptr);
    // The size asked for is kept even though there is no memory, so a nonzero size does not prove
    // that a base exists.
    EXPECT_EQ(cine.getSize(), 0x8000);
    // No memory: nothing is asked of the kernel driver.
    EXPECT_TRUE(kernel().requests().empty());
    // Must cope with a size of 0x8000 and a null base.
    cine.erase();
}

TEST_F(CineMemoryTest, HandlesPinTheMemoryUntilTheCineMemoryGoes)
{
    {
        CineMemory cine;
        ASSERT_TRUE(cine.create(0x4000, handle(), 1));
        const size_t held = kernel().locksHeld();
        EXPECT_GT(held, 0u);

        // A second create replaces the locker and the lock made through it.
        ASSERT_TRUE(cine.create(0x4000, handle(), 1));
        EXPECT_EQ(kernel().locksHeld(), held);
        // As many unlocks as the first create made locks: its pins were released, and those now
        // held are the second's.
        EXPECT_EQ(kernel().unlocksDone(), held);
        EXPECT_EQ(kernel().strayUnlocks(), 0u);
    }
    // The destructor has run while the kernel handle was still open; TearDown closes it later.
    EXPECT_EQ(kernel().locksHeld(), 0u);
    EXPECT_EQ(kernel().locksMade(), kernel().unlocksDone());
    EXPECT_EQ(kernel().strayUnlocks(), 0u);
}

} // namespace
