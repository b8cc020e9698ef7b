#pragma once

#include "platform/LargestAllocation.h"
#include "platform/MutatedInputs.h"

#include "Eventually.h"
#include "ProcessorTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>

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
        const auto worked = kvztest::processProcessorTime();
        std::size_t largest = 0;
        {
            LargestAllocation heap;
            read(mutants[index]);
            largest = heap.bytes();
        }
        const auto work = kvztest::processProcessorTime() - worked;
        EXPECT_LE(largest, heapBound);
        // The reader's work, in processor time; a reader that hangs waiting
        // shows in the wall-clock time instead.
        EXPECT_LT(work, timeBound);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kvztest::kPatience);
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
// block and within `timeBound` of processor time; `read` checks that the mutant was read
// soundly or refused cleanly. The first mutant that fails stops the run and
// is named by its index and seed, so it can be drawn again and kept as a case.
// The default time bound catches a reader that runs away, with room for a
// sanitized build.
template <typename Bytes, typename Read>
void readEachMutant(const Bytes& valid, unsigned count, unsigned seed, std::size_t heapBound, Read read,
                    std::chrono::milliseconds timeBound = std::chrono::milliseconds(5000))
{
    const unsigned rounds = mutationRounds();
    for (unsigned round = 0; round < rounds; ++round) {
        if (!readMutants(valid, count, seed + round * 1000003u, heapBound, read, timeBound))
            return;
    }
}
