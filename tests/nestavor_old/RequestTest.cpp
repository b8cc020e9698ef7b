/*
 * Checks what a streaming client makes of a host's replies: whether the request succeeds, which
 * error text is left and which stored values change. A test connects, scripts the reply to a
 * request id, sends that request and reads the client's accessors. A script is used up by the
 * first request of its id, so it is set again before each request that should be answered. Stored
 * values outlive a request, which lets a test show that a failed reply left them alone.
 */
#include "ClientFixture.h"

#include "platform/CapturedStdout.h"

#include <cstring>

using Requests = ClientFixture;

TEST_F(Requests, StatusZeroAndSilenceFailWithTheirTexts)
{
    connectBoth();
    // The status is param1, which HostReply sets to 1 unless told otherwise; the 0 here gives the
    // server's error text, not the time-out's.
    host.script(7, packReply({.id = 7, .param1 = 0}));
    EXPECT_FALSE(request(7));
    EXPECT_EQ(client->lastError(), "sendAndWait(): an error was returned by the server");

    EXPECT_FALSE(request(4));
    EXPECT_EQ(client->lastError(), "sendAndWait(): WaitForSingleObject() ret WAIT_TIMEOUT");
    // The late reply still stores its result.
    host.send(0, packReply({.id = 4, .param2 = 77}));
    // No request is waiting for this reply any more, so there is nothing to block on and the value
    // has to be polled for.
    EXPECT_TRUE(eventually([&] { return client->intResult(4) == 77; }));

    host.script(7, packReply({.id = 7, .param1 = 1}));
    EXPECT_TRUE(request(7));
}

struct ReplyCase
{
    const char* what;
    HostReply reply;
    bool succeeds;
    std::function<void(streamClient&)> check;
};

