#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The blocks one parse scope allocated, by address, for the allocator's
// every call to find in one step and without allocating a node of its own:
// a mark for every place a block may start, in maps of the address space a
// gigabyte each, made when a block first lies in one. Finding a block
// takes the same two reads whatever addresses the allocator gives, and
// blocks allocated side by side are marked side by side. The maps are
// mapped apart from the heap whose blocks they mark, and only the pages of
// them that hold marks take memory.
class XmlBlockTable {
public:
    // What the table is counted for a block: its mark and a share of the
    // page it lies in.
    static constexpr std::size_t kEntryBytes = 64;

    XmlBlockTable() = default;
    ~XmlBlockTable();
    XmlBlockTable(const XmlBlockTable&) = delete;
    XmlBlockTable& operator=(const XmlBlockTable&) = delete;

    // False when the block cannot be marked: it lies where no map can be
    // made, or starts off the places blocks start on. An address freed
    // where no scope saw it may come back from the allocator while it is
    // still marked: it is held once.
    bool insert(std::uintptr_t block)
    {
        std::uint64_t* word = wordOf(block);
        if (!word && !(word = madeWordOf(block)))
            return false;
        m_blocks += (*word & markOf(block)) ? 0 : 1;
        *word |= markOf(block);
        return true;
    }

    // Whether block was in the table; it leaves it.
    bool erase(std::uintptr_t block)
    {
        std::uint64_t* word = wordOf(block);
        if (!word || !(*word & markOf(block)))
            return false;
        *word &= ~markOf(block);
        --m_blocks;
        return true;
    }

    std::size_t size() const { return m_blocks; }

private:
    // Blocks start on multiples of 16 bytes (malloc's alignment here, and
    // its checkers'); the address space a process's blocks lie in spans 48
    // bits.
    static constexpr unsigned kPlaceBits = 4;
    static constexpr unsigned kMapBits = 30;
    static constexpr unsigned kAddressBits = 48;
    static constexpr std::size_t kMaps = std::size_t{1} << (kAddressBits - kMapBits);
    static constexpr std::size_t kMapWords = (std::size_t{1} << (kMapBits - kPlaceBits)) / 64;

    static std::uint64_t markOf(std::uintptr_t block) { return std::uint64_t{1} << ((block >> kPlaceBits) % 64); }

    // The word holding block's mark, or none where its map is not made or
    // it starts off the places blocks start on.
    std::uint64_t* wordOf(std::uintptr_t block) const
    {
        const std::size_t map = block >> kMapBits;
        if (map >= kMaps || block % (std::uintptr_t{1} << kPlaceBits) != 0 || !m_maps || !m_maps[map])
            return nullptr;
        return m_maps[map] + ((block >> kPlaceBits) / 64) % kMapWords;
    }
    // The same, its map made where it is not; none where it cannot be.
    std::uint64_t* madeWordOf(std::uintptr_t block);

    std::uint64_t** m_maps = nullptr; // by gigabyte of the address space
    std::vector<std::size_t> m_made;  // the gigabytes with a map
    std::size_t m_blocks = 0;
};
