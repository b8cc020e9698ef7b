/*
 * Runs the type 2 console against a simulated techboard and touch board and compares the events
 * logged by its callback with the reports the boards were given. The start method brings
 * everything up and empties the log; send and keyReport then put a new reply on the techboard and
 * wait through passes, so that the polling loop has taken the reply before the log is read. The
 * report member keeps the last reply, and the next one is built from a copy of it, so that fields
 * not under test stay as they were.
 */
#include "DravelRig.h"

#include <gtest/gtest.h>

namespace dravel_test {
namespace {

class TechboardConsole : public ::testing::Test {
protected:
    // The console up on both boards, reporting to the log.
    void start(uint8_t touchType = 187, const char* expectedOutput = "")
    {
        touchBoard = DravelRig::plugTouchBoard(touchType);
        techboard->setDataReply(report.bytes());
        ASSERT_NE(nullptr, dravelInit(2));
        // The folder is set between dravelInit and dravelConnect: without a console the setter
        // does nothing, and without the folder the console has no driver to connect.
        dravelSetFirmwarePath(DravelRig::firmwareFolder().c_str());
        dravelSetCallback(&EventLog::callback, &rig.log);
        testing::internal::CaptureStdout();
        ASSERT_EQ(1, dravelConnect());
        EXPECT_EQ(expectedOutput, testing::internal::GetCapturedStdout());
        passes();
        // Whatever the first passes logged is dropped, so a test can compare the log with its own
        // events alone.
        rig.log.clear();
    }
    void send(const TechReport& next, int count = 3)
    {
        report = next;
        techboard->setDataReply(report.bytes());
        passes(count);
    }
    // A new key list with the one pair.
    void keyReport(uint8_t keyByte, int count = 3)
    {
        TechReport next = report;
        next.keyBytes = 2;
        // The sequence tells the loop that the list is new, so it has to change even when the key
        // byte stays the same.
        ++next.sequence;
        next.keyByte = keyByte;
        send(next, count);
    }
    // Waits until the loop asked the techboard for its report a few more times.
    void passes(int count = 3)
    {
        // The request count stands for the loop's progress. After one more request its reply may
        // still be on the way to the callback; a further request shows that the loop has moved on,
        // which is why no caller waits for fewer than two.
        const int seen = techboard->count(36);
        ASSERT_TRUE(eventually([&] { return techboard->count(36) >= seen + count; }));
    }

