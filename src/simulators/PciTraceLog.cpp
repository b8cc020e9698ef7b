#include "simulators/PciTraceLog.h"

#include <algorithm>

namespace simulators {

void PciTraceLog::append(const PciTraceEntry& entry)
{
    if (limit_ != 0 && size_ >= limit_ && size_ % kBlockEntries == 0 && !blocks_.empty()) {
        blocks_.front().clear();
        std::rotate(blocks_.begin(), blocks_.begin() + 1, blocks_.end());
        size_ -= kBlockEntries;
    }
    const size_t block = size_ / kBlockEntries;
    if (block == blocks_.size()) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlockEntries);
    }
    blocks_[block].push_back(entry);
    ++size_;
}

void PciTraceLog::clear()
{
    for (std::vector<PciTraceEntry>& block : blocks_)
        block.clear();
    size_ = 0;
}

PciTrace PciTraceLog::entries() const
{
    PciTrace trace;
    trace.reserve(size_);
    for (const std::vector<PciTraceEntry>& block : blocks_)
        trace.insert(trace.end(), block.begin(), block.end());
    return trace;
}

} // namespace simulators
