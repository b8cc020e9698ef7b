#pragma once

#include <cstddef>

// Where the motion table takes its memory chunks from. Replaceable so that a
// caller (or a test) can stand in for an address space that refuses large
// pieces; the default takes them from the heap.
class CPanoChunkAllocator {
public:
    virtual ~CPanoChunkAllocator() = default;
    // Read-write memory of bytes, or null when it cannot be had.
    virtual void* Allocate(std::size_t bytes);
    virtual void Release(void* chunk);

    // The process-wide heap allocator.
    static CPanoChunkAllocator& Default();
};
