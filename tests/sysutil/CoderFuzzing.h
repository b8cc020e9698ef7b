#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

// Mutated forms of a valid coded stream: flipped bits, overwritten bytes,
// truncations and extensions. A decoder fed each of them (in a heap block of
// exactly its length, so AddressSanitizer sees any read past it) must either
// refuse it or produce no more than the stream's own count.
inline std::vector<std::vector<unsigned char>> mutatedStreams(const std::vector<unsigned char>& stream, unsigned count,
                                                              unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::vector<unsigned char>> mutants;
    for (unsigned m = 0; m < count; ++m) {
        std::vector<unsigned char> mutant = stream;
        switch (random() % 4) {
        case 0:
            mutant[random() % mutant.size()] ^= static_cast<unsigned char>(1u << (random() % 8));
            break;
        case 1:
            for (int n = 0; n < 3; ++n)
                mutant[random() % mutant.size()] = static_cast<unsigned char>(random());
            break;
        case 2:
            mutant.resize(random() % mutant.size());
            break;
        default:
            mutant.resize(mutant.size() + 1 + random() % 8, static_cast<unsigned char>(random()));
            break;
        }
        mutants.push_back(std::move(mutant));
    }
    return mutants;
}

// A malloc'd copy of exactly the bytes, freed with the object.
class ExactCopy {
public:
    explicit ExactCopy(const std::vector<unsigned char>& bytes)
        : m_data(static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()))), m_size(bytes.size())
    {
        std::copy(bytes.begin(), bytes.end(), m_data);
    }
    ~ExactCopy() { std::free(m_data); }
    ExactCopy(const ExactCopy&) = delete;
    ExactCopy& operator=(const ExactCopy&) = delete;

    unsigned char* data() const { return m_data; }
    int size() const { return static_cast<int>(m_size); }

private:
    unsigned char* m_data;
    size_t m_size;
};

// Owns a coder's malloc'd output.
struct MallocFree {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocOutput = std::unique_ptr<unsigned char, MallocFree>;
