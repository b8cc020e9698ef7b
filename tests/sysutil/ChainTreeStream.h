#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A stream whose tree is one chain of depth triples: triple t has the leaf t
// (mod 256) on its left and triple t - 1 on its right (triple 0 the leaf 255),
// the last triple the root. The data are the given chain positions; a
// position's code is a 1 for every triple above it, then a 0.
inline std::vector<unsigned char> chainStream(unsigned depth, const std::vector<unsigned>& positions)
{
    std::vector<unsigned char> stream;
    const auto put16 = [&](unsigned value) {
        stream.push_back(static_cast<unsigned char>(value));
        stream.push_back(static_cast<unsigned char>(value >> 8));
    };
    put16(static_cast<unsigned>(positions.size()));
    put16(0);
    put16(3 * depth);
    for (unsigned t = 0; t < depth; ++t) {
        put16(1000 + t);
        put16(t % 256);
        put16(t == 0 ? 255 : 1000 + t - 1);
    }
    std::vector<bool> bits;
    for (const unsigned position : positions) {
        bits.insert(bits.end(), depth - 1 - position, true);
        bits.push_back(false);
    }
    for (std::size_t word = 0; word * 32 < bits.size(); ++word) {
        uint32_t value = 0;
        for (std::size_t b = 0; b < 32; ++b)
            value |= (word * 32 + b < bits.size() && bits[word * 32 + b] ? 1u : 0u) << (31 - b);
        for (int byte = 0; byte < 4; ++byte)
            stream.push_back(static_cast<unsigned char>(value >> (8 * byte)));
    }
    return stream;
}

