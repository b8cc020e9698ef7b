#include "CommonConsoleBench.h"
#include "SimulatedTellunBoard.h"

#include "console/TellunConsole.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/FTDIPort.h"
#include "sysutil/SerialPortNames.h"

#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tellun_console_test {

using Bytes = std::vector<uint8_t>;

constexpr int kAdapter = 3;
constexpr int kFreeze = 17;
constexpr int kToggleMeasurements = 19;
constexpr int kUpdateGainCurve = 89;

constexpr const char* kKeyTable = R"(<tellun>
  <key code="5" actionType="Application" action="Freeze" actionParam="3">
    <userAction userMode="Measurements" actionType="Zone" action="Mmt Delete" actionParam="2"/>
    <userAction userMode="No Such Mode" actionType="Application" action="Report"/>
  </key>
  <key code="9" actionType="Application" action="Freeze">
    <modeAction mode="B" actionType="Application" action="Report"/>
    <modeAction mode="No Such Mode" actionType="Application" action="Toggle Measurements"/>
  </key>
  <key code="102" actionType="Application" action="Freeze"/>
  <key code="127" actionType="Application" action="Freeze"/>
  <key code="-1" actionType="Application" action="Freeze"/>
  <other code="7" actionType="Application" action="Freeze"/>
  <key code="7" actionType="Application" action="Toggle Measurements">
    <userAction userMode="Measurements" actionType="Application" action="Report"/>
  </key>
</tellun>)";

HandledAction app(int action, int parameter = 0)
{
    return {0, action, parameter, 0};
}

HandledAction zone(int action, int parameter = 0)
{
    return {1, action, parameter, 0};
}

// The Tellun console on the main screen, its board behind an FT232R adapter
// at ttyUSB3 of a fake USB device tree.
class TellunConsoleTest : public ::testing::Test {
protected:
    TellunConsoleTest()
        : bench({L"main", true, false, 0, 0, 1024, 768})
    {
        const std::filesystem::path device = tree.path() / "1-1";
        std::filesystem::create_directories(device / "1-1:1.0" / ("ttyUSB" + std::to_string(kAdapter)) / "tty");
        std::ofstream(device / "idVendor") << "0403\n";
        std::ofstream(device / "product") << "FT232R USB UART\n";
        FTDIPort::SetDeviceTreeRoot(tree.path().string());
        SerialPortNames::SetDevicePath(SerialPortNames::kUsbSerialBase + kAdapter, board.slavePath());
        storeKeyTable(kKeyTable);
    }
    ~TellunConsoleTest() override
    {
        console.reset();
        FTDIPort::SetDeviceTreeRoot("");
    }
    void storeKeyTable(const std::string& text)
    {
        std::ofstream(std::filesystem::path(kvzPath::getPath(kvzPath::ActiveProtocol, L"tellun.xml"))) << text;
    }
    TellunConsole& start()
    {
        console = std::make_unique<TellunConsole>();
        EXPECT_TRUE(console->Initialize());
        raiseImagingMode(0);
        bench.actions.settle();
        bench.actions.handled.clear();
        return *console;
    }
    std::vector<HandledAction> sendAndWait(const Bytes& bytes, std::size_t actions)
    {
        bench.actions.handled.clear();
        board.send(bytes);
        EXPECT_TRUE(bench.actions.waitForActions(actions));
        return bench.actions.settle();
    }
    std::vector<int> gains()
    {
        int values[8] = {};
        EXPECT_TRUE(console->GetTGC(values));
        return std::vector<int>(std::begin(values), std::end(values));
    }

    CommonConsoleBench bench;
    ScratchFolder tree;
    SimulatedTellunBoard board;
    std::unique_ptr<TellunConsole> console;
};

