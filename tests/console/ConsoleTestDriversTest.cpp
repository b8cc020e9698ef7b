#include "ConsoleActionBench.h"
#include "TechboardDataReply.h"

#include "console/TouchUnitTestDriver.h"
#include "console/TovixSerialTestDriver.h"
#include "console/TovixUnitTestDriver.h"
#include "platform/SystemSounds.h"
#include "simulators/PtyPeer.h"
#include "simulators/SerialSimulatedTechboard.h"
#include "simulators/SerialSimulatedTouchBoard.h"
#include "simulators/WaveOutMemorySink.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace console_test_drivers_test {

namespace fs = std::filesystem;

constexpr int kBoardPort = 4;

// One short 16-bit mono PCM sound for the information beep.
std::string beepWave()
{
    const auto bytes = [](std::uint32_t value, int size) {
        std::string out;
        for (int i = 0; i < size; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
        return out;
    };
    std::string body = "WAVE";
    body += "fmt " + bytes(16, 4) + bytes(1, 2) + bytes(1, 2) + bytes(8000, 4) + bytes(16000, 4) + bytes(2, 2) +
            bytes(16, 2);
    body += "data" + bytes(4, 4) + std::string("\x01\x02\x03\x04", 4);
    return "RIFF" + bytes(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// The far end of a line that keeps what it gets and answers nothing.
class SilentLine : public PtyPeer {
public:
    SilentLine() { start(); }
    ~SilentLine() override { stop(); }
};

// The simulated techboard on its port, the information beep going to a
// memory sound sink, a shown window that takes the keys and clicks, and the
// current folder in a scratch folder, where the script lives.
class ConsoleTestDriversTest : public ::testing::Test {
protected:
    ConsoleTestDriversTest()
    {
        board.setSection(3);
        board.setFpgaLoaded(true);
        board.setEeprom(0, 7);
        board.setEeprom(4, 9);
        board.setEeprom(14, 3);
        board.setDataReply(DataReply().bytes());
        actions.bench.mapPort(kBoardPort, board.slavePath());
        platform::setWaveOutBackend(&sink);
        sounds.store("SystemAsterisk.wav", beepWave());
        platform::setSystemSoundFolder(sounds.path().string());
        EXPECT_NE(nullptr, getcwd(m_previous, sizeof m_previous));
        EXPECT_EQ(0, chdir(folder.path().c_str()));
        target.resize(60, 60);
        target.show();
        expected.clear();
    }
    ~ConsoleTestDriversTest() override
    {
        EXPECT_EQ(0, chdir(m_previous));
        platform::PlaySound(nullptr, 0);
        platform::setSystemSoundFolder("");
        platform::setWaveOutBackend(nullptr);
        utilsOrvena::SetConsoleType(eConsoleUnknown);
    }

    std::string script() const
    {
        std::ifstream in(folder.path() / CTovixSerialTestDriver::kScriptName);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void writeScript(const std::string& text) const
    {
        std::ofstream(folder.path() / CTovixSerialTestDriver::kScriptName) << text;
    }
    void press(Qt::Key key) { QTest::keyPress(&target, key); }
    void release(Qt::Key key) { QTest::keyRelease(&target, key); }
    void type(Qt::Key key)
    {
        press(key);
        release(key);
    }
    // Whether the information beep sounded while f ran.
    template <typename F>
    bool beeps(F f)
    {
        platform::PlaySound(nullptr, 0);
        f();
        return sink.device() != nullptr;
    }

    static void expect(unsigned int event) { expected.push_back(event); }
    static inline std::vector<unsigned int> expected;

    ConsoleActionBench actions;
    SerialSimulatedTechboard board{1, 2, 3};
    WaveOutMemorySink sink{true};
    ScratchFolder sounds;
    ScratchFolder folder;
    QWidget target;

private:
    char m_previous[4096] = {};
};


TEST_F(ConsoleTestDriversTest, RecordingWritesEachEventOnceInTheOrderFirstUsed)
{
    {
        CTovixSerialTestDriver driver(false, CTovixSerialTestDriver::kRecordMode);
        EXPECT_EQ(CTovixSerialTestDriver::kRecordMode, driver.getMode());
        EXPECT_TRUE(driver.IsOpened());
        for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_A})
            type(key);
        QTest::mouseClick(&target, Qt::LeftButton);
        QTest::mouseClick(&target, Qt::MiddleButton);
        EXPECT_EQ("", script());
    }
    EXPECT_EQ("65\n66\n10000513\n", script());
}

TEST_F(ConsoleTestDriversTest, CheckingTakesTheScriptedEventsInOrderAndBeepsAtEveryOther)
{
    writeScript("65\n  66 trailing\n");
    CTovixSerialTestDriver driver(false, CTovixSerialTestDriver::kCheckMode);
    driver.setEventCallback(&expect);
    EXPECT_EQ(2, driver.getEventCount());
    EXPECT_FALSE(beeps([&] { press(Qt::Key_A); }));
    EXPECT_EQ(1, driver.getEventCount());
    EXPECT_TRUE(beeps([&] { release(Qt::Key_A); }));
    EXPECT_EQ(1, driver.getEventCount());
    EXPECT_FALSE(beeps([&] { press(Qt::Key_B); }));
    EXPECT_EQ(0, driver.getEventCount());
    EXPECT_EQ((std::vector<unsigned int>{65, 66}), expected);
    // Played through: whatever comes now is out of order.
    EXPECT_TRUE(beeps([&] { release(Qt::Key_B); }));
    EXPECT_TRUE(beeps([&] { QTest::mouseClick(&target, Qt::RightButton); }));
    EXPECT_EQ((std::vector<unsigned int>{65, 66}), expected);
    // The script is only read.
    EXPECT_EQ("65\n  66 trailing\n", script());
}

TEST_F(ConsoleTestDriversTest, SkippingPassesOverTheNextExpectedEventUntilNoneIsLeft)
{
    writeScript("65\n66\n");
    CTovixSerialTestDriver driver(false, CTovixSerialTestDriver::kCheckMode);
    driver.skip();
    EXPECT_EQ(1, driver.getEventCount());
    EXPECT_EQ((std::deque<unsigned int>{65}), driver.getSkipped());
    EXPECT_TRUE(beeps([&] { press(Qt::Key_A); }));
    EXPECT_FALSE(beeps([&] { press(Qt::Key_B); }));
    EXPECT_EQ(0, driver.getEventCount());
    driver.skip();
    EXPECT_EQ(0, driver.getEventCount());
    EXPECT_EQ((std::deque<unsigned int>{65}), driver.getSkipped());

    // A check without a script has nothing to expect.
    fs::remove(folder.path() / CTovixSerialTestDriver::kScriptName);
    driver.setMode(CTovixSerialTestDriver::kCheckMode);
    EXPECT_EQ(0, driver.getEventCount());
}

TEST_F(ConsoleTestDriversTest, AnotherModeEmptiesTheScriptAndNeitherRecordsNorChecks)
{
    writeScript("65\n");
    {
        CTovixSerialTestDriver driver(false, CTovixSerialTestDriver::RecordMode(2));
        EXPECT_EQ("", script());
        EXPECT_FALSE(beeps([&] { type(Qt::Key_A); }));
        EXPECT_EQ(0, driver.getEventCount());
    }
    EXPECT_EQ("", script());
}

TEST_F(ConsoleTestDriversTest, TheTechboardUnitDriverFollowsTheSectionsAndSendsLeds)
{
    CTovixUnitTestDriver driver(false);
    ASSERT_EQ(1, driver.Connect());
    for (uint8_t section : {1, 2, 3}) {
        board.setSection(section);
        EXPECT_TRUE(driver.IsValid()) << int(section);
    }
    board.setSection(9);
    EXPECT_FALSE(driver.IsValid());
    board.setSection(3);
    unsigned short words[] = {(0x21 << 8) | 5, (0x40 << 8) | 9};
    EXPECT_TRUE(driver.SendLEDCommand(words, 2));
    EXPECT_EQ(5, board.leds()[0x21]);
    EXPECT_EQ(9, board.leds()[0x40]);
    unsigned char pattern = 2;
    const std::size_t before = board.ledPatterns().size();
    EXPECT_TRUE(driver.SendFormattedCommand(112, &pattern, 1));
    EXPECT_TRUE(eventually([&] { return board.ledPatterns().size() > before; }));
    EXPECT_EQ(2, board.ledPatterns().back());
    driver.Close();
    EXPECT_FALSE(driver.IsValid());
}

TEST_F(ConsoleTestDriversTest, TheTouchUnitDriverWritesRawFramesAndAsksTheProgramState)
{
    SilentLine line;
    actions.bench.mapPort(7, line.slavePath());
    CTouchUnitTestDriver raw;
    ASSERT_TRUE(raw.Open(7, 115200));
    EXPECT_TRUE(raw.SendFormattedCommand(105, nullptr, 0));
    EXPECT_TRUE(line.waitReceived([](const std::vector<uint8_t>& bytes) { return bytes.size() >= 5; }));
    EXPECT_EQ((std::vector<uint8_t>{0x18, 0x00, 0x69, 0x00, 0x68}), line.received());
    raw.Close();

    SerialSimulatedTouchBoard touch(SerialSimulatedTouchBoard::kApplication);
    touch.setEeprom(0, 187);
    touch.setEeprom(3, 7);
    sysutil::WriteProfileStringW(L"System\\Revisions", L"SerialTechboardFlashPath_Tovix",
                                 folder.path().wstring().c_str());
    actions.bench.mapPort(1, touch.slavePath());
    CTouchUnitTestDriver driver;
    EXPECT_EQ(187, driver.OpenConnection());
    EXPECT_TRUE(driver.IsValid());
    touch.setState(5);
    EXPECT_FALSE(driver.IsValid());
    touch.setState(SerialSimulatedTouchBoard::kApplication);
    unsigned short words[] = {0x0102};
    EXPECT_TRUE(driver.SendLEDCommand(words, 1));
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x01}), touch.requestData(33).back());
}

} // namespace console_test_drivers_test