TEST_F(Requests, RepliesAreReadByTheirIdsRules)
{
    connectBoth();
    // Fills the 80-byte text field to its last byte, leaving no room for a terminator. Ids 5 and 6
    // refuse that, while the text value of id 13 is accepted and cut to 79 characters.
    const Bytes eighty(80, 'p');
    Bytes param(172, 0);
    std::memcpy(param.data(), "B-Gain", 6);
    std::memcpy(param.data() + 80, "Gain", 4);
    param[160] = 2;
    param[164] = 7;
    param[168] = 1;
    // The order of the rows matters, since they share one client: the unknown value type expects
    // the -12 and -3 of earlier rows, and the refused descriptor and parameter description expect
    // what the accepted ones stored. For id 13 param2 selects the value's type, and param1 = 0 is
    // no failure there. The first list of lines announces 5 + 6 + 4 = 15 bytes; the last 4 are
    // dropped because no line feed ends them.
    const std::vector<ReplyCase> cases = {
        {"probe name ended by a line feed", {.id = 5, .text = textBytes("C5-2\nrest")}, true,
         [](streamClient& c) { EXPECT_EQ(c.textResult(), "C5-2"); }},
        {"preset name ended by a zero", {.id = 6, .text = textBytes("Abdomen")}, true,
         [](streamClient& c) { EXPECT_EQ(c.textResult(), "Abdomen"); }},
        {"probe name without terminator", {.id = 5, .text = eighty}, false,
         [](streamClient& c) { EXPECT_EQ(c.textResult(), ""); }},
        {"preset name without terminator", {.id = 6, .text = eighty}, false, nullptr},
        {"integer value", {.id = 13, .param2 = 0, .text = intBytes({-12})}, true,
         [](streamClient& c) { EXPECT_EQ(c.intValue(), -12); }},
        {"rectangle value", {.id = 13, .param2 = 4, .text = intBytes({1, 2, 3, 4})}, true,
         [](streamClient& c) { EXPECT_EQ(c.rectValue().bottom, 4); }},
        {"curve value", {.id = 13, .param2 = 5, .text = intBytes({5, 6, 7, 8})}, true,
         [](streamClient& c) { EXPECT_EQ(c.curveValue().vmid, 8); }},
        {"gain curve value", {.id = 13, .param2 = 3, .text = intBytes({1, 2, 3, 4, 5, 6, 7, 255})}, true,
         [](streamClient& c) { EXPECT_EQ(c.tgcValue().v[7], 255); }},
        {"point value", {.id = 13, .param2 = 9, .text = intBytes({-3, 9})}, true,
         [](streamClient& c) { EXPECT_EQ(c.pointValue().x, -3); EXPECT_EQ(c.pointValue().y, 9); }},
        {"text value of 80 bytes", {.id = 13, .param2 = 2, .text = eighty}, true,
         [](streamClient& c) { EXPECT_EQ(c.textValue(), std::string(79, 'p')); }},
        {"unknown value type keeps the values", {.id = 13, .param1 = 0, .param2 = 7, .text = intBytes({99, 99})}, true,
         [](streamClient& c) { EXPECT_EQ(c.intValue(), -12); EXPECT_EQ(c.pointValue().x, -3); }},
        {"descriptor of 52 bytes", {.id = 20, .param2 = 52, .text = intBytes({4, 640, 480, 8, 0, 0, 0, 0, 0, 0, 0, 0, 13})},
         true, [](streamClient& c) { EXPECT_EQ(c.dataDescriptor().width, 640); EXPECT_EQ(c.dataDescriptor().further[8], 13); }},
        {"descriptor of another size", {.id = 20, .param2 = 48, .text = intBytes({1, 1})}, false,
         [](streamClient& c) { EXPECT_EQ(c.dataDescriptor().width, 640); }},
        {"freeze state calls the parameter callback", {.id = 3, .param2 = 1, .param3 = 4, .param4 = 5, .text = textBytes("Freeze")},
         true, [](streamClient& c) {
             EXPECT_EQ(c.intResult(3), 1);
             std::lock_guard lock(seenMutex);
             EXPECT_EQ(seenParams.back(), "Freeze:4:5");
         }},
        {"lines", {.id = 1, .param2 = 15, .payload = textBytes("C5-2\nL12-5\nlast")}, true,
         [](streamClient& c) { EXPECT_EQ(c.lines(), (std::vector<std::string>{"C5-2", "L12-5"})); }},
        {"lines ended early by a zero", {.id = 34, .param2 = 6, .payload = Bytes{0, 'a', '\n', 'b', '\n', 0}}, true,
         [](streamClient& c) { EXPECT_TRUE(c.lines().empty()); }},
        {"parameter description", {.id = 12, .param2 = 172, .param3 = 1, .payload = param}, true,
         [](streamClient& c) {
             EXPECT_STREQ(c.param().id, "B-Gain");
             EXPECT_EQ(c.param().type, 2);
             EXPECT_EQ(c.param().source, 1);
         }},
        {"invalid parameter description", {.id = 12, .param2 = 172, .param3 = 0, .payload = Bytes(172, 9)}, false,
         [](streamClient& c) { EXPECT_STREQ(c.param().id, "B-Gain"); }},
    };
    for (const ReplyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.script(c.reply.id, packReply(c.reply));
        EXPECT_EQ(request(c.reply.id), c.succeeds);
        if (c.check)
            c.check(*client);
    }
}

TEST_F(Requests, AHeaderWrittenByteByByteCompletesItsRequest)
{
    connectBoth();
    // 184 one-byte writes with a pause of at least 1 ms after each take 184 ms or more, hence the
    // longer time-out below.
    host.script(22, packReply({.id = 22, .param2 = 640}), 1);
    client->setTimeout(3000);
    EXPECT_TRUE(request(22));
    EXPECT_EQ(client->intResult(22), 640);
}

