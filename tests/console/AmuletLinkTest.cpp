/*
 * Checks the serial link to the touch module from the bytes of single commands up to the port
 * search and firmware programming. Commands collect in a buffer as packets, each ended by 0x00
 * 0x13, and FlushBuffer writes them; a reader turns incoming touch codes into window messages and
 * clicks. A simulated module on a mapped port takes the other end, and a memory sink takes the
 * sound. The flashing tests add a programmer settings file, firmware files and a record of the
 * programmer's arguments.
 */
#include "ConsoleTestBench.h"

#include "commonui/utilsOrvena.h"
#include "console/AmuletControl.h"
#include "platform/SystemSounds.h"
#include "widgets/CCustomMessageBox.h"
#include "platform/gui/MessageBox.h"
#include "simulators/SerialSimulatedAmulet.h"
#include "simulators/WaveOutMemorySink.h"
#include "sysutil/kvzPath.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using Bytes = std::vector<uint8_t>;

// The link with the operations the page logic uses open to the test, and
// its window's messages kept.
class LinkTestAmulet : public CAmuletControl {
public:
    using CAmuletControl::BufferHasData;
    using CAmuletControl::ClearBuffer;
    using CAmuletControl::FlushBuffer;
    using CAmuletControl::OpenPort;
    using CAmuletControl::QueuedBytes;
    using CAmuletControl::ResumeReader;

    std::vector<WPARAM> touches;

protected:
    // The message is noted and then passed on, so the link's own handling still runs.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kTouchMessage)
            touches.push_back(wParam);
        return CAmuletControl::WindowProc(message, wParam, lParam);
    }
};

class AmuletLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setWaveOutBackend(&sink);
        // Message boxes are answered at once with 1, as nobody is there to close them and a
        // waiting box would block the test.
        platform::gui::setMessageBoxAnswerer([](const platform::gui::MessageBoxRequest&) { return 1; });
    }
    void TearDown() override
    {
        platform::gui::setMessageBoxAnswerer({});
        // The null sound stops what is still playing. It has to come before the sink is taken
        // away, which the sound would otherwise still be using.
        platform::PlaySound(nullptr, 0);
        platform::setWaveOutBackend(nullptr);
    }
    bool waitTouches(std::size_t count)
    {
        // Touches arrive as posted messages, so the Qt event loop has to run for WindowProc to see
        // them; sleeping alone would not do.
        return runQtUntil([&] { return amulet.touches.size() >= count; }, kConsolePatienceMs);
    }

    ConsoleTestBench bench;
    RecordingWindow main{true};
    WaveOutMemorySink sink{false};
    // The last member is destroyed first, so the link goes before the sink, the window and the
    // bench it works with.
    LinkTestAmulet amulet;
};

} // namespace

TEST_F(AmuletLinkTest, CommandsAreQueuedInTheModulesFormat)
{
    amulet.JumpToPage(0x0102, 1);
    // JumpToPage with 1 closes the packet, hence the 0x00 0x13 at the end. The page counts as
    // current as soon as the command is queued, with no port open.
    EXPECT_EQ(Bytes({0xA0, 0x02, 0x01, 0x02, 0x5B, 0x00, 0x13}), amulet.QueuedBytes());
    EXPECT_EQ(0x0102, amulet.CurrentPage());
    amulet.ClearBuffer();
    EXPECT_FALSE(amulet.BufferHasData());

    amulet.SetByteVariable(1, 0x3C, 0);
    // Variable n has the address 0xC6 - n, here 0xC5. Address and value both travel as two
    // hexadecimal digits in ASCII, so 0x3C becomes '3' 'C'. No end marker follows, because the
    // packet stays open.
    EXPECT_EQ(Bytes({0xD5, 'C', '5', '3', 'C'}), amulet.QueuedBytes());
    amulet.ClearBuffer();

    // Sixteen positions at most; a character above 0x7F takes two, and one
    // starting at position 20 ends the command without its 0x00.
    amulet.SetStringVariable(2, L"ABCDEFGHIJKLMNO\u00e9XYZ", 7);
    // Five bytes come before the text: the command, two address digits, then 0x02 and the last
    // argument.
    Bytes expected{0xD7, 'C', '4', 0x02, 0x07};
    for (char c = 'A'; c <= 'O'; ++c)
        expected.push_back(static_cast<uint8_t>(c));
    // The fifteen letters fill positions 5 to 19, so the accented character starts at 20. It is
    // written as 0x10 and its code less 0x60, 0xE9 becoming 0x89.
    expected.push_back(0x10);
    expected.push_back(0xE9 - 0x60);
    EXPECT_EQ(expected, amulet.QueuedBytes());
    amulet.ClearBuffer();

    // The source text holds a backslash and an n, two characters that become the single byte 0x0A.
    amulet.SetStringVariable(0, L"A\\nB", 1);
    EXPECT_EQ(Bytes({0xD7, 'C', '6', 0x02, 0x01, 'A', 0x0A, 'B', 0x00}), amulet.QueuedBytes());
    amulet.ClearBuffer();
    amulet.SetStringVariable(0, L"0123456789ABCDEFGH", 1);
    // 5 + 16 + 1 = 22 bytes; the last two of the 18 characters are dropped.
    EXPECT_EQ(22u, amulet.QueuedBytes().size()); // 16 characters and the 0x00
    EXPECT_EQ(0x00, amulet.QueuedBytes().back());
    amulet.ClearBuffer();

    // With 0 as the last argument the command carries no 0x02 pair, and the text starts right
    // after the address.
    amulet.SetStringVariableNoLimit(3, L"A long text of more than sixteen\\n", 0);
    Bytes unlimited{0xD7, 'C', '3'};
    for (char c : std::string("A long text of more than sixteen"))
        unlimited.push_back(static_cast<uint8_t>(c));
    unlimited.push_back(0x0A);
    unlimited.push_back(0x00);
    EXPECT_EQ(unlimited, amulet.QueuedBytes());
}

