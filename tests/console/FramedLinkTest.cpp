/*
 * Checks console packets at two levels: first the functions that build a frame and cut one out of
 * a ring of bytes, then an open connection whose far end is a pseudo terminal written by the test.
 * In the second part, bytes go from the board to the link's reader, which queues replies under
 * their command code until a wait for that code takes them. Reader, waiters and test run on
 * different threads, so the tests poll the link's counters before a step that depends on them.
 */
#include "ConsoleTestBench.h"
#include "sysutil/LogLineCapture.h"

#include "console/ConsoleConnection.h"
#include "console/ConsolePacketFraming.h"
#include "simulators/PtyPeer.h"
#include "sysutil/CCircularBuffer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// A board that answers nothing by itself: the test writes its bytes.
class SilentBoard : public PtyPeer {
public:
    SilentBoard() { start(); }
    ~SilentBoard() override { stop(); }
};

// The data bytes stay between 0x00 and 0x0F, so none can pass for the start byte 0x18 or the end
// byte 0x68. The length is one byte, so n must not exceed 255.
Bytes frameWithData(uint8_t command, std::size_t n)
{
    Bytes frame{0x18, 0x07, command, static_cast<uint8_t>(n)};
    for (std::size_t i = 0; i < n; ++i)
        frame.push_back(static_cast<uint8_t>(i & 0x0F));
    frame.push_back(0x68);
    return frame;
}

class FramedLinkTest : public ::testing::Test {
protected:
    static constexpr int kPort = 7;

    void SetUp() override
    {
        bench.mapPort(kPort, board.slavePath());
        ASSERT_TRUE(link.Open(kPort, 38400));
    }

    // The log lines written while f runs, the link's reader running only
    // meanwhile: the logger starts before the threads that log and ends after.
    template <typename F>
    std::vector<std::wstring> duringOpenLink(F f)
    {
        link.Close(false);
        return LogLineCapture::during([&] {
            if (link.Open(kPort, 38400))
                f();
            else
                ADD_FAILURE() << "the link did not open";
            link.Close(false);
        });
    }

    // Waits for one reply of the code, as a board class would.
    bool waitReply(uint8_t command, Bytes& data, unsigned long timeoutMs = kConsolePatienceMs)
    {
        // The length comes back in one byte, so 255 bytes hold the longest reply. The sequence is
        // dropped, and after a time-out data keeps what it held.
        unsigned char sequence = 0;
        unsigned char length = 0;
        unsigned char buffer[255] = {};
        if (!link.WaitForAcknowledge(command, sequence, length, buffer, timeoutMs))
            return false;
        data.assign(buffer, buffer + length);
        return true;
    }

    ConsoleTestBench bench;
    SilentBoard board;
    CConsoleConnection link;
};

} // namespace

TEST(ConsoleFraming, RequestsAreFramedWithStartSequenceCommandLengthDataAndEnd)
{
    EXPECT_EQ(Bytes({0x18, 0x05, 0x60, 0x00, 0x68}), BuildConsolePacket(96, 5, nullptr, nullptr, 0x18, 0x68));
    // Data equal to the start byte goes in unescaped: 4 head bytes, 255 data bytes and the end
    // byte make 260.
    const Bytes data(255, 0x18);
    const Bytes frame = BuildConsolePacket(33, 1, data.data(), data.data() + data.size(), 0x18, 0x68);
    ASSERT_EQ(260u, frame.size());
    EXPECT_EQ(255, frame[3]);
    EXPECT_EQ(0x68, frame.back());
    const Bytes tooLong(256, 0);
    EXPECT_TRUE(BuildConsolePacket(33, 1, tooLong.data(), tooLong.data() + tooLong.size(), 0x18, 0x68).empty());
}

