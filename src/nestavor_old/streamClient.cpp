#include "nestavor_old/streamClient.h"

#include "nestavor_old/SocketErrorCode.h"

#include "platform/SocketStartup.h"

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
constexpr std::uint32_t kStreamClientNoAddress = 0xffffffffu;

std::unique_ptr<streamClient>& processStreamClient()
{
    static std::unique_ptr<streamClient> client;
    return client;
}

// The exported objects alive. The client lives while one does, so a second
// object made against the rule cannot leave the first with no client.
int& streamClientUsers()
{
    static int users = 0;
    return users;
}

std::mutex& streamClientLifeMutex()
{
    static std::mutex mutex;
    return mutex;
}

void drainStreamClientWake(int fd)
{
    std::uint64_t value = 0;
    while (::read(fd, &value, sizeof value) > 0)
    {
    }
}
}

streamClient* streamClient::current()
{
    return processStreamClient().get();
}

void streamClient::create()
{
    std::lock_guard lock(streamClientLifeMutex());
    if (streamClientUsers()++ == 0)
        processStreamClient() = std::make_unique<streamClient>();
}

void streamClient::destroy()
{
    std::lock_guard lock(streamClientLifeMutex());
    if (--streamClientUsers() == 0)
        processStreamClient().reset();
}

streamClient::streamClient()
    : m_payload(kPayloadBufferSize), m_parser([this](const std::string& text) { report(text, true, 0); })
{
    m_intResults.fill(-1);
    platform::sockets::WSADATA granted;
    platform::sockets::WSAStartup(0x0202, &granted);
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
    platform::sockets::WSACleanup();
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

void streamClient::setTimeout(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_timeout = milliseconds;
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
    {
        std::lock_guard lock(m_mutex);
        m_dataCallback = callback;
    }
    m_parser.setCallback(callback);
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
        return kStreamClientNoAddress;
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
    if (address == kStreamClientNoAddress)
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
        m_parser.clearBuffer();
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
    std::lock_guard sendLock(m_sendMutex[connection]);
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
    drainStreamClientWake(c.wakeFd);
}

void streamClient::stopMonitor(int connection)
{
    endMonitor(connection);
    std::lock_guard sendLock(m_sendMutex[connection]);
    std::lock_guard lock(m_mutex);
    Connection& c = m_conn[connection];
    if (c.socket >= 0)
        ::close(c.socket);
    c.socket = -1;
    c.connected = false;
}

void streamClient::closeByMonitor(int connection)
{
    std::lock_guard sendLock(m_sendMutex[connection]);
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
            lost = true;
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
        if (connection == CONNECTION_COMM)
            readComm(fd, closed);
        else
            readData(fd, closed);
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

bool streamClient::readData(int fd, bool& closed)
{
    if (!isConnected(CONNECTION_DATA))
    {
        report("readData(): there is no connection", true, 0);
        return false;
    }
    // The bytes land in the parser's buffer, where frames are handed on from.
    std::size_t room = 0;
    std::uint8_t* area = m_parser.receiveArea(room);
    const ssize_t n = area && room > 0 ? ::recv(fd, area, room, 0) : -1;
    if (n == 0)
    {
        closed = true;
        report("readData(): Connection is closed", false, 0);
        return true;
    }
    if (n < 0)
    {
        if (room > 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        closed = true;
        report("readData(): recv() ret SOCKET_ERROR", true, room > 0 ? wsaErrorCode(errno) : wsaErrorCode(ENOMEM));
        return false;
    }
    if (!m_parser.received(static_cast<std::size_t>(n)))
    {
        report("readData(): parser returned an error", true, 0);
        return false;
    }
    return true;
}
