/*
 * Checks the techboard's serial protocol one request at a time against a simulated board: the
 * bytes sent, the values returned, and what silence, wrong lengths, delays and noise lead to. The
 * fixture maps the board to a port, and most tests call open() first, then inject a fault or set
 * memory and call the device. Requests are checked by marking the length of the received bytes
 * before a call and parsing what follows. Failed replies add to a static counter that all drivers
 * share.
 */
#include "ConsoleTestBench.h"
#include "TestTechboard.h"
#include "sysutil/LogLineCapture.h"

#include "simulators/SerialSimulatedTechboard.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;
using Fault = SerialSimulatedTechboard::Fault;

class TechboardDeviceTest : public ::testing::Test {
protected:
    static constexpr int kPort = 5;

    void SetUp() override
    {
        // The counter is static and would carry over from earlier tests, which would upset the
        // exact counts and the restart limit.
        CSerialDriver::ackFailureCount = 0;
        bench.mapPort(kPort, board.slavePath());
        board.setSection(TestTechboard::kApplicationWithFpga);
    }
    // The 0 means the port is not forced, so this succeeds only if the board answers; faults are
    // therefore set after it.
    void open() { ASSERT_EQ(1, device.OpenPort(kPort, 0)); }

    // The request frames the board received since the mark, without
    // their sequence numbers.
    std::vector<Bytes> framesSince(std::size_t mark) const
    {
        const Bytes all = board.received();
        std::vector<Bytes> frames;
        // A frame has two leading bytes, the code, the data length n, n data bytes and one closing
        // byte, n + 5 in all. Writing 0x44 to EEPROM address 0x0102 takes 8 bytes and is returned
        // as {43, 1, 2, 0x44}. The mark must lie on a frame boundary, or every later length is
        // misread.
        for (std::size_t at = mark; at + 4 < all.size();) {
            const std::size_t n = all[at + 3];
            Bytes frame{all[at + 2]};
            frame.insert(frame.end(), all.begin() + static_cast<std::ptrdiff_t>(at + 4),
                         all.begin() + static_cast<std::ptrdiff_t>(at + 4 + n));
            frames.push_back(frame);
            at += n + 5;
        }
        return frames;
    }

    ConsoleTestBench bench;
    SerialSimulatedTechboard board{TestTechboard::kBoot, TestTechboard::kApplication,
                                   TestTechboard::kApplicationWithFpga};
    // Declared after the board, so it is destroyed before the board it talks to.
    TestTechboard device;
};

} // namespace

