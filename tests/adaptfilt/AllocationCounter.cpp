/*
 * Replaces the global operator new and delete for the whole program, passing them on to malloc and
 * free. The counter's constructor zeroes a shared count and then turns counting on, and its
 * destructor turns it off; direct malloc calls are not counted.
 */
#include "adaptfilt/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* allocate(std::size_t n) noexcept
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would turn into bad_alloc, so a request for 0
    // bytes takes 1.
    return std::malloc(n ? n : 1);
}

}  // namespace

namespace asrtest {

AllocationCounter::AllocationCounter()
{
    g_allocations = 0;
    g_counting = true;
}

AllocationCounter::~AllocationCounter() { g_counting = false; }

long AllocationCounter::count() const { return g_allocations.load(); }

}  // namespace asrtest

void* operator new(std::size_t n)
{
    if (void* p = allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
