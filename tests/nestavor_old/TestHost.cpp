#include "TestHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{
void poke(Bytes& out, std::size_t at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xff);
}

int listenOn(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

int boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

void writeAll(int fd, const Bytes& bytes, std::size_t chunk)
{
    if (chunk == 0)
        chunk = bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
    {
        const std::size_t n = std::min(chunk, bytes.size() - at);
        if (::send(fd, bytes.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
            return;
        if (chunk < bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
}

Bytes packReply(const HostReply& r)
{
    Bytes out(184, 0);
    poke(out, 0, r.marker);
    poke(out, 4, r.id);
    poke(out, 88, r.param1);
    poke(out, 92, r.param2);
    poke(out, 96, r.param3);
    poke(out, 100, r.param4);
    std::copy_n(r.text.begin(), std::min<std::size_t>(80, r.text.size()), out.begin() + 104);
    out.insert(out.end(), r.payload.begin(), r.payload.end());
    return out;
}

Bytes packData(std::int32_t marker, std::int32_t type, std::int32_t size, std::int32_t cine, std::int32_t frame,
               std::size_t bodyBytes)
{
    Bytes out(20 + bodyBytes, 0);
    poke(out, 0, marker);
    poke(out, 4, type);
    poke(out, 8, size);
    poke(out, 12, cine);
    poke(out, 16, frame);
    for (std::size_t i = 0; i < bodyBytes; ++i)
        out[20 + i] = static_cast<std::uint8_t>(frame + i);
    return out;
}

TestHost::TestHost(bool listenData)
{
    for (int attempt = 0; attempt < 50 && m_base == 0; ++attempt)
    {
        const int first = listenOn(0);
        const int port = boundPort(first);
        if (port >= 65535)
        {
            ::close(first);
            continue;
        }
        // The second port must be free either way; a refused data port is a
        // free port that nobody listens on.
        const int second = listenOn(port + 1);
        if (second < 0)
        {
            ::close(first);
            continue;
        }
        if (!listenData)
            ::close(second);
        m_listen[0] = first;
        m_listen[1] = listenData ? second : -1;
        m_base = port;
    }
    if (m_base == 0)
        throw std::runtime_error("no free port pair");
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    m_kickFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread(&TestHost::run, this);
}

TestHost::~TestHost()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(m_stopFd, &one, sizeof one);
    m_thread.join();
    for (int fd : {m_listen[0], m_listen[1], m_peer[0], m_peer[1], m_stopFd, m_kickFd})
        if (fd >= 0)
            ::close(fd);
}

void TestHost::script(int id, const Bytes& reply, std::size_t chunk, bool closeAfter)
{
    std::lock_guard lock(m_mutex);
    m_scripts[id] = {reply, chunk, closeAfter};
}

bool TestHost::waitConnected(int connection, int ms)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_peer[connection] >= 0; });
}

void TestHost::send(int connection, const Bytes& bytes, std::size_t chunk)
{
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = m_peer[connection];
    }
    writeAll(fd, bytes, chunk);
}

void TestHost::reset(int connection)
{
    std::lock_guard lock(m_mutex);
    linger l{1, 0};
    ::setsockopt(m_peer[connection], SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(m_peer[connection]);
    m_peer[connection] = -1;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(m_kickFd, &one, sizeof one);
}

void TestHost::close(int connection)
{
    std::lock_guard lock(m_mutex);
    ::shutdown(m_peer[connection], SHUT_RDWR);
}

int TestHost::requestCount(int id)
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (int r : m_received)
        n += r == id;
    return n;
}

std::vector<int> TestHost::receivedIds()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void TestHost::serveRequest(const Bytes& request)
{
    std::int32_t id = 0;
    for (int i = 0; i < 4; ++i)
        id |= static_cast<std::int32_t>(request[4 + i]) << (8 * i);
    Script s;
    bool found = false;
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(id);
        auto it = m_scripts.find(id);
        if (it != m_scripts.end())
        {
            s = it->second;
            found = true;
            m_scripts.erase(it);
        }
        m_changed.notify_all();
    }
    if (!found)
        return;
    writeAll(m_peer[0], s.reply, s.chunk);
    if (s.closeAfter)
        close(0);
}

void TestHost::run()
{
    Bytes pending;
    for (;;)
    {
        std::vector<pollfd> fds{{m_stopFd, POLLIN, 0}};
        std::uint64_t kicks = 0;
        [[maybe_unused]] const ssize_t r = ::read(m_kickFd, &kicks, sizeof kicks);
        int listens[2], peers[2];
        {
            std::lock_guard lock(m_mutex);
            std::copy(m_listen, m_listen + 2, listens);
            std::copy(m_peer, m_peer + 2, peers);
        }
        for (int i = 0; i < 2; ++i)
            fds.push_back({peers[i] >= 0 ? -1 : listens[i], POLLIN, 0});
        fds.push_back({peers[0], POLLIN, 0});
        fds.push_back({peers[1], POLLIN, 0});
        fds.push_back({m_kickFd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            return;
        for (int i = 0; i < 2; ++i)
            if (fds[1 + i].revents & POLLIN)
            {
                const int peer = ::accept4(listens[i], nullptr, nullptr, SOCK_CLOEXEC);
                std::lock_guard lock(m_mutex);
                m_peer[i] = peer;
                m_changed.notify_all();
            }
        if (fds[3].revents)
        {
            std::uint8_t buf[4096];
            const ssize_t n = ::recv(peers[0], buf, sizeof buf, 0);
            if (n <= 0)
            {
                std::lock_guard lock(m_mutex);
                ::close(m_peer[0]);
                m_peer[0] = -1;
                pending.clear();
                continue;
            }
            pending.insert(pending.end(), buf, buf + n);
            while (pending.size() >= 184)
            {
                serveRequest(Bytes(pending.begin(), pending.begin() + 184));
                pending.erase(pending.begin(), pending.begin() + 184);
            }
        }
        if (fds[4].revents)
        {
            std::uint8_t buf[4096];
            if (::recv(peers[1], buf, sizeof buf, 0) <= 0)
            {
                std::lock_guard lock(m_mutex);
                ::close(m_peer[1]);
                m_peer[1] = -1;
            }
        }
    }
}
