#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The blocks one parse scope allocated, by address, each with the bytes
// counted for it: a flat table probed in order, for the allocator's every
// call to find in a few steps and without allocating a node of its own.
class XmlBlockTable {
public:
    // What a block's entry costs at most, the table's slack included.
    static constexpr std::size_t kEntryBytes = 64;

    // False when the table cannot grow to hold one more.
    bool insert(std::uintptr_t block, std::size_t bytes);
    // The bytes kept for block, which leaves the table; 0 when it is not in it.
    std::size_t erase(std::uintptr_t block);

private:
    struct Slot {
        std::uintptr_t block = 0; // 0: empty; kGone: erased
        std::size_t bytes = 0;
    };
    static constexpr std::uintptr_t kGone = 1;

    std::size_t slotOf(std::uintptr_t block) const;
    bool grow();

    std::vector<Slot> m_slots;
    std::size_t m_used = 0; // held and erased slots
};
