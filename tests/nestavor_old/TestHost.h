#pragma once

// A small host of the streaming protocol on loopback: two listeners at a free
// base port and the next one, scripted replies per request id, writes split
// at any byte, a reset and a close mid-message. Its own packer, written apart
// from the client's.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct HostReply
{
    std::int32_t marker = 1, id = 0, param1 = 1, param2 = 0, param3 = 0, param4 = 0;
    Bytes text{};     // up to 80 bytes at offset 104
    Bytes payload{};  // bytes that follow the header
};

Bytes packReply(const HostReply& r);
Bytes packData(std::int32_t marker, std::int32_t type, std::int32_t size, std::int32_t cine, std::int32_t frame,
               std::size_t bodyBytes);

class TestHost
{
public:
    // With `listenData` false the second port is left closed, so connecting
    // there is refused.
    explicit TestHost(bool listenData = true);
    ~TestHost();

    int portBase() const { return m_base; }
    // The reply to the next request of the id; `chunk` splits its writes.
    void script(int id, const Bytes& reply, std::size_t chunk = 0, bool closeAfter = false);
    bool waitConnected(int connection, int ms = 2000);
    void send(int connection, const Bytes& bytes, std::size_t chunk = 0);
    void reset(int connection);
    void close(int connection);
    int requestCount(int id);
    std::vector<int> receivedIds();

private:
    struct Script
    {
        Bytes reply;
        std::size_t chunk;
        bool closeAfter;
    };
    void run();
    void serveRequest(const Bytes& request);

    int m_listen[2] = {-1, -1};
    int m_peer[2] = {-1, -1};
    int m_base = 0;
    int m_stopFd = -1;
    int m_kickFd = -1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Script> m_scripts;
    std::vector<int> m_received;
    std::thread m_thread;
};
