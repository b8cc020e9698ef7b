#pragma once

#include "simulators/PciSimulatedTrace.h"

#include <cstddef>
#include <vector>

namespace simulators {

// The board's record of the driver's accesses. A driver start-up makes
// hundreds of thousands of entries; one vector grown an entry at a time
// moves them all again at each doubling and asks for ever larger fresh
// memory, so the record is kept in blocks of a fixed size instead, and a
// cleared record writes over the blocks it already has.
class PciTraceLog {
public:
    void append(const PciTraceEntry& entry);
    void clear();
    size_t size() const { return size_; }
    // Every entry since the record was last cleared, oldest first.
    PciTrace entries() const;

private:
    static constexpr size_t kBlockEntries = 8192;

    std::vector<std::vector<PciTraceEntry>> blocks_;
    size_t size_ = 0;
};

} // namespace simulators
