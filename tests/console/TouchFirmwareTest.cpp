#include "ConsoleTestBench.h"
#include "HexRecordText.h"
#include "TestTouchSerial.h"
#include "sysutil/LogLineCapture.h"

#include "simulators/SerialSimulatedTouchBoard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;
using Board = SerialSimulatedTouchBoard;

class TouchFirmwareTest : public ::testing::Test {
protected:
    static constexpr int kPort = 9;

    void SetUp() override
    {
        bench.mapPort(kPort, board.slavePath());
        sysutil::WriteProfileStringW(L"System\\Revisions", L"SerialTechboardFlashPath_Tovix",
                                     bench.scratch().path().wstring().c_str());
    }
    void open(TestTouchSerial& link) { ASSERT_TRUE(link.Open(kPort, TestTouchSerial::kBaud)); }
    // The WQZ board's firmware file.
    void useFirmware(const std::string& text) { bench.scratch().store("lcd_touch.hex", text); }
    // An FPGA file of the given length whose byte 15 is the header's extra length.
    Bytes useFpga(std::size_t length, uint8_t extraHeader)
    {
        Bytes file = countingBytes(length, 3);
        file[15] = extraHeader;
        bench.scratch().store("halcyr_rs232.bit", std::string(file.begin(), file.end()));
        return file;
    }

    ConsoleTestBench bench;
    Board board{Board::kBootloader};
};

} // namespace

TEST_F(TouchFirmwareTest, ADataRecordIsAddressedThenWrittenAndTheRecordsFollow)
{
    TestTouchSerial link(171, eConsoleWQZ);
    open(link);
    const Bytes code = countingBytes(16, 1);
    useFirmware(hexRecord(0, 0x0100, code) + hexRecord(1, 0, {}));
    ASSERT_TRUE(link.UploadFirmware());
    EXPECT_EQ((std::vector<Bytes>{{0x00, 0x00}}), board.requestData(50));
    EXPECT_EQ((std::vector<Bytes>{{0x01, 0x00}}), board.requestData(48));
    EXPECT_EQ((std::vector<Bytes>{code}), board.requestData(49));
    EXPECT_EQ(1, board.count(52));
    EXPECT_EQ(1, board.count(51));
    EXPECT_EQ(code, board.flash(0x0100, 16));
    EXPECT_EQ(7u, link.ReadFirmwareVersion());
    EXPECT_EQ(0x010Fu, link.ReadAppCodeLastAddr());
    // The board without FPGA keeps its records at 3 to 6.
    EXPECT_EQ(0x0F, board.eeprom(4));
    EXPECT_EQ(0x01, board.eeprom(5));
}

TEST_F(TouchFirmwareTest, RecordsAfterAnExtendedAddressGoToItsPage)
{
    TestTouchSerial link(171, eConsoleWQZ);
    open(link);
    const Bytes code = countingBytes(16, 9);
    useFirmware(hexRecord(2, 0, {0x00, 0x01}) + hexRecord(0, 0x0010, code) + hexRecord(1, 0, {}));
    ASSERT_TRUE(link.UploadFirmware());
    EXPECT_EQ((std::vector<Bytes>{{0x00, 0x01}, {0x00, 0x01}}), board.requestData(50));
    EXPECT_EQ(code, board.flash(0x10010, 16));
    EXPECT_EQ(Bytes(16, 0xFF), board.flash(0x0010, 16));
    EXPECT_EQ(0x1001Fu, link.ReadAppCodeLastAddr());
}

TEST_F(TouchFirmwareTest, AFailedUploadLeavesTheVersionThatForcesAReload)
{
    struct Case {
        const char* what;
        std::string text;
        std::function<void()> fault;
    };
    const std::vector<Case> cases{
        {"41 data bytes", hexRecord(0, 0, Bytes(41, 1)), [] {}},
        {"a record cut short", hexRecord(0, 0, Bytes(4, 1)) + ":10000000AABB\r\n", [] {}},
        {"no reply to a write", hexRecord(0, 0, Bytes(4, 1)), [this] { board.setFault(Board::Fault::Silent, 49); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestTouchSerial link(171, eConsoleWQZ);
        open(link);
        board.setEeprom(3, 7);
        useFirmware(c.text);
        c.fault();
        const int disables = board.count(51);
        const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(link.UploadFirmware()); });
        EXPECT_EQ(1u, linesWith(lines, L"UploadFirmware Failed to flash the firmware.").size());
        EXPECT_EQ(255, board.eeprom(3));
        EXPECT_EQ(disables + 1, board.count(51));
        board.setFault(Board::Fault::None, 49);
    }
    // Without a file nothing is sent.
    std::filesystem::remove(bench.scratch().path() / "lcd_touch.hex");
    TestTouchSerial link(171, eConsoleWQZ);
    open(link);
    const std::size_t before = board.requests().size();
    const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(link.UploadFirmware()); });
    EXPECT_EQ(1u, linesWith(lines, L"UploadFirmware The firmware binary was invalid.").size());
    EXPECT_EQ(before, board.requests().size());
}

