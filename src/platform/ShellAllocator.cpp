#include "platform/ShellAllocator.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// The size is kept in front of the block; the header's size keeps the block
// as aligned as malloc's own.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

unsigned char* headerOf(const void* block)
{
    return static_cast<unsigned char*>(const_cast<void*>(block)) - kBlockHeader;
}

} // namespace

void* ShellAllocator::Alloc(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::size_t>::max() - kBlockHeader)
        return nullptr;
    auto* header = static_cast<unsigned char*>(std::malloc(bytes + kBlockHeader));
    if (!header)
        return nullptr;
    std::memcpy(header, &bytes, sizeof bytes);
    return header + kBlockHeader;
}

void ShellAllocator::Free(void* block)
{
    if (block)
        std::free(headerOf(block));
}

std::size_t ShellAllocator::GetSize(const void* block)
{
    if (!block)
        return 0;
    std::size_t bytes = 0;
    std::memcpy(&bytes, headerOf(block), sizeof bytes);
    return bytes;
}

} // namespace platform