TEST_F(TechboardDeviceTest, EachRequestGoesOutWithItsCodeAndDataAndTakesItsReply)
{
    open();
    const unsigned char block[3] = {9, 8, 7};
    const unsigned char pairs[4] = {1, 10, 0, 11};
    // The first byte is nonzero so that the zeros checked at the end must have come from the
    // reply.
    unsigned char log[8] = {1};
    struct Case {
        const char* what;
        std::function<int()> call;
        int result;
        std::vector<Bytes> frames; // code, then data
    };
    // The cases share one board and run in order: the same EEPROM address gives 0xFF before the
    // write and 0x44 after it. Byte order differs by request: the address page goes low byte
    // first, an EEPROM address high byte first, and a flash address as middle, low, high.
    // ResetEncoders(4) sends 0x84, the mask with the top bit set.
    const std::vector<Case> cases{
        {"ReadSection", [&] { return device.ReadSection(); }, 3, {{39}}},
        {"LoadFPGAFromFlash", [&] { return device.LoadFPGAFromFlash(); }, 0, {{55}}}, // nothing stored
        {"ResetTechboardInput", [&] { return device.ResetTechboardInput(); }, 1, {{35}}},
        {"BeginProgramming", [&] { return device.BeginProgramming(); }, 1, {{52}}},
        {"EndProgramming", [&] { return device.EndProgramming(); }, 1, {{51}}},
        {"SetAddressPage", [&] { return device.SetAddressPage(0x0102); }, 0, {{50, 0x02, 0x01}}}, // echo is 1 byte
        {"SetWriteAddress", [&] { return device.SetWriteAddress(0x030405); }, 1, {{50, 0x03, 0x00}, {48, 0x04, 0x05}}},
        {"WriteBlock", [&] { return device.WriteBlock(block, 3); }, 1, {{49, 9, 8, 7}}},
        {"ReadEEPROM", [&] { return device.ReadEEPROM(0x0102); }, 0xFF, {{42, 0x01, 0x02}}},
        {"WriteEEPROM", [&] { return device.WriteEEPROM(0x0102, 0x44); }, 1, {{43, 0x01, 0x02, 0x44}}},
        {"ReadEEPROM after write", [&] { return device.ReadEEPROM(0x0102); }, 0x44, {{42, 0x01, 0x02}}},
        {"ReadErrorLog", [&] { return device.ReadErrorLog(log); }, 1, {{38}}},
        {"SendLEDChanges", [&] { return device.SendLEDChanges(pairs, 2); }, 1, {{33, 1, 10, 0, 11}}},
        {"SendSpecialLEDPattern", [&] { return device.SendSpecialLEDPattern(3); }, 1, {{112, 3}}},
        {"ResetEncoders", [&] { return device.ResetEncoders(4); }, 1, {{113, 0x84}}},
        {"ReadFlashByte", [&] { return device.ReadFlashByte(0x010405); }, 0x5A, {{86, 0x04, 0x05, 0x01}}},
    };
    board.setFlash(0x010405, {0x5A});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Marked just before the call, so that traffic from opening and from earlier cases is left
        // out.
        const std::size_t mark = board.received().size();
        EXPECT_EQ(c.result, c.call());
        EXPECT_EQ(c.frames, framesSince(mark));
    }
    EXPECT_EQ(Bytes(8, 0), Bytes(log, log + 8));
}

TEST_F(TechboardDeviceTest, LedChangesGoInRequestsOf124Pairs)
{
    open();
    Bytes pairs(2 * 130, 1);
    const std::size_t mark = board.received().size();
    EXPECT_EQ(1, device.SendLEDChanges(pairs.data(), 130));
    const std::vector<Bytes> frames = framesSince(mark);
    ASSERT_EQ(2u, frames.size());
    // 124 pairs are 248 data bytes and the remaining 6 are 12; the extra 1 is the request code
    // kept in front.
    EXPECT_EQ(1u + 248u, frames[0].size());
    EXPECT_EQ(1u + 12u, frames[1].size());
}

TEST_F(TechboardDeviceTest, SilenceGivesTheFailureValues)
{
    open();
    // Without a command number the fault covers every request. Each call has its own failure
    // value, and all four failures are counted.
    board.setFault(Fault::Silent);
    EXPECT_EQ(255, device.ReadSection());
    EXPECT_EQ(254, device.ReadEEPROM(3));
    EXPECT_EQ(-1, device.ReadConsoleCRC());
    EXPECT_EQ(0, device.WriteEEPROM(3, 1));
    EXPECT_EQ(4, CSerialDriver::ackFailureCount.load());

    // A board that does not know the command answers 255: logged, and the
    // request runs into its time-out.
    board.setFault(Fault::InvalidCommand);
    device.Close();
    int section = 0;
    // The reader logs too: it runs only while the logger does.
    const std::vector<std::wstring> lines = LogLineCapture::during([&] {
        // Forced with 1, since a port whose section request fails would otherwise be closed again.
        device.OpenPort(kPort, 1);
        section = device.ReadSection();
        device.Close();
    });
    EXPECT_EQ(255, section);
    // Twice each: the open asks for the section too.
    EXPECT_EQ(2u, linesWith(lines, L"Tokenize - Acknowledge returned 'Invalid command'").size());
    EXPECT_EQ(2u, linesWith(lines, L"Read operation timed out - Time: 200").size());
}

