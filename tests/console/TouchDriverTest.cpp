/*
 * Runs CTouchSerialDriver against a simulated touch board on a mapped serial port, from the port
 * search through flashing to EEPROM and register setup. plugBoard() prepares the board's EEPROM
 * and maps its port, search() runs FindTouchscreen while capturing the log, and the tests judge by
 * the log lines, the board's memory and command counts, and the profile. Settings and saved state
 * pass through the profile, and local firmware and FPGA images come from the bench's scratch
 * folder. Tests that skip the search open the port and call CheckEEPROM themselves. Faults are set
 * per command, so a chosen step can fail while the rest go on.
 */
#include "ConsoleTestBench.h"
#include "HexRecordText.h"
#include "sysutil/LogLineCapture.h"

#include "commonui/utilsOrvena.h"
#include "console/TouchSerialDriver.h"
#include "simulators/SerialSimulatedTouchBoard.h"
#include "sysutil/FTDIPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;
using Board = SerialSimulatedTouchBoard;

constexpr const wchar_t* kHw = L"System\\HW Options";
constexpr const wchar_t* kRevisions = L"System\\Revisions";

// The driver with its protected steps at hand.
class TestTouchDriver : public CTouchSerialDriver {
public:
    using CTouchSerialDriver::CheckEEPROM;
    using CTouchSerialDriver::Initialize;
    using CTouchSerialDriver::SetConsoleType;
    using CTouchSerialDriver::SetLcdType;
};

class TouchDriverTest : public ::testing::Test {
protected:
    // Lies within the default scan of ports 1 to 20 and after the impostor on port 3, so a scan
    // from the start meets the impostor first.
    static constexpr int kBoardPort = 6;

    void SetUp() override
    {
        // Points the driver at the scratch folder, so the images a test stores there are the local
        // ones it flashes or compares.
        sysutil::WriteProfileStringW(kRevisions, L"SerialTechboardFlashPath_Tovix",
                                     bench.scratch().path().wstring().c_str());
    }
    // A board of the LCD type with the local firmware version, in its application.
    std::unique_ptr<Board> plugBoard(int port, uint8_t lcdType, uint8_t mark = 0)
    {
        auto board = std::make_unique<Board>(Board::kApplication);
        board->setFpgaBoard(lcdType == 203);
        board->setEeprom(0, lcdType);
        board->setEeprom(8, mark);
        // EEPROM address 0 tells the LCD type, and the type decides where the firmware version
        // lies: at 256 on the FPGA board, type 203, and at 3 on the others.
        board->setEeprom(lcdType == 203 ? 256 : 3, 7);
        bench.mapPort(port, board->slavePath());
        // The caller becomes the sole owner and has to hold the board for as long as the driver
        // talks to it.
        return board;
    }
    std::vector<std::wstring> search(TestTouchDriver& driver, int& lcdType)
    {
        // The LCD type comes back through the reference, because the return value carries the log
        // lines written during the search.
        return LogLineCapture::during([&] { lcdType = driver.FindTouchscreen(); });
    }
    static std::vector<std::wstring> portsTried(const std::vector<std::wstring>& lines)
    {
        std::vector<std::wstring> tried;
        for (const std::wstring& line : linesWith(lines, L"Failed to open COM"))
        {
            // "Failed to open " is 15 characters long, so the name starts right after it. Trimming
            // the line end leaves the full stop in place: "COM5.", the form comNames() builds.
            std::wstring name = line.substr(line.find(L"Failed to open ") + 15);
            name.erase(name.find_last_not_of(L" \r\n") + 1);
            tried.push_back(name);
        }
        return tried;
    }

    ConsoleTestBench bench;
};

std::vector<std::wstring> comNames(const std::vector<int>& ports)
{
    std::vector<std::wstring> names;
    for (int port : ports)
        names.push_back(L"COM" + std::to_wstring(port) + L".");
    return names;
}

} // namespace

