#pragma once

#include <cstdint>
#include <memory>

// A fixed-capacity ring of bytes that keeps the newest capacity - 1 bytes
// when more arrive than it can hold. Used by one thread at a time.
class CCircularBuffer {
public:
    explicit CCircularBuffer(unsigned capacity = 2048);
    virtual ~CCircularBuffer();
    CCircularBuffer(const CCircularBuffer&) = delete;
    CCircularBuffer& operator=(const CCircularBuffer&) = delete;

    unsigned GetNumValidBytes() const;
    // Appends n bytes, dropping the oldest when they do not fit; false only
    // when n is not below the capacity.
    bool Write(const unsigned char* data, unsigned n);
    // Copies the n oldest bytes without removing them.
    bool Read(unsigned char* out, unsigned n) const;
    bool Consume(unsigned n);
    // Moves every byte held by other into this buffer.
    bool ConsumeValid(CCircularBuffer& other);

private:
    uint32_t m_capacity;
    uint32_t m_writeOffset = 0;
    uint32_t m_readOffset = 0;
    std::unique_ptr<unsigned char[]> m_storage;
};
