/*
 * Checks the request members of the client object against the bytes the host sees and the answers
 * it gives. memberCases() is a table with a call, the exact request it must send, the scripted
 * reply and the result, and one test runs it twice, first without a connection and then with one.
 * The remaining tests cover what a table row cannot: a refused data port, buffer limits, what
 * becomes of the last error and of earlier replies, and notifications that arrive together with a
 * reply.
 */
#include "NestavorFixture.h"

#include <cstring>
#include <optional>

namespace
{
using Members = NestavorFixture;

// One request member: what it must send, the host's answer, and its result.
struct MemberCase
{
    const char* what;
    HostReply sent;  // the request as the host must see it, all other bytes zero
    // 0 is the command connection and 1 the data connection.
    int connection;
    // Empty for a member that returns once its request is sent, as those on the data connection
    // do.
    std::optional<HostReply> reply;
    std::function<int(nestavor&)> call;
    int result;
    // -1 for members that return a number, 0 for those that report success, and 1 for
    // getActiveProbe and getActivePreset, which succeed with an empty text.
    int failure;  // the result while not connected
    // Looks at what the call wrote; it runs only in the connected round.
    std::function<void()> check = nullptr;
};

// The calls in the table capture nothing, so their results go into these variables for the check
// to read. Several rows share one variable, so a check has to run before the next row's call.
uParam heldParam;
int heldInt;
uCurve heldCurve;
uPoint heldPoint;
uRect heldRect;
uTGC heldTgc;
uDataDesc heldDesc;
char heldText[128];

// Builds the 172-byte description of a parameter: the id from byte 0, the name from byte 80 and
// single bytes at 160, 164 and 168. The rest is zero, which also ends both texts, so an id must be
// shorter than 80 characters.
Bytes paramRecord(const char* id)
{
    Bytes b(172, 0);
    std::memcpy(b.data(), id, std::strlen(id));
    std::memcpy(b.data() + 80, "Gain", 4);
    b[160] = 0;
    b[164] = 3;
    b[168] = 1;
    return b;
}

// Some rows carry a rule in their numbers. An argument of 5 to setCompressionStatus is sent as 1,
// and answers of -1 or 7 to a yes-or-no question come back as 1. An integer to set travels twice,
// as param1 and in the text field. A text read into 5 bytes is cut to "line" and its zero. The
// active probe's name loses its line end, while the lists keep theirs.
std::vector<MemberCase> memberCases()
{
    const Bytes gain = textBytes("b-gain");
    // For a reply with a payload, param2 is its length in bytes: "C5-2\nL12-5\n" is 5 + 6 = 11.
    // The type in param2 of the value requests is 0 for an integer, 2 for text, 3 for tgc, 4 for a
    // rectangle, 5 for a curve and 9 for a point.
    return {
        {"getActiveImagingMode", {.id = 4, .param1 = 0}, 0, HostReply{.id = 4, .param2 = 3},
         [](nestavor& n) { return n.getActiveImagingMode(); }, 3, -1},
        {"getFreezeState", {.id = 3, .param1 = 0}, 0, HostReply{.id = 3, .param2 = 1},
         [](nestavor& n) { return n.getFreezeState(); }, 1, -1},
        {"selectMode", {.id = 7, .param1 = 2}, 0, HostReply{.id = 7}, [](nestavor& n) { return int(n.selectMode(2)); },
         1, 0},
        {"selectProbe", {.id = 8, .param1 = 1}, 0, HostReply{.id = 8},
         [](nestavor& n) { return int(n.selectProbe(1)); }, 1, 0},
        {"selectPreset", {.id = 9, .param1 = 0, .text = textBytes("Abdomen")}, 0, HostReply{.id = 9},
         [](nestavor& n) { return int(n.selectPreset("Abdomen")); }, 1, 0},
        {"toggleFreeze", {.id = 10, .param1 = 0}, 0, HostReply{.id = 10},
         [](nestavor& n) { return int(n.toggleFreeze()); }, 1, 0},
        {"saveScreenImage", {.id = 11, .param1 = 0}, 0, HostReply{.id = 11},
         [](nestavor& n) { return int(n.saveScreenImage()); }, 1, 0},
        {"getParam", {.id = 12, .param1 = 5}, 0,
         HostReply{.id = 12, .param2 = 172, .param3 = 1, .payload = paramRecord("b-gain")},
         [](nestavor& n) { return int(n.getParam(5, heldParam)); }, 1, 0,
         [] {
             // The unit is the 3 that paramRecord() puts at byte 164.
             EXPECT_STREQ(heldParam.id, "b-gain");
             EXPECT_STREQ(heldParam.name, "Gain");
             EXPECT_EQ(heldParam.unit, 3);
         }},
        {"getParamValue int", {.id = 13, .param1 = 0, .param2 = 0, .text = gain, .name = gain}, 0,
         HostReply{.id = 13, .param2 = 0, .text = intBytes({42})},
         [](nestavor& n) { return int(n.getParamValue("b-gain", heldInt)); }, 1, 0, [] { EXPECT_EQ(heldInt, 42); }},
        {"getParamValue curve", {.id = 13, .param1 = 0, .param2 = 5, .name = gain}, 0,
         HostReply{.id = 13, .param2 = 5, .text = intBytes({10, 20, 30, 40})},
         [](nestavor& n) { return int(n.getParamValue("b-gain", heldCurve)); }, 1, 0,
         [] { EXPECT_EQ(heldCurve.vmid, 40); EXPECT_EQ(heldCurve.top, 10); }},
        {"getParamValue point", {.id = 13, .param1 = 0, .param2 = 9, .name = gain}, 0,
         HostReply{.id = 13, .param2 = 9, .text = intBytes({-7, 8})},
         [](nestavor& n) { return int(n.getParamValue("b-gain", heldPoint)); }, 1, 0,
         [] { EXPECT_EQ(heldPoint.x, -7); EXPECT_EQ(heldPoint.y, 8); }},
        {"getParamValue rect", {.id = 13, .param1 = 0, .param2 = 4, .name = gain}, 0,
         HostReply{.id = 13, .param2 = 4, .text = intBytes({1, 2, 3, 4})},
         [](nestavor& n) { return int(n.getParamValue("b-gain", heldRect)); }, 1, 0,
         [] { EXPECT_EQ(heldRect.left, 1); EXPECT_EQ(heldRect.bottom, 4); }},
        {"getParamValue tgc", {.id = 13, .param1 = 0, .param2 = 3, .name = gain}, 0,
         HostReply{.id = 13, .param2 = 3, .text = intBytes({0, 1, 2, 3, 4, 5, 6, 255})},
         [](nestavor& n) { return int(n.getParamValue("b-gain", heldTgc)); }, 1, 0,
         [] { EXPECT_EQ(heldTgc.v[7], 255); EXPECT_EQ(heldTgc.v[1], 1); }},
        {"getParamValue text", {.id = 13, .param1 = 0, .param2 = 2, .name = gain}, 0,
         HostReply{.id = 13, .param2 = 2, .text = textBytes("linear")},
         [](nestavor& n) { return int(n.getParamValue("b-gain", heldText, 5)); }, 1, 0,
         [] { EXPECT_STREQ(heldText, "line"); }},
        {"setParamValue text", {.id = 14, .param1 = 0, .param2 = 2, .text = textBytes("on"), .name = gain}, 0,
         HostReply{.id = 14}, [](nestavor& n) { return int(n.setParamValue("b-gain", "on")); }, 1, 0},
        {"setParamValue int", {.id = 14, .param1 = -9, .param2 = 0, .text = intBytes({-9}), .name = gain}, 0,
         HostReply{.id = 14}, [](nestavor& n) { return int(n.setParamValue("b-gain", -9)); }, 1, 0},
        {"setParamValue curve", {.id = 14, .param1 = 0, .param2 = 5, .text = intBytes({1, 2, 3, 4}), .name = gain}, 0,
         HostReply{.id = 14}, [](nestavor& n) { return int(n.setParamValue("b-gain", uCurve{1, 2, 3, 4})); }, 1, 0},
        {"setParamValue point", {.id = 14, .param1 = 0, .param2 = 9, .text = intBytes({5, -6}), .name = gain}, 0,
         HostReply{.id = 14}, [](nestavor& n) { return int(n.setParamValue("b-gain", uPoint{5, -6})); }, 1, 0},
        {"setParamValue rect", {.id = 14, .param1 = 0, .param2 = 4, .text = intBytes({9, 8, 7, 6}), .name = gain}, 0,
         HostReply{.id = 14}, [](nestavor& n) { return int(n.setParamValue("b-gain", uRect{9, 8, 7, 6})); }, 1, 0},
        {"setParamValue tgc",
         {.id = 14, .param1 = 0, .param2 = 3, .text = intBytes({1, 2, 3, 4, 5, 6, 7, 8}), .name = gain}, 0,
         HostReply{.id = 14},
         [](nestavor& n) { return int(n.setParamValue("b-gain", uTGC{{1, 2, 3, 4, 5, 6, 7, 8}})); }, 1, 0},
        {"incParam", {.id = 15, .param1 = 0, .name = gain}, 0, HostReply{.id = 15},
         [](nestavor& n) { return int(n.incParam("b-gain")); }, 1, 0},
        {"decParam", {.id = 16, .param1 = 0, .name = gain}, 0, HostReply{.id = 16},
         [](nestavor& n) { return int(n.decParam("b-gain")); }, 1, 0},
        {"setDataToAcquire", {.id = 17, .param1 = 0x5}, 1, std::nullopt,
         [](nestavor& n) { return int(n.setDataToAcquire(0x5)); }, 1, 0},
        {"getDataToAcquire", {.id = 18, .param1 = 0}, 0, HostReply{.id = 18, .param2 = 0x14},
         [](nestavor& n) { return n.getDataToAcquire(); }, 0x14, -1},
        {"isDataAvailable", {.id = 19, .param1 = 0x10}, 0, HostReply{.id = 19, .param2 = -1},
         [](nestavor& n) { return int(n.isDataAvailable(udtRF)); }, 1, 0},
        {"getDataDescriptor", {.id = 20, .param1 = 1}, 0,
         HostReply{.id = 20, .param2 = 52, .text = intBytes({1, 640, 480, 32, 0, 0, 0, 0, 0, 0, 0, 0, 99})},
         [](nestavor& n) { return int(n.getDataDescriptor(udtScreen, heldDesc)); }, 1, 0,
         [] {
             // The integers fill the descriptor in order, so width is the second and bits per
             // sample the fourth. further[8] is the thirteenth and last, which shows that all 52
             // bytes were taken.
             EXPECT_EQ(heldDesc.width, 640);
             EXPECT_EQ(heldDesc.bitsPerSample, 32);
             EXPECT_EQ(heldDesc.further[8], 99);
         }},
        {"getCineDataCount", {.id = 21, .param1 = 4}, 0, HostReply{.id = 21, .param2 = 120},
         [](nestavor& n) { return n.getCineDataCount(udtBPost); }, 120, -1},
        {"getMaxCineFrames", {.id = 22, .param1 = 4}, 0, HostReply{.id = 22, .param2 = 512},
         [](nestavor& n) { return n.getMaxCineFrames(udtBPost); }, 512, -1},
        {"getCineData by callback", {.id = 23, .param1 = 0x10, .param2 = 7}, 1, std::nullopt,
         [](nestavor& n) { return int(n.getCineData(udtRF, 7, true, nullptr, 0)); }, 1, 0},
        {"setCompressionStatus", {.id = 24, .param1 = 1, .param2 = 0}, 0, HostReply{.id = 24},
         [](nestavor& n) { return int(n.setCompressionStatus(5)); }, 1, 0},
        {"getCompressionStatus", {.id = 25, .param1 = 0}, 0, HostReply{.id = 25, .param2 = 1},
         [](nestavor& n) { return n.getCompressionStatus(); }, 1, -1},
        {"setSharedMemoryStatus off", {.id = 26, .param1 = 0}, 0, HostReply{.id = 26},
         [](nestavor& n) { return int(n.setSharedMemoryStatus(0)); }, 1, 0},
        {"getSharedMemoryStatus", {.id = 27, .param1 = 0}, 0, HostReply{.id = 27, .param2 = 0},
         [](nestavor& n) { return n.getSharedMemoryStatus(); }, 0, -1},
        {"setInjectMode", {.id = 28, .param1 = 1}, 0, HostReply{.id = 28},
         [](nestavor& n) { return int(n.setInjectMode(true)); }, 1, 0},
        {"getInjectMode", {.id = 29, .param1 = 0}, 0, HostReply{.id = 29, .param2 = 7},
         [](nestavor& n) { return int(n.getInjectMode()); }, 1, 0},
        {"streamScreen", {.id = 31, .param1 = 0}, 0, HostReply{.id = 31},
         [](nestavor& n) { return int(n.streamScreen()); }, 1, 0},
        {"stopStream", {.id = 32, .param1 = 0}, 0, HostReply{.id = 32},
         [](nestavor& n) { return int(n.stopStream()); }, 1, 0},
        {"getStreamStatus", {.id = 33, .param1 = 0}, 0, HostReply{.id = 33, .param2 = 1},
         [](nestavor& n) { return int(n.getStreamStatus()); }, 1, 0},
        {"getProbes", {.id = 1, .param1 = 0}, 0, HostReply{.id = 1, .param2 = 11, .payload = textBytes("C5-2\nL12-5\n")},
         [](nestavor& n) { return int(n.getProbes(heldText, sizeof heldText)); }, 1, 0,
         [] { EXPECT_STREQ(heldText, "C5-2\nL12-5\n"); }},
        {"getPresets", {.id = 2, .param1 = 0}, 0, HostReply{.id = 2, .param2 = 8, .payload = textBytes("Abdomen\n")},
         [](nestavor& n) { return int(n.getPresets(heldText, sizeof heldText)); }, 1, 0,
         [] { EXPECT_STREQ(heldText, "Abdomen\n"); }},
        {"getPatientInfo", {.id = 34, .param1 = 0}, 0, HostReply{.id = 34, .param2 = 6, .payload = textBytes("Doe\n1\n")},
         [](nestavor& n) { return int(n.getPatientInfo(heldText, sizeof heldText)); }, 1, 0,
         [] { EXPECT_STREQ(heldText, "Doe\n1\n"); }},
        {"getActiveProbe", {.id = 5, .param1 = 0}, 0, HostReply{.id = 5, .text = textBytes("C5-2\n")},
         [](nestavor& n) { return int(n.getActiveProbe(heldText, sizeof heldText)); }, 1, 1,
         [] { EXPECT_STREQ(heldText, "C5-2"); }},
        {"getActivePreset", {.id = 6, .param1 = 0}, 0, HostReply{.id = 6, .text = textBytes("Abdomen")},
         [](nestavor& n) { return int(n.getActivePreset(heldText, sizeof heldText)); }, 1, 1,
         [] { EXPECT_STREQ(heldText, "Abdomen"); }},
    };
}
}

