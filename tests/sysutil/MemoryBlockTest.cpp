#include "sysutil/MemoryBlock.h"

#include "HeapHooks.h"
#include "LogLineCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace {

bool aligned16(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer) % 16 == 0;
}

bool allBytes(const MemoryBlock& block, unsigned char value)
{
    for (unsigned i = 0; i < block.GetSize(); ++i) {
        if (block.Ptr()[i] != value)
            return false;
    }
    return true;
}

void fillPattern(MemoryBlock& block)
{
    std::iota(block.Ptr(), block.Ptr() + block.GetSize(), static_cast<unsigned char>(7));
}

} // namespace

TEST(MemoryBlockTest, AllocAlignsAndFillsEveryTime)
{
    MemoryBlock block;
    for (unsigned size : {1u, 15u, 16u, 17u, 1000u, 4099u}) {
        void* pointer = block.Alloc(size, 0x1A5);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(pointer, block.Ptr());
        EXPECT_TRUE(aligned16(pointer)) << size;
        EXPECT_EQ(block.GetSize(), size);
        EXPECT_TRUE(allBytes(block, 0xA5)) << size;
    }
    unsigned char* before = block.Ptr();
    fillPattern(block);
    EXPECT_EQ(block.Alloc(block.GetSize(), 3), before);
    EXPECT_TRUE(allBytes(block, 3));
}

// A new block of zeros is zeros, small or large, also where the heap hands
// back memory a block written before held.
TEST(MemoryBlockTest, ANewBlockOfZerosIsZeros)
{
    for (unsigned size : {17u, 4099u, 8u << 20}) {
        MemoryBlock block;
        ASSERT_NE(block.Alloc(size, 0), nullptr);
        EXPECT_TRUE(aligned16(block.Ptr())) << size;
        EXPECT_TRUE(allBytes(block, 0)) << size;
        fillPattern(block);
        block.Free();
        ASSERT_NE(block.Alloc(size, 0), nullptr);
        EXPECT_TRUE(allBytes(block, 0)) << size;
    }
}

TEST(MemoryBlockTest, WholeSixteenByteStepsStayInsideTheBlock)
{
    MemoryBlock block;
    ASSERT_NE(block.Alloc(17, 0), nullptr);
    // The size raised to 32 must be writable; AddressSanitizer checks it.
    std::fill(block.Ptr(), block.Ptr() + 32, 0xEE);
    EXPECT_EQ(block.Ptr()[31], 0xEE);
}

TEST(MemoryBlockTest, ZeroSizeFreesAndLogsDebugLine)
{
    MemoryBlock block;
    ASSERT_NE(block.Alloc(64, 0), nullptr);
    void* result = &block;
    const auto lines = LogLineCapture::during([&] { result = block.Alloc(0, 9); });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(block.GetSize(), 0u);
    EXPECT_EQ(block.Ptr(), nullptr);
    const auto debug = linesWith(lines, L"Attempted to allocate a memory block with an invalid size of 0 bytes.");
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_NE(debug[0].find(L"DEBUG"), std::wstring::npos);
}

TEST(MemoryBlockTest, FailedAllocLeavesBlockEmptyAndLogsSizes)
{
    MemoryBlock block;
    ASSERT_NE(block.Alloc(100, 0), nullptr);
    void* result = &block;
    const auto lines = LogLineCapture::during([&] {
        HeapHooks heap(4096);
        result = block.Alloc(10000, 0);
    });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(block.GetSize(), 0u);
    EXPECT_EQ(block.Ptr(), nullptr);
    // 10000 raised to 10000 (a multiple of 16) is 9 KB in whole kilobytes.
    const auto failed = linesWith(lines, L"Failed to allocate 9 KB memory [");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find(L"MB free physical memory, "), std::wstring::npos);
    EXPECT_NE(failed[0].find(L"% in use]"), std::wstring::npos);
    EXPECT_NE(failed[0].find(L"ERROR"), std::wstring::npos);
}

TEST(MemoryBlockTest, ClearNeedsMemory)
{
    MemoryBlock block;
    EXPECT_FALSE(block.Clear(1));
    block.Alloc(40, 0);
    EXPECT_TRUE(block.Clear(0x177));
    EXPECT_TRUE(allBytes(block, 0x77));
}

TEST(MemoryBlockTest, CopiesCarryContentWhateverTheAlignmentOffsets)
{
    for (unsigned size : {1u, 33u, 250u}) {
        MemoryBlock source;
        source.Alloc(size, 0);
        fillPattern(source);
        MemoryBlock copy(source);
        ASSERT_EQ(copy.GetSize(), size);
        EXPECT_NE(copy.Ptr(), source.Ptr());
        EXPECT_TRUE(aligned16(copy.Ptr()));
        EXPECT_EQ(0, std::memcmp(copy.Ptr(), source.Ptr(), size));

        MemoryBlock assigned;
        assigned.Alloc(7, 1);
        assigned = source;
        EXPECT_EQ(0, std::memcmp(assigned.Ptr(), source.Ptr(), size));
        MemoryBlock& self = assigned;
        assigned = self;
        EXPECT_EQ(assigned.GetSize(), size);
    }
    MemoryBlock empty;
    MemoryBlock fromEmpty(empty);
    EXPECT_EQ(fromEmpty.Ptr(), nullptr);
}

TEST(MemoryBlockTest, MovesHandOverTheMemory)
{
    MemoryBlock source;
    source.Alloc(48, 5);
    unsigned char* memory = source.Ptr();
    MemoryBlock moved(std::move(source));
    EXPECT_EQ(moved.Ptr(), memory);
    EXPECT_EQ(source.Ptr(), nullptr);
    EXPECT_EQ(source.GetSize(), 0u);

    MemoryBlock target;
    target.Alloc(16, 0);
    unsigned char* former = target.Ptr();
    target = std::move(moved);
    EXPECT_EQ(target.Ptr(), memory);
    EXPECT_EQ(moved.Ptr(), former);
    EXPECT_EQ(moved.GetSize(), 16u);
}
