#include "vectormath/CVectormath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// The heap block start stored in the pointer-sized word before the block.
std::uintptr_t storedStart(const void* block)
{
    void* start = nullptr;
    std::memcpy(&start, static_cast<const unsigned char*>(block) - sizeof(void*), sizeof(void*));
    return address(start);
}

TEST(AlignedAllocation, ResultIsAMultipleOfTheAlignmentForPowersOfTwoAndOthers)
{
    for (unsigned alignment : {1u, 2u, 3u, 8u, 12u, 16u, 24u, 64u, 100u, 4096u}) {
        for (unsigned size : {0u, 1u, 7u, 16u, 1000u}) {
            auto* block = static_cast<unsigned char*>(CVectormath::aligned_malloc(size, alignment));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(address(block) % alignment, 0u) << "alignment " << alignment;
            // The block lies strictly past the stored word, and the word lies
            // inside the heap block: between word + 1 and alignment + word bytes.
            const std::uintptr_t offset = address(block) - storedStart(block);
            EXPECT_GT(offset, sizeof(void*));
            EXPECT_LE(offset, alignment + sizeof(void*));
            std::memset(block, 0xA5, size); // the whole size is writable
            CVectormath::aligned_free(block);
        }
    }
}

TEST(AlignedAllocation, AlreadyAlignedStartAddsAWholeAlignment)
{
    // Heap blocks start on a multiple of 8, so heap start + one word already
    // is one: the result is then a whole 8 bytes further, 16 past the heap
    // block's start.
    void* block = CVectormath::aligned_malloc(32, 8);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(storedStart(block) % 8, 0u);
    EXPECT_EQ(address(block) - storedStart(block), 2 * sizeof(void*));
    CVectormath::aligned_free(block);
}

TEST(AlignedAllocation, ZeroSizeGivesAReleasableBlock)
{
    void* block = CVectormath::aligned_malloc(0, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(address(block) % 16, 0u);
    CVectormath::aligned_free(block);
}

TEST(AlignedAllocation, FreeOfNullDoesNothing)
{
    CVectormath::aligned_free(nullptr);
}

TEST(AlignedAllocation, RequestsThatCannotBeMetGiveNull)
{
    const unsigned max = std::numeric_limits<unsigned int>::max();
    // size + alignment + the stored word overflows the unsigned size range.
    EXPECT_EQ(CVectormath::aligned_malloc(max, 16), nullptr);
    EXPECT_EQ(CVectormath::aligned_malloc(max - 16, 16), nullptr);
    EXPECT_EQ(CVectormath::aligned_malloc(16, max), nullptr);
    // No address is a multiple of 0.
    EXPECT_EQ(CVectormath::aligned_malloc(16, 0), nullptr);
}

TEST(AlignedAllocation, CopyAssignmentChangesNothingAndReturnsTheTarget)
{
    CVectormath a;
    const CVectormath b;
    EXPECT_EQ(&(a = b), &a);
}
} // namespace
