#include "DravelRig.h"

#include <gtest/gtest.h>

namespace dravel_test {
namespace {

class QuarroConsole : public ::testing::Test {
protected:
    // The console up on a Quarro board, reporting to the log.
    void start()
    {
        board->setPollReply(report.bytes());
        ASSERT_NE(nullptr, dravelInit(3));
        dravelSetCallback(&EventLog::callback, &rig.log);
        testing::internal::CaptureStdout();
        ASSERT_EQ(1, dravelConnect());
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        passes();
    }
    void send(const QuarroReport& next)
    {
        report = next;
        board->setPollReply(report.bytes());
        passes();
    }
    // Waits until the loop asked the board for its report a few more times.
    void passes(int count = 3)
    {
        const int seen = board->count(36);
        ASSERT_TRUE(eventually([&] { return board->count(36) >= seen + count; }));
    }

    DravelRig rig;
    std::unique_ptr<SerialSimulatedTouchBoard> board = DravelRig::plugTouchBoard(203);
    QuarroReport report;
};

TEST(QuarroConsoleConnect, ABoardOfTheTechboardConsoleFailsWithTheMessage)
{
    DravelRig rig;
    auto board = DravelRig::plugTouchBoard(187);
    ASSERT_NE(nullptr, dravelInit(3));
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, dravelConnect());
    EXPECT_EQ("Touchscreen not detected or incorrect console type set on initialization. Please re-check the "
              "console type!\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, board->count(36));
}

TEST_F(QuarroConsole, ConnectResetsTheEncodersAndThePollingReportsChangesOnly)
{
    start();
    EXPECT_EQ(1, dravelIsConnected());
    EXPECT_EQ((std::vector<Bytes>{{2}}), board->requestData(112));
    ASSERT_GE(board->requestData(113).size(), 1u);
    EXPECT_EQ((Bytes{0x85}), board->requestData(113)[0]);
    EXPECT_TRUE(board->touchReporting());
    EXPECT_TRUE(rig.log.of(EncoderEvent).empty());

    QuarroReport next = report;
    next.encoderCounter = 1;
    next.encoders[2] = 131;
    send(next);
    // A new counter with the same bytes changes nothing.
    next.encoderCounter = 2;
    send(next);
    next.encoderCounter = 3;
    next.encoders[2] = 49;
    send(next);
    EXPECT_EQ((std::vector<Event>{encoder(2, 3), encoder(2, -82)}), rig.log.of(EncoderEvent));
    EXPECT_EQ(2u, board->requestData(113).size());
    // The kept values are back at 128: the board's 128 after its reset is no step.
    next.encoderCounter = 4;
    next.encoders[2] = 128;
    send(next);
    next.encoderCounter = 5;
    next.encoders[2] = 130;
    send(next);
    EXPECT_EQ((std::vector<Event>{encoder(2, 3), encoder(2, -82), encoder(2, 2)}), rig.log.of(EncoderEvent));

    // Touch positions, read while the encoder counter is not 0.
    board->sendTouch(1, 40, 50);
    ASSERT_TRUE(eventually([&] { return !rig.log.of(TouchEvent).empty(); }));
    passes();
    board->sendTouch(7, 40, 50);
    passes();
    EXPECT_EQ((std::vector<Event>{touch(40, 50, 1)}), rig.log.of(TouchEvent));
}

TEST_F(QuarroConsole, AHeldKeyRepeatsAfterFifteenQuietPassesAndAnIncompleteListWaits)
{
    start();
    QuarroReport next = report;
    // A list that claims more bytes than the reply holds is left for later.
    next.keys = {{1, 0x40 | 9}};
    next.keyBytes = 6;
    send(next);
    EXPECT_TRUE(rig.log.of(KeyEvent).empty());

    next.keyBytes = -1;
    report = next;
    // The press comes with a reply to a later request than this one.
    const int before = board->count(36);
    board->setPollReply(report.bytes());
    ASSERT_TRUE(eventually([&] { return rig.log.of(KeyEvent).size() >= 4; }));
    const int thirdRepeatBy = board->count(36);
    // The press, then nothing for fifteen passes, then a repeat on every pass.
    EXPECT_GE(thirdRepeatBy - before, 1 + 15 + 3);
    const std::vector<Event> held = rig.log.of(KeyEvent);
    EXPECT_EQ((std::vector<Event>{key(9, 1), key(9, 1), key(9, 1), key(9, 1)}),
              std::vector<Event>(held.begin(), held.begin() + 4));

    next.keys = {{2, 9}};
    send(next);
    const std::vector<Event> keys = rig.log.of(KeyEvent);
    EXPECT_EQ(key(9, 0), keys.back());
    passes(20);
    EXPECT_EQ(keys.size(), rig.log.of(KeyEvent).size());
}

TEST_F(QuarroConsole, LedStatesSendTheWordsOfBothHalvesAndAllLedsAPattern)
{
    start();
    struct Case {
        int state;
        Bytes bytes;
    };
    // Words go low byte first: (index << 8) + value.
    for (const Case& c : std::vector<Case>{{1, {0x80, 12, 0x00, 13}},
                                           {2, {0x00, 12, 0x80, 13}},
                                           {0, {0x00, 12, 0x00, 13}},
                                           {3, {0x80, 12, 0x80, 13}}}) {
        SCOPED_TRACE(c.state);
        dravelSetLEDQuarro(12, c.state);
        EXPECT_EQ(c.bytes, board->requestData(33).back());
    }
    const std::size_t words = board->requestData(33).size();
    dravelSetLEDQuarro(12, 4);
    EXPECT_EQ(words, board->requestData(33).size());

    for (int state = 0; state <= 4; ++state)
        dravelSetAllLEDs(state);
    EXPECT_EQ((std::vector<Bytes>{{2}, {0}, {2}, {3}, {1}}), board->requestData(112));
    // The backlight level goes to the board's register.
    const int levels = board->count(64);
    dravelSetBacklight(1);
    EXPECT_GT(board->count(64), levels);
}

TEST_F(QuarroConsole, AShutdownFromTheCallbackEndsTheConsoleAfterTheCallback)
{
    start();
    std::atomic<bool> called{false};
    bool shutDown = false;  // the polling thread's own
    rig.log.setOnEvent([&](const Event& e) {
        if (e.kind != KeyEvent || shutDown)
            return;
        shutDown = true;
        dravelShutdown();
        called = true;
    });
    QuarroReport next = report;
    next.keys = {{1, 0x40 | 5}};
    board->setPollReply(next.bytes());
    ASSERT_TRUE(eventually([&] { return called.load(); }));
    EXPECT_EQ(-1, dravelIsConnected());
    // The next shutdown waits for the thread that destroyed the console; a
    // new console then finds the board again.
    dravelShutdown();
    rig.log.setOnEvent(nullptr);
    const std::size_t events = rig.log.count();
    ASSERT_NE(nullptr, dravelInit(3));
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, dravelConnect());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, dravelIsConnected());
    EXPECT_EQ(events, rig.log.count());
    rig.log.setOnEvent(nullptr);
}

} // namespace
} // namespace dravel_test
