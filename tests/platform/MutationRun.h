#pragma once

#include "platform/MutatedInputs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>

// The sanitizers' runtimes (AddressSanitizer, ThreadSanitizer) call these
// hooks on every heap block they hand out; a build without a sanitizer has no
// such symbol, and then nothing is measured.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

// The largest heap block (malloc, new, or a library's own allocator above
// them) requested on any thread while an object lives; one at a time.
class LargestAllocation {
public:
    LargestAllocation()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                      __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
        m_measured = installed;
        largest().store(0);
        armed().store(true);
    }
    ~LargestAllocation() { armed().store(false); }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    bool measured() const { return m_measured; }
    std::size_t bytes() const { return largest().load(); }

private:
    static std::atomic<bool>& armed()
    {
        static std::atomic<bool> value{false};
        return value;
    }
    static std::atomic<std::size_t>& largest()
    {
        static std::atomic<std::size_t> value{0};
        return value;
    }
    static void onMalloc(const volatile void*, std::size_t size)
    {
        if (!armed().load(std::memory_order_relaxed))
            return;
        std::size_t seen = largest().load(std::memory_order_relaxed);
        while (size > seen && !largest().compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
    }
    static void onFree(const volatile void*) {}

    bool m_measured = false;
};

// One round of readEachMutant; false when a mutant failed.
template <typename Bytes, typename Read>
bool readMutants(const Bytes& valid, unsigned count, unsigned seed, std::size_t heapBound, Read& read,
                 std::chrono::milliseconds timeBound)
{
    const std::vector<Bytes> mutants = mutatedInputs(valid, count, seed);
    for (size_t index = 0; index < mutants.size(); ++index) {
        SCOPED_TRACE("mutant " + std::to_string(index) + " of seed " + std::to_string(seed));
        const bool failedBefore = ::testing::Test::HasFailure();
        const auto start = std::chrono::steady_clock::now();
        std::size_t largest = 0;
        {
            LargestAllocation heap;
            read(mutants[index]);
            largest = heap.bytes();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LE(largest, heapBound);
        EXPECT_LT(took, timeBound);
        if (!failedBefore && ::testing::Test::HasFailure())
            return false;
    }
    return true;
}

// Extra rounds for a longer hunt by hand (KVZ_MUTATION_ROUNDS=50): each
// round draws as many mutants again from the next seed.
inline unsigned mutationRounds()
{
    const char* text = std::getenv("KVZ_MUTATION_ROUNDS");
    const long rounds = text ? std::strtol(text, nullptr, 10) : 1;
    return rounds > 1 ? static_cast<unsigned>(rounds) : 1u;
}

// Feeds `count` mutants of a valid input, drawn with `seed`, to `read` one at
// a time. Each must come back within `heapBound` bytes for its largest heap
// block and within `timeBound`; `read` checks that the mutant was read
// soundly or refused cleanly. The first mutant that fails stops the run and
// is named by its index and seed, so it can be drawn again and kept as a case.
template <typename Bytes, typename Read>
void readEachMutant(const Bytes& valid, unsigned count, unsigned seed, std::size_t heapBound, Read read,
                    std::chrono::milliseconds timeBound = std::chrono::milliseconds(1000))
{
    const unsigned rounds = mutationRounds();
    for (unsigned round = 0; round < rounds; ++round) {
        if (!readMutants(valid, count, seed + round * 1000003u, heapBound, read, timeBound))
            return;
    }
}
