#pragma once

// A small host of the streaming protocol on loopback: two listeners at a free
// base port and the next one, scripted or computed replies per request id,
// writes split at any byte, a reset and a close mid-message. Its own packer,
// written apart from the client's.

#include "Eventually.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct HostReply
{
    std::int32_t marker = 1, id = 0, param1 = 1, param2 = 0, param3 = 0, param4 = 0;
    Bytes text{};     // up to 80 bytes at offset 104
    Bytes name{};     // up to 80 bytes at offset 8
    Bytes payload{};  // bytes that follow the header
};

Bytes packReply(const HostReply& r);
Bytes packData(std::int32_t marker, std::int32_t type, std::int32_t size, std::int32_t cine, std::int32_t frame,
               std::size_t bodyBytes);
std::int32_t peekInt(const Bytes& bytes, std::size_t at);
Bytes textBytes(const std::string& s);
Bytes intBytes(std::initializer_list<std::int32_t> values);

// A request as the host received it.
struct HostRequest
{
    int connection = 0;
    Bytes message;  // the 184 bytes
    Bytes image;    // the bytes that follow an injection (id 30)

    std::int32_t id() const { return peekInt(message, 4); }
    std::int32_t param(int n) const { return peekInt(message, 84 + 4 * static_cast<std::size_t>(n)); }
    // The 80-byte field at 8 (name) or 104 (text), up to its first zero.
    std::string field(std::size_t at) const;
};

class TestHost
{
public:
    // A reply computed from the request; none sends nothing.
    using Responder = std::function<std::optional<Bytes>(const HostRequest&)>;

    // With `listenData` false the second port is left closed, so connecting
    // there is refused.
    explicit TestHost(bool listenData = true);
    ~TestHost();

    int portBase() const { return m_base; }
    // The reply to the next request of the id; `chunk` splits its writes.
    void script(int id, const Bytes& reply, std::size_t chunk = 0, bool closeAfter = false);
    // Answers the requests that no script answers.
    void respond(Responder responder);
    bool waitConnected(int connection, int ms = kvztest::kPatienceMs);
    void send(int connection, const Bytes& bytes, std::size_t chunk = 0);
    void reset(int connection);
    void close(int connection);
    // While paused the host reads nothing of the data connection.
    void pauseData(bool paused);
    int requestCount(int id);
    std::vector<HostRequest> requests();
    // Waits until `count` requests have come.
    bool waitRequests(std::size_t count, int ms = kvztest::kPatienceMs);

private:
    struct Script
    {
        Bytes reply;
        std::size_t chunk;
        bool closeAfter;
    };
    void run();
    void serveRequest(const HostRequest& request);
    void wake();

    int m_listen[2] = {-1, -1};
    int m_peer[2] = {-1, -1};
    int m_base = 0;
    int m_stopFd = -1;
    int m_kickFd = -1;
    bool m_dataPaused = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Script> m_scripts;
    Responder m_responder;
    std::vector<HostRequest> m_received;
    std::thread m_thread;
};