TEST_F(TellunConsoleTest, TheTellunRowOpensTheAdaptersPortAt1200Baud)
{
    const ConsoleFactory::ConsoleRow* row = ConsoleFactory::FindRow(256, false);
    ASSERT_NE(nullptr, row);
    EXPECT_STREQ(L"default_tellun", row->layoutFolder);
    std::unique_ptr<TellunConsole> made(dynamic_cast<TellunConsole*>(ConsoleFactory::ConsoleMakerFor(*row)()));
    EXPECT_NE(nullptr, made);
    EXPECT_EQ(eConsoleTellun, utilsOrvena::GetConsoleType());
    made.reset();

    TellunConsole& tellun = start();
    EXPECT_EQ(eResolution1024x768, tellun.GetResolution());
    EXPECT_NE(nullptr, tellun.GetTouchWindow());
    struct termios line {};
    ASSERT_TRUE(board.lineSettings(line));
    EXPECT_EQ(B1200, cfgetispeed(&line));
    EXPECT_EQ(CS8, line.c_cflag & CSIZE);
    EXPECT_EQ(0u, line.c_cflag & (PARENB | CSTOPB));

    // Before any report the gains are neutral; the display operations
    // answer without a board.
    EXPECT_EQ(std::vector<int>(8, 127), gains());
    unsigned char red = 0, green = 0, blue = 0, level = 0;
    EXPECT_EQ(1, tellun.ReadContrast(&red, &green, &blue));
    EXPECT_EQ(1, tellun.ReadBrightness(&red, &green, &blue));
    EXPECT_EQ(1, tellun.ReadBacklight(&level));
    EXPECT_EQ((std::vector<int>{127, 127, 127, 127}), (std::vector<int>{red, green, blue, level}));
    EXPECT_EQ(1, tellun.HoldLEDs());
    EXPECT_EQ(1, tellun.RefreshLEDs());
    EXPECT_EQ(1, tellun.SetLED(nullptr, 0));
    EXPECT_EQ(1, tellun.WriteBacklight(3));
    EXPECT_TRUE(tellun.SetContrast(1, 2, 3));
    EXPECT_TRUE(tellun.ResetTouch());
    EXPECT_FALSE(tellun.IsCalibrationShown());

    // Shutting down ends the reader and closes the line.
    tellun.Shutdown();
    EXPECT_EQ(nullptr, CTouchOverlay::peekInstance());
    board.send({0x05});
    EXPECT_TRUE(bench.actions.settle().empty());
}

TEST_F(TellunConsoleTest, TheLcdTypeOverrideMakesARunningTellunConsole)
{
    const std::filesystem::path suite = bench.actions.bench.scratch().path() / "Protocols" / "default_tellun";
    std::filesystem::create_directories(suite);
    std::filesystem::copy_file(kvztest::dataFolder() / "console" / "touch" / "suites" / "console-layouts.xml",
                               suite / "layouts.xml");
    std::ofstream(suite / "tellun.xml") << kKeyTable;
    bench.actions.bench.setProfile(L"System\\HW Options", L"OverrideLcdType", 256);
    CConsole* made = CConsole::GetInstance();
    ASSERT_NE(nullptr, dynamic_cast<TellunConsole*>(made));
    raiseImagingMode(0);
    board.send({0x05});
    EXPECT_TRUE(bench.actions.waitForActions(1));
    EXPECT_EQ((std::vector<HandledAction>{app(kFreeze, 3)}), bench.actions.settle());
    CConsole::DestroyInstance();
}

TEST_F(TellunConsoleTest, AKeyTableWithoutAUsableCodeOrNoAdapterFailsTheBringUp)
{
    struct Case {
        const char* what;
        const char* table;
    };
    for (const Case& c : std::vector<Case>{
             {"no file", nullptr},
             {"only codes out of range", R"(<t><key code="127" action="Freeze"/><key code="-1"/><key/></t>)"},
         }) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(kvzPath::getPath(kvzPath::ActiveProtocol, L"tellun.xml"));
        if (c.table)
            storeKeyTable(c.table);
        TellunConsole tellun;
        EXPECT_FALSE(tellun.Initialize());
    }
    storeKeyTable(kKeyTable);
    FTDIPort::SetDeviceTreeRoot((tree.path() / "none").string());
    TellunConsole tellun;
    EXPECT_FALSE(tellun.Initialize());
}

