#pragma once

#include <cstdint>
#include <memory>

namespace kvz {

// A byte ring buffer that holds at most capacity - 1 bytes; a write that does
// not fit overwrites the oldest bytes.
class CircularBuffer
{
public:
    explicit CircularBuffer(std::uint32_t capacity = 2048);
    ~CircularBuffer();
    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    unsigned numValidBytes() const;
    // Copies the oldest length bytes without removing them.
    bool read(void* destination, unsigned length) const;
    bool consume(unsigned length);
    bool write(const void* source, unsigned length);
    // Moves every valid byte of other into this buffer.
    bool consumeValid(CircularBuffer& other);

private:
    bool canTransfer(unsigned length) const;

    std::uint32_t m_capacity;
    std::uint32_t m_writeIndex = 0;
    std::uint32_t m_readIndex = 0;
    std::unique_ptr<std::uint8_t[]> m_storage;
};

} // namespace kvz
