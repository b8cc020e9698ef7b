#include "nestavor_old/streamClient.h"

#include "nestavor_old/WireCodec.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

bool streamClient::readComm(int fd, bool& closed)
{
    if (!isConnected(CONNECTION_COMM))
    {
        report("readComm(): there is no connection", true, 0);
        return false;
    }
    const ssize_t n = m_payloadPhase
        ? ::recv(fd, m_payload.data() + m_payloadBytes, static_cast<std::size_t>(m_reply.param2) - m_payloadBytes, 0)
        : ::recv(fd, m_header.data() + m_headerBytes, m_header.size() - m_headerBytes, 0);
    if (n < 0)
    {
        if (errno == EINTR)
            return true;
        closed = errno != EAGAIN && errno != EWOULDBLOCK;
        report("readComm(): recv() ret SOCKET_ERROR", true, 0);
        return false;
    }
    if (n == 0)
    {
        // A reply cut off here is dropped whole: nothing of it is stored.
        closed = true;
        report("readComm(): recv() ret 0 (connection lost)", true, 0);
        return false;
    }
    if (m_payloadPhase)
    {
        m_payloadBytes += static_cast<std::size_t>(n);
        if (m_payloadBytes == static_cast<std::size_t>(m_reply.param2))
        {
            m_payloadPhase = false;
            interpretPayload();
        }
        return true;
    }
    // TCP keeps no message boundaries: a header may come in several reads.
    m_headerBytes += static_cast<std::size_t>(n);
    if (m_headerBytes < m_header.size())
        return true;
    m_headerBytes = 0;
    m_reply = CommMessage::decode(m_header.data());
    if (m_reply.marker != 1)
    {
        report("readComm(): Error with header", true, 0);
        return false;
    }
    if (m_reply.id < 0 || m_reply.id >= kIdCount)
    {
        // No slot for the id: the stream can no longer be framed.
        closed = true;
        report("readComm(): Error with header", true, 0);
        return false;
    }
    if (!interpretHeader())
    {
        closed = true;
        report("readComm(): Error with header", true, 0);
        return false;
    }
    return true;
}

namespace
{
bool isStreamIntegerReply(int id)
{
    switch (id)
    {
    case 4: case 18: case 19: case 21: case 22: case 25: case 27: case 29: case 33: return true;
    default: return false;
    }
}

bool isStreamStatusReply(int id)
{
    return (id >= 7 && id <= 11) || (id >= 14 && id <= 16) || id == 24 || id == 26 || id == 28 || id == 30 || id == 31;
}

template <std::size_t N>
void readStreamInts(const std::uint8_t* at, std::int32_t (&out)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        out[i] = nestavorwire::getInt32(at + 4 * i);
}
}

bool streamClient::interpretHeader()
{
    const CommMessage& r = m_reply;
    const int id = r.id;
    const auto* text = reinterpret_cast<const std::uint8_t*>(r.text);
    std::unique_lock lock(m_mutex);
    m_success[id] = r.param1 != 0;
    if (id == 3 || id == 35)
    {
        const ParamCallback callback = m_paramCallback;
        m_intResults[id] = r.param2;
        lock.unlock();
        if (callback)
        {
            char paramId[81] = {};
            std::memcpy(paramId, r.text, 80);
            callback(paramId, r.param3, r.param4);
        }
        complete(id);
        return true;
    }
    if (isStreamIntegerReply(id))
    {
        m_intResults[id] = r.param2;
    }
    else if (id == 5 || id == 6)
    {
        m_textResult.clear();
        const void* end = std::memchr(r.text, '\n', 80);
        const void* zero = std::memchr(r.text, 0, 80);
        if (!end || (zero && zero < end))
            end = zero;
        m_success[id] = end != nullptr;
        if (end)
            m_textResult.assign(r.text, static_cast<const char*>(end));
    }
    else if (id == 13)
    {
        switch (r.param2)
        {
        case 0: m_intValue = r.textInt(0); break;
        case 2: m_textValue.assign(r.text, strnlen(r.text, 79)); break;
        case 3: readStreamInts(text, m_tgc.v); break;
        case 4: m_rect = {r.textInt(0), r.textInt(1), r.textInt(2), r.textInt(3)}; break;
        case 5: m_curve = {r.textInt(0), r.textInt(1), r.textInt(2), r.textInt(3)}; break;
        case 9: m_point = {r.textInt(0), r.textInt(1)}; break;
        default: break;
        }
        m_success[id] = true;
    }
    else if (id == 20)
    {
        m_success[id] = r.param2 == 52;
        if (m_success[id])
        {
            m_desc.type = r.textInt(0);
            m_desc.width = r.textInt(1);
            m_desc.height = r.textInt(2);
            m_desc.bitsPerSample = r.textInt(3);
            readStreamInts(text + 16, m_desc.further);
        }
    }
    else if (!isStreamStatusReply(id) && r.param1 != 0 && r.param2 != 0)
    {
        if (r.param2 < 0 || static_cast<std::size_t>(r.param2) > kPayloadBufferSize)
            return false;
        m_payloadPhase = true;
        m_payloadBytes = 0;
        return true;
    }
    lock.unlock();
    complete(id);
    return true;
}

