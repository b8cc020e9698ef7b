/*
 * Tests how a buffer scattered over physical page ranges is searched, cut into sub-blocks and
 * walked. ListedLocker hands out a fixed page list, so no memory is really locked, and the fixture
 * locks the same four ranges before a test. In a range the first value is the length, the second
 * the physical address and the third the buffer offset at which the range ends.
 */
#include "hwdriver/PhysicalAddressList.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A lock over a hand-made page list.
class ListedLock : public kvz::IMemoryLock {
public:
    explicit ListedLock(std::vector<PageRange> pages) : pages_(std::move(pages)) {}
    // The object deletes itself, so it has to come from new, as ListedLocker::lock creates it.
    void release() override { delete this; }
    std::vector<PageRange> pages() const override { return pages_; }
    void* userAddress() const override { return nullptr; }

private:
    std::vector<PageRange> pages_;
};

class ListedLocker : public kvz::IMemoryLocker {
public:
    explicit ListedLocker(std::vector<PageRange> pages) : pages_(std::move(pages)) {}
    kvz::Released<kvz::IMemoryLock> lock(void*, uint32_t) override
    {
        // An empty page list gives a null lock, which the last test uses as a refusal.
        return kvz::Released<kvz::IMemoryLock>(pages_.empty() ? nullptr : new ListedLock(pages_));
    }
    kvz::Released<kvz::IMemoryLock> allocateKernelBuffer() override { return lock(nullptr, 0); }
    void release() override { delete this; }

private:
    std::vector<PageRange> pages_;
};

// Ranges of 0x1000, 0x3000, 0x2000, 0x1000 bytes at scattered addresses.
const std::vector<PageRange> kPages = {
    {0x1000, 0x10000, 0x1000}, {0x3000, 0x50000, 0x4000}, {0x2000, 0x90000, 0x6000}, {0x1000, 0x1'0000'0000, 0x7000}};

class PhysicalAddressListTest : public ::testing::Test {
protected:
    void SetUp() override { list.lock(nullptr, 0x7000, &locker); }
    // Declared before the list, so that it is destroyed after it.
    ListedLocker locker{kPages};
    PhysicalAddressList list;
};

TEST_F(PhysicalAddressListTest, FindsTheRangeOfEveryOffset)
{
    struct Case {
        uint32_t offset;
        uint32_t range;
    };
    // The end of range k lies in range k + 1; beyond the list is the count.
    const Case cases[] = {{0, 0}, {0xFFF, 0}, {0x1000, 1}, {0x2345, 1}, {0x4000, 2}, {0x5FFF, 2},
                          {0x6000, 3}, {0x6FFF, 3}, {0x7000, 4}, {0xFFFFFFFF, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(list.findRange(c.offset, 0, list.count(), true), c.range) << std::hex << c.offset;
    // Inside range 0 the answer comes before any probe, whatever the start.
    EXPECT_EQ(list.findRange(0x10, 3, 0, false), 0u);
}

TEST_F(PhysicalAddressListTest, SubBlocksCutTheParentsRanges)
{
    PhysicalAddressList inside;
    ASSERT_TRUE(inside.createSubBlock(list, 0x1100, 0x200));
    ASSERT_EQ(inside.count(), 1u);
    EXPECT_EQ(inside.physicalAddress(0), 0x50100u);
    EXPECT_EQ(inside.length(0), 0x200u);

    PhysicalAddressList spanning;
    ASSERT_TRUE(spanning.createSubBlock(list, 0x3800, 0x3000));
    ASSERT_EQ(spanning.count(), 3u);
    // The block runs from 0x3800 to 0x6800. Range 1 starts at offset 0x1000, so the first piece
    // begins 0x2800 into it, at 0x52800, and has 0x800 bytes left up to 0x4000.
    EXPECT_EQ(spanning.physicalAddress(0), 0x52800u);
    EXPECT_EQ(spanning.length(0), 0x800u);
    EXPECT_EQ(spanning.physicalAddress(1), 0x90000u);
    EXPECT_EQ(spanning.length(1), 0x2000u);
    EXPECT_EQ(spanning.physicalAddress(2), 0x1'0000'0000u);
    EXPECT_EQ(spanning.length(2), 0x800u);
    // The first two pieces cover 0x2800 bytes, so 0x2900 is 0x100 into the third.
    EXPECT_EQ(spanning.physicalAddressAt(0x2900), 0x1'0000'0100u);
    EXPECT_EQ(spanning.findRange(0x800, 0, 3, true), 1u);

    // A whole range, ending on its border, is one piece.
    PhysicalAddressList whole;
    ASSERT_TRUE(whole.createSubBlock(list, 0x4000, 0x2000));
    // The next range must not add an empty piece.
    ASSERT_EQ(whole.count(), 1u);
    EXPECT_EQ(whole.length(0), 0x2000u);
}

TEST_F(PhysicalAddressListTest, RequestsOutsideTheParentFailCleanly)
{
    PhysicalAddressList empty;
    PhysicalAddressList sub;
    auto lines = LogLineCapture::during([&] { EXPECT_FALSE(sub.createSubBlock(empty, 0, 16)); });
    EXPECT_EQ(linesWith(lines, L"Could not create subblock, parent has no pages").size(), 1u);

    // Filled first so that the first refusal has pages to drop: a failed call must leave the list
    // empty, not as it was.
    ASSERT_TRUE(sub.createSubBlock(list, 0, 16));
    for (const auto& [offset, length] : {std::pair{0x6800, 0x1000}, {0x7000, 1}, {-1, 4}, {0, 0}}) {
        EXPECT_FALSE(sub.createSubBlock(list, offset, length)) << offset << "+" << length;
        EXPECT_EQ(sub.count(), 0u);
    }
}

TEST_F(PhysicalAddressListTest, IndexAtTheCountGivesZero)
{
    EXPECT_EQ(list.physicalAddress(list.count()), 0u);
    EXPECT_EQ(list.length(list.count()), 0u);
    EXPECT_EQ(list.physicalAddress(3), 0x1'0000'0000u);
}

TEST_F(PhysicalAddressListTest, AdvanceCrossesRangeBorders)
{
    uint32_t range = 0;
    uint32_t offset = 0;
    EXPECT_EQ(list.advance(range, offset, 0x1000), 0x50000u); // ends on a border
    EXPECT_EQ(range, 1u);
    EXPECT_EQ(offset, 0u);
    // 0x3000 of the way uses up range 1 and the remaining 0x10 lies in range 2. From there 0x2FF0
    // bytes are left, less than the 0x5000 asked for next.
    EXPECT_EQ(list.advance(range, offset, 0x3010), 0x90010u);
    EXPECT_EQ(list.advance(range, offset, 0x5000), 0u); // past the end stops there
    EXPECT_EQ(range, list.count());
}

TEST_F(PhysicalAddressListTest, AFailedLockLeavesNoStalePages)
{
    ListedLocker refusing{{}};
    // SetUp has already locked four ranges, so a count of 0 shows that they were dropped.
    list.lock(nullptr, 16, &refusing);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.userAddress(), nullptr);
}

} // namespace
