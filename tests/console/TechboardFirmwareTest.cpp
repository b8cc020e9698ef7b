#include "ConsoleTestBench.h"
#include "HexRecordText.h"
#include "TestTechboard.h"
#include "sysutil/LogLineCapture.h"

#include "console/FirmwareCrc16.h"
#include "console/FirmwareHexRecords.h"
#include "platform/ChildOutput.h"
#include "simulators/SerialSimulatedTechboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

std::string asText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class TechboardFirmwareTest : public ::testing::Test {
protected:
    static constexpr int kPort = 5;

    void SetUp() override
    {
        CSerialDriver::ackFailureCount = 0;
        bench.mapPort(kPort, board.slavePath());
    }
    void open() { ASSERT_EQ(1, device.OpenPort(kPort, 0)); }
    void useFirmware(const std::string& text)
    {
        device.firmwarePath = bench.scratch().store("firmware.hex", text).string();
    }
    // An FPGA file: a header of 61 bytes plus the header's byte 15, then the data.
    void useFpga(const Bytes& data, uint8_t extraHeader = 0)
    {
        Bytes file(61 + extraHeader, 0x00);
        file[15] = extraHeader;
        file.insert(file.end(), data.begin(), data.end());
        device.fpgaPath = bench.scratch().store("fpga.bit", asText(file)).string();
    }
    void setApplicationEnd(unsigned end)
    {
        board.setEeprom(1, static_cast<uint8_t>((end >> 8) & 0xFF));
        board.setEeprom(2, static_cast<uint8_t>(end & 0xFF));
        board.setEeprom(3, static_cast<uint8_t>((end >> 16) & 0xFF));
    }
    unsigned eeprom24(unsigned address) const
    {
        return (board.eeprom(address + 2) << 16) | (board.eeprom(address) << 8) | board.eeprom(address + 1);
    }

    ConsoleTestBench bench;
    SerialSimulatedTechboard board{TestTechboard::kBoot, TestTechboard::kApplication,
                                   TestTechboard::kApplicationWithFpga};
    TestTechboard device;
};

} // namespace

TEST(FirmwareCrc, IsCrc16UmtsAsCrcmodComputesIt)
{
    const std::string check = "123456789";
    EXPECT_EQ(0xFEE8, FirmwareCrc16(reinterpret_cast<const uint8_t*>(check.data()), check.size()));
    EXPECT_EQ(0, FirmwareCrc16(nullptr, 0));

    ScratchFolder folder;
    const Bytes image = countingBytes(1000, 3);
    const auto path = folder.store("image.bin", asText(image));
    const platform::ChildOutput crcmod = platform::runForOutput(
        "/usr/bin/python3",
        {"-c",
         "import crcmod,sys; f=crcmod.mkCrcFun(0x18005, initCrc=0, rev=False, xorOut=0); "
         "print(f(open(sys.argv[1],'rb').read()))",
         path.string()},
        4096, std::chrono::seconds(60));
    ASSERT_EQ(platform::ChildOutput::Outcome::Exited, crcmod.outcome);
    ASSERT_EQ(0, crcmod.exitCode);
    EXPECT_EQ(std::stoul(crcmod.output), FirmwareCrc16(image.data(), image.size()));
}

