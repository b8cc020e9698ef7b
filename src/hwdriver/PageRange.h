#pragma once

#include <cstdint>

// One physically contiguous piece of a locked buffer.
struct PageRange {
    uint32_t length = 0;          // bytes in the piece
    uint64_t physicalAddress = 0; // bus address of its first byte
    uint32_t endOffset = 0;       // offset in the buffer of the first byte after it
};
