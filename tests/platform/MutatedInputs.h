#pragma once

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// Damaged forms of a valid input, drawn from a seeded generator so a failure
// can be replayed: flipped bits, overwritten bytes, truncations, extensions,
// and (for texts) duplicated or dropped runs. A parser fed each of them must
// refuse it cleanly or read it, never crash or run away.
template <typename Bytes>
std::vector<Bytes> mutatedInputs(const Bytes& input, unsigned count, unsigned seed)
{
    using Unit = typename Bytes::value_type;
    std::mt19937 random(seed);
    std::vector<Bytes> mutants;
    mutants.reserve(count);
    for (unsigned m = 0; m < count; ++m) {
        Bytes mutant = input;
        if (mutant.empty()) {
            mutant.push_back(static_cast<Unit>(random()));
            mutants.push_back(std::move(mutant));
            continue;
        }
        const size_t at = random() % mutant.size();
        switch (random() % 6) {
        case 0:
            mutant[at] = static_cast<Unit>(mutant[at] ^ static_cast<Unit>(1u << (random() % 8)));
            break;
        case 1:
            for (int n = 0; n < 3; ++n)
                mutant[random() % mutant.size()] = static_cast<Unit>(random());
            break;
        case 2:
            mutant.resize(at);
            break;
        case 3:
            mutant.resize(mutant.size() + 1 + random() % 8, static_cast<Unit>(random()));
            break;
        case 4: { // repeat a run in place
            const size_t length = std::min<size_t>(1 + random() % 32, mutant.size() - at);
            const Bytes run(mutant.begin() + at, mutant.begin() + at + length);
            mutant.insert(mutant.begin() + at, run.begin(), run.end());
            break;
        }
        default: { // drop a run
            const size_t length = std::min<size_t>(1 + random() % 32, mutant.size() - at);
            mutant.erase(mutant.begin() + at, mutant.begin() + at + length);
            break;
        }
        }
        mutants.push_back(std::move(mutant));
    }
    return mutants;
}

// A malloc'd copy of exactly the bytes, freed with the object, so
// AddressSanitizer sees any read past the end.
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