TEST_F(TellunConsoleTest, GainBytesFillTheSlidersAndAWholeReportUpdatesTheCurve)
{
    start();
    EXPECT_EQ((std::vector<HandledAction>{app(kUpdateGainCurve)}),
              sendAndWait({0x80, 0xFF, 0xC0, 0x81, 0xFE, 0x80, 0x80, 0x80}, 1));
    EXPECT_EQ((std::vector<int>{0, 255, 128, 2, 252, 0, 0, 0}), gains());

    // A key byte in the middle of a report starts the next one over.
    const Bytes seven(7, 0xC0);
    Bytes bytes = seven;
    bytes.push_back(0x05);
    for (uint8_t b : {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88})
        bytes.push_back(b);
    EXPECT_EQ((std::vector<HandledAction>{app(kFreeze, 3), app(kUpdateGainCurve)}), sendAndWait(bytes, 2));
    EXPECT_EQ((std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16}), gains());
}

TEST_F(TellunConsoleTest, KeysFollowTheUserModeAndEncodersComeFirst)
{
    start();
    // 0x66 is encoder 2 up, whatever the table says of code 102; bytes
    // without entry do nothing.
    board.send({0x66, 0x70, 0x7E});
    ASSERT_TRUE(runQtUntil([] { return !NotingPage::knobs.empty(); }, kConsolePatienceMs));
    EXPECT_TRUE(bench.actions.settle().empty());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}}), NotingPage::knobs);

    EXPECT_EQ((std::vector<HandledAction>{app(kFreeze, 3), app(kToggleMeasurements)}), sendAndWait({0x05, 0x07}, 2));
    raiseUserMode(1);
    EXPECT_EQ((std::vector<HandledAction>{zone(73, 2), app(28)}), sendAndWait({0x05, 0x07}, 2));
    raiseUserMode(0);
    // The imaging mode's action, then the default in another mode.
    EXPECT_EQ((std::vector<HandledAction>{app(28)}), sendAndWait({0x09}, 1));
    raiseImagingMode(1);
    EXPECT_EQ((std::vector<HandledAction>{app(kFreeze)}), sendAndWait({0x09}, 1));
}

TEST_F(TellunConsoleTest, BytesArriveInOrderHoweverSplitAndAPulledCableLosesNone)
{
    start();
    bench.actions.handled.clear();
    for (const Bytes& chunk : std::vector<Bytes>{{0x05}, {0x07, 0x05}, {0x07}}) {
        board.send(chunk);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // What the reader took in before the cable is pulled is still handled.
    board.send({0x05, 0x07});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    board.unplug();
    ASSERT_TRUE(bench.actions.waitForActions(6));
    const std::vector<HandledAction> got = bench.actions.settle();
    const std::vector<HandledAction> pair{app(kFreeze, 3), app(kToggleMeasurements)};
    EXPECT_EQ((std::vector<HandledAction>{pair[0], pair[1], pair[0], pair[1], pair[0], pair[1]}), got);

    const int point = (20 << 16) | 10;
    bench.actions.handled.clear();
    console->HandleMouse(WM_LBUTTONDOWN, 0, CPoint(10, 20));
    raiseUserMode(1);
    console->HandleMouse(WM_LBUTTONDOWN, 0, CPoint(10, 20));
    console->HandleMouse(WM_RBUTTONDOWN, 0, CPoint(10, 20));
    EXPECT_EQ((std::vector<HandledAction>{zone(81, point), zone(83, point), app(86, point)}), bench.actions.handled);
}

} // namespace tellun_console_test