TEST_F(TouchFirmwareTest, TheCheckComparesTheBoardsCrcWithTheLocalImage)
{
    TestTouchSerial link(171, eConsoleWQZ);
    open(link);
    useFirmware(hexRecord(0, 0x0000, countingBytes(16, 1)) + hexRecord(0, 0x0020, countingBytes(16, 2)) +
                hexRecord(1, 0, {}));
    ASSERT_TRUE(link.UploadFirmware());
    EXPECT_TRUE(link.VerifyFirmware());
    // The 16 bytes between the records count as 0xFF.
    board.setFlash(0x0010, {0x00});
    auto lines = LogLineCapture::during([&] { EXPECT_FALSE(link.VerifyFirmware()); });
    EXPECT_EQ(1u, linesWith(lines, L"The CRC-16 checksum did not match").size());

    // In the application section only the state is asked for.
    board.setState(Board::kApplication);
    const std::size_t before = board.requests().size();
    EXPECT_TRUE(link.VerifyFirmware());
    const std::vector<uint8_t> after = board.requests();
    EXPECT_EQ((std::vector<uint8_t>{39}), std::vector<uint8_t>(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()));

    board.setState(Board::kBootloader);
    useFirmware(hexRecord(0, 0, Bytes(41, 1)));
    bool aborted = false;
    EXPECT_FALSE(link.VerifyFirmware(&aborted));
    EXPECT_TRUE(aborted);
}

TEST_F(TouchFirmwareTest, TheFpgaGoesAfterTheFirmwareInPiecesAndLoadsFromFlash)
{
    board.setFpgaBoard(true);
    TestTouchSerial link(203, eConsoleQuarro);
    open(link);
    const Bytes file = useFpga(100000, 11);
    ASSERT_TRUE(link.WriteAppCodeLastAddr(0x1FFF));
    ASSERT_TRUE(link.UploadFPGA());
    const auto pieces = board.requestData(49);
    ASSERT_EQ(400u, pieces.size());
    EXPECT_EQ(250u, pieces.front().size());
    EXPECT_EQ(99928u - 399 * 250, pieces.back().size());
    EXPECT_EQ(Bytes(file.begin() + 72, file.end()), board.flash(0x2100, 99928));
    EXPECT_EQ(1u, link.ReadFPGACodeVersion());
    EXPECT_EQ(0x2100u, link.ReadFPGACodeStartAddr());
    EXPECT_EQ(0x2100u + 99928 - 1, link.ReadFPGACodeLastAddr());
    EXPECT_EQ(99928u, link.ReadFPGACodeSize());
    EXPECT_TRUE(link.LoadFPGAFromFlash());
    EXPECT_TRUE(board.fpgaLoaded());

    struct Case {
        unsigned long lastAddress;
        unsigned long start; // 0: refused
    };
    useFpga(1000, 0);
    for (const Case& c : std::vector<Case>{{0x5FFF, 0x6100}, {0x5FFE, 0x60FE}, {0x0100, 0}, {0x1DD00, 0}}) {
        SCOPED_TRACE(c.lastAddress);
        ASSERT_TRUE(link.WriteAppCodeLastAddr(c.lastAddress));
        EXPECT_EQ(c.start != 0, link.UploadFPGA());
        EXPECT_EQ(c.start ? 1u : 255u, link.ReadFPGACodeVersion());
        if (c.start) {
            EXPECT_EQ(c.start, link.ReadFPGACodeStartAddr());
        }
    }

    // A file no longer than its header holds nothing to send.
    useFpga(70, 11);
    const std::size_t before = board.requests().size();
    const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(link.UploadFPGA()); });
    EXPECT_EQ(1u, linesWith(lines, L"UploadFPGA The FPGA binary was invalid.").size());
    EXPECT_EQ(before, board.requests().size());
}