TEST_F(AmuletLinkTest, APacketHoldsWholeCommandsUpTo245Bytes)
{
    // Each command takes 5 bytes, so 49 of them fill the packet exactly: 49 * 5 = 245.
    for (int i = 0; i < 49; ++i)
        amulet.SetByteVariable(1, 0x3C, 0);
    EXPECT_EQ(245u, amulet.QueuedBytes().size());
    amulet.SetByteVariable(1, 0x3C, 0);
    const Bytes queued = amulet.QueuedBytes();
    // A fiftieth command would reach 250, so the packet is closed first and the command opens a
    // new one: 245 + 2 + 5 = 252.
    ASSERT_EQ(252u, queued.size());
    EXPECT_EQ(0x00, queued[245]);
    EXPECT_EQ(0x13, queued[246]);
    EXPECT_EQ(0xD5, queued[247]);
}

TEST_F(AmuletLinkTest, AFlushWritesOnePacketAndMarksWhereTheNextBegins)
{
    SerialSimulatedAmulet module;
    bench.mapPort(4, module.slavePath());
    ASSERT_EQ(1, amulet.OpenPort(4, 0, 1));
    // The first packet is 12 bytes long: the variable at 0 to 4, the jump at 5 to 9, 0x00 at 10
    // and 0x13 at 11. The second variable starts a new packet at 12.
    amulet.SetByteVariable(0, 0x11, 0);
    amulet.JumpToPage(0x0005, 1);
    amulet.SetByteVariable(1, 0x22, 0);
    ASSERT_EQ(1, amulet.FlushBuffer(0, 0));
    ASSERT_TRUE(eventually([&] { return module.packets().size() == 1; }));
    EXPECT_EQ(0x11, module.byteVariable(0xC6));
    EXPECT_EQ(5, module.page());
    // The simulated module reports -1 for a variable it has never been sent, so the second packet
    // is still waiting.
    EXPECT_EQ(-1, module.byteVariable(0xC5));
    const Bytes queued = amulet.QueuedBytes();
    EXPECT_EQ(0x11, queued[11]); // the sent packet's end, now a marker

    // The second packet was still open; this flush adds its 0x00 0x13 before sending and leaves
    // the buffer empty, so a further flush has nothing to do and returns 0.
    ASSERT_EQ(1, amulet.FlushBuffer(1, 0));
    EXPECT_FALSE(amulet.BufferHasData());
    ASSERT_TRUE(eventually([&] { return module.byteVariable(0xC5) == 0x22; }));
    const auto packets = module.packets();
    ASSERT_EQ(2u, packets.size());
    EXPECT_EQ(Bytes({0xD5, 'C', '5', '2', '2', 0x00, 0x13}), packets[1]);
    EXPECT_EQ(0, amulet.FlushBuffer(1, 0));
}