void streamClient::interpretPayload()
{
    const int id = m_reply.id;
    const std::size_t size = static_cast<std::size_t>(m_reply.param2);
    std::unique_lock lock(m_mutex);
    if (id == 1 || id == 2 || id == 34)
    {
        storeLines(size);
        m_success[id] = true;
    }
    else if (id == 12)
    {
        // A description shorter than its record is refused rather than
        // completed with stale bytes.
        m_success[id] = m_reply.param3 != 0 && size >= sizeof(uParam);
        if (m_success[id])
        {
            const std::uint8_t* b = m_payload.data();
            std::memcpy(m_param.id, b, 80);
            std::memcpy(m_param.name, b + 80, 80);
            m_param.type = nestavorwire::getInt32(b + 160);
            m_param.unit = nestavorwire::getInt32(b + 164);
            m_param.source = nestavorwire::getInt32(b + 168);
        }
    }
    else if (id == 23)
    {
        m_success[id] = m_cineBuffer && m_cineCapacity >= size;
        if (m_success[id])
            std::memcpy(m_cineBuffer, m_payload.data(), size);
    }
    else
    {
        return;
    }
    lock.unlock();
    complete(id);
}

void streamClient::storeLines(std::size_t size)
{
    m_lines.clear();
    const char* p = reinterpret_cast<const char*>(m_payload.data());
    const char* end = p + size;
    if (const void* zero = std::memchr(p, 0, size))
        end = static_cast<const char*>(zero);
    // Text after the last line feed is no line.
    for (const char* lf; (lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
         p = lf + 1)
        m_lines.emplace_back(p, lf);
}

void streamClient::complete(int id)
{
    std::lock_guard lock(m_mutex);
    if (m_waiting[id])
    {
        m_signalled[id] = true;
        m_wake.notify_all();
    }
}

void streamClient::failPending()
{
    std::lock_guard lock(m_mutex);
    m_commLost = true;
    m_wake.notify_all();
}

#define NESTAVOR_RESULT_GETTER(type, name, member) \
    type streamClient::name() const                \
    {                                              \
        std::lock_guard lock(m_mutex);             \
        return member;                             \
    }
NESTAVOR_RESULT_GETTER(std::string, textResult, m_textResult)
NESTAVOR_RESULT_GETTER(std::vector<std::string>, lines, m_lines)
NESTAVOR_RESULT_GETTER(uParam, param, m_param)
NESTAVOR_RESULT_GETTER(uDataDesc, dataDescriptor, m_desc)
NESTAVOR_RESULT_GETTER(std::int32_t, intValue, m_intValue)
NESTAVOR_RESULT_GETTER(std::string, textValue, m_textValue)
NESTAVOR_RESULT_GETTER(uTGC, tgcValue, m_tgc)
NESTAVOR_RESULT_GETTER(uRect, rectValue, m_rect)
NESTAVOR_RESULT_GETTER(uCurve, curveValue, m_curve)
NESTAVOR_RESULT_GETTER(uPoint, pointValue, m_point)
#undef NESTAVOR_RESULT_GETTER

std::int32_t streamClient::intResult(int id) const
{
    std::lock_guard lock(m_mutex);
    return id >= 0 && id < kIdCount ? m_intResults[static_cast<std::size_t>(id)] : -1;
}

void streamClient::clearLines()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

void streamClient::clearParam()
{
    std::lock_guard lock(m_mutex);
    m_param = uParam{};
}