TEST(FirmwareHex, SrecordImagesBecomeTheFlashWithGapsFilledAndRecordsChecked)
{
    ScratchFolder folder;
    const Bytes low = countingBytes(40, 1);
    const Bytes high = countingBytes(24, 9);
    const auto lowPath = folder.store("low.bin", asText(low));
    const auto highPath = folder.store("high.bin", asText(high));
    const platform::ChildOutput hex = platform::runForOutput(
        "/usr/bin/srec_cat",
        {lowPath.string(), "-binary", highPath.string(), "-binary", "-offset", "0x50", "-o", "-", "-intel",
         "-obs=16"},
        1 << 20, std::chrono::seconds(60));
    ASSERT_EQ(platform::ChildOutput::Outcome::Exited, hex.outcome);
    FirmwareHexRecords records;
    ASSERT_EQ(FirmwareHexRecords::Result::Read, records.Parse(hex.output.data(), hex.output.size()));
    Bytes expected = low;
    expected.resize(0x50, 0xFF);
    expected.insert(expected.end(), high.begin(), high.end());
    EXPECT_EQ(expected, records.FlashImage(0x1E000));

    struct Case {
        const char* what;
        std::string text;
        FirmwareHexRecords::Result result;
    };
    const std::vector<Case> cases{
        {"40 data bytes", hexRecord(0, 0, Bytes(40, 1)), FirmwareHexRecords::Result::Read},
        {"41 data bytes", hexRecord(0, 0, Bytes(41, 1)), FirmwareHexRecords::Result::TooLong},
        {"shorter than its count", ":10000000AABB\r\n", FirmwareHexRecords::Result::Malformed},
        {"not a hex digit", ":02000000AZBB00\r\n", FirmwareHexRecords::Result::Malformed},
        {"head cut short", ":0200", FirmwareHexRecords::Result::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, records.Parse(c.text.data(), c.text.size()));
    }
}

