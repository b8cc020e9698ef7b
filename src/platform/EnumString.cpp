/*
 * Backs the task allocator with malloc and free; a zero size still asks for one byte.
 */
#include "platform/EnumString.h"

#include <cstdlib>

void* CoTaskMemAlloc(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}
