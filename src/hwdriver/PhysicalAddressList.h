#pragma once

#include "hwdriver/IMemoryLocker.h"
#include "hwdriver/PageRange.h"

#include <cstdint>
#include <vector>

// Pinned memory as the list of its physically contiguous pieces: either the
// owner of a lock, or a sub-block viewing part of another list.
class PhysicalAddressList {
public:
    PhysicalAddressList() = default;
    PhysicalAddressList(const PhysicalAddressList&) = delete;
    PhysicalAddressList& operator=(const PhysicalAddressList&) = delete;
    virtual ~PhysicalAddressList();

    void lock(void* buffer, uint32_t size, kvz::IMemoryLocker* locker);
    void allocate(kvz::IMemoryLocker* locker);

    // This list becomes a view of the parent's bytes [offset, offset + length);
    // false, and an empty list, when the parent has no pages or the bytes do
    // not all lie in it.
    bool createSubBlock(const PhysicalAddressList& parent, int32_t offset, int32_t length);

    uint32_t count() const { return static_cast<uint32_t>(m_ranges.size()); }
    uint64_t physicalAddress(uint32_t index) const;
    uint32_t length(uint32_t index) const;
    // The bus address of the byte at offset; 0 beyond the list.
    uint64_t physicalAddressAt(uint32_t offset) const;
    // Moves a cursor (range, offset in range) forward by step bytes and gives
    // the bus address under it; 0, with the cursor at the end, beyond the list.
    uint64_t advance(uint32_t& range, uint32_t& offsetInRange, uint32_t step) const;
    void* userAddress() const;
    // The range that holds the byte at offset, by bisection from index; the
    // count when the offset lies beyond the list.
    uint32_t findRange(uint32_t offset, uint32_t index, uint32_t step, bool forward) const;
    uint32_t totalLength() const { return m_ranges.empty() ? 0 : m_ranges.back().endOffset; }

private:
    void replaceLock(kvz::Released<kvz::IMemoryLock> lock);
    uint32_t startOf(uint32_t index) const { return index == 0 ? 0 : m_ranges[index - 1].endOffset; }

    kvz::Released<kvz::IMemoryLock> m_lock;
    std::vector<PageRange> m_ranges;
};