TEST_F(TouchDriverTest, TheSearchTriesTheSavedPortThenScansPastTheBreastScanner)
{
    TestTouchDriver driver;
    int lcdType = -1;
    // Without a saved port each port from 1 to 20 is tried once. A fruitless search answers 0, so
    // the -1 set before it has to be overwritten.
    auto lines = search(driver, lcdType);
    EXPECT_EQ(0, lcdType);
    std::vector<int> expected;
    for (int port = 1; port <= 20; ++port)
        expected.push_back(port);
    EXPECT_EQ(comNames(expected), portsTried(lines));
    EXPECT_EQ(1u, linesWith(lines, L"Failed to connect to the touch screen.").size());

    bench.setProfile(kHw, L"TouchScreenSerialPort", 5);
    bench.setProfile(kHw, L"TouchScreenDefaultStartPort", 256);
    bench.setProfile(kHw, L"TouchScreenPortTestCount", 259);
    // The breast scanner's adapters: ttyUSB0 (the start port, tried all the same) and ttyUSB2.
    ScratchFolder tree;
    // Builds a small copy of the USB device tree: each device folder has its vendor id, product
    // name and an interface folder containing the ttyUSB name.
    for (const std::string& bus : {std::string("1-1"), std::string("1-2")}) {
        const std::filesystem::path device = tree.path() / bus;
        std::filesystem::create_directories(device / (bus + ":1.0") / (bus == "1-1" ? "ttyUSB0" : "ttyUSB2") / "tty");
        std::ofstream(device / "idVendor") << "0403\n";
        std::ofstream(device / "product") << "Motor Controller " << bus << "\n";
    }
    FTDIPort::SetDeviceTreeRoot(tree.path().string());
    // The saved port 5 is tried three times, then the scan runs from 256 to 259. COM256
    // corresponds to ttyUSB0, so ttyUSB2 is COM258 and is left out.
    lines = search(driver, lcdType);
    EXPECT_EQ(comNames({5, 5, 5, 256, 257, 259}), portsTried(lines));

    // A repeat count of 0 drops the saved port altogether and leaves just the scan.
    bench.setProfile(kHw, L"TouchScreenProvenRepeatCount", 0);
    lines = search(driver, lcdType);
    EXPECT_EQ(comNames({256, 257, 259}), portsTried(lines));
    // The root is static and would outlast this test, while the folder it points to does not.
    FTDIPort::SetDeviceTreeRoot("");
}

TEST_F(TouchDriverTest, ADeviceWithoutAValidStateIsPassedOverAndTheBoardIdentified)
{
    auto impostor = plugBoard(3, 171);
    // The impostor's port opens, but command 39 gets no answer, so the driver cannot read a valid
    // state and has to move on.
    impostor->setFault(Board::Fault::Silent, 39);
    struct Case {
        uint8_t lcdType;
        uint8_t mark;
        int console;
    };
    // The mark at EEPROM address 8 separates consoles that share an LCD type: with 0xAA a type 171
    // board belongs to eConsoleVelmora, with 0 to eConsoleWQZ.
    for (const Case& c : std::vector<Case>{{171, 0xAA, eConsoleVelmora}, {171, 0, eConsoleWQZ}, {187, 0xAA, eConsoleVelmora},
                                           {203, 0, eConsoleQuarro}}) {
        SCOPED_TRACE(static_cast<int>(c.lcdType));
        auto board = plugBoard(kBoardPort, c.lcdType, c.mark);
        if (c.lcdType == 203) {
            // The FPGA is in flash and its records say where.
            board->setEeprom(260, 1);
            // These records let the stored FPGA load. The reflash test below sets 260 as well but
            // leaves 261 to 269 alone, and there the load from flash fails.
            board->setEeprom(263, 0);
            board->setEeprom(261, 0x20);
            board->setEeprom(262, 0x00);
            board->setEeprom(269, 0);
            board->setEeprom(267, 0);
            board->setEeprom(268, 16);
        }
        TestTouchDriver driver;
        int lcdType = -1;
        const auto lines = search(driver, lcdType);
        EXPECT_EQ(c.lcdType, lcdType);
        EXPECT_EQ(c.console, driver.GetConsoleType());
        EXPECT_EQ(1u, linesWith(lines, L"The device found on COM3 is not a touch screen.").size());
        EXPECT_EQ(1u, linesWith(lines, L"Successfully connected to the touch screen.").size());
        // A successful search saves the port for the next one. The fallback of -1 differs from the
        // expected value, so a missing entry would fail.
        EXPECT_EQ(kBoardPort, bench.profile(kHw, L"TouchScreenSerialPort", -1));
        EXPECT_EQ(c.lcdType == 203 ? Board::kApplicationWithFpga : Board::kApplication, board->state());
        // A second search on the open port only answers.
        EXPECT_EQ(c.lcdType, driver.FindTouchscreen());
        driver.Close();
        // Forgets the saved port. Otherwise the next search would try port 6 first, and the single
        // COM3 line expected in each case would not appear.
        bench.setProfile(kHw, L"TouchScreenSerialPort", -1);
    }
}

