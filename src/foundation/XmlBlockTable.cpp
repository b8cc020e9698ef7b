/*
 * Backs the mark table with memory mapped on first use: one array of map pointers, then a bitmap
 * for each gigabyte a block first lies in.
 */
#include "foundation/XmlBlockTable.h"

#include <sys/mman.h>

#include <new>

namespace {

// Zeroed memory of its own, or none.
void* mapped(std::size_t bytes)
{
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

} // namespace

XmlBlockTable::~XmlBlockTable()
{
    for (const std::size_t map : m_made)
        munmap(m_maps[map], kMapWords * sizeof(std::uint64_t));
    if (m_maps)
        munmap(m_maps, kMaps * sizeof(std::uint64_t*));
}

std::uint64_t* XmlBlockTable::madeWordOf(std::uintptr_t block)
{
    const std::size_t map = block >> kMapBits;
    // insert also comes here with a misaligned or out-of-range address, which is turned away
    // before anything is mapped.
    if (map >= kMaps || block % (std::uintptr_t{1} << kPlaceBits) != 0)
        return nullptr;
    if (!m_maps && !(m_maps = static_cast<std::uint64_t**>(mapped(kMaps * sizeof(std::uint64_t*)))))
        return nullptr;
    // Room in m_made is made before the mapping, so the push_back below cannot throw and leave a
    // map that the destructor would miss.
    if (!m_maps[map]) {
        try {
            m_made.reserve(m_made.size() + 1);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        if (!(m_maps[map] = static_cast<std::uint64_t*>(mapped(kMapWords * sizeof(std::uint64_t)))))
            return nullptr;
        m_made.push_back(map);
    }
    return wordOf(block);
}
