/*
 * Plays the host of a two-connection protocol on loopback from one thread. The constructor finds
 * two neighbouring free ports and starts run(), which accepts clients, cuts the received bytes
 * into requests and passes them to serveRequest() to be recorded and answered. Test threads share
 * the sockets, scripts and recorded requests with it under m_mutex, and m_changed wakes those that
 * wait. Two eventfds interrupt its poll: one ends the thread, the other makes it take a new look
 * at the shared state.
 */
#include "TestHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace
{
// Writes little-endian on any machine; 640 becomes 80 02 00 00 in hex. The caller has sized `out`
// to hold the four bytes.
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
        std::size_t sent = 0;
        while (sent < n)
        {
            // send() may take fewer bytes than offered, hence the loop; MSG_NOSIGNAL turns a
            // vanished client into an error instead of a SIGPIPE that would end the test process.
            const ssize_t w = ::send(fd, bytes.data() + at + sent, n - sent, MSG_NOSIGNAL);
            if (w <= 0)
                return;
            sent += static_cast<std::size_t>(w);
        }
        // Separate writes, so the client sees separate receipts.
        if (chunk < bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The image bytes that follow an injection request.
std::size_t imageBytes(const Bytes& message)
{
    // Param 1 packs two 16-bit factors, and the upper half of param 2 counts bits: 4, 3 and 16
    // give 4 * 3 * 2 = 24 bytes. The product is formed as size_t because 32 bits could overflow.
    const auto size = static_cast<std::uint32_t>(peekInt(message, 88));
    const auto depth = static_cast<std::uint32_t>(peekInt(message, 92));
    return std::size_t{size >> 16} * (size & 0xFFFF) * ((depth >> 16) / 8);
}
}

std::int32_t peekInt(const Bytes& bytes, std::size_t at)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

Bytes textBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes intBytes(std::initializer_list<std::int32_t> values)
{
    Bytes out(4 * values.size());
    std::size_t at = 0;
    for (std::int32_t v : values)
        poke(out, 4 * at++, v);
    return out;
}

std::string HostRequest::field(std::size_t at) const
{
    const char* begin = reinterpret_cast<const char*>(message.data() + at);
    return std::string(begin, strnlen(begin, 80));
}

Bytes packReply(const HostReply& r)
{
    // Short texts and names keep the zeros set here as their terminator. Nothing derives param2
    // from the payload, so a reply can announce 100 bytes and carry 4.
    Bytes out(184 + r.payload.size(), 0);
    poke(out, 0, r.marker);
    poke(out, 4, r.id);
    poke(out, 88, r.param1);
    poke(out, 92, r.param2);
    poke(out, 96, r.param3);
    poke(out, 100, r.param4);
    std::copy_n(r.text.begin(), std::min<std::size_t>(80, r.text.size()), out.begin() + 104);
    std::copy_n(r.name.begin(), std::min<std::size_t>(80, r.name.size()), out.begin() + 8);
    std::copy(r.payload.begin(), r.payload.end(), out.begin() + 184);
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
    // The system picks only the first port, so its neighbour may be taken or lie past 65535; then
    // the pair is given up and another tried.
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
    // run() reads the kick counter on every turn, also when nobody has kicked, so that descriptor
    // must not block. The thread starts last because it uses both.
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
    // One script per id: a second call before the request replaces the first rather than queueing
    // behind it.
    m_scripts[id] = {reply, chunk, closeAfter};
}

void TestHost::respond(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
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
        // Only the descriptor is fetched under the lock; a slow chunked write would otherwise hold
        // up run() and the other callers.
        std::lock_guard lock(m_mutex);
        fd = m_peer[connection];
    }
    writeAll(fd, bytes, chunk);
}

void TestHost::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(m_kickFd, &one, sizeof one);
}