TEST_F(Requests, ABadMarkerIsDroppedAndTheNextReplyIsReadWhole)
{
    connectBoth();
    // The header is complete apart from its marker, so dropping exactly its 184 bytes leaves the
    // stream at the start of the next reply.
    HostReply bad{.marker = 2, .id = 4, .param2 = 5};
    host.script(4, packReply(bad));
    client->setMessaging(true);
    const std::string err = capturedStderr([&] { EXPECT_FALSE(request(4)); });
    client->setMessaging(false);
    EXPECT_EQ(err, "readComm(): Error with header\nsendAndWait(): WaitForSingleObject() ret WAIT_TIMEOUT\n");
    host.script(4, packReply({.id = 4, .param2 = 6}));
    EXPECT_TRUE(request(4));
    EXPECT_EQ(client->intResult(4), 6);
}

TEST_F(Requests, AStopStreamReplyAnnouncingAPayloadWaitsOutTheTimeOut)
{
    connectBoth();
    host.script(32, packReply({.id = 32, .param2 = 10, .payload = Bytes(10, 1)}));
    EXPECT_FALSE(request(32));
    EXPECT_EQ(client->lastError(), "sendAndWait(): WaitForSingleObject() ret WAIT_TIMEOUT");
}

TEST_F(Requests, UnframableHeadersCloseTheCommandConnection)
{
    for (const HostReply& bad : {HostReply{.id = 50}, HostReply{.id = -1}, HostReply{.id = 1, .param2 = 5033165},
                                 HostReply{.id = 2, .param2 = -4}})
    {
        SCOPED_TRACE(bad.id);
        connectBoth();
        host.script(4, packReply(bad));
        EXPECT_FALSE(request(4));
        // The checkConnection() call inside the poll is also what leaves the error text compared
        // next, replacing the failed request's own.
        EXPECT_TRUE(eventually([&] { return !client->checkConnection(CONNECTION_COMM); }));
        EXPECT_EQ(client->lastError(), "checkConnection(): there is no connection");
        client->disconnect(CONNECTION_DATA);
    }
}

TEST_F(Requests, AReplyCutOffByTheHostStoresNothing)
{
    connectBoth();
    host.script(1, packReply({.id = 1, .param2 = 4, .payload = textBytes("a\nb\n")}));
    ASSERT_TRUE(request(1));
    // Announces 100 bytes but carries 4, after which the host shuts the connection. The lines of
    // the first request must survive.
    Bytes cut = packReply({.id = 1, .param2 = 100, .payload = textBytes("x\ny\n")});
    host.script(1, cut, 0, true);
    EXPECT_FALSE(request(1));
    EXPECT_EQ(client->lines(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Requests, AHeaderCutOffByTheHostFailsItsRequest)
{
    connectBoth();
    Bytes cut = packReply({.id = 4, .param2 = 9});
    // The first 100 bytes end right behind param3, so the 9 at offset 92 is sent and must still
    // not be stored.
    cut.resize(100);
    host.script(4, cut, 0, true);
    EXPECT_FALSE(request(4));
    EXPECT_NE(client->intResult(4), 9);
}

TEST_F(Requests, TwoThreadsRequestingAtOnceGetTheirOwnAnswers)
{
    connectBoth();
    client->setTimeout(2000);
    for (int round = 0; round < 20; ++round)
    {
        // The values differ by id and by round, so in round 3 only 103 and 203 pass: a swapped
        // answer or one left from round 2 shows.
        host.script(21, packReply({.id = 21, .param2 = 100 + round}));
        host.script(22, packReply({.id = 22, .param2 = 200 + round}));
        std::int32_t got21 = 0, got22 = 0;
        auto ask = [&](int id, std::int32_t& got) {
            CommMessage m;
            m.id = id;
            // The result is picked up inside the callback handed to sendAndWait(), not after it
            // returns, when the other thread's request may already be running.
            return client->sendAndWait(id, m, [&] { got = client->intResult(id); });
        };
        bool ok21 = false;
        std::thread other([&] { ok21 = ask(21, got21); });
        const bool ok22 = ask(22, got22);
        // The other thread writes ok21 and got21, so it must be joined before they are read.
        other.join();
        EXPECT_TRUE(ok21);
        EXPECT_TRUE(ok22);
        EXPECT_EQ(got21, 100 + round);
        EXPECT_EQ(got22, 200 + round);
    }
}
