#pragma once

#include <cstddef>
#include <cstdint>

// One heap block whose usable start is aligned to 16 bytes. The raw block
// reaches at least to the usable start plus the size raised to a multiple
// of 16, so 16-byte loads and stores up to that raised size stay inside it.
class MemoryBlock {
public:
    MemoryBlock();
    MemoryBlock(const MemoryBlock& other);
    MemoryBlock(MemoryBlock&& other) noexcept;
    ~MemoryBlock();

    MemoryBlock& operator=(const MemoryBlock& other);
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;

    // (Re)allocates size bytes and fills every byte with fill, also when the
    // size stays the same. Null on failure, with the block left empty.
    void* Alloc(unsigned size, int fill);
    bool Clear(int fill);
    void Free();

    unsigned GetSize() const { return m_size; }
    unsigned char* Ptr() const { return m_aligned; }

    void swap(MemoryBlock& other) noexcept;

protected:
    static const unsigned m_byteAlignment;

    void Initialize();

private:
    void copyFrom(const MemoryBlock& other);

    uint32_t m_size;
    unsigned char* m_aligned;
    void* m_raw;
};

// The heap behind every MemoryBlock. Tests swap in an allocator that fails
// above a size, to exercise the failure paths; null restores std::realloc.
namespace MemoryBlockHeap {
using ReallocFunction = void* (*)(void* block, std::size_t bytes);
void setRealloc(ReallocFunction function);
} // namespace MemoryBlockHeap