TEST_F(TechboardDeviceTest, WideEepromFieldsUseTheBoardsByteOrder)
{
    open();
    ASSERT_EQ(1, device.WriteEEPROMField(CSerialDriver::kFpgaStart, 3, 0x123456));
    // The lower 16 bits come first, high byte before low, and the top byte last: 0x123456 is
    // stored as 34 56 12. A two-byte field is simply high byte first.
    EXPECT_EQ(0x34, board.eeprom(5));
    EXPECT_EQ(0x56, board.eeprom(6));
    EXPECT_EQ(0x12, board.eeprom(7));
    EXPECT_EQ(0x123456, device.ReadEEPROMField(CSerialDriver::kFpgaStart, 3));
    ASSERT_EQ(1, device.WriteEEPROMField(CSerialDriver::kSerialId, 2, 0xABCD));
    EXPECT_EQ(0xAB, board.eeprom(15));
    EXPECT_EQ(0xCD, board.eeprom(16));
    EXPECT_EQ(0xABCD, device.ReadEEPROMField(CSerialDriver::kSerialId, 2));

    // A write stops at the first byte the board refuses; a read fails whole.
    board.setFault(Fault::Silent, 43);
    const int before = board.count(43);
    EXPECT_EQ(0, device.WriteEEPROMField(CSerialDriver::kFpgaEnd, 3, 0x010203));
    // One request instead of three shows that the remaining bytes were not tried.
    EXPECT_EQ(before + 1, board.count(43));
    board.setFault(Fault::Silent, 42);
    EXPECT_EQ(-1, device.ReadEEPROMField(CSerialDriver::kFpgaStart, 3));
}

TEST_F(TechboardDeviceTest, TheHistoryKeepsTheLastTenRequestsNewestFirst)
{
    open();
    // The history belongs to each device: the fixture's already holds the requests of its opening,
    // a new one returns empty texts.
    TestTechboard fresh;
    for (unsigned i = 0; i < CSerialDriver::kHistoryLength; ++i)
        EXPECT_TRUE(fresh.History(i).empty());
    // Twelve writes overrun the ten places, so the newest is 12 (0xc) at index 0 and the oldest
    // kept is 3 at index 9.
    for (unsigned char value = 1; value <= 12; ++value)
        device.WriteEEPROM(0x20, value);
    EXPECT_NE(std::wstring::npos, device.History(0).find(L"Data: 0 0x20 0xc "));
    EXPECT_NE(std::wstring::npos, device.History(9).find(L"Data: 0 0x20 0x3 "));
    const std::wstring& newest = device.History(0);
    EXPECT_NE(std::wstring::npos, newest.find(L"\n\tType: Request\n\tResult: Success\n\tReason: n/a\n\tCommand: 0x2b\n\tData: "));
    EXPECT_EQ(L"\n\t[", newest.substr(0, 3));
    // Three characters up to the bracket and twelve of time put the closing bracket at index 15.
    EXPECT_EQ(L']', newest[15]); // "[hh:mm:ss.mmm]"
}

TEST_F(TechboardDeviceTest, AReplyOfTheWrongLengthFailsIsLoggedAndLeavesTheBuffer)
{
    open();
    board.setFault(Fault::WrongLength, 42);
    int value = 0;
    const std::vector<std::wstring> lines = LogLineCapture::during([&] { value = device.ReadEEPROM(0x10); });
    EXPECT_EQ(254, value);
    EXPECT_EQ(1u, linesWith(lines, L"Expected packet not received").size());
    // Two bytes came where one was expected. Both are dumped, and the read gives 254 instead of
    // using either.
    EXPECT_EQ(1u, linesWith(lines, L"Failed response buffer dump (length = 2): 0xff,0x5a,").size());
    EXPECT_EQ(1, CSerialDriver::ackFailureCount.load());

    // An expected length of 255 takes any reply.
    unsigned char reply[255] = {};
    ASSERT_EQ(1, device.SendCommand(42, Bytes{0, 0x10}.data(), 2));
    // 213 is the code under which the reply to request 42 is awaited.
    EXPECT_EQ(1, device.WaitForAcknowledgement(213, reply, 255, 200));
    EXPECT_EQ(0x5A, reply[1]);
}

