#include "sysutil/CCircularBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

CCircularBuffer::CCircularBuffer(unsigned capacity)
    : m_capacity(capacity), m_storage(capacity ? std::make_unique<unsigned char[]>(capacity) : nullptr)
{
}

CCircularBuffer::~CCircularBuffer() = default;

unsigned CCircularBuffer::GetNumValidBytes() const
{
    if (m_capacity == 0)
        return 0;
    return (m_writeOffset + m_capacity - m_readOffset) % m_capacity;
}

bool CCircularBuffer::Write(const unsigned char* data, unsigned n)
{
    if (!m_storage || m_capacity == 0 || n >= m_capacity)
        return false;
    if (n == 0)
        return true;
    const unsigned held = GetNumValidBytes();
    const unsigned first = std::min(n, m_capacity - m_writeOffset);
    std::memcpy(m_storage.get() + m_writeOffset, data, first);
    std::memcpy(m_storage.get(), data + first, n - first);
    m_writeOffset = (m_writeOffset + n) % m_capacity;
    if (n >= m_capacity - held)
        m_readOffset = (m_writeOffset + 1) % m_capacity;
    return true;
}

bool CCircularBuffer::Read(unsigned char* out, unsigned n) const
{
    if (!m_storage || m_capacity == 0 || n >= m_capacity || GetNumValidBytes() < n)
        return false;
    if (n == 0)
        return true;
    const unsigned first = std::min(n, m_capacity - m_readOffset);
    std::memcpy(out, m_storage.get() + m_readOffset, first);
    std::memcpy(out + first, m_storage.get(), n - first);
    return true;
}

bool CCircularBuffer::Consume(unsigned n)
{
    if (m_capacity == 0 || n >= m_capacity || GetNumValidBytes() < n)
        return false;
    m_readOffset = (m_readOffset + n) % m_capacity;
    return true;
}

bool CCircularBuffer::ConsumeValid(CCircularBuffer& other)
{
    const unsigned n = other.GetNumValidBytes();
    if (n == 0)
        return true;
    std::vector<unsigned char> bytes(n);
    return other.Read(bytes.data(), n) && Write(bytes.data(), n) && other.Consume(n);
}
