#include "nestavor_old/streamClient.h"

#include "nestavor_old/SocketErrorCode.h"
#include "nestavor_old/WireCodec.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{
constexpr std::uint32_t kNoAddress = 0xffffffffu;

// Sends every byte; a socket that takes part of it is waited on until it is
// writable again, at most `timeoutMs` per wait.
bool sendWhole(int fd, const std::uint8_t* bytes, std::size_t count, int timeoutMs)
{
    while (count > 0)
    {
        const ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (n > 0)
        {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

void drainWake(int fd)
{
    std::uint64_t value = 0;
    while (::read(fd, &value, sizeof value) > 0)
    {
    }
}
}

streamClient::streamClient() : m_payload(kPayloadBufferSize), m_dataReceive(kDataReceiveSize)
{
    for (auto& c : m_conn)
        c.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

streamClient::~streamClient()
{
    for (int i = 0; i < 2; ++i)
    {
        stopMonitor(i);
        ::close(m_conn[i].wakeFd);
    }
}

void streamClient::report(const std::string& text, bool isError, int code)
{
    std::unique_lock lock(m_mutex);
    if (!isError)
    {
        if (m_messaging)
            std::fprintf(stdout, "%s\n", text.c_str());
        return;
    }
    m_lastError = code != 0 ? text + " (" + std::to_string(code) + ")" : text;
    if (m_messaging)
        std::fprintf(stderr, "%s\n", m_lastError.c_str());
}

void streamClient::setMessaging(bool on)
{
    std::lock_guard lock(m_mutex);
    m_messaging = on;
}

std::string streamClient::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

void streamClient::setCallback(DataCallback callback)
{
    std::lock_guard lock(m_mutex);
    m_dataCallback = callback;
}

void streamClient::setParamCallback(ParamCallback callback)
{
    std::lock_guard lock(m_mutex);
    m_paramCallback = callback;
}

std::uint32_t streamClient::lookupAddress(const std::string& host)
{
    in_addr dotted{};
    if (::inet_pton(AF_INET, host.c_str(), &dotted) == 1)
        return dotted.s_addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return kNoAddress;
    const std::uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

bool streamClient::connect(const std::string& host, int connection)
{
    if (isConnected(connection))
    {
        report("connect(): there is already a connection", true, 0);
        return false;
    }
    const std::uint32_t address = lookupAddress(host);
    if (address == kNoAddress)
    {
        report("connect(): lookupAddress() ret INADDR_NONE", true, 0);
        return false;
    }
    // An earlier attempt that was refused or given up on ends here, so one
    // monitor at most serves the connection.
    stopMonitor(connection);
    if (!establishConnection(address, connection))
        return false;
    std::unique_lock lock(m_mutex);
    Connection& c = m_conn[connection];
    c.attemptDone = c.connected;
    if (connection == CONNECTION_COMM)
    {
        m_commLost = false;
        m_headerBytes = 0;
        m_payloadPhase = false;
    }
    else
    {
        m_framer.reset();
    }
    c.monitor = std::thread(&streamClient::monitorConnection, this, connection);
    m_wake.wait_for(lock, std::chrono::milliseconds(m_timeout), [&] { return c.attemptDone; });
    return c.connected;
}

bool streamClient::establishConnection(std::uint32_t address, int connection)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(static_cast<std::uint16_t>(m_portBase + connection));
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (rc != 0 && errno != EINPROGRESS)
    {
        ::close(fd);
        report("establishConnection(): connect() ret SOCKET_ERROR", true, 0);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_conn[connection].socket = fd;
    m_conn[connection].connected = rc == 0;
    return true;
}

bool streamClient::isConnected(int connection) const
{
    std::lock_guard lock(m_mutex);
    return m_conn[connection].connected;
}

bool streamClient::checkConnection(int connection)
{
    if (isConnected(connection))
        return true;
    report("checkConnection(): there is no connection", true, 0);
    return false;
}

bool streamClient::disconnect(int connection)
{
    if (!checkConnection(connection))
        return false;
    // The monitor leaves before the flag drops, so it never reads a socket
    // that is being closed under it.
    endMonitor(connection);
    std::lock_guard sendLock(m_sendMutex);
    std::unique_lock lock(m_mutex);
    Connection& c = m_conn[connection];
    c.connected = false;
    const bool shutDown = ::shutdown(c.socket, SHUT_WR) == 0 || errno == ENOTCONN;
    ::close(c.socket);
    c.socket = -1;
    lock.unlock();
    if (!shutDown)
    {
        report("disconnect(): shutdown() ret SOCKET_ERROR", true, 0);
        return false;
    }
    return true;
}

void streamClient::endMonitor(int connection)
{
    Connection& c = m_conn[connection];
    if (c.monitor.joinable())
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(c.wakeFd, &one, sizeof one);
        c.monitor.join();
    }
    drainWake(c.wakeFd);
}

void streamClient::stopMonitor(int connection)
{
    endMonitor(connection);
    std::lock_guard sendLock(m_sendMutex);
    std::lock_guard lock(m_mutex);
    Connection& c = m_conn[connection];
    if (c.socket >= 0)
        ::close(c.socket);
    c.socket = -1;
    c.connected = false;
}

void streamClient::closeByMonitor(int connection)
{
    std::lock_guard sendLock(m_sendMutex);
    std::lock_guard lock(m_mutex);
    Connection& c = m_conn[connection];
    if (c.socket >= 0)
    {
        ::shutdown(c.socket, SHUT_WR);
        ::close(c.socket);
    }
    c.socket = -1;
    c.connected = false;
}

void streamClient::monitorConnection(int connection)
{
    int fd;
    bool connecting;
    {
        std::lock_guard lock(m_mutex);
        fd = m_conn[connection].socket;
        connecting = !m_conn[connection].connected;
    }
    const int wakeFd = m_conn[connection].wakeFd;
    bool lost = false;
    for (;;)
    {
        pollfd p[2] = {{fd, static_cast<short>(connecting ? POLLOUT : POLLIN), 0}, {wakeFd, POLLIN, 0}};
        const int n = ::poll(p, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            report("monitorConnection(): WSAWaitForMultipleEvents() ret WSA_WAIT_FAILED", true, wsaErrorCode(errno));
            break;
        }
        if (p[1].revents)
            return;  // the caller ends this monitor and closes the socket
        if (connecting)
        {
            int error = 0;
            socklen_t len = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
            connecting = false;
            if (error != 0)
            {
                report("monitorConnection(): FD_CONNECT had ERROR", true, 0);
                std::lock_guard lock(m_mutex);
                m_conn[connection].attemptDone = true;
                m_wake.notify_all();
                return;  // a refused socket serves nothing more; the next attempt closes it
            }
            report("monitorConnection(): connection established", false, 0);
            std::lock_guard lock(m_mutex);
            m_conn[connection].connected = true;
            m_conn[connection].attemptDone = true;
            m_wake.notify_all();
            continue;
        }
        bool closed = false;
        const bool ok = connection == CONNECTION_COMM ? readComm(fd, closed) : readData(fd, closed);
        (void)ok;
        if (closed)
        {
            lost = true;
            break;
        }
    }
    closeByMonitor(connection);
    if (!lost)
        return;
    report(connection == CONNECTION_COMM ? "monitorConnection(): CONNECTION_COMM lost"
                                         : "monitorConnection(): CONNECTION_DATA lost",
           false, 0);
    if (connection != CONNECTION_COMM)
        return;
    failPending();
    DataCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_dataCallback;
    }
    if (callback)
        callback(nullptr, 0, 0, false, 0);
}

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
bool isIntegerReply(int id)
{
    switch (id)
    {
    case 4: case 18: case 19: case 21: case 22: case 25: case 27: case 29: case 33: return true;
    default: return false;
    }
}

bool isStatusReply(int id)
{
    return (id >= 7 && id <= 11) || (id >= 14 && id <= 16) || id == 24 || id == 26 || id == 28 || id == 30 || id == 31;
}

template <std::size_t N>
void readInts(const std::uint8_t* at, std::int32_t (&out)[N])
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
        m_intResult = r.param2;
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
    if (isIntegerReply(id))
    {
        m_intResult = r.param2;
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
        case 3: readInts(text, m_tgc.v); break;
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
            readInts(text + 16, m_desc.further);
        }
    }
    else if (!isStatusReply(id) && r.param1 != 0 && r.param2 != 0)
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
        m_lines.clear();
        const char* p = reinterpret_cast<const char*>(m_payload.data());
        const char* end = p + size;
        if (const void* zero = std::memchr(p, 0, size))
            end = static_cast<const char*>(zero);
        for (const char* lf; (lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
             p = lf + 1)
            m_lines.emplace_back(p, lf);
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

bool streamClient::readData(int fd, bool& closed)
{
    if (!isConnected(CONNECTION_DATA))
    {
        report("readData(): there is no connection", true, 0);
        return false;
    }
    const ssize_t n = ::recv(fd, m_dataReceive.data(), m_dataReceive.size(), 0);
    if (n == 0)
    {
        closed = true;
        report("readData(): Connection is closed", false, 0);
        return true;
    }
    if (n < 0)
    {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        closed = true;
        report("readData(): recv() ret SOCKET_ERROR", true, wsaErrorCode(errno));
        return false;
    }
    DataCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_dataCallback;
    }
    const bool parsed = m_framer.feed(m_dataReceive.data(), static_cast<std::size_t>(n),
                                      [&](const DataHeader& h, const std::uint8_t* frame) {
                                          if (callback)
                                              callback(frame, h.type, h.size, h.fromCine(), h.frame);
                                      });
    if (!parsed)
    {
        report("readData(): parser returned an error", true, 0);
        return false;
    }
    return true;
}

bool streamClient::sendAndWait(int id, const CommMessage& message, const std::function<void()>& takeResults)
{
    if (id < 0 || id >= kIdCount)
        return false;
    std::lock_guard request(m_requestMutex);
    int timeout;
    {
        std::lock_guard lock(m_mutex);
        m_success[id] = false;
        m_signalled[id] = false;
        m_waiting[id] = true;
        timeout = m_timeout;
    }
    const auto bytes = message.encode();
    bool sent;
    {
        std::lock_guard sendLock(m_sendMutex);
        int fd;
        {
            std::lock_guard lock(m_mutex);
            fd = m_conn[CONNECTION_COMM].socket;
        }
        sent = fd >= 0 && sendWhole(fd, bytes.data(), bytes.size(), timeout);
    }
    std::unique_lock lock(m_mutex);
    if (!sent)
    {
        m_waiting[id] = false;
        lock.unlock();
        report("sendAndWait(): send() ret SOCKET_ERROR", true, 0);
        return false;
    }
    m_wake.wait_for(lock, std::chrono::milliseconds(timeout), [&] { return m_signalled[id] || m_commLost; });
    m_waiting[id] = false;
    const bool answered = m_signalled[id];
    const bool lost = m_commLost;
    const bool succeeded = m_success[id];
    lock.unlock();
    if (!answered)
    {
        // A lost connection has already said why.
        if (!lost)
            report("sendAndWait(): WaitForSingleObject() ret WAIT_TIMEOUT", true, 0);
        return false;
    }
    if (!succeeded)
    {
        report("sendAndWait(): an error was returned by the server", true, 0);
        return false;
    }
    if (takeResults)
        takeResults();
    return true;
}

#define NESTAVOR_RESULT_GETTER(type, name, member) \
    type streamClient::name() const                \
    {                                              \
        std::lock_guard lock(m_mutex);             \
        return member;                             \
    }
NESTAVOR_RESULT_GETTER(std::int32_t, intResult, m_intResult)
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

void streamClient::setCineTarget(void* buffer, std::size_t capacity)
{
    std::lock_guard lock(m_mutex);
    m_cineBuffer = buffer;
    m_cineCapacity = capacity;
}
