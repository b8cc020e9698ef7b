#include "nestavor_old/dataParser.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace
{
// Below this much room a receive first makes the buffer larger.
constexpr std::size_t kDataParserLeastRoom = 65536;
}

dataParser::dataParser(std::function<void(const std::string&)> reportError)
    : m_reportError(std::move(reportError))
{
    if (!resize(kInitialBuffer))
        stop();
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
        if (!m_header.valid())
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
        // The header alone sizes nothing: the buffer grows as the frame's
        // bytes arrive, and a frame no host sends is refused before that.
        const auto size = static_cast<std::size_t>(m_header.size);
        if (size > kMaxFrameSize)
        {
            if (m_reportError)
                m_reportError("parse(): a frame of " + std::to_string(size) + " bytes is larger than the " +
                              std::to_string(kMaxFrameSize) + " a frame may have; the data is refused");
            stop();
            return false;
        }
        m_needed = DataHeader::kSize + size;
        m_expectingHeader = false;
    }
    std::memmove(m_buffer.get(), m_buffer.get() + start, m_filled - start);
    m_filled -= start;
    if (m_expectingHeader)
        shrink();
    return true;
}

bool dataParser::grow(std::size_t wanted)
{
    if (wanted <= m_capacity)
        return true;
    const std::size_t message = m_expectingHeader ? DataHeader::kSize : m_needed;
    const std::size_t capacity = std::max(wanted, std::min(2 * m_capacity, std::max(message, wanted)));
    // A size the process cannot hold stops the stream like a bad header.
    if (resize(capacity))
        return true;
    stop();
    return false;
}

bool dataParser::resize(std::size_t capacity)
{
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[capacity]);
    if (!buffer)
        return false;
    if (m_filled > 0)
        std::memcpy(buffer.get(), m_buffer.get(), m_filled);
    m_buffer = std::move(buffer);
    m_capacity = capacity;
    return true;
}

void dataParser::shrink()
{
    // Should the smaller buffer not be had, the larger one serves on.
    if (m_capacity > kInitialBuffer && m_filled <= kInitialBuffer)
        resize(kInitialBuffer);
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
    shrink();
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