TEST(ConsoleFraming, ReceivedBytesAreCutIntoFramesStepByStep)
{
    // Code 0 means that more bytes are needed, 1 that a broken frame was given up. With the wrong
    // end byte the head and its one data byte go, five bytes, while the 0x55 found in the end's
    // place stays to be searched again.
    struct Case {
        const char* what;
        Bytes received;
        int code;           // -1: a frame
        uint8_t command;    // of the frame
        std::size_t length; // of the frame's data
        Bytes left;         // in the ring afterwards
    };
    Bytes big = frameWithData(159, 251);
    const std::vector<Case> cases{
        {"leading byte dropped", {0x00, 0x18, 0x07, 0x9F, 0x01, 0x00, 0x68}, -1, 159, 1, {}},
        {"cut frame waits", {0x18, 0x07, 0x9F, 0x01, 0x00}, 0, 0, 0, {0x18, 0x07, 0x9F, 0x01, 0x00}},
        {"short head waits", {0x55, 0x18, 0x07}, 0, 0, 0, {0x18, 0x07}},
        {"wrong end byte", {0x18, 0x07, 0x9F, 0x01, 0x00, 0x55}, 1, 0, 0, {0x55}},
        {"no start byte", {0x01, 0x68, 0x55}, 0, 0, 0, {}},
        {"251 data bytes", big, -1, 159, 251, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCircularBuffer ring(2048);
        ring.Write(c.received.data(), static_cast<unsigned>(c.received.size()));
        const ConsoleParseOutcome outcome = ExtractConsolePacket(ring);
        if (c.code < 0) {
            const ConsolePacket* packet = boost::get<ConsolePacket>(&outcome);
            ASSERT_NE(nullptr, packet);
            EXPECT_EQ(c.command, packet->command);
            EXPECT_EQ(7, packet->sequence);
            EXPECT_EQ(c.length, packet->data.size());
        } else {
            ASSERT_NE(nullptr, boost::get<int>(&outcome));
            EXPECT_EQ(c.code, boost::get<int>(outcome));
        }
        Bytes left(ring.GetNumValidBytes());
        ring.Read(left.data(), static_cast<unsigned>(left.size()));
        EXPECT_EQ(c.left, left);
    }
}

TEST(ConsoleFraming, AStartByteWhoseLengthCannotFitTheWindowHoldsNothingUp)
{
    // A frame of 252 data bytes can never be seen whole; the reply behind it
    // must still come through long before the ring would overflow.
    Bytes bytes = frameWithData(159, 252);
    // The head and 36 data bytes remain, and none of those data bytes is a start byte, so the next
    // one is the reply's. A whole frame of 252 would take 257 bytes, one more than the 251 case
    // that still passes.
    bytes.resize(40); // what of it arrived before the reply
    const Bytes reply{0x18, 0x01, 0xD5, 0x01, 0x2A, 0x68};
    bytes.insert(bytes.end(), reply.begin(), reply.end());
    CCircularBuffer ring(2048);
    ring.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    int broken = 0;
    // Ten steps bound the loop. The false start must be reported broken once, then the reply comes
    // out; a 0 in between would mean waiting for more bytes.
    for (int step = 0; step < 10; ++step) {
        const ConsoleParseOutcome outcome = ExtractConsolePacket(ring);
        if (const ConsolePacket* packet = boost::get<ConsolePacket>(&outcome)) {
            EXPECT_EQ(0xD5, packet->command);
            EXPECT_EQ(Bytes({0x2A}), packet->data);
            EXPECT_EQ(1, broken);
            return;
        }
        broken += boost::get<int>(outcome) == 1 ? 1 : 0;
        ASSERT_NE(0, boost::get<int>(outcome)) << "the reply is held up";
    }
    FAIL() << "no reply";
}

TEST_F(FramedLinkTest, RepliesQueuedBeforeAnyWaitAreTakenInArrivalOrder)
{
    board.write({0x18, 0x01, 0xD5, 0x01, 0x0A, 0x68, 0x18, 0x02, 0xD5, 0x01, 0x0B, 0x68});
    Bytes first;
    Bytes second;
    ASSERT_TRUE(waitReply(213, first));
    // The reader may wake the first wait before it has cut the second frame.
    ASSERT_TRUE(waitReply(213, second));
    EXPECT_EQ(Bytes({0x0A}), first);
    EXPECT_EQ(Bytes({0x0B}), second);
    Bytes none;
    EXPECT_FALSE(waitReply(213, none, 1));
}

TEST_F(FramedLinkTest, TheFirstWaiterOfACodeIsWokenFirst)
{
    Bytes firstGot;
    Bytes secondGot;
    bool firstOk = false;
    bool secondOk = false;
    std::thread first([&] { firstOk = waitReply(159, firstGot); });
    // Waiting until the first thread is counted fixes the order; started together, either could be
    // first in line.
    ASSERT_TRUE(eventually([&] { return link.WaitingFor(159) == 1; }));
    std::thread second([&] { secondOk = waitReply(159, secondGot); });
    ASSERT_TRUE(eventually([&] { return link.WaitingFor(159) == 2; }));
    // One reply for two waiters: were the second woken, the first join would last until the
    // time-out and firstOk would be false.
    board.write({0x18, 0x01, 0x9F, 0x01, 0x01, 0x68});
    first.join();
    board.write({0x18, 0x02, 0x9F, 0x01, 0x02, 0x68});
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(Bytes({0x01}), firstGot);
    EXPECT_EQ(Bytes({0x02}), secondGot);
}

TEST_F(FramedLinkTest, TouchReportsGoToTheWindowAndShortOnesAreDropped)
{
    RecordingWindow window;
    link.SetMessaging(window.GetSafeHwnd());
    std::vector<std::wstring> lines = duringOpenLink([&] {
        // The short report goes first, so by the time the good one is posted it has been handled,
        // and a message from it would show in the count.
        board.write({0x18, 0x00, 0x9B, 0x02, 0x07, 0x07, 0x68}); // too short
        board.write({0x18, 0x00, 0x9B, 0x03, 0x01, 0x40, 0x20, 0x68});
        EXPECT_TRUE(window.waitFor(CConsoleConnection::kTouchMessage));
    });
    const auto posted = window.received(CConsoleConnection::kTouchMessage);
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(1u, posted[0].wParam);
    // x 0x40 is in the low word and y 0x20 in the high word; the state 1 travels in wParam.
    EXPECT_EQ(0x200040, posted[0].lParam);
    unsigned char touch[3] = {};
    link.GetTSCoordinates(touch);
    EXPECT_EQ(Bytes({0x01, 0x40, 0x20}), Bytes(touch, touch + 3));
    EXPECT_EQ(1u, linesWith(lines, L"Touch report with 2 data bytes dropped").size());
    // The window ends with this test but the link lives on in the fixture, so the link must let go
    // of it first.
    link.SetMessaging(nullptr);
}

TEST_F(FramedLinkTest, BrokenFramesAndInvalidCommandRepliesAreLoggedAndNotQueued)
{
    Bytes reply;
    bool gotInvalid = true;
    std::vector<std::wstring> lines = duringOpenLink([&] {
        // The good reply for 213 goes last: once it has arrived, the broken frame and the invalid
        // one have passed the reader, so a wait of 1 ms is enough to show that neither was queued.
        // The 0x55 left over is skipped in the search for the next start byte.
        board.write({0x18, 0x07, 0x9F, 0x01, 0x00, 0x55});
        board.write({0x18, 0x03, 0xFF, 0x00, 0x68});
        board.write({0x18, 0x04, 0xD5, 0x01, 0x33, 0x68});
        EXPECT_TRUE(waitReply(213, reply));
        gotInvalid = waitReply(255, reply, 1);
    });
    EXPECT_FALSE(gotInvalid);
    EXPECT_EQ(1u, linesWith(lines, L"Invalid ACK").size());
    EXPECT_EQ(1u, linesWith(lines, L"Tokenize - Acknowledge returned 'Invalid command'").size());
    Bytes none;
    EXPECT_FALSE(waitReply(159, none, 1));
}

TEST_F(FramedLinkTest, DataLengthWithoutDataWritesNothingAndNoDataSendsFiveBytes)
{
    bool arrived = false;
    std::vector<std::wstring> lines = duringOpenLink([&] {
        EXPECT_FALSE(link.SendCommand(42, 1, 3, nullptr));
        EXPECT_TRUE(link.SendCommand(39, 2, 0, nullptr));
        // While the line is open: bytes the board has not read yet go with
        // the line when it closes.
        arrived = board.waitReceived([](const Bytes& bytes) { return bytes.size() >= 5; });
    });
    ASSERT_TRUE(arrived);
    EXPECT_EQ(Bytes({0x18, 0x02, 0x27, 0x00, 0x68}), board.received());
    EXPECT_EQ(1u, linesWith(lines, L"SendCommand - Null pointer given for data (command 42: bytes expected 3)").size());
}

TEST_F(FramedLinkTest, FlushingTheQueueDropsRepliesAndWakesTheWaiters)
{
    board.write({0x18, 0x01, 0xD5, 0x01, 0x0A, 0x68});
    // Flushing before the reply is in the queue would leave it there afterwards and fail the last
    // check.
    ASSERT_TRUE(eventually([&] { return link.QueuedReplies(213) == 1; }));
    bool got = true;
    std::thread waiter([&] {
        Bytes reply;
        got = waitReply(159, reply);
    });
    ASSERT_TRUE(eventually([&] { return link.WaitingFor(159) == 1; }));
    EXPECT_TRUE(link.FlushAcknowledgeQueue());
    waiter.join(); // long before its time-out
    EXPECT_FALSE(got);
    EXPECT_EQ(0, link.QueuedReplies(213));
}