TEST_F(Members, EachSendsItsIdAndFieldsAndReturnsItsResult)
{
    const auto cases = memberCases();
    for (const MemberCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A text that is not empty, so that a member which has to empty the buffer can be told
        // from one that leaves it alone.
        std::strcpy(heldText, "x");
        EXPECT_EQ(c.call(n), c.failure);
        EXPECT_EQ(lastError(), "checkConnection(): there is no connection");
        // This picks out getActiveProbe and getActivePreset, the rows that report success without
        // a connection.
        if (c.connection == 0 && c.failure == 1)
        {
            EXPECT_STREQ(heldText, "");
        }
    }
    EXPECT_TRUE(host.requests().empty());

    connect();
    std::size_t count = 0;
    for (const MemberCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.reply)
            host.script(c.sent.id, packReply(*c.reply));
        EXPECT_EQ(c.call(n), c.result);
        // Requests are counted from 1, and each call must add exactly one; an extra request would
        // shift all the rows after it.
        const HostRequest got = request(++count);
        EXPECT_EQ(got.connection, c.connection);
        // Requests and replies share one layout, so packReply() can build the expected request.
        // The whole message is compared, so a field left over from an earlier request would show
        // as a byte that is not zero.
        EXPECT_EQ(got.message, packReply(c.sent));
        if (c.check)
            c.check();
    }
}

