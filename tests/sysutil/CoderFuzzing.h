#pragma once

#include "platform/MutatedInputs.h"

#include <cstdlib>
#include <memory>
#include <vector>

// Mutated forms of a valid coded stream. A decoder fed each of them (in a
// heap block of exactly its length) must either refuse it or produce no more
// than the stream's own count.
inline std::vector<std::vector<unsigned char>> mutatedStreams(const std::vector<unsigned char>& stream, unsigned count,
                                                              unsigned seed)
{
    return mutatedInputs(stream, count, seed);
}

// Owns a coder's malloc'd output.
struct MallocFree {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocOutput = std::unique_ptr<unsigned char, MallocFree>;