TEST(FirmwareHex, RecordsLandAtTheirAddressesInAnyOrderAndWithinTheFlash)
{
    const Bytes low = countingBytes(16, 1);
    const Bytes high = countingBytes(8, 0x40);
    struct Case {
        const char* what;
        std::string text;
        Bytes image;
        std::size_t logLines;
    };
    Bytes inOrder = low;
    inOrder.resize(0x30, 0xFF);
    inOrder.insert(inOrder.end(), high.begin(), high.end());
    Bytes overlapped = inOrder;
    overlapped[4] = 0xAA;
    overlapped[5] = 0xBB;
    const std::vector<Case> cases{
        {"descending", hexRecord(0, 0x30, high) + hexRecord(0, 0, low) + hexRecord(1, 0, {}), inOrder, 0},
        {"overlapping: the later wins",
         hexRecord(0, 0, low) + hexRecord(0, 0x30, high) + hexRecord(0, 4, {0xAA, 0xBB}), overlapped, 1},
        // A segment record of page 0xFF names addresses 16 MB up, far beyond
        // the flash: that record is left out and sizes nothing.
        {"beyond the flash", hexRecord(0, 0, low) + hexRecord(2, 0, {0xFF, 0x00}) + hexRecord(0, 0, high), low, 1},
        {"crossing the end of the flash", hexRecord(0, 0, low) + hexRecord(0, 0xFFFC, high), low, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirmwareHexRecords records;
        ASSERT_EQ(FirmwareHexRecords::Result::Read, records.Parse(c.text.data(), c.text.size()));
        Bytes image;
        const auto lines = LogLineCapture::during([&] { image = records.FlashImage(0x10000); });
        EXPECT_EQ(c.image, image);
        EXPECT_EQ(c.logLines, lines.size());
    }
}

TEST_F(TechboardFirmwareTest, TheFirmwareIsValidWhenTheBoardsCrcMatchesTheImage)
{
    const Bytes code = countingBytes(48, 2);
    useFirmware(hexRecord(0, 0, Bytes(code.begin(), code.begin() + 16)) +
                hexRecord(0, 0x20, Bytes(code.begin() + 16, code.end())) + hexRecord(1, 0, {}));
    Bytes flash(code.begin(), code.begin() + 16);
    flash.resize(0x20, 0xFF);
    flash.insert(flash.end(), code.begin() + 16, code.end());
    board.setFlash(0, flash);
    setApplicationEnd(static_cast<unsigned>(flash.size() - 1));
    open();
    EXPECT_EQ(1, device.VerifyFirmware());
    EXPECT_EQ(FirmwareCrc16(flash.data(), flash.size()), device.ConsoleCrc());

    board.setFlash(0x10, {0x00}); // inside the gap
    EXPECT_EQ(0, device.VerifyFirmware());
    board.setSection(TestTechboard::kApplication); // a running application counts as valid
    EXPECT_EQ(1, device.VerifyFirmware());
}

TEST_F(TechboardFirmwareTest, UploadWritesTheRecordsSkipsUnknownTypesAndRecordsTheEnd)
{
    const Bytes first = countingBytes(40, 5);
    const Bytes second = countingBytes(8, 50);
    useFirmware(hexRecord(0, 0x0000, first) + hexRecord(5, 0, {0, 0, 0, 0}) + hexRecord(0, 0x0100, second) +
                hexRecord(1, 0, {}));
    open();
    std::vector<std::wstring> lines;
    int result = 0;
    lines = LogLineCapture::during([&] { result = device.UploadFirmware(); });
    EXPECT_EQ(1, result);
    EXPECT_EQ(1u, linesWith(lines, L"Invalid Firmware Format").size());
    EXPECT_EQ(first, board.flash(0, 40));
    EXPECT_EQ(second, board.flash(0x100, 8));
    EXPECT_EQ(TestTechboard::kFirmwareVersion, board.eeprom(0));
    EXPECT_EQ(0x107u, eeprom24(1));
}

TEST_F(TechboardFirmwareTest, RecordsAfterASegmentRecordLandOnItsPage)
{
    const Bytes code = countingBytes(16, 3);
    useFirmware(hexRecord(2, 0, {0x00, 0x01}) + hexRecord(0, 0x0010, code) + hexRecord(1, 0, {}));
    open();
    ASSERT_EQ(1, device.UploadFirmware());
    EXPECT_EQ(code, board.flash(0x10010, 16));
    EXPECT_EQ(Bytes(16, 0xFF), board.flash(0x10, 16));
    EXPECT_EQ(0x1001Fu, eeprom24(1));
}

TEST_F(TechboardFirmwareTest, AnUnreadableRecordFailsTheUploadAndLeavesTheVersionInvalid)
{
    open();
    for (const std::string& text : {hexRecord(0, 0, Bytes(41, 1)), std::string(":10000000AABB\r\n")}) {
        board.setEeprom(0, TestTechboard::kFirmwareVersion);
        useFirmware(hexRecord(0, 0x40, Bytes(4, 9)) + text);
        std::vector<std::wstring> lines = LogLineCapture::during([&] { EXPECT_EQ(0, device.UploadFirmware()); });
        EXPECT_EQ(1u, linesWith(lines, L"Failed to upload console firmware").size());
        EXPECT_EQ(0xFF, board.eeprom(0));
    }
    device.firmwarePath.clear();
    EXPECT_EQ(0, device.UploadFirmware());
}

TEST_F(TechboardFirmwareTest, TheFpgaGoesAfterTheApplicationWithinTheFlash)
{
    open();
    const Bytes bitstream = countingBytes(600, 11);
    useFpga(bitstream, 3);
    struct Case {
        unsigned applicationEnd;
        int result;
        unsigned start;
    };
    for (const Case& c : {Case{0x0F00, 0, 0}, Case{0x0F01, 1, 0x1002}, Case{0x0F02, 1, 0x1002}}) {
        SCOPED_TRACE(c.applicationEnd);
        setApplicationEnd(c.applicationEnd);
        EXPECT_EQ(c.result, device.UploadFPGA());
        if (c.result == 0) {
            EXPECT_EQ(0xFF, board.eeprom(4));
            continue;
        }
        EXPECT_EQ(bitstream, board.flash(c.start, bitstream.size()));
        EXPECT_EQ(TestTechboard::kFpgaVersion, board.eeprom(4));
        EXPECT_EQ(c.start, eeprom24(5));
        EXPECT_EQ(c.start + 599, eeprom24(8));
        EXPECT_EQ(600u, eeprom24(11));
    }
}

TEST_F(TechboardFirmwareTest, TheFpgaMustEndBeforeTheFlashLimit)
{
    open();
    setApplicationEnd(0x0F01); // start 0x1002
    useFpga(Bytes(0x1E000 - 0x1002, 0x3C));
    EXPECT_EQ(0, device.UploadFPGA());
    EXPECT_EQ(0, board.count(49));
    const Bytes bitstream = countingBytes(0x1DFFF - 0x1002, 1);
    useFpga(bitstream);
    EXPECT_EQ(1, device.UploadFPGA());
    EXPECT_EQ(bitstream, board.flash(0x1002, bitstream.size()));

    // A file no longer than its header holds no bitstream.
    device.fpgaPath = bench.scratch().store("short.bit", std::string(61, '\0')).string();
    EXPECT_EQ(0, device.UploadFPGA());
    device.fpgaPath = bench.scratch().store("tiny.bit", std::string(10, '\0')).string();
    EXPECT_EQ(0, device.UploadFPGA());
    device.fpgaPath.clear();
    EXPECT_EQ(1, device.UploadFPGA()); // no file: nothing to do
}

TEST_F(TechboardFirmwareTest, CurrentVersionsBringTheBoardUpWithoutUploads)
{
    board.setSection(TestTechboard::kApplicationWithFpga);
    board.setFpgaLoaded(true);
    board.setEeprom(0, TestTechboard::kFirmwareVersion);
    board.setEeprom(4, TestTechboard::kFpgaVersion);
    useFirmware(hexRecord(0, 0, Bytes(4, 1)));
    useFpga(Bytes(10, 2));
    open();
    EXPECT_EQ(1, device.Initialize(0));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(0, board.count(49));
    EXPECT_EQ(0, board.count(43));
}

TEST_F(TechboardFirmwareTest, ForcedReloadUploadsBothImagesAndLoadsTheFpga)
{
    board.setSection(TestTechboard::kApplicationWithFpga);
    board.setFpgaLoaded(true);
    board.setEeprom(0, TestTechboard::kFirmwareVersion);
    board.setEeprom(4, TestTechboard::kFpgaVersion);
    const Bytes code = countingBytes(0x20, 4);
    useFirmware(hexRecord(0, 0x0F00, Bytes(code.begin(), code.begin() + 0x10)) +
                hexRecord(0, 0x0F10, Bytes(code.begin() + 0x10, code.end())) + hexRecord(1, 0, {}));
    const Bytes bitstream = countingBytes(300, 8);
    useFpga(bitstream);
    open();
    std::vector<std::wstring> lines = LogLineCapture::during([&] { EXPECT_EQ(1, device.Initialize(1)); });
    EXPECT_EQ(code, board.flash(0x0F00, code.size()));
    EXPECT_EQ(bitstream, board.flash(0x1020, bitstream.size())); // 0x0F1F + 256, rounded up to even
    EXPECT_TRUE(board.fpgaLoaded());
    EXPECT_EQ(TestTechboard::kApplicationWithFpga, board.section());
    EXPECT_EQ(117, board.eeprom(18));
    for (const wchar_t* step : {L"Flashing Firmware", L"Uploading FPGA", L"Loading FPGA", L"Serial Console Loaded Successfully"})
        EXPECT_FALSE(linesWith(lines, step).empty()) << step;
}

TEST_F(TechboardFirmwareTest, NoFpgaFileAndNoFpgaLoadedEndsInTheBootSectionWithThePortClosed)
{
    board.setSection(TestTechboard::kApplication);
    board.setEeprom(0, TestTechboard::kFirmwareVersion);
    board.setEeprom(4, TestTechboard::kFpgaVersion);
    useFirmware(hexRecord(0, 0, Bytes(4, 1)));
    open();
    std::vector<std::wstring> lines = LogLineCapture::during([&] { EXPECT_EQ(0, device.Initialize(0)); });
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(TestTechboard::kBoot, board.section());
    EXPECT_EQ(2, board.count(55)); // the load, and its retry after an upload that sent nothing
    EXPECT_EQ(0, board.count(49));
    EXPECT_EQ(1u, linesWith(lines, L"Loading FPGA (Retry)").size());
    EXPECT_EQ(1u, linesWith(lines, L"Failed to initialize the console").size());
    EXPECT_EQ(1u, linesWith(lines, L"Setting 'ForceTechboardReload' to 1").size());
}

TEST_F(TechboardFirmwareTest, AnUnreadableFirmwareFileEndsTheBringUp)
{
    board.setSection(TestTechboard::kBoot);
    useFirmware(hexRecord(0, 0, Bytes(41, 1)));
    open();
    EXPECT_EQ(0, device.Initialize(0));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(0, board.count(52)); // no programming began
}
