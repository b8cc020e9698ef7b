#include "sysutil/MemoryBlock.h"

#include "sysutil/CpuUtils.h"
#include "sysutil/kvzLogger.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

const unsigned MemoryBlock::m_byteAlignment = 16;

namespace {

std::atomic<MemoryBlockHeap::ReallocFunction> g_realloc{nullptr};

void* reallocate(void* block, uint64_t bytes)
{
    if (bytes > SIZE_MAX)
        return nullptr;
    const MemoryBlockHeap::ReallocFunction function = g_realloc.load();
    return function ? function(block, bytes) : std::realloc(block, bytes);
}

// A new block of zeros: from calloc, whose large blocks come as fresh pages
// of zeros that are touched only as they are written, so a large block
// mostly unused (a cine memory) costs nothing until it fills. Null where a
// test's allocator stands in for the heap, or on failure.
void* zeroed(uint64_t bytes)
{
    if (bytes > SIZE_MAX || g_realloc.load())
        return nullptr;
    return std::calloc(1, bytes);
}

uintptr_t roundUp(uintptr_t value, uintptr_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace

void MemoryBlockHeap::setRealloc(ReallocFunction function)
{
    g_realloc.store(function);
}

MemoryBlock::MemoryBlock()
{
    Initialize();
}

MemoryBlock::MemoryBlock(const MemoryBlock& other)
{
    Initialize();
    copyFrom(other);
}

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : m_size(other.m_size), m_aligned(other.m_aligned), m_raw(other.m_raw)
{
    other.Initialize();
}

MemoryBlock::~MemoryBlock()
{
    Free();
}

MemoryBlock& MemoryBlock::operator=(const MemoryBlock& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept
{
    swap(other);
    return *this;
}

void MemoryBlock::copyFrom(const MemoryBlock& other)
{
    if (Alloc(other.m_size, 0))
        std::memcpy(m_aligned, other.m_aligned, m_size);
}

void* MemoryBlock::Alloc(unsigned size, int fill)
{
    if (size == 0) {
        Free();
        kvzLogger::kvzLogHelper(__FILE__, "MemoryBlock::Alloc", __LINE__, kvzLogger::LOG_DEBUG, 0)(
            L"Attempted to allocate a memory block with an invalid size of %d bytes.", size);
        return nullptr;
    }
    bool cleared = false;
    if (size != m_size) {
        const uint64_t rounded = roundUp(size, m_byteAlignment);
        void* raw = m_raw == nullptr && fill == 0 ? zeroed(rounded + m_byteAlignment) : nullptr;
        cleared = raw != nullptr;
        if (!raw)
            raw = reallocate(m_raw, rounded + m_byteAlignment);
        if (!raw) {
            Free();
            unsigned long load = 0;
            const uint64_t freeMegabytes = CpuUtils::GetFreeMemory(load);
            kvzLogger::kvzLogHelper(__FILE__, "MemoryBlock::Alloc", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Failed to allocate %d KB memory [%I64u MB free physical memory, %u%% in use]",
                static_cast<int>(rounded / 1024), freeMegabytes, static_cast<unsigned>(load));
            return nullptr;
        }
        m_raw = raw;
        m_size = size;
        m_aligned = reinterpret_cast<unsigned char*>(roundUp(reinterpret_cast<uintptr_t>(raw), m_byteAlignment));
    }
    if (!cleared)
        Clear(fill);
    return m_aligned;
}

bool MemoryBlock::Clear(int fill)
{
    if (m_size == 0 || !m_aligned)
        return false;
    std::memset(m_aligned, fill & 0xFF, m_size);
    return true;
}

void MemoryBlock::Free()
{
    std::free(m_raw);
    Initialize();
}

void MemoryBlock::Initialize()
{
    m_size = 0;
    m_aligned = nullptr;
    m_raw = nullptr;
}

void MemoryBlock::swap(MemoryBlock& other) noexcept
{
    std::swap(m_size, other.m_size);
    std::swap(m_aligned, other.m_aligned);
    std::swap(m_raw, other.m_raw);
}
