#include "widgets/CSmartWSA.h"

#include "platform/SocketStartup.h"

#include <gtest/gtest.h>

using namespace platform::sockets;

TEST(SocketStartupHolder, StartsOnceAndCleansUpOnce)
{
    const int before = startupCount();
    {
        CSmartWSA holder;
        EXPECT_TRUE(holder.IsInitialized());
        EXPECT_EQ(startupCount(), before + 1);
        EXPECT_TRUE(holder.Startup());
        EXPECT_EQ(startupCount(), before + 1);

        CSmartWSA second;
        EXPECT_EQ(startupCount(), before + 2);

        EXPECT_TRUE(holder.Cleanup());
        EXPECT_FALSE(holder.IsInitialized());
        EXPECT_TRUE(holder.Cleanup());
        EXPECT_EQ(startupCount(), before + 1);
    }
    EXPECT_EQ(startupCount(), before);
}

TEST(SocketStartupHolder, AnotherGrantedVersionHoldsNothing)
{
    const int before = startupCount();
    setGrantedVersion(0x0101);
    {
        CSmartWSA holder;
        EXPECT_FALSE(holder.IsInitialized());
        EXPECT_EQ(startupCount(), before);
        EXPECT_FALSE(holder.Startup());
        EXPECT_EQ(startupCount(), before);
    }
    setGrantedVersion(0x0202);
    EXPECT_EQ(startupCount(), before);
}

TEST(SocketStartupHolder, CleanupWithoutStartupFails)
{
    ASSERT_EQ(startupCount(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}
