#include "nestavor_old/dataParser.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace
{
// Below this much room a receive first makes the buffer larger.
constexpr std::size_t kDataParserLeastRoom = 65536;
}

dataParser::dataParser(std::function<void(const std::string&)> reportError)
    : m_reportError(std::move(reportError))
{
    grow(kInitialBuffer);
}

bool dataParser::parse(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0)
        return true;
    if (m_stopped)
        return false;
    if (m_capacity - m_filled < count && !grow(m_filled + count))
        return false;
    std::memcpy(m_buffer.get() + m_filled, bytes, count);
    m_filled += count;
    return consume();
}

std::uint8_t* dataParser::receiveArea(std::size_t& room)
{
    // A stopped parser still takes the bytes off the connection, to drop them.
    if (m_stopped)
        m_filled = 0;
    else if (m_capacity - m_filled < kDataParserLeastRoom)
        grow(m_filled + kReceiveSize);
    room = std::min(kReceiveSize, m_capacity - m_filled);
    return m_buffer ? m_buffer.get() + m_filled : nullptr;
}

bool dataParser::received(std::size_t count)
{
    if (count == 0)
        return true;
    if (m_stopped)
        return false;
    m_filled += count;
    return consume();
}

bool dataParser::consume()
{
    std::size_t start = 0;
    while (m_filled - start >= m_needed)
    {
        const std::uint8_t* at = m_buffer.get() + start;
        if (!m_expectingHeader)
        {
            deliver(at + DataHeader::kSize, m_header);
            ++m_messages;
            start += m_needed;
            m_needed = DataHeader::kSize;
            m_expectingHeader = true;
            continue;
        }
        m_header = DataHeader::decode(at);
        // The host counts a message's bytes in 32 bits; a longer one was
        // never sent whole.
        const auto length = static_cast<std::int64_t>(DataHeader::kSize) + m_header.size;
        if (!m_header.valid() || length > std::numeric_limits<std::int32_t>::max())
        {
            stop();
            return false;
        }
        if (deliverShared(m_header))
        {
            ++m_messages;
            start += DataHeader::kSize;
            continue;
        }
        m_needed = static_cast<std::size_t>(length);
        m_expectingHeader = false;
    }
    std::memmove(m_buffer.get(), m_buffer.get() + start, m_filled - start);
    m_filled -= start;
    if (m_capacity < m_needed && !grow(m_needed))
        return false;
    return true;
}

bool dataParser::grow(std::size_t capacity)
{
    if (capacity <= m_capacity)
        return true;
    // A size the process cannot hold stops the stream like a bad header.
    std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[capacity]);
    if (!larger)
    {
        stop();
        return false;
    }
    if (m_filled > 0)
        std::memcpy(larger.get(), m_buffer.get(), m_filled);
    m_buffer = std::move(larger);
    m_capacity = capacity;
    return true;
}

void dataParser::stop()
{
    m_stopped = true;
    m_filled = 0;
    m_needed = 0;
}

void dataParser::clearBuffer()
{
    m_filled = 0;
    if (m_stopped)
        return;
    m_needed = DataHeader::kSize;
    m_expectingHeader = true;
}

void dataParser::deliver(const std::uint8_t* frame, const DataHeader& header) const
{
    if (const DataCallback callback = m_callback)
        callback(frame, header.type, header.size, header.fromCine(), header.frame);
}

bool dataParser::deliverShared(const DataHeader& header)
{
    std::unique_lock lock(m_mutex);
    if (!m_shared)
        return false;
    const auto size = static_cast<std::size_t>(header.size);
    if (size > m_view.size())
    {
        // Never read past the view: the frame is dropped, the stream goes on.
        lock.unlock();
        if (m_reportError)
            m_reportError("parse(): frame larger than the shared memory");
        return true;
    }
    m_copy.resize(size);
    std::memcpy(m_copy.data(), m_view.data(), size);
    lock.unlock();
    deliver(m_copy.data(), header);
    return true;
}

bool dataParser::setShared(bool on)
{
    std::lock_guard lock(m_mutex);
    if (!on)
    {
        m_view.close();
        m_shared = false;
        return true;
    }
    platform::SharedMemoryView view;
    if (!view.open(m_sharedName))
        return false;
    m_view = std::move(view);
    m_shared = true;
    return true;
}

bool dataParser::shared() const
{
    std::lock_guard lock(m_mutex);
    return m_shared;
}

void dataParser::setSharedMemoryName(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_sharedName = name;
}
