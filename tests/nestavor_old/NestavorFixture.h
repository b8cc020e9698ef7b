#pragma once

// A research program's view: the exported object, connected to the test host.

#include "ClientFixture.h"

#include "nestavor_old/nestavor.h"

class NestavorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearSeen();
        streamClient::current()->setPortBase(host.portBase());
        n.setMessaging(false);
        n.setTimeout(300);
        n.setCallback(recordData);
        n.setParamCallback(recordParam);
    }

    void connect()
    {
        ASSERT_TRUE(n.connect("127.0.0.1"));
        ASSERT_TRUE(host.waitConnected(0));
        ASSERT_TRUE(host.waitConnected(1));
    }

    std::string lastError()
    {
        char text[256];
        return n.getLastError(text, sizeof text) ? text : "(too long)";
    }

    // The newest request the host received, once it has `count` in all.
    HostRequest request(std::size_t count)
    {
        EXPECT_TRUE(host.waitRequests(count));
        const auto all = host.requests();
        return all.size() >= count ? all[count - 1] : HostRequest{};
    }

    TestHost host;
    nestavor n;
};
