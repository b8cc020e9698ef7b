#pragma once

#include "sysutil/MemoryBlock.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

// Puts a limit on, and keeps a record of, the memory blocks' heap while it
// lives: requests above the limit fail.
class HeapHooks {
public:
    explicit HeapHooks(std::size_t limit = SIZE_MAX)
    {
        limit_() = limit;
        largest_() = 0;
        MemoryBlockHeap::setRealloc(&HeapHooks::reallocate);
    }
    ~HeapHooks() { MemoryBlockHeap::setRealloc(nullptr); }
    HeapHooks(const HeapHooks&) = delete;
    HeapHooks& operator=(const HeapHooks&) = delete;

    // The largest request made, granted or not.
    std::size_t largest() const { return largest_(); }

private:
    static std::atomic<std::size_t>& limit_()
    {
        static std::atomic<std::size_t> value{SIZE_MAX};
        return value;
    }
    static std::atomic<std::size_t>& largest_()
    {
        static std::atomic<std::size_t> value{0};
        return value;
    }
    static void* reallocate(void* block, std::size_t bytes)
    {
        if (bytes > largest_())
            largest_() = bytes;
        return bytes > limit_() ? nullptr : std::realloc(block, bytes);
    }
};
