#pragma once

#include "TestHost.h"

#include "nestavor_old/streamClient.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What the client's callbacks saw; the callbacks are plain functions.
struct Seen
{
    int type, size, frame;
    bool cine, null;
    std::uint8_t first;
    std::uint64_t sum;  // of all the frame's bytes
};

// FNV-1a, to compare frames without keeping them.
inline std::uint64_t bytesSum(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < count; ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

inline std::mutex seenMutex;
inline std::vector<Seen> seenData;
inline std::vector<std::string> seenParams;

inline bool recordData(const void* data, int type, int size, bool cine, int frameNum)
{
    std::lock_guard lock(seenMutex);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    seenData.push_back({type, size, frameNum, cine, data == nullptr, bytes ? bytes[0] : std::uint8_t(0),
                        bytes ? bytesSum(bytes, static_cast<std::size_t>(size)) : 0});
    return true;
}

inline bool recordParam(const char* id, int x, int y)
{
    std::lock_guard lock(seenMutex);
    seenParams.push_back(std::string(id) + ":" + std::to_string(x) + ":" + std::to_string(y));
    return true;
}

inline void clearSeen()
{
    std::lock_guard lock(seenMutex);
    seenData.clear();
    seenParams.clear();
}

inline std::vector<Seen> seen()
{
    std::lock_guard lock(seenMutex);
    return seenData;
}

template <typename F>
bool eventually(F condition, int ms = kvztest::kPatienceMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearSeen();
        client = std::make_unique<streamClient>();
        client->setMessaging(false);
        client->setTimeout(300);
        client->setCallback(recordData);
        client->setParamCallback(recordParam);
    }

    void connectBoth()
    {
        client->setPortBase(host.portBase());
        ASSERT_TRUE(client->connect("127.0.0.1", CONNECTION_COMM));
        ASSERT_TRUE(client->connect("127.0.0.1", CONNECTION_DATA));
        ASSERT_TRUE(host.waitConnected(0));
        ASSERT_TRUE(host.waitConnected(1));
    }

    bool request(int id)
    {
        CommMessage m;
        m.id = id;
        return client->sendAndWait(id, m);
    }

    std::vector<Seen> data() { return seen(); }

    TestHost host;
    std::unique_ptr<streamClient> client;
};
