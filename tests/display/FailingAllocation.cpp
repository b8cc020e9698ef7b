#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t t_failSize = 0;

} // namespace

void failNextAllocationOf(std::size_t bytes)
{
    t_failSize = bytes;
}

// The replacement pair of this program: plain malloc and free, so that the
// sanitizers still see every block.
void* operator new(std::size_t size)
{
    if (t_failSize != 0 && size == t_failSize) {
        t_failSize = 0;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
