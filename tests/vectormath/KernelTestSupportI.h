#pragma once
// Buffers and inputs for the line-kernel tests: exactly sized, 16-byte aligned
// heap buffers (so AddressSanitizer sees any access past their end), seeded
// random data and the lengths that exercise whole SIMD groups and leftovers.

#include <cstddef>
#include <cstring>
#include <new>
#include <random>
#include <vector>

namespace kernelsI
{
template <typename T>
struct Aligned16Allocator
{
    using value_type = T;
    Aligned16Allocator() = default;
    template <typename U>
    Aligned16Allocator(const Aligned16Allocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{16}));
    }
    void deallocate(T* p, std::size_t) noexcept
    {
        ::operator delete(p, std::align_val_t{16});
    }
    template <typename U>
    bool operator==(const Aligned16Allocator<U>&) const noexcept
    {
        return true;
    }
};

template <typename T>
using Buffer = std::vector<T, Aligned16Allocator<T>>;

// Lengths around a SIMD group of `group` elements: 0, 1, group-1, group,
// group+1, two groups and a bit, and a long run.
inline std::vector<int> lengthsAround(int group)
{
    return {0, 1, group - 1, group, group + 1, 2 * group + 3, 37 * group + group / 2 + 1};
}

class Random
{
public:
    explicit Random(unsigned seed = 20261216u) : engine_(seed) {}

    Buffer<short> shorts(std::size_t n, int lo = -32768, int hi = 32767)
    {
        std::uniform_int_distribution<int> d(lo, hi);
        Buffer<short> v(n);
        for (auto& x : v)
            x = static_cast<short>(d(engine_));
        return v;
    }

    Buffer<unsigned char> bytes(std::size_t n)
    {
        std::uniform_int_distribution<int> d(0, 255);
        Buffer<unsigned char> v(n);
        for (auto& x : v)
            x = static_cast<unsigned char>(d(engine_));
        return v;
    }

    Buffer<float> floats(std::size_t n, float lo, float hi)
    {
        std::uniform_real_distribution<float> d(lo, hi);
        Buffer<float> v(n);
        for (auto& x : v)
            x = d(engine_);
        return v;
    }

    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }

private:
    std::mt19937 engine_;
};

// Bit-for-bit equality of two float buffers (so -0.0 and 0.0, or NaNs, are
// told apart exactly).
template <typename A, typename B>
bool sameBits(const A& a, const B& b)
{
    if (a.size() != b.size())
        return false;
    return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}
} // namespace kernelsI
