#include "utility/CircularBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvz {

CircularBuffer::CircularBuffer(std::uint32_t capacity)
    : m_capacity(capacity), m_storage(std::make_unique<std::uint8_t[]>(capacity))
{
}

CircularBuffer::~CircularBuffer() = default;

unsigned CircularBuffer::numValidBytes() const
{
    if (m_capacity == 0)
        return 0;
    return static_cast<unsigned>((std::uint64_t{m_writeIndex} + m_capacity - m_readIndex) % m_capacity);
}

bool CircularBuffer::canTransfer(unsigned length) const
{
    return m_storage && m_capacity != 0 && length < m_capacity;
}

bool CircularBuffer::read(void* destination, unsigned length) const
{
    if (!canTransfer(length) || numValidBytes() < length)
        return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    const unsigned first = std::min<unsigned>(length, m_capacity - m_readIndex);
    std::memcpy(out, m_storage.get() + m_readIndex, first);
    std::memcpy(out + first, m_storage.get(), length - first);
    return true;
}

bool CircularBuffer::consume(unsigned length)
{
    if (!canTransfer(length) || numValidBytes() < length)
        return false;
    m_readIndex = static_cast<std::uint32_t>((std::uint64_t{m_readIndex} + length) % m_capacity);
    return true;
}

bool CircularBuffer::write(const void* source, unsigned length)
{
    if (!canTransfer(length))
        return false;
    const unsigned freeBytes = m_capacity - numValidBytes();
    const auto* in = static_cast<const std::uint8_t*>(source);
    const unsigned first = std::min<unsigned>(length, m_capacity - m_writeIndex);
    std::memcpy(m_storage.get() + m_writeIndex, in, first);
    std::memcpy(m_storage.get(), in + first, length - first);
    m_writeIndex = static_cast<std::uint32_t>((std::uint64_t{m_writeIndex} + length) % m_capacity);
    // Overflow keeps the newest capacity - 1 bytes.
    if (length >= freeBytes)
        m_readIndex = (m_writeIndex + 1) % m_capacity;
    return true;
}

bool CircularBuffer::consumeValid(CircularBuffer& other)
{
    const unsigned count = other.numValidBytes();
    if (count == 0)
        return true;
    std::vector<std::uint8_t> bytes(count);
    return other.read(bytes.data(), count) && write(bytes.data(), count) && other.consume(count);
}

} // namespace kvz
