#include "adaptfilt/ASRWorkPool.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::size_t kAlignment = 16;

[[noreturn]] void allocationFailed()
{
    throw std::runtime_error("ASR Filter buffer allocation failed");
}

}  // namespace

ASRWorkPool::ASRWorkPool(std::size_t capacity) : m_capacity(capacity)
{
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < kBuffers; ++i) {
        const std::size_t element = i < kShortBuffers ? sizeof(int16_t) : sizeof(float);
        if (capacity > (kMax - kAlignment) / element)
            allocationFailed();
        const std::size_t bytes = capacity * element + kAlignment;
        // calloc: zero-filled without touching pages that a small image never
        // reaches. Earlier buffers are released by their owners when a later
        // one fails.
        m_raw[i].reset(static_cast<std::byte*>(std::calloc(bytes, 1)));
        if (!m_raw[i])
            allocationFailed();
        const auto address = reinterpret_cast<std::uintptr_t>(m_raw[i].get());
        m_aligned[i] = m_raw[i].get() + ((kAlignment - address % kAlignment) % kAlignment);
    }
}
