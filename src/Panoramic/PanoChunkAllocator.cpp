#include "Panoramic/PanoChunkAllocator.h"

#include <cstdlib>

void* CPanoChunkAllocator::Allocate(std::size_t bytes)
{
    return std::malloc(bytes);
}

void CPanoChunkAllocator::Release(void* chunk)
{
    std::free(chunk);
}

CPanoChunkAllocator& CPanoChunkAllocator::Default()
{
    static CPanoChunkAllocator heap;
    return heap;
}
