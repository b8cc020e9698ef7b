#include "vectormath/CVectormath.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// The start of the heap block lives in one pointer-sized word just before the
// aligned address. On the 32-bit original that word was 4 bytes; here it is
// sizeof(void*) (8 on x86-64), so a pointer never gets cut to 32 bits.
constexpr std::size_t kStartWord = sizeof(void*);
} // namespace

void* CVectormath::aligned_malloc(unsigned int size, unsigned int alignment)
{
    if (alignment == 0)
        return nullptr; // no multiple of 0 exists; a remainder by 0 would trap
    const std::uint64_t total = std::uint64_t(size) + alignment + kStartWord;
    // Sizes are unsigned int in this interface; a request whose bookkeeping
    // overflows that range cannot be honoured whole, so it fails cleanly
    // instead of handing out a block that is too small.
    if (total > std::numeric_limits<unsigned int>::max())
        return nullptr;
    void* heapBlock = std::malloc(static_cast<std::size_t>(total));
    if (!heapBlock)
        return nullptr;
    const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(heapBlock) + kStartWord;
    // A remainder, not a mask: alignments that are not powers of two work too.
    // When p is already a multiple, a whole alignment is added.
    const std::uintptr_t result = p + alignment - (p % alignment);
    std::memcpy(reinterpret_cast<void*>(result - kStartWord), &heapBlock, kStartWord);
    return reinterpret_cast<void*>(result);
}

void CVectormath::aligned_free(void* block)
{
    if (!block)
        return;
    void* heapBlock = nullptr;
    std::memcpy(&heapBlock, static_cast<unsigned char*>(block) - kStartWord, kStartWord);
    std::free(heapBlock);
}
