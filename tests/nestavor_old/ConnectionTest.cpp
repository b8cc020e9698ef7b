#include "ClientFixture.h"

#include "nestavor_old/nestavor.h"
#include "platform/CapturedStdout.h"

#include "Eventually.h"

#include <dirent.h>

namespace
{
int threadCount()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task"))
    {
        while (const dirent* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

// A joined thread can stay listed for a moment after its join returns.
bool threadsBackTo(int count)
{
    return eventually([&] { return threadCount() <= count; }, 1000);
}
}

using Connections = ClientFixture;

TEST(ConnectionRefusal, APortWhereNothingListensFailsAsSoonAsRefused)
{
    TestHost host(false);
    streamClient client;
    client.setMessaging(false);
    // A time-out far beyond any loaded machine's delay: only waiting it out
    // takes longer than the test's patience.
    client.setTimeout(2 * kvztest::kPatienceMs);
    client.setPortBase(host.portBase());
    ASSERT_TRUE(client.connect("127.0.0.1", CONNECTION_COMM));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.connect("127.0.0.1", CONNECTION_DATA));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kvztest::kPatience);
    EXPECT_EQ(client.lastError(), "monitorConnection(): FD_CONNECT had ERROR");
    EXPECT_TRUE(client.checkConnection(CONNECTION_COMM));
}

TEST_F(Connections, ConnectErrorsAndDisconnect)
{
    connectBoth();
    EXPECT_FALSE(client->connect("127.0.0.1", CONNECTION_COMM));
    EXPECT_EQ(client->lastError(), "connect(): there is already a connection");
    EXPECT_TRUE(client->checkConnection(CONNECTION_COMM));

    EXPECT_TRUE(client->disconnect(CONNECTION_DATA));
    EXPECT_FALSE(client->disconnect(CONNECTION_DATA));
    EXPECT_EQ(client->lastError(), "checkConnection(): there is no connection");

    EXPECT_FALSE(client->connect("no-such-host.invalid", CONNECTION_DATA));
    EXPECT_EQ(client->lastError(), "connect(): lookupAddress() ret INADDR_NONE");
}

TEST_F(Connections, HostClosingTheCommandConnectionIsReportedAndTold)
{
    client->setMessaging(true);
    const std::string out = capturedStdout([&] {
        connectBoth();
        host.close(0);
        ASSERT_TRUE(eventually([&] { return !data().empty(); }));
    });
    EXPECT_NE(out.find("monitorConnection(): CONNECTION_COMM lost\n"), std::string::npos) << out;
    const auto seen = data();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].null);
    EXPECT_EQ(seen[0].type + seen[0].size + seen[0].frame, 0);
    EXPECT_FALSE(seen[0].cine);
    client->setMessaging(false);
    EXPECT_FALSE(request(4));
    EXPECT_FALSE(client->checkConnection(CONNECTION_COMM));
}

TEST_F(Connections, AResetOnTheDataConnectionIsRecordedWithItsCodeAndNothingPrinted)
{
    std::string err, out;
    out = capturedStdout([&] {
        err = capturedStderr([&] {
            connectBoth();
            host.reset(1);
            ASSERT_TRUE(eventually([&] { return !client->lastError().empty(); }));
        });
    });
    EXPECT_EQ(client->lastError(), "readData(): recv() ret SOCKET_ERROR (10054)");
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");
    EXPECT_TRUE(eventually([&] { return !client->checkConnection(CONNECTION_DATA); }));
}

TEST_F(Connections, RepeatedConnectAndDisconnectLeaveNoThreadBehind)
{
    client->setPortBase(host.portBase());
    // This test counts threads, not time: a connection that takes its while
    // on a loaded machine is still one.
    client->setTimeout(5000);
    const int before = threadCount();
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(client->connect("127.0.0.1", CONNECTION_COMM)) << i << ": " << client->lastError();
        ASSERT_TRUE(client->connect("127.0.0.1", CONNECTION_DATA)) << i << ": " << client->lastError();
        ASSERT_TRUE(client->disconnect(CONNECTION_COMM));
        ASSERT_TRUE(client->disconnect(CONNECTION_DATA));
    }
    EXPECT_TRUE(threadsBackTo(before)) << threadCount() << " threads, " << before << " before";
}

TEST(ClientLifetime, DestroyingAConnectedClientEndsItsMonitors)
{
    TestHost host;
    const int before = threadCount();
    {
        streamClient client;
        client.setMessaging(false);
        client.setPortBase(host.portBase());
        ASSERT_TRUE(client.connect("127.0.0.1", CONNECTION_COMM));
        ASSERT_TRUE(client.connect("127.0.0.1", CONNECTION_DATA));
    }
    EXPECT_TRUE(threadsBackTo(before)) << threadCount() << " threads, " << before << " before";
}

TEST(ClientLifetime, TheExportedObjectOwnsTheProcessWideClient)
{
    TestHost host;
    const int before = threadCount();
    {
        nestavor n;
        ASSERT_NE(streamClient::current(), nullptr);
        n.setMessaging(false);
        streamClient::current()->setPortBase(host.portBase());
        ASSERT_TRUE(n.connect("127.0.0.1"));
        {
            // A second object, against the rule, shares the one client.
            nestavor second;
            EXPECT_TRUE(second.isConnected());
        }
        EXPECT_TRUE(n.isConnected());
        nestavor other;
        EXPECT_EQ(&(other = n), &other);
        EXPECT_TRUE(n.isConnected());
    }
    EXPECT_EQ(streamClient::current(), nullptr);
    EXPECT_TRUE(threadsBackTo(before)) << threadCount() << " threads, " << before << " before";
}
