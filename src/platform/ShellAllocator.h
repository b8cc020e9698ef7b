#pragma once

#include <cstddef>

namespace platform {

// The shell's task allocator. Every block knows the size it was asked for,
// so a holder can copy a block without knowing what it holds.
class ShellAllocator {
public:
    // Null when the memory cannot be had.
    static void* Alloc(std::size_t bytes);
    // A null block is ignored.
    static void Free(void* block);
    // The size the block was asked for; 0 for null.
    static std::size_t GetSize(const void* block);
};

} // namespace platform
