#include "hwdriver/PhysicalAddressList.h"

#include "sysutil/kvzLogger.h"

#include <algorithm>

PhysicalAddressList::~PhysicalAddressList()
{
    m_ranges.clear();
    m_lock.reset();
}

void PhysicalAddressList::lock(void* buffer, uint32_t size, kvz::IMemoryLocker* locker)
{
    replaceLock(locker ? locker->lock(buffer, size) : nullptr);
}

void PhysicalAddressList::allocate(kvz::IMemoryLocker* locker)
{
    replaceLock(locker ? locker->allocateKernelBuffer() : nullptr);
}

void PhysicalAddressList::replaceLock(kvz::Released<kvz::IMemoryLock> lock)
{
    // The new memory is pinned before the old lets go, and a failed lock
    // leaves no stale pages behind.
    std::swap(m_lock, lock);
    lock.reset();
    if (m_lock)
        m_ranges = m_lock->pages();
    else
        m_ranges.clear();
}

bool PhysicalAddressList::createSubBlock(const PhysicalAddressList& parent, int32_t offset, int32_t length)
{
    m_ranges.clear();
    if (parent.m_ranges.empty()) {
        kvzLogger::kvzLogHelper(__FILE__, "PhysicalAddressList::createSubBlock", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not create subblock, parent has no pages");
        return false;
    }
    const int64_t requestEnd = int64_t{offset} + length;
    if (offset < 0 || length <= 0 || requestEnd > parent.totalLength()) {
        kvzLogger::kvzLogHelper(__FILE__, "PhysicalAddressList::createSubBlock", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not create subblock of %d bytes at %d, parent holds %u bytes", length, offset, parent.totalLength());
        return false;
    }
    const auto& ranges = parent.m_ranges;
    uint32_t c = parent.findRange(static_cast<uint32_t>(offset), 0, parent.count(), true);
    const uint32_t start = parent.startOf(c);
    uint64_t end = ranges[c].endOffset;
    const uint32_t first = end > static_cast<uint64_t>(requestEnd) ? static_cast<uint32_t>(length)
                                                                   : static_cast<uint32_t>(end - offset);
    m_ranges.push_back({first, ranges[c].physicalAddress + (static_cast<uint32_t>(offset) - start), first});
    while (end < static_cast<uint64_t>(requestEnd)) {
        ++c;
        const uint64_t previousEnd = end;
        end += ranges[c].length;
        const uint32_t piece = end < static_cast<uint64_t>(requestEnd) ? ranges[c].length
                                                                       : static_cast<uint32_t>(requestEnd - previousEnd);
        m_ranges.push_back({piece, ranges[c].physicalAddress, m_ranges.back().endOffset + piece});
    }
    return true;
}

uint64_t PhysicalAddressList::physicalAddress(uint32_t index) const
{
    return index < count() ? m_ranges[index].physicalAddress : 0;
}

uint32_t PhysicalAddressList::length(uint32_t index) const
{
    return index < count() ? m_ranges[index].length : 0;
}

uint64_t PhysicalAddressList::physicalAddressAt(uint32_t offset) const
{
    uint32_t start = 0;
    for (const auto& range : m_ranges) {
        if (range.endOffset > offset)
            return range.physicalAddress + (offset - start);
        start = range.endOffset;
    }
    return 0;
}

uint64_t PhysicalAddressList::advance(uint32_t& range, uint32_t& offsetInRange, uint32_t step) const
{
    uint64_t o = uint64_t{offsetInRange} + step;
    uint32_t i = range;
    while (i < count() && o >= m_ranges[i].length) {
        o -= m_ranges[i].length;
        ++i;
    }
    range = i;
    offsetInRange = static_cast<uint32_t>(o);
    return i < count() ? m_ranges[i].physicalAddress + o : 0;
}

void* PhysicalAddressList::userAddress() const
{
    return m_lock ? m_lock->userAddress() : nullptr;
}

uint32_t PhysicalAddressList::findRange(uint32_t offset, uint32_t index, uint32_t step, bool forward) const
{
    if (m_ranges.empty() || offset >= totalLength())
        return count();
    if (offset < m_ranges[0].endOffset)
        return 0;
    const auto last = static_cast<int64_t>(count()) - 1;
    int64_t at = index;
    for (;;) {
        step = std::max(step, 2u) / 2;
        at = std::clamp<int64_t>(forward ? at + step : at - step, 0, last);
        const auto i = static_cast<uint32_t>(at);
        const uint32_t end = m_ranges[i].endOffset;
        const uint32_t start = startOf(i);
        if (start < offset && offset < end)
            return i;
        if (offset == end)
            return i + 1;
        if (offset == start)
            return i;
        forward = offset > end;
    }
}