TEST_F(Members, AConnectionWhoseDataPortRefusesLeavesTheCommandConnectionOpen)
{
    // This host has no data port open, only the one for commands.
    TestHost commandOnly(false);
    // The client must be pointed at the second host's ports before it connects.
    streamClient::current()->setPortBase(commandOnly.portBase());
    EXPECT_FALSE(n.connect("127.0.0.1"));
    // connect() fails if either connection does, but isConnected() follows the command connection
    // alone.
    EXPECT_TRUE(n.isConnected());
    EXPECT_EQ(lastError(), "monitorConnection(): FD_CONNECT had ERROR");
    // The command connection closes; the data connection was never open.
    EXPECT_FALSE(n.disconnect());
    EXPECT_FALSE(n.isConnected());
}

TEST_F(Members, ListsFitTheirBufferExactlyOrFail)
{
    connect();
    // The last line has no line end and is left out of the list, so only the first two count
    // towards the size needed.
    const Bytes lines = textBytes("C5-2\nL12-5\nunended");
    // "C5-2\n" + "L12-5\n" and the zero: 12 bytes.
    for (const auto& [size, fits] : {std::pair{12, true}, std::pair{11, false}})
    {
        SCOPED_TRACE(size);
        host.script(1, packReply({.id = 1, .param2 = static_cast<std::int32_t>(lines.size()), .payload = lines}));
        char buffer[12];
        // The fill makes the closing zero visible, as it must replace a '#' at the twelfth byte.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(n.getProbes(buffer, size), fits);
        if (fits)
        {
            // Both strings are built with a length of 12 so that the closing zero is compared too.
            EXPECT_EQ(std::string(buffer, 12), std::string("C5-2\nL12-5\n\0", 12));
        }
    }
    // With no line end in the reply there is no line at all, and an empty list is a failure.
    host.script(1, packReply({.id = 1, .param2 = 4, .payload = textBytes("none")}));
    char buffer[64];
    EXPECT_FALSE(n.getProbes(buffer, sizeof buffer));
    // A failed request leaves no lines of an earlier one.
    host.script(1, packReply({.id = 1, .param2 = 5, .payload = textBytes("C5-2\n")}));
    EXPECT_TRUE(n.getProbes(buffer, sizeof buffer));
    host.script(1, packReply({.id = 1, .param1 = 0}));
    EXPECT_FALSE(n.getProbes(buffer, sizeof buffer));
}

