/*
 * Checks the data connection of the client itself: messages come out whole and in order however
 * the bytes are split, and a bad header stops the stream until a new connection. Received messages
 * are read through data(), after polling with eventually().
 */
#include "ClientFixture.h"

using DataStream = ClientFixture;

TEST_F(DataStream, MessagesAreDeliveredWholeAndInOrderHoweverTheyAreWritten)
{
    connectBoth();
    Bytes three;
    for (int i = 0; i < 3; ++i)
    {
        const Bytes m = packData(1, 4, 10 + i, 0, i, 10 + i);
        three.insert(three.end(), m.begin(), m.end());
    }
    host.send(1, three);
    ASSERT_TRUE(eventually([&] { return data().size() == 3; }));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(data()[i].frame, i);
        EXPECT_EQ(data()[i].size, 10 + i);
        EXPECT_EQ(data()[i].first, i);
    }

    const Bytes one = packData(1, 2, 8, 1, 9, 8);
    host.send(1, Bytes(one.begin(), one.end() - 1), 1);
    // An absence cannot be polled for, so the test waits a moment before checking that 27 of the
    // 28 bytes deliver nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(data().size(), 3u);
    host.send(1, Bytes(one.end() - 1, one.end()));
    ASSERT_TRUE(eventually([&] { return data().size() == 4; }));
    EXPECT_EQ(data()[3].frame, 9);
    EXPECT_TRUE(data()[3].cine);
    EXPECT_EQ(data()[3].type, 2);
}

TEST_F(DataStream, AnUnframableHeaderStopsTheStreamForGood)
{
    for (const Bytes& bad : {packData(2, 1, 4, 0, 1, 4), packData(1, 1, 0, 0, 1, 0)})
    {
        connectBoth();
        host.send(1, bad);
        ASSERT_TRUE(eventually([&] { return client->lastError() == "readData(): parser returned an error"; }));
        client->setMessaging(false);
        client->disconnect(CONNECTION_COMM);  // an unrelated error in between
        EXPECT_EQ(client->lastError(), "readData(): parser returned an error");
        EXPECT_FALSE(client->disconnect(CONNECTION_COMM));
        host.send(1, packData(1, 1, 3, 0, 2, 3));
        // The new bytes must raise the parser's error once more, even though they form a good
        // message.
        ASSERT_TRUE(eventually([&] { return client->lastError() == "readData(): parser returned an error"; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(data().empty());
        client->disconnect(CONNECTION_DATA);
        // The host must have seen the close before the next round connects again.
        ASSERT_TRUE(eventually([&] { return !host.waitConnected(1, 0); }));
    }
}
