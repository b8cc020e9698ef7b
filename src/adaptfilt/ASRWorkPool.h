#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The filter's image-sized work buffers: 14 of 16-bit samples and 7 of floats,
// each of `capacity` elements, zero-filled and aligned to 16 bytes.
class ASRWorkPool {
public:
    static constexpr std::size_t kShortBuffers = 14;
    static constexpr std::size_t kFloatBuffers = 7;

    // Throws std::runtime_error "ASR Filter buffer allocation failed".
    explicit ASRWorkPool(std::size_t capacity);

    std::size_t capacity() const { return m_capacity; }
    int16_t* shorts(std::size_t i) const { return static_cast<int16_t*>(m_aligned[i]); }
    float* floats(std::size_t i) const {
        return static_cast<float*>(m_aligned[kShortBuffers + i]);
    }

private:
    static constexpr std::size_t kBuffers = kShortBuffers + kFloatBuffers;
    std::size_t m_capacity;
    struct Free {
        void operator()(std::byte* p) const { std::free(p); }
    };
    std::array<std::unique_ptr<std::byte, Free>, kBuffers> m_raw;
    std::array<void*, kBuffers> m_aligned{};
};