void TestHost::reset(int connection)
{
    std::lock_guard lock(m_mutex);
    // Lingering for zero seconds makes close() send a reset instead of an orderly end.
    linger l{1, 0};
    ::setsockopt(m_peer[connection], SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(m_peer[connection]);
    m_peer[connection] = -1;
    wake();
}

void TestHost::close(int connection)
{
    // Only shuts the connection down; run() then sees the end of the stream, closes the descriptor
    // and clears m_peer.
    std::lock_guard lock(m_mutex);
    ::shutdown(m_peer[connection], SHUT_RDWR);
}

void TestHost::pauseData(bool paused)
{
    std::lock_guard lock(m_mutex);
    // A poll under way still uses the old set of descriptors, so run() has to be woken to build a
    // new one. While paused, unread bytes pile up in the socket buffers.
    m_dataPaused = paused;
    wake();
}

int TestHost::requestCount(int id)
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_received.begin(), m_received.end(),
                                          [&](const HostRequest& r) { return r.id() == id; }));
}

std::vector<HostRequest> TestHost::requests()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool TestHost::waitRequests(std::size_t count, int ms)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_received.size() >= count; });
}

void TestHost::serveRequest(const HostRequest& request)
{
    std::optional<Bytes> reply;
    Script s{{}, 0, false};
    int fd;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the answer goes out, so a client that has its reply can count on finding
        // the request here.
        m_received.push_back(request);
        m_changed.notify_all();
        auto it = m_scripts.find(request.id());
        if (it != m_scripts.end())
        {
            s = it->second;
            reply = s.reply;
            m_scripts.erase(it);
        }
        else if (m_responder)
        {
            // Runs with m_mutex held, so a responder must not call back into methods of this class
            // that lock it.
            reply = m_responder(request);
        }
        fd = m_peer[request.connection];
    }
    if (!reply)
        return;
    writeAll(fd, *reply, s.chunk);
    if (s.closeAfter)
        close(request.connection);
}

void TestHost::run()
{
    Bytes pending[2];
    for (;;)
    {
        // The counter is emptied before the state is copied: a change made after the copy leaves
        // it non-zero and poll() returns at once. Emptied later, that wake-up could be lost.
        std::uint64_t kicks = 0;
        [[maybe_unused]] const ssize_t r = ::read(m_kickFd, &kicks, sizeof kicks);
        int listens[2], peers[2];
        bool paused;
        {
            std::lock_guard lock(m_mutex);
            std::copy(m_listen, m_listen + 2, listens);
            std::copy(m_peer, m_peer + 2, peers);
            paused = m_dataPaused;
        }
        // Order in the set: stop, two listeners, two peers, kick. poll() skips negative
        // descriptors, so a listener rests while its connection has a client, and paused data is
        // left unread.
        std::vector<pollfd> fds{{m_stopFd, POLLIN, 0}};
        for (int i = 0; i < 2; ++i)
            fds.push_back({peers[i] >= 0 ? -1 : listens[i], POLLIN, 0});
        fds.push_back({peers[0], POLLIN, 0});
        fds.push_back({paused ? -1 : peers[1], POLLIN, 0});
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
                // reset() can leave part of a request behind, which must not be joined to the new
                // client's bytes.
                pending[i].clear();
                m_changed.notify_all();
            }
        for (int c = 0; c < 2; ++c)
        {
            if (!fds[3 + c].revents)
                continue;
            std::vector<std::uint8_t> buf(1 << 20);
            const ssize_t n = ::recv(peers[c], buf.data(), buf.size(), 0);
            if (n <= 0)
            {
                std::lock_guard lock(m_mutex);
                ::close(m_peer[c]);
                m_peer[c] = -1;
                pending[c].clear();
                continue;
            }
            pending[c].insert(pending[c].end(), buf.begin(), buf.begin() + n);
            // One receipt may hold several requests or part of one: 400 bytes without images give
            // two and leave 32 for later.
            while (pending[c].size() >= 184)
            {
                HostRequest request{c, Bytes(pending[c].begin(), pending[c].begin() + 184), {}};
                // Only id 30 brings an image; until it has fully arrived, header and image bytes
                // both stay pending.
                const std::size_t extra = request.id() == 30 ? imageBytes(request.message) : 0;
                if (pending[c].size() < 184 + extra)
                    break;
                request.image.assign(pending[c].begin() + 184, pending[c].begin() + 184 + static_cast<long>(extra));
                pending[c].erase(pending[c].begin(), pending[c].begin() + 184 + static_cast<long>(extra));
                serveRequest(request);
            }
        }
    }
}