TEST_F(TouchDriverTest, AFailedBringUpEndsInTheBootloaderAndForcesTheNextReload)
{
    RecordingWindow host(true);
    auto board = plugBoard(kBoardPort, 171);
    // Starting in the bootloader makes the search upload the firmware before it can go on.
    board->setState(Board::kBootloader);
    bench.scratch().store("lcd_touch.hex", hexRecord(0, 0, countingBytes(16, 1)) + hexRecord(1, 0, {}));
    // Leaves command 49, the flash write counted further down, without an answer, so the upload
    // breaks off.
    board->setFault(Board::Fault::Silent, 49);
    TestTouchDriver driver;
    int lcdType = -1;
    search(driver, lcdType);
    EXPECT_EQ(0, lcdType);
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(Board::kBootloader, board->state());
    // The version record no longer holds 7, so a board with a broken upload cannot pass for one
    // that is up to date.
    EXPECT_EQ(255, board->eeprom(3));
    // The flag is what carries the failure over to the next search. Its fallback is 0, so the 1
    // must really have been written.
    EXPECT_EQ(1, bench.profile(kRevisions, L"ForceTechboardReload_Tovix", 0));
    EXPECT_EQ(1u, host.received(CTouchSerialDriver::kProgressMessage).size());

    // Now the upload goes through, and a board whose CRC and version match
    // is loaded again because the last start failed.
    board->setFault(Board::Fault::None, 49);
    // This search starts from the state the failed one left behind: bootloader, version 255 and
    // the reload flag. Success has to undo all three.
    search(driver, lcdType);
    EXPECT_EQ(171, lcdType);
    EXPECT_EQ(0, bench.profile(kRevisions, L"ForceTechboardReload_Tovix", 1));
    EXPECT_EQ(7, board->eeprom(3));
    const int writes = board->count(49);
    // The port is closed first because a search on an open port would only answer with the known
    // type.
    driver.Close();
    bench.setProfile(kRevisions, L"ForceTechboardReload_Tovix", 1);
    board->setState(Board::kBootloader);
    search(driver, lcdType);
    EXPECT_EQ(171, lcdType);
    // The image is a single 16-byte record, so one full reload means exactly one more write.
    EXPECT_EQ(writes + 1, board->count(49));
    EXPECT_EQ(Board::kApplication, board->state());
}