TEST_F(AmuletLinkTest, TouchCodesArePostedAcknowledgedAndClickedAlsoWhenSplitOrJoined)
{
    SerialSimulatedAmulet module;
    bench.mapPort(4, module.slavePath());
    ASSERT_EQ(1, amulet.OpenPort(4, 0, 0));
    module.sendTouch(0x1A);
    ASSERT_TRUE(waitTouches(1));
    EXPECT_EQ(26u, amulet.touches[0]);
    ASSERT_TRUE(eventually([&] { return module.acknowledgements() == 1; }));

    // The same message sent in pieces must still give one touch, so the reader has to keep an
    // incomplete message until the rest arrives.
    module.sendTouch(0x1A, true);
    ASSERT_TRUE(waitTouches(2));
    EXPECT_EQ(26u, amulet.touches[1]);

    // One read with a ready byte, a stray byte and two touches: every message counts.
    module.sendRaw({0x11, 0x55, 0xD8, '0', '5', 0xD8, 'F', 'F'});
    ASSERT_TRUE(waitTouches(4));
    // The two characters after 0xD8 are hexadecimal digits: '0' '5' is 5 and 'F' 'F' is 255. The
    // bytes before them give no touch.
    EXPECT_EQ(5u, amulet.touches[2]);
    EXPECT_EQ(255u, amulet.touches[3]);

    // The reader clicks after each message; once it has ended, the last
    // click is the one in the output.
    amulet.ClosePort();
    ASSERT_NE(nullptr, sink.device());
    EXPECT_EQ(1, sink.device()->blocksWritten());
    sink.device()->playAll();
    const std::size_t played = sink.device()->bytesPlayed();
    EXPECT_GT(played, 0u);

    // Set while the port is closed, so that it holds from the next opening. The touch must still
    // be posted; just the click is left out.
    bench.setProfile(L"Settings", L"SilentTouch", 1);
    ASSERT_EQ(1, amulet.OpenPort(4, 0, 0));
    module.sendTouch(0x01);
    ASSERT_TRUE(waitTouches(5));
    amulet.ClosePort();
    EXPECT_EQ(played, sink.device()->bytesPlayed());
}

TEST_F(AmuletLinkTest, TheSearchTriesComOneToEightSkippingTheEcgPort)
{
    // The ECG side would stay silent even if it were asked, so only its empty record of received
    // bytes proves that port 2 was skipped.
    SerialSimulatedAmulet ecgSide(-1);
    ecgSide.setSilent(true);
    SerialSimulatedAmulet module;
    bench.mapPort(2, ecgSide.slavePath());
    bench.mapPort(6, module.slavePath());
    bench.setProfile(L"System\\HW Options", L"ECGPort", 2);
    bench.setProfile(L"Settings\\Display", L"ECG", 1);
    EXPECT_EQ(6, amulet.AutoDetectLCD());
    EXPECT_TRUE(amulet.IsOpen());
    EXPECT_TRUE(ecgSide.received().empty());
    // The port found is stored in the profile, where the forced mode looks for it.
    EXPECT_EQ(6, bench.profile(L"System\\HW Options", L"AmuletPort", 0));
    EXPECT_EQ(1, module.versionQueries());
    ASSERT_FALSE(module.packets().empty());
    // Both variables are 0 and not the -1 of a variable never sent, so finding the module also
    // resets them.
    EXPECT_EQ(0, module.byteVariable(0xC6));
    EXPECT_EQ(0, module.byteVariable(0xC5));

    // The reader runs once the search is over.
    module.sendTouch(0x22);
    ASSERT_TRUE(waitTouches(1));
    amulet.ClosePort();
    EXPECT_FALSE(amulet.IsOpen());
}

TEST_F(AmuletLinkTest, ForcedSerialTriesTheAmuletPortTwiceThenGivesUp)
{
    SerialSimulatedAmulet module;
    // The port opens but never answers, so the search has to give up by itself instead of failing
    // at once.
    module.setSilent(true);
    bench.mapPort(5, module.slavePath());
    bench.setProfile(L"System\\HW Options", L"ForceSerial", 1);
    bench.setProfile(L"System\\HW Options", L"AmuletPort", 5);
    EXPECT_EQ(-1, amulet.AutoDetectLCD());
    // One packet for each of the two tries, after which 255 replaces the stored port.
    EXPECT_EQ(2u, module.packets().size());
    EXPECT_EQ(255, bench.profile(L"System\\HW Options", L"AmuletPort", 0));
    EXPECT_FALSE(amulet.IsOpen());

    bench.setProfile(L"System\\HW Options", L"ForceSerial", 0);
    EXPECT_EQ(-1, amulet.AutoDetectLCD()); // nothing on COM1 to COM8
}