TEST_F(TechboardDeviceTest, TheThreeHundredAndFirstFailurePostsTheRestartOnce)
{
    RecordingWindow main(true);
    open();
    board.setFault(Fault::Silent, 42);
    // The restart needs more than 300 failures: the next one reaches 300 and posts nothing, the
    // one after it does.
    CSerialDriver::ackFailureCount = 299;
    device.ReadEEPROM(1); // 300
    device.ReadSection(); // a success does not lower the count
    // The condition is never true, so this runs the message queue for the full 20 ms and lets a
    // wrongly posted message arrive.
    runQtUntil([] { return false; }, 20);
    EXPECT_TRUE(main.received(WM_APP + 2).empty());
    std::vector<std::wstring> lines = LogLineCapture::during([&] { device.ReadEEPROM(1); }); // 301
    ASSERT_TRUE(main.waitFor(WM_APP + 2));
    device.ReadEEPROM(1);
    runQtUntil([] { return false; }, 20);
    const auto posted = main.received(WM_APP + 2);
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(512u, posted[0].wParam);
    EXPECT_EQ(0, posted[0].lParam);
    // Posting set the count back to 0, and the failure after it made it 1, which is why no second
    // message follows.
    EXPECT_EQ(1, CSerialDriver::ackFailureCount.load());
    EXPECT_EQ(1u, linesWith(lines, L"Restarting console").size());
}

TEST_F(TechboardDeviceTest, AnUnpluggedBoardTimesOutLikeASilentOne)
{
    open();
    board.unplug();
    EXPECT_EQ(255, device.ReadSection());
    EXPECT_EQ(0, device.WriteEEPROM(1, 1));
    EXPECT_EQ(0, device.Initialize(0));
    EXPECT_FALSE(device.IsOpen());
}

TEST_F(TechboardDeviceTest, TheLcdModulesPortIsRefusedAndASilentPortKeptOnlyWhenForced)
{
    // The port is refused even when forced, and before a single byte is sent to the board.
    bench.setProfile(L"System\\HW Options", L"AmuletLCD_Port", kPort);
    EXPECT_EQ(0, device.OpenPort(kPort, 1));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(board.received().empty());

    bench.setProfile(L"System\\HW Options", L"AmuletLCD_Port", 255);
    board.setFault(Fault::Silent);
    EXPECT_EQ(0, device.OpenPort(kPort, 0));
    EXPECT_FALSE(device.IsOpen());
    std::vector<std::wstring> lines = LogLineCapture::during([&] { EXPECT_EQ(1, device.OpenPort(kPort, 1)); });
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(1u, linesWith(lines, L"Forcing detection of serial console on COM5").size());
    EXPECT_EQ(0, device.OpenPort(kPort, 1)); // already open

    TestTechboard other;
    EXPECT_EQ(0, other.OpenPort(kPort + 1, 1)); // nothing there
}

TEST_F(TechboardDeviceTest, ALateReplyDoesNotAnswerTheNextRequest)
{
    open();
    board.setEeprom(0x31, 0x11);
    board.setEeprom(0x32, 0x22);
    // Longer than the 200 ms the read waits, so the reply arrives after the read has given up.
    board.setReplyDelay(42, std::chrono::milliseconds(300));
    EXPECT_EQ(254, device.ReadEEPROM(0x31));
    // The late reply must really be queued before the next read, or the test would prove nothing.
    ASSERT_TRUE(eventually([&] { return device.m_link.QueuedReplies(213) == 1; }));
    board.setReplyDelay(42, std::chrono::milliseconds(0));
    // Taking the queued reply would give 0x11, the value of the earlier address.
    EXPECT_EQ(0x22, device.ReadEEPROM(0x32));
}

TEST_F(TechboardDeviceTest, GarbageSplitFramesAndTouchReportsAmongRepliesLoseNoReply)
{
    open();
    // Each address holds a different value, 0xA0 to 0xA7, so a reply matched to the wrong request
    // shows up.
    for (unsigned address = 0; address < 8; ++address)
        board.setEeprom(0x40 + address, static_cast<uint8_t>(0xA0 + address));
    board.setGarbageBeforeReplies(true);
    board.setTouchBeforeReplies(true);
    board.setSplitReplies(true);
    for (unsigned address = 0; address < 8; ++address)
        EXPECT_EQ(static_cast<int>(0xA0 + address), device.ReadEEPROM(0x40 + address));
    // Right values alone are not enough: no read may have failed along the way.
    EXPECT_EQ(0, CSerialDriver::ackFailureCount.load());
}
