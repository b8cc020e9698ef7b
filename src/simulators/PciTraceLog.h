#pragma once

#include "simulators/PciSimulatedTrace.h"

#include <cstddef>
#include <vector>

namespace simulators {

// The board's record of the driver's accesses. A driver start-up makes
// hundreds of thousands of entries; one vector grown an entry at a time
// moves them all again at each doubling and asks for ever larger fresh
// memory, so the record is kept in blocks of a fixed size instead, and a
// cleared record writes over the blocks it already has. With a limit, the
// record keeps only about the newest that many entries: the oldest block's
// entries go to make room, and its memory holds the next.
class PciTraceLog {
public:
    // 0: every entry is kept.
    void setLimit(size_t entries) { limit_ = entries; }
    void append(const PciTraceEntry& entry);
    void clear();
    size_t size() const { return size_; }
    // Every entry since the record was last cleared, oldest first.
    PciTrace entries() const;

private:
    static constexpr size_t kBlockEntries = 8192;

    std::vector<std::vector<PciTraceEntry>> blocks_;
    size_t size_ = 0;
    size_t limit_ = 0;
};

} // namespace simulators