// The program folder holds the programmer's settings file; the test puts its
// own there and takes it away again.
class AmuletFlashingTest : public AmuletLinkTest {
protected:
    void SetUp() override
    {
        AmuletLinkTest::SetUp();
        ini = std::filesystem::path(utilsOrvena::GetApplicationPath().str()) / "amulet.ini";
        // Binary mode keeps the CRLF line ends exact, as the tests compare the whole file. COM12
        // differs from the mapped port, so a rewritten line can be recognised.
        std::ofstream(ini, std::ios::binary) << "[settings]\r\ncommPort=COM12\r\nbaud=115200\r\n";
        record = bench.scratch().path() / "programmer.txt";
        // Set in the environment before anything is started, because a child process inherits it
        // at its start.
        setenv("KVZ_PROGRAMMER_RECORD", record.c_str(), 1);
        firmware = bench.scratch().path() / "firmware";
        std::filesystem::create_directories(firmware);
        sysutil::WriteProfileStringW(L"System\\Revisions", L"LCDFirmwarePath_Amulet", firmware.wstring().c_str());
        bench.mapPort(3, module.slavePath());
        bench.setProfile(L"System\\HW Options", L"ForceSerial", 1);
        bench.setProfile(L"System\\HW Options", L"AmuletPort", 3);
        // The calibration message is closed as soon as it shows.
        closer.setInterval(5);
        // The dialog keeps the test's own call waiting, but its event loop still delivers this
        // timer. A box is considered only while visible, and its text is kept before it is closed.
        QObject::connect(&closer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = dynamic_cast<CCustomMessageBox*>(CWnd::FromWidget(widget));
                if (box && widget->isVisible()) {
                    shownMessages.push_back(box->m_message.str());
                    box->EndDialog(1);
                }
            }
        });
        closer.start();
    }
    void TearDown() override
    {
        // The timer is stopped and the settings file removed before the base class takes down what
        // it set up, the reverse of SetUp.
        closer.stop();
        unsetenv("KVZ_PROGRAMMER_RECORD");
        std::filesystem::remove(ini);
        AmuletLinkTest::TearDown();
    }
    std::string iniText() const
    {
        std::ifstream in(ini, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::filesystem::path ini;
    std::filesystem::path record;
    std::filesystem::path firmware;
    // The simulated module reports version 22; the number at the end of a firmware file's name is
    // compared with it.
    SerialSimulatedAmulet module{22};
    QTimer closer;
    std::vector<std::wstring> shownMessages;
};

TEST_F(AmuletFlashingTest, AnOlderModuleIsProgrammedWithACopyOfTheNewerFile)
{
    // 23 is newer than the module's 22, so the programmer has to run.
    std::ofstream(firmware / "amulet.uht.23", std::ios::binary) << "module firmware";
    EXPECT_EQ(3, amulet.AutoDetectLCD());
    EXPECT_TRUE(amulet.IsOpen());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(record); }));
    std::ifstream in(record);
    std::vector<std::string> argv;
    for (std::string line; std::getline(in, line);)
        argv.push_back(line);
    // One line for each argument, the program's own name included: eleven fixed ones and the path
    // of the firmware copy.
    ASSERT_EQ(12u, argv.size());
    EXPECT_EQ(std::vector<std::string>({"AmuletProgrammer.exe", "/CAL", "/COM3", "/NW", "/F70", "/H240", "/P",
                                        "/W320", "/YPOS", "/K4", "/C90"}),
              std::vector<std::string>(argv.begin(), argv.begin() + 11));
    // The copy has lost its version number, and it is still there to be read after the programmer
    // was started.
    EXPECT_EQ("amulet.uht", std::filesystem::path(argv[11]).filename());
    std::ifstream copy(argv[11], std::ios::binary);
    EXPECT_EQ("module firmware", std::string((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>()));
    // Only the port in the settings file changes, to the module's COM3; the other lines and the
    // line ends stay as they were.
    EXPECT_EQ("[settings]\r\ncommPort=COM3\r\nbaud=115200\r\n", iniText());
    EXPECT_EQ(std::vector<std::wstring>({L"Follow the instructions on the Touch Screen to calibrate it. This step is "
                                         L"necessary before the system can continue."}),
              shownMessages);
}

TEST_F(AmuletFlashingTest, WithoutANewerFileNoProgrammerRuns)
{
    module.setVersion(-1); // does not even answer the version query
    std::ofstream(firmware / "amulet.uht.20", std::ios::binary) << "old";
    // The module stays in use although its version is unknown, and the old file is not programmed
    // into it.
    EXPECT_EQ(3, amulet.AutoDetectLCD());
    EXPECT_TRUE(amulet.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(record));
    EXPECT_EQ("[settings]\r\ncommPort=COM12\r\nbaud=115200\r\n", iniText());
}

TEST_F(AmuletFlashingTest, AModuleThatCannotBeReopenedIsReportedAsFailure)
{
    std::ofstream(firmware / "amulet.uht.30", std::ios::binary) << "new";
    // The line is gone once the module has been asked for its version, so
    // that it cannot be opened again after the programmer.
    std::thread unmap([&] {
        // The change has to happen while AutoDetectLCD is running on the test's thread, so a
        // second thread waits for the version query.
        eventually([&] { return module.versionQueries() > 0; });
        bench.mapPort(3, "");
    });
    const int result = amulet.AutoDetectLCD();
    // Joined before the checks, so the thread no longer uses module and bench when the fixture is
    // taken down; destroying an unjoined std::thread would end the program.
    unmap.join();
    EXPECT_EQ(-1, result);
    EXPECT_FALSE(amulet.IsOpen());
}