TEST_F(Members, TextResultsAndTheLastError)
{
    char text[64] = "x";
    // True without a connection: the failure shows only in the empty text and the last error.
    EXPECT_TRUE(n.getActivePreset(text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(lastError(), "checkConnection(): there is no connection");
    // The last error is kept, and a buffer too small for it refused.
    char small[10];
    EXPECT_FALSE(n.getLastError(small, sizeof small));

    connect();
    // No answer is scripted for this request, so it runs into the time-out.
    EXPECT_EQ(n.getFreezeState(), -1);
    EXPECT_EQ(lastError(), "sendAndWait(): WaitForSingleObject() ret WAIT_TIMEOUT");
    host.script(4, packReply({.id = 4, .param2 = 2}));
    EXPECT_EQ(n.getActiveImagingMode(), 2);
    // A request that succeeds does not clear the last error, so its text alone says nothing about
    // the latest call.
    EXPECT_EQ(lastError(), "sendAndWait(): WaitForSingleObject() ret WAIT_TIMEOUT");

    host.script(13, packReply({.id = 13, .param2 = 2, .text = textBytes("linear")}));
    // One byte has room for the closing zero only. The call still succeeds, with an empty text.
    char one[1] = {'#'};
    EXPECT_TRUE(n.getParamValue("probe", one, 1));
    EXPECT_EQ(one[0], 0);

    // Answered with an empty id: the request succeeded, the member fails.
    host.script(12, packReply({.id = 12, .param2 = 172, .param3 = 1, .payload = Bytes(172, 0)}));
    uParam param;
    EXPECT_FALSE(n.getParam(3, param));
    // Still the text of the time-out: the failure over the empty id sets no error of its own.
    EXPECT_EQ(lastError(), "sendAndWait(): WaitForSingleObject() ret WAIT_TIMEOUT");
    // A reply without a description hands on none of an earlier one.
    host.script(12, packReply({.id = 12, .param2 = 172, .param3 = 1, .payload = paramRecord("b-gain")}));
    ASSERT_TRUE(n.getParam(3, param));
    // The request itself succeeds but brings no payload. If the description of the earlier reply
    // were kept, getParam(4) would return "b-gain" as its result.
    host.script(12, packReply({.id = 12, .param2 = 0}));
    EXPECT_FALSE(n.getParam(4, param));
}

TEST_F(Members, APresetNameIsCutToEightyBytes)
{
    connect();
    host.script(9, packReply({.id = 9}));
    const std::string name(100, 'p');
    EXPECT_TRUE(n.selectPreset(name.c_str()));
    const HostRequest got = request(1);
    // The text field runs from byte 104 to the end of the message. All 80 bytes are 'p', so a name
    // that long is sent without a closing zero.
    EXPECT_EQ(Bytes(got.message.begin() + 104, got.message.end()), Bytes(80, 'p'));
}

TEST_F(Members, ANotificationRightAfterAReplyDoesNotTakeItsResult)
{
    connect();
    Bytes both = packReply({.id = 4, .param2 = 6});
    // The notification has 99 where the reply has 6, so a result of 99 would mean that it had
    // overwritten the reply before the caller read it.
    const Bytes note = packReply({.id = 35, .param2 = 99, .param3 = 1, .param4 = 2, .text = textBytes("b-gain")});
    both.insert(both.end(), note.begin(), note.end());
    // Whether the two get in each other's way depends on timing, so the exchange is repeated.
    for (int i = 0; i < 5; ++i)
    {
        host.script(4, both);
        EXPECT_EQ(n.getActiveImagingMode(), 6);
    }
    // Notifications are recorded at their own time, not by the call that was answered, so the test
    // waits for all five and reads the list under its mutex.
    ASSERT_TRUE(eventually([] {
        std::lock_guard lock(seenMutex);
        return seenParams.size() == 5;
    }));
    std::lock_guard lock(seenMutex);
    // The entry is made of the text, param3 and param4 of the notification.
    EXPECT_EQ(seenParams[0], "b-gain:1:2");
}
