#include "hwdriver/WinDriverLock.h"

#include <algorithm>

namespace kvz {

WinDriverLock::WinDriverLock(std::shared_ptr<WinDriverDmaRecord> record)
    : record_(std::move(record)), userAddress_(record_->hostAddress)
{
    // The count comes from the kernel driver; entries beyond the record's
    // room are never read.
    const auto room = static_cast<uint32_t>((record_->size() - 32) / 16);
    const uint32_t count = std::min(record_->pageCount(), room);
    uint32_t end = 0;
    pages_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = record_->pageLength(i);
        end += length;
        pages_.push_back({length, record_->pageAddress(i), end});
    }
}

void WinDriverLock::release()
{
    delete this;
}

std::vector<PageRange> WinDriverLock::pages() const
{
    return pages_;
}

void* WinDriverLock::userAddress() const
{
    return userAddress_;
}

} // namespace kvz
