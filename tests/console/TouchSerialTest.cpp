#include "ConsoleTestBench.h"
#include "TestTouchSerial.h"
#include "sysutil/LogLineCapture.h"

#include "simulators/SerialSimulatedTouchBoard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;
using Board = SerialSimulatedTouchBoard;

class TouchSerialTest : public ::testing::Test {
protected:
    static constexpr int kPort = 7;

    void SetUp() override { bench.mapPort(kPort, board.slavePath()); }
    void open(TestTouchSerial& link) { ASSERT_TRUE(link.Open(kPort, TestTouchSerial::kBaud)); }

    ConsoleTestBench bench;
    Board board;
};

} // namespace

TEST_F(TouchSerialTest, CommandsSendTheirCodeAndDataAndJudgeTheReply)
{
    TestTouchSerial wqz(171, eConsoleWQZ);
    open(wqz);
    const unsigned short words[2] = {0x0201, 0x0403};
    const unsigned char leds[2] = {7, 8};
    const unsigned char encoder[1] = {0x85};
    struct Case {
        const char* what;
        std::function<int()> call;
        int result;
        uint8_t command;
        Bytes data;
    };
    const std::vector<Case> cases{
        {"LEDCommand", [&] { return int(wqz.LEDCommand(words, 2)); }, 1, 33, {1, 2, 3, 4}},
        {"GetProgramState", [&] { return wqz.GetProgramState(); }, Board::kApplication, 39, {}},
        {"WriteEEPROM", [&] { return int(wqz.WriteEEPROM(0x1B1, 0x42)); }, 1, 43, {0x01, 0xB1, 0x42}},
        {"ReadEEPROM", [&] { return int(wqz.ReadEEPROM(0x1B1)); }, 0x42, 42, {0x01, 0xB1}},
        {"SetBacklight", [&] { return int(wqz.SetBacklight(100)); }, 1, 64, {100, 0, 0}},
        {"BacklightInit", [&] { return int(wqz.BacklightInit()); }, 1, 75, {}},
        {"Calibrate0", [&] { return int(wqz.Calibrate0()); }, 1, 96, {}},
        {"Calibrate2", [&] { return int(wqz.Calibrate2()); }, 1, 98, {}},
        {"SetCaliMatrix", [&] { return int(wqz.SetCaliMatrix()); }, 1, 99, {}},
        {"DisableTouchScreen", [&] { return int(wqz.DisableTouchScreen()); }, 1, 101, {}},
        {"ResetTouch", [&] { return int(wqz.ResetTouch()); }, 1, 103, {}},
        {"UseDefaultTimers", [&] { return int(wqz.UseDefaultTimers()); }, 1, 105, {}},
        {"SpecialLedCmd", [&] { return int(wqz.SpecialLedCmd(leds, 2)); }, 1, 112, {7, 8}},
        {"EncoderCmd", [&] { return wqz.EncoderCmd(encoder, 1); }, 0, 113, {0x85}},
        {"SetRedBrightness", [&] { return int(wqz.SetRedBrightness(0)); }, 1, 67, {11, 0xFE}},
        {"SetBlueBrightness", [&] { return int(wqz.SetBlueBrightness(0)); }, 1, 67, {13, 0xFE}},
        {"SetGreenContrast", [&] { return int(wqz.SetGreenContrast(5)); }, 1, 67, {9, 250}},
        {"SetContrast", [&] { return int(wqz.SetContrast(0, 1, 2)); }, 1, 67, {8, 255, 254, 253}},
        {"SetBrightness", [&] { return int(wqz.SetBrightness(255, 254, 127)); }, 1, 67, {11, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = board.requestData(c.command).size();
        EXPECT_EQ(c.result, c.call());
        const auto sent = board.requestData(c.command);
        ASSERT_EQ(before + 1, sent.size());
        EXPECT_EQ(c.data, sent.back());
    }
    // Only a Velmora console switches its backlight; the others answer true unasked.
    EXPECT_TRUE(wqz.TurnBacklightOn(true));
    EXPECT_EQ(0, board.count(115));
    EXPECT_EQ(173, wqz.GetMaxBacklight());
}

TEST_F(TouchSerialTest, ConsoleTypesVaryBacklightAndLcdStart)
{
    TestTouchSerial link(187, eConsoleQuarro);
    open(link);
    EXPECT_TRUE(link.SetBacklight(100));
    EXPECT_EQ((Bytes{155, 0, 0}), board.requestData(64).back());
    EXPECT_FALSE(link.BacklightInit());
    EXPECT_EQ(0, board.count(75));
    EXPECT_EQ(255, link.GetMaxBacklight());

    link.SetConsoleType(eConsoleVelmora);
    EXPECT_TRUE(link.SetBacklight(100));
    EXPECT_EQ((Bytes{100, 0, 0}), board.requestData(64).back());
    EXPECT_TRUE(link.TurnBacklightOn(true));
    EXPECT_TRUE(link.TurnBacklightOn(false));
    EXPECT_EQ((Bytes{4}), board.requestData(115).back());
    EXPECT_EQ((Bytes{0}), board.requestData(116).back());

    // On a WQZ console the LCD start is sent once and not awaited.
    link.SetConsoleType(eConsoleWQZ);
    board.setFault(Board::Fault::Silent, 74);
    EXPECT_TRUE(link.InitLcd());
    EXPECT_TRUE(eventually([&] { return board.count(74) == 1; }));
}

TEST_F(TouchSerialTest, TransmitReportsEachFailureWithItsLogLine)
{
    TestTouchSerial link(171, eConsoleVelmora);
    open(link);
    board.setFault(Board::Fault::Silent, 39);
    board.setFault(Board::Fault::Silent, 42);
    board.setFault(Board::Fault::Silent, 33);
    board.setFault(Board::Fault::WrongLength, 96);
    board.setReplyData(74, {0});
    board.setReplyData(64, {3, 0, 0});
    std::vector<unsigned short> words(130, 0x0101);
    std::vector<std::wstring> lines = LogLineCapture::during([&] {
        EXPECT_EQ(255, link.GetProgramState());
        EXPECT_EQ(0xFFFFFFFFu, link.ReadEEPROM(0x1B1));
        EXPECT_FALSE(link.LEDCommand(words.data(), 130));
        EXPECT_FALSE(link.LEDCommand(words.data(), 3));
        EXPECT_FALSE(link.Calibrate0());
        EXPECT_FALSE(link.InitLcd());
        EXPECT_FALSE(link.SetBacklight(10));
    });
    EXPECT_EQ(1u, linesWith(lines, L"Transmit/Acknowledge timed out for message: Cmd: 0x27, NumTxByte: 0, timeout: 1000, "
                                   L"getdata: TRUE, AckCmd: 0xd8, NumRxByte: 1 \n\t[Read --> sz = 0:]")
                      .size());
    EXPECT_EQ(1u, linesWith(lines, L"Cmd: 0x2a, NumTxByte: 2, TxByte[0]: 01, TxByte[1]: b1, timeout: 1000").size());
    // 130 words: no more than 250 bytes; the time-out grows with the words.
    EXPECT_EQ(250u, board.requestData(33).front().size());
    EXPECT_EQ(1u, linesWith(lines, L"Cmd: 0x21, NumTxByte: 250, TxByte[0]: 01").size());
    EXPECT_EQ(1u, linesWith(lines, L"TxByte[5]: 01, timeout: 62, getdata: TRUE, AckCmd: 0xde, NumRxByte: 1").size());
    EXPECT_EQ(1u, linesWith(lines, L"Transmit/Received wrong size (2) for message: Cmd: 0x60").size());
    EXPECT_EQ(1u, linesWith(lines, L"[Read --> sz = 2: 00 5a]").size());
    // An unexpected value is tried again, three times in all.
    EXPECT_EQ(3, board.count(74));
    EXPECT_EQ(3u, linesWith(lines, L"InitLcd/Expected return value was not recevied, expected 1 but got 0 instead.").size());
    EXPECT_EQ(3, board.count(64));
    EXPECT_EQ(3u, linesWith(lines, L"SetBacklight/Expected return value was not recevied, expected 0 but got 3 instead.").size());

    TXSERIAL request;
    request.Cmd = 105;
    request.getdata = true;
    request.AckCmd = 150;
    request.NumRxByte = 1;
    request.timeout = 1000;
    EXPECT_EQ(CTouchSerial::CCmdResult::kSuccess, link.Transmit(request).GetStatus());
    board.unplug();
    lines = LogLineCapture::during([&] { EXPECT_EQ(CTouchSerial::CCmdResult::kNotSent, link.Transmit(request).GetStatus()); });
    EXPECT_EQ(1u, linesWith(lines, L"Transmit/SendCommand failed for message: Cmd: 0x69").size());
}

TEST_F(TouchSerialTest, QuarroStagesColourRegistersInTheEeprom)
{
    TestTouchSerial link(203, eConsoleQuarro);
    open(link);
    EXPECT_TRUE(link.SetBlueBrightness(0));
    EXPECT_EQ(13, board.eeprom(432));
    EXPECT_EQ(0, board.eeprom(433));
    using Write = Board::RegisterWrite;
    auto writes = board.registerWrites();
    ASSERT_EQ(3u, writes.size());
    // The LCD is powered for the write (1) and back to its power-up value (8 when unset).
    EXPECT_EQ((Bytes{38, 1}), writes[0].data);
    EXPECT_TRUE(writes[1].staged);
    EXPECT_EQ((Bytes{13, 0}), writes[1].data);
    EXPECT_EQ((Bytes{38, 8}), writes[2].data);

    // SetContrast enters the recursive board lock again for each colour.
    EXPECT_TRUE(link.SetContrast(10, 20, 30));
    writes = board.registerWrites();
    std::vector<Bytes> staged;
    for (const Write& w : writes)
        if (w.staged)
            staged.push_back(w.data);
    EXPECT_EQ((std::vector<Bytes>{{13, 0}, {5, 10}, {6, 20}, {7, 30}}), staged);

    // A failed staging write fails only the colours whose result includes it.
    board.setFault(Board::Fault::Silent, 43);
    EXPECT_TRUE(link.SetRedContrast(1));
    EXPECT_FALSE(link.SetBlueContrast(1));
}

TEST_F(TouchSerialTest, JumpsAreSentWithoutReplyAndTheStateTellsWhereTheBoardIs)
{
    TestTouchSerial link(203, eConsoleQuarro);
    open(link);
    auto lines = LogLineCapture::during([&] { EXPECT_TRUE(link.JumpToBootloader()); });
    EXPECT_EQ(1u, linesWith(lines, L"Successfully jumped to Bootloader Section.").size());
    EXPECT_EQ(Board::kBootloader, link.GetProgramState());
    EXPECT_TRUE(link.JumpToApplication());
    EXPECT_EQ(Board::kApplication, link.GetProgramState());
    board.unplug();
    lines = LogLineCapture::during([&] { EXPECT_FALSE(link.JumpToApplication()); });
    EXPECT_EQ(1u, linesWith(lines, L"Failed to jump to Application Section.").size());
}

namespace {

// The poll reply: stamp, five encoder positions, key byte count, key stamp
// and key byte.
Bytes pollReply(uint8_t stamp, uint8_t encoder2, uint8_t keyStamp, uint8_t key)
{
    return {stamp, 128, 128, encoder2, 128, 128, 2, keyStamp, key};
}

class TouchPollingTest : public TouchSerialTest {
protected:
    RecordingWindow window;
};

} // namespace

TEST_F(TouchPollingTest, EncoderStepsArePostedAndFarPositionsRecentred)
{
    TestTouchSerial link(203, eConsoleQuarro);
    open(link);
    board.setPollReply(pollReply(1, 131, 0, 0));
    link.EnableTouchPolling(window.GetSafeHwnd());
    ASSERT_TRUE(window.waitFor(CTouchSerial::kEncoderMessage, 1));
    board.setPollReply(pollReply(2, 201, 0, 0));
    ASSERT_TRUE(window.waitFor(CTouchSerial::kEncoderMessage, 2));
    ASSERT_TRUE(eventually([&] { return board.count(113) == 1; }));
    // Back at 128, a step to 129 is a rise.
    board.setPollReply(pollReply(3, 129, 0, 0));
    ASSERT_TRUE(window.waitFor(CTouchSerial::kEncoderMessage, 3));
    link.DisableTouchPolling();

    const auto posted = window.received(CTouchSerial::kEncoderMessage);
    ASSERT_EQ(3u, posted.size());
    for (const auto& message : posted) {
        EXPECT_EQ(2u, message.wParam);
        EXPECT_EQ(1, message.lParam);
    }
    EXPECT_EQ((Bytes{0x85}), board.requestData(113).front());
    // Stopping switches the touch screen off again.
    EXPECT_FALSE(board.touchReporting());
    EXPECT_EQ(1, board.count(100));
    EXPECT_EQ(1, board.count(101));
}

TEST_F(TouchPollingTest, AHeldKeyRepeatsAfterSixteenFurtherPolls)
{
    TestTouchSerial link(203, eConsoleQuarro);
    open(link);
    board.setPollReply(pollReply(1, 128, 1, 0x45));
    link.EnableTouchPolling(window.GetSafeHwnd());
    ASSERT_TRUE(window.waitFor(CTouchSerial::kKeyMessage, 2));
    const int polls = board.count(36);
    link.DisableTouchPolling();
    const auto posted = window.received(CTouchSerial::kKeyMessage);
    EXPECT_EQ(1u, posted[0].wParam);
    EXPECT_EQ(0x45, posted[0].lParam);
    EXPECT_EQ(2u, posted[1].wParam);
    EXPECT_EQ(0x45, posted[1].lParam);
    EXPECT_GE(polls, 17);
}

TEST_F(TouchPollingTest, ShortRepliesAreLoggedAndOtherBoardsStopAfterTouchReportingIsOn)
{
    {
        TestTouchSerial link(203, eConsoleQuarro);
        open(link);
        board.setPollReply({1, 2, 3, 4, 5});
        const auto lines = LogLineCapture::during([&] {
            link.EnableTouchPolling(window.GetSafeHwnd());
            EXPECT_TRUE(eventually([&] { return board.count(36) >= 3; }));
            link.DisableTouchPolling();
        });
        EXPECT_LE(2u, linesWith(lines, L"Touch Serial Thread - Polling insufficient amount of data received (5 bytes)").size());
    }
    TestTouchSerial wqz(171, eConsoleWQZ);
    open(wqz);
    const std::size_t polls = static_cast<std::size_t>(board.count(36));
    const auto lines = LogLineCapture::during([&] {
        wqz.EnableTouchPolling(window.GetSafeHwnd());
        EXPECT_TRUE(eventually([&] { return board.touchReporting(); }));
        board.sendTouch(1, 0x20, 0x30);
        EXPECT_TRUE(window.waitFor(CConsoleConnection::kTouchMessage));
        wqz.DisableTouchPolling();
    });
    EXPECT_EQ(1u, linesWith(lines, L"WQZ console: touch screen polling thread not necessary.").size());
    EXPECT_EQ(polls, static_cast<std::size_t>(board.count(36)));
    EXPECT_EQ(static_cast<LPARAM>((0x30 << 16) | 0x20), window.received(CConsoleConnection::kTouchMessage).back().lParam);
}

TEST_F(TouchPollingTest, StoppingWakesAPollThatWaitsForItsReply)
{
    ConsoleTiming::SetScale(1.0);
    TestTouchSerial link(203, eConsoleQuarro);
    open(link);
    board.setFault(Board::Fault::Silent, 36);
    link.EnableTouchPolling(window.GetSafeHwnd());
    ASSERT_TRUE(eventually([&] { return link.Link().WaitingFor(219) == 1; }));
    const auto started = std::chrono::steady_clock::now();
    link.DisableTouchPolling();
    // The thread has ended: the poll did not wait out its second.
    EXPECT_EQ(0, link.Link().WaitingFor(219));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
}

TEST_F(TouchSerialTest, CalibrationTimerAndBacklightStartJudgeTheirRepliesAsTheyMust)
{
    TestTouchSerial link(171, eConsoleWQZ);
    open(link);
    struct Case {
        const char* name;
        std::function<bool()> call;
        uint8_t command;
        // The reply byte the command takes, the one it refuses (-1: none), and its time-out.
        uint8_t good;
        int refused;
        int timeout;
    };
    const std::vector<Case> cases{
        {"Calibrate0", [&] { return link.Calibrate0(); }, 96, 0, 1, 1000},
        {"Calibrate1", [&] { return link.Calibrate1(); }, 97, 0, 1, 1000},
        {"Calibrate2", [&] { return link.Calibrate2(); }, 98, 0, 7, 1000},
        {"SetCaliMatrix", [&] { return link.SetCaliMatrix(); }, 99, 9, -1, 1000},
        {"UseDefaultTimers", [&] { return link.UseDefaultTimers(); }, 105, 200, -1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.setReplyData(c.command, {c.good});
        EXPECT_TRUE(c.call());
        if (c.refused >= 0) {
            board.setReplyData(c.command, {static_cast<uint8_t>(c.refused)});
            const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(c.call()); });
            EXPECT_EQ(1u, linesWith(lines, std::wstring(c.name, c.name + std::strlen(c.name)) +
                                               L"/Expected return value was not recevied, expected 0 but got " +
                                               std::to_wstring(c.refused) + L" instead.")
                              .size());
        }
        board.setFault(Board::Fault::Silent, c.command);
        const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(c.call()); });
        EXPECT_EQ(1u, linesWith(lines, L"timeout: " + std::to_wstring(c.timeout) + L", getdata: TRUE").size());
        board.setFault(Board::Fault::None, c.command);
    }

    // The backlight start awaits an empty reply for up to 500 ms.
    EXPECT_TRUE(link.BacklightInit());
    board.setFault(Board::Fault::Silent, 75);
    const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(link.BacklightInit()); });
    EXPECT_EQ(1u, linesWith(lines, L"Cmd: 0x4b, NumTxByte: 0, timeout: 500, getdata: TRUE, AckCmd: 0xb4, NumRxByte: 0").size());
}

TEST_F(TouchSerialTest, ALongLedCommandWaitsItsOwnTimeOutForTheReply)
{
    // The log line is cut before its time-out; the wait itself shows it, at
    // the boards' own times: 50 ms and 4 ms a word, well short of the 1000 ms
    // that the other commands wait.
    TestTouchSerial link(171, eConsoleWQZ);
    open(link);
    board.setFault(Board::Fault::Silent, 33);
    ConsoleTiming::SetScale(1.0);
    std::vector<unsigned short> words(130, 0x0101);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.LEDCommand(words.data(), 130));
    const auto waited = std::chrono::steady_clock::now() - start;
    ConsoleTiming::SetScale(ConsoleTestBench::kTimeScale);
    EXPECT_GE(waited, std::chrono::milliseconds(570));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
}
