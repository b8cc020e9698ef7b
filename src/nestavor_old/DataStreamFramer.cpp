#include "nestavor_old/DataStreamFramer.h"

bool DataStreamFramer::feed(const std::uint8_t* bytes, std::size_t count, const Deliver& deliver)
{
    if (m_failed)
        return false;
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
    std::size_t start = 0;
    while (m_buffer.size() - start >= DataHeader::kSize)
    {
        const DataHeader header = DataHeader::decode(m_buffer.data() + start);
        const std::size_t body = m_sharedMemory ? 0 : static_cast<std::size_t>(header.valid() ? header.size : 0);
        if (!header.valid() || body > kBufferSize - DataHeader::kSize)
        {
            m_failed = true;
            m_buffer.clear();
            return false;
        }
        if (m_buffer.size() - start < DataHeader::kSize + body)
            break;
        deliver(header, m_buffer.data() + start + DataHeader::kSize);
        start += DataHeader::kSize + body;
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

void DataStreamFramer::reset()
{
    m_buffer.clear();
    m_failed = false;
}