    // The rig has to be declared before the boards: its constructor clears the device path of
    // every port, which would undo the path that plugTechboard sets.
    DravelRig rig;
    std::unique_ptr<SerialSimulatedTechboard> techboard = DravelRig::plugTechboard();
    std::unique_ptr<SerialSimulatedTouchBoard> touchBoard;
    TechReport report;
};

TEST_F(TechboardConsole, ABoardOfTheRightTypePrintsNothingAndAnotherPrintsTheTextAndGoesOn)
{
    // The type is 171 instead of 187. Since start still insists on a 1 from dravelConnect, the
    // text is a warning here and not a failure.
    start(171, "Touchscreen not detected or incorrect console type set on initialization. Please re-check the "
               "console type!\n");
    EXPECT_EQ(1, dravelIsConnected());
    EXPECT_GE(touchBoard->count(105), 1);
    dravelShutdown();
    EXPECT_EQ(-1, dravelIsConnected());
}

TEST_F(TechboardConsole, OnlyTheSdksLoopPollsTheBoardAndNoKeyIsLost)
{
    start();
    // One data request and one touch poll each pass: the driver's own loop is gone.
    const int requests = techboard->count(36);
    const int touchPolls = touchBoard->count(100);
    passes(20);
    // A second loop on the techboard would add data requests with no touch polls to match. The
    // extra 1 allows for a pass caught between its two requests.
    EXPECT_LE(techboard->count(36) - requests, touchBoard->count(100) - touchPolls + 1);

    std::vector<Event> expected;
    for (int i = 0; i < 12; ++i) {
        // Bit 0x40 marks a press and the low six bits are the key: i = 3 sends 0x43, key 3
        // pressed, and i = 2 sends 2, key 2 released.
        const uint8_t code = static_cast<uint8_t>(i % 2 ? 0x40 | i : i);
        keyReport(code, 2);
        expected.push_back(key(code & 0x3F, code >= 64 ? 1 : 0));
    }
    EXPECT_EQ(expected, rig.log.of(KeyEvent));
}

TEST_F(TechboardConsole, EncodersSlidersAndTouchesGiveOneEventPerChange)
{
    start();
    const std::size_t resets = techboard->requestData(113).size();
    TechReport next = report;
    next.encoderCounter = 1;
    next.encoders[4] = 131;
    send(next);
    next.encoderCounter = 2;  // the same bytes
    send(next);
    next.encoderCounter = 3;
    // A step is the difference from the kept byte: 131 - 128 = 3, then 49 - 131 = -82. The 49 also
    // brings on the reset, so the later 128 gives no event and 127 on encoder 10 gives -1.
    next.encoders[4] = 49;
    send(next);
    EXPECT_EQ((std::vector<Event>{encoder(4, 3), encoder(4, -82)}), rig.log.of(EncoderEvent));
    // The reset: the encoder count with 0x80, and the kept values back at 128.
    ASSERT_EQ(resets + 1, techboard->requestData(113).size());
    EXPECT_EQ((Bytes{0x8B}), techboard->requestData(113).back());
    next.encoderCounter = 4;
    next.encoders[4] = 128;
    send(next);
    next.encoderCounter = 5;
    next.encoders[10] = 127;
    send(next);
    EXPECT_EQ((std::vector<Event>{encoder(4, 3), encoder(4, -82), encoder(10, -1)}), rig.log.of(EncoderEvent));

    next.sliderCounter = 1;
    next.sliders = {10, 20, 30, 40, 50, 60, 70, 80};
    send(next);
    next.sliders[7] = 81;  // the counter tells: no event without it
    send(next);
    EXPECT_EQ((std::vector<Event>{{TgcEvent, {10, 20, 30, 40, 50, 60, 70, 80}, 8, 0}}), rig.log.of(TgcEvent));
    unsigned char tgc[8] = {};
    // The query answers with the last counted values: the last slider reads 80 although the board
    // now reports 81.
    dravelGetTgc(tgc);
    EXPECT_EQ((Bytes{10, 20, 30, 40, 50, 60, 70, 80}), Bytes(tgc, tgc + 8));

    touchBoard->sendTouch(1, 100, 200);
    ASSERT_TRUE(eventually([&] { return !rig.log.of(TouchEvent).empty(); }));
    touchBoard->sendTouch(3, 100, 200);
    // Gives an unwanted event for the unchanged position time to show before the touch moves.
    passes();
    touchBoard->sendTouch(3, 100, 201);
    ASSERT_TRUE(eventually([&] { return rig.log.of(TouchEvent).size() >= 2; }));
    EXPECT_EQ((std::vector<Event>{touch(100, 200, 1), touch(100, 201, 3)}), rig.log.of(TouchEvent));
}

TEST_F(TechboardConsole, AHeldKeyRepeatsAfterTheDelayThenAtThePeriodUntilItsRelease)
{
    start();
    // Taken through the scale because the rig runs board times at a fiftieth: 500 ms becomes about
    // 10 and 50 ms about 1.
    const uint32_t delay = static_cast<uint32_t>(ConsoleTiming::Scaled(500));
    const uint32_t period = static_cast<uint32_t>(ConsoleTiming::Scaled(50));
    keyReport(0x40 | 7);
    EXPECT_EQ((std::vector<Event>{key(7, 1)}), rig.log.of(KeyEvent));
    // The tick counter moves only when the test advances it, so one tick short of the delay no
    // repeat may come, however long the passes take.
    TestTicks::advance(delay - 1);
    passes();
    EXPECT_EQ(1u, rig.log.of(KeyEvent).size());
    TestTicks::advance(1);
    ASSERT_TRUE(eventually([&] { return rig.log.of(KeyEvent).size() == 2; }));
    passes();
    EXPECT_EQ(2u, rig.log.of(KeyEvent).size());
    TestTicks::advance(period);
    ASSERT_TRUE(eventually([&] { return rig.log.of(KeyEvent).size() == 3; }));
    keyReport(7);
    // Four periods after the release, a key still taken as held would have added repeats behind
    // the release event.
    TestTicks::advance(period * 4);
    passes();
    EXPECT_EQ((std::vector<Event>{key(7, 1), key(7, 1), key(7, 1), key(7, 0)}), rig.log.of(KeyEvent));
}

TEST_F(TechboardConsole, AKeyCountBeyondTheReportReadsTheBufferOnly)
{
    start();
    TechReport next = report;
    next.keyBytes = 255;
    next.sequence = 9;
    next.keyByte = 0x40 | 3;
    send(next);
    // The pairs of the 255-byte buffer: the report's own, then its empty
    // rest, whose last counter differs from the report's first, so that each
    // pass reads the list anew.
    const std::vector<Event> keys = rig.log.of(KeyEvent);
    ASSERT_FALSE(keys.empty());
    // The pairs start after 1 + 11 + 1 + 8 + 1 = 22 bytes, and the remaining 233 of the buffer
    // hold 116 whole pairs, fewer than the 127 that a count of 255 claims. The first is the
    // report's own press of key 3; the zero bytes after it read as key 0 released.
    ASSERT_EQ(0u, keys.size() % 116);
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(i % 116 == 0 ? key(3, 1) : key(0, 0), keys[i]) << i;
}

TEST_F(TechboardConsole, AnotherTypeReportsTouchesOnly)
{
    start();
    // The running console is kept and takes the new type, so no second connect is needed. The
    // encoder, slider and key changes below must then stay silent.
    EXPECT_NE(nullptr, dravelInit(4));
    TechReport next = report;
    next.encoderCounter = 1;
    next.encoders[0] = 140;
    next.sliderCounter = 1;
    next.keyBytes = 2;
    next.sequence = 1;
    next.keyByte = 0x41;
    send(next);
    // Without this touch an empty log could also mean that polling had stopped.
    touchBoard->sendTouch(1, 5, 6);
    ASSERT_TRUE(eventually([&] { return !rig.log.events().empty(); }));
    passes();
    EXPECT_EQ((std::vector<Event>{touch(5, 6, 1)}), rig.log.events());
}

TEST_F(TechboardConsole, LedStatesReachTheBoardsLedImageAndAllLedsSendThePatterns)
{
    start();
    // Freeze's LED sits at 20: the two bytes of its halves.
    struct Case {
        int state;
        std::array<uint8_t, 2> bytes;
    };
    // State 0 comes last so that it has two lit bytes to clear.
    for (const Case& c : std::vector<Case>{{1, {128, 0}}, {2, {0, 128}}, {3, {128, 128}}, {0, {0, 0}}}) {
        SCOPED_TRACE(c.state);
        dravelSetLEDVelmora("Freeze", c.state);
        const auto leds = techboard->leds();
        EXPECT_EQ(c.bytes, (std::array<uint8_t, 2>{leds[20], leds[21]}));
    }
    const std::size_t patterns = techboard->ledPatterns().size();
    for (int state = 0; state <= 4; ++state)
        dravelSetAllLEDs(state);
    const Bytes sent = techboard->ledPatterns();
    // Five calls give four patterns, so one state sends nothing. Starting at the earlier size
    // skips what was sent before the loop.
    EXPECT_EQ((Bytes{0, 2, 3, 1}), Bytes(sent.begin() + static_cast<long>(patterns), sent.end()));
    // Polling goes on after the pauses.
    passes();
    // The Quarro console's by-index setter is not this console's.
    const auto before = techboard->leds();
    // The request count is compared too, since writing the same bytes again would leave the image
    // equal.
    const int ledRequests = techboard->count(33);
    dravelSetLEDQuarro(10, 3);
    EXPECT_EQ(before, techboard->leds());
    EXPECT_EQ(ledRequests, techboard->count(33));
    // The backlight is the touch board's: on, then off.
    const int on = touchBoard->count(115);
    const int off = touchBoard->count(116);
    dravelSetBacklight(1);
    EXPECT_EQ(on + 1, touchBoard->count(115));
    dravelSetBacklight(0);
    EXPECT_EQ(off + 1, touchBoard->count(116));
    passes();
}

} // namespace
} // namespace dravel_test