TEST_F(TouchDriverTest, DisabledFlashingSkipsTheUploadAndTheBringUpGoesOn)
{
    auto board = plugBoard(kBoardPort, 171);
    // Version 5 differs from the local 7, so an upload would be due if the profile did not forbid
    // it.
    board->setEeprom(3, 5);
    bench.setProfile(kHw, L"DisableTouchFlash", 1);
    TestTouchDriver driver;
    int lcdType = -1;
    const auto lines = search(driver, lcdType);
    EXPECT_EQ(171, lcdType);
    // Not one command 52 may reach the board, yet the type is still reported: skipping the upload
    // is not a failed bring-up.
    EXPECT_EQ(0, board->count(52));
    EXPECT_EQ(1u, linesWith(lines, L"does not allow EPROM flashing to continue.").size());
}

TEST_F(TouchDriverTest, AnFpgaThatDoesNotStartIsFlashedAgainOnTheWayIntoTheApplication)
{
    Bytes fpga = countingBytes(1000, 3);
    fpga[15] = 11;
    bench.scratch().store("halcyr_rs232.bit", std::string(fpga.begin(), fpga.end()));
    const Bytes fpgaData(fpga.begin() + 72, fpga.end());
    struct Case {
        const char* what;
        // The board claims each FPGA load succeeded, loaded or not.
        bool loadAlwaysClaimed;
        std::size_t notLoadedLines;
        // Both counts are 0 when the load itself is refused. They are 1 when the driver first
        // believes the load and then finds the board in its application without the FPGA.
        std::size_t loadedLines;
    };
    const std::vector<Case> cases{
        {"the stored FPGA does not load", false, 0, 0},
        {"the board comes up without the FPGA it said it loaded", true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWindow host(true);
        // The FPGA's version matches, but its records say nothing is stored.
        auto board = plugBoard(kBoardPort, 203);
        board->setEeprom(260, 1);
        board->setEeprom(259, 0x00);
        board->setEeprom(257, 0x1F);
        board->setEeprom(258, 0xFF);
        // The fixed answer to command 55 claims success whatever the board did, so the driver can
        // notice the missing FPGA only from the state the board reports afterwards.
        if (c.loadAlwaysClaimed)
            board->setReplyData(55, {1, 0, 0, 0});
        TestTouchDriver driver;
        int lcdType = -1;
        const auto lines = search(driver, lcdType);
        EXPECT_EQ(203, lcdType);
        EXPECT_EQ(Board::kApplicationWithFpga, board->state());
        // The first 72 bytes of the file do not go to flash: of 1000 bytes, 928 are expected,
        // starting at 0x2100.
        EXPECT_EQ(fpgaData, board->flash(0x2100, fpgaData.size()));
        EXPECT_EQ(1u, linesWith(lines, L"Loading FPGA...").size());
        EXPECT_EQ(1u, linesWith(lines, L"Failed to load the FPGA, attempting to flash the FPGA...").size());
        EXPECT_EQ(c.notLoadedLines,
                  linesWith(lines, L"The touch screen is in Application Section but the FPGA isn't loaded.").size());
        EXPECT_EQ(c.loadedLines, linesWith(lines, L"Loaded FPGA.").size());
        EXPECT_EQ(1u, linesWith(lines, L"Firmware was uploaded, re-initializing the EEPROM.").size());
        // 0xAD is the first byte InitEEPROM writes at address 32, so it proves that the block was
        // written again after the upload.
        EXPECT_EQ(0xAD, board->eeprom(32));
        EXPECT_EQ(1u, host.received(CTouchSerialDriver::kProgressMessage).size());
        // The fallback is 1, so this passes only if the driver stored 0.
        EXPECT_EQ(0, bench.profile(kRevisions, L"ForceTechboardReload_Tovix", 1));
        driver.Close();
        bench.setProfile(kHw, L"TouchScreenSerialPort", -1);
    }
}

TEST_F(TouchDriverTest, TheFirmwareCheckComparesTheBoardsCrcWithTheLocalImage)
{
    auto board = plugBoard(kBoardPort, 171);
    const Bytes first = countingBytes(16, 1), second = countingBytes(16, 5);
    Bytes image = first;
    image.insert(image.end(), 16, 0xFF);
    // The image has 48 bytes: 16 of data, 16 of 0xFF and 16 of data. The hex file has records at 0
    // and 0x20 only, so the CRCs agree only if the gap from 0x10 to 0x1F counts as 0xFF.
    image.insert(image.end(), second.begin(), second.end());
    board->setFlash(0, image);
    board->setEeprom(6, 0);
    board->setEeprom(5, 0);
    // The board records the last address, not the size: 48 - 1 = 47, with the bytes at 5 and 6
    // zero.
    board->setEeprom(4, static_cast<uint8_t>(image.size() - 1));
    TestTouchDriver driver;
    ASSERT_TRUE(driver.Open(kBoardPort, 38400));
    driver.CheckEEPROM();
    struct Case {
        const char* what;
        std::string file;
        int result;
    };
    // Only the first file matches. The second differs in its last record, and the third has a
    // record of 0x29 = 41 data bytes, which is refused instead of being read in part.
    const std::vector<Case> cases{
        {"the image with its gap", hexRecord(0, 0, first) + hexRecord(0, 0x20, second) + hexRecord(1, 0, {}), 1},
        {"another byte", hexRecord(0, 0, first) + hexRecord(0, 0x20, countingBytes(16, 6)) + hexRecord(1, 0, {}), 0},
        {"a record too long", hexRecord(0, 0, countingBytes(0x29, 1)) + hexRecord(1, 0, {}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bench.scratch().store("lcd_touch.hex", c.file);
        EXPECT_EQ(c.result, driver.CheckFirmwareCRC());
    }
    std::filesystem::remove(bench.scratch().path() / "lcd_touch.hex");
    // A missing file gives the same 0 as a mismatch, so callers cannot tell the two apart by the
    // result.
    EXPECT_EQ(0, driver.CheckFirmwareCRC());
}

TEST_F(TouchDriverTest, TheEepromBlockIsTheProfilesUnlessItWouldReachTheFirmwareRecords)
{
    auto board = plugBoard(kBoardPort, 171);
    TestTouchDriver driver;
    ASSERT_TRUE(driver.Open(kBoardPort, 38400));
    driver.CheckEEPROM();
    // Reads the simulated board's memory directly, so a mistake in the driver's own reading cannot
    // hide one in its writing.
    const auto eepromBytes = [&](unsigned first, unsigned count) {
        Bytes bytes;
        for (unsigned i = 0; i < count; ++i)
            bytes.push_back(board->eeprom(first + i));
        return bytes;
    };
    EXPECT_EQ(1, driver.InitEEPROM());
    EXPECT_EQ((Bytes{0xAD, 0x28, 0x68}), eepromBytes(32, 3));
    EXPECT_EQ((Bytes{0x31, 0xF0}), eepromBytes(49, 2));
    EXPECT_EQ((Bytes{0x26, 0x00, 0xFF}), eepromBytes(49 + 28, 3));

    // Without values in the profile the console type selects the built-in block, so the same board
    // now gets different bytes.
    driver.SetConsoleType(eConsoleQuarro);
    EXPECT_EQ(1, driver.InitEEPROM());
    EXPECT_EQ((Bytes{0xAD, 0x38, 0x78}), eepromBytes(32, 3));
    EXPECT_EQ((Bytes{0x00, 0x00}), eepromBytes(49 + 46, 2));

    struct Case {
        const char* what;
        Bytes values;
        Bytes block; // the first bytes at 49
    };
    // Five values replace just the five bytes at 49 to 53; the 0x99 after them is not from the
    // profile. The 208 values would fill 49 to 256 and overwrite the FPGA board's firmware
    // version, so the built-in block is written instead; 207 would end at 255.
    const std::vector<Case> cases{
        {"five bytes", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 0x99}},
        {"reaching address 256", Bytes(208, 7), {0x41, 0xE0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, sysutil::WriteProfileBinary(kHw, L"ConsoleEepromValues", c.values.data(),
                                                 static_cast<unsigned>(c.values.size())));
        // The result is 1 for the oversized values too: falling back to the built-in block is not
        // a failure.
        EXPECT_EQ(1, driver.InitEEPROM());
        EXPECT_EQ(c.block, eepromBytes(49, static_cast<unsigned>(c.block.size())));
        EXPECT_EQ(0xFF, board->eeprom(256));
    }
    // Once the board stops answering command 43, the 0 reports that the block could not be
    // written.
    board->setFault(Board::Fault::Silent, 43);
    EXPECT_EQ(0, driver.InitEEPROM());
}

TEST_F(TouchDriverTest, RegistersComeFromTheProfileAndEveryStepRuns)
{
    auto board = plugBoard(kBoardPort, 171, 0xAA);
    TestTouchDriver driver;
    ASSERT_TRUE(driver.Open(kBoardPort, 38400));
    driver.CheckEEPROM();
    driver.RestoreDefaults();
    EXPECT_EQ(127, driver.ReadRedBrightness());
    EXPECT_EQ(105, driver.ReadBacklight());
    // The defaults depend on the LCD type, so changing it in the driver alone is enough to get
    // another set; the simulated board stays the same.
    driver.SetLcdType(203);
    driver.RestoreDefaults();
    EXPECT_EQ(64, driver.ReadBlueBrightness());
    EXPECT_EQ(153, driver.ReadGreenContrast());
    EXPECT_EQ(173, driver.ReadBacklight());
    // Only the type goes back. The type 203 defaults stay in force, which is why the first
    // register write below is worked out from 64.
    driver.SetLcdType(171);
    driver.WriteRedContrast(0);

    board->setFault(Board::Fault::Silent, 64);
    std::vector<std::wstring> lines;
    // The failed backlight step makes the result 0, but the later steps still have to run, as the
    // missing contrast message and the register writes show.
    lines = LogLineCapture::during([&] { EXPECT_EQ(0, driver.InitRegisters()); });
    EXPECT_EQ(1u, linesWith(lines, L"Backlight Registers Init failed.").size());
    EXPECT_EQ(0u, linesWith(lines, L"Contrast Registers Init failed.").size());
    // The backlight still goes on after the failed step.
    EXPECT_EQ(1, board->count(115));
    const auto writes = board->registerWrites();
    // Entry 0 carries a brightness and entry 3 the red contrast of 0 set above, which arrives
    // inverted as 255.
    ASSERT_EQ(6u, writes.size());
    EXPECT_EQ((Bytes{11, 126}), writes[0].data); // the FPGA board's 64: (255 - 64) * 2 modulo 256
    EXPECT_EQ((Bytes{8, 255}), writes[3].data); // contrast 0

    board->setFault(Board::Fault::None, 64);
    // The type is stored low byte first: 0x0102 puts 0x02 at address 35 and 0x01 at 36.
    // GetDisplayType then gives back the low byte only.
    EXPECT_TRUE(driver.SetDisplayType(0x0102));
    EXPECT_EQ((Bytes{0x02, 0x01}), (Bytes{board->eeprom(35), board->eeprom(36)}));
    EXPECT_EQ(0x02, driver.GetDisplayType());
}

TEST_F(TouchDriverTest, TheSingletonLivesUntilDestroyed)
{
    CTouchSerialDriver* first = CTouchSerialDriver::GetInstance();
    EXPECT_EQ(first, CTouchSerialDriver::GetInstance());
    // No board is connected here, and the query has to answer 0 all the same.
    EXPECT_EQ(0, first->GetDisplayType());
    CTouchSerialDriver::DestroyInstance();
    CTouchSerialDriver* second = CTouchSerialDriver::GetInstance();
    // The new pointer is not compared with the first, since the allocator may hand out the same
    // address again.
    ASSERT_NE(nullptr, second);
    // Leaves no instance behind for tests that run later in the same program.
    CTouchSerialDriver::DestroyInstance();
}
