#include "ConsoleActionBench.h"

#include "actions/IActionStateConsumer.h"
#include "commonui/utilsOrvena.h"
#include "console/TovixSerialDriver.h"
#include "simulators/SerialSimulatedTechboard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace techboard_led_test {

using Bytes = std::vector<uint8_t>;
constexpr int kLedPort = 6;
const ActionStateInfo kCheck(L"Console Test", ActionStateType(1), L"Freeze");
const ActionStateInfo kEnable(L"Console Test", ActionStateType(3), L"Freeze");
const ActionStateInfo kHighlight(L"Console Test", ActionStateType(4), L"Freeze");

void feedback(int enabled, int checked, int highlighted)
{
    IActionStateConsumer::ActionStateSignal(kEnable, enabled);
    IActionStateConsumer::ActionStateSignal(kCheck, checked);
    IActionStateConsumer::ActionStateSignal(kHighlight, highlighted);
}

class TechboardLedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        feedback(1, 0, 0);
        board.setSection(3);
        board.setFpgaLoaded(true);
        board.setEeprom(0, 7);
        board.setEeprom(4, 9);
        board.setDataReply(Bytes(15, 0));
        actions.bench.mapPort(kLedPort, board.slavePath());
        actions.bench.setProfile(L"System\\HW Options", L"ConsoleSerialPort_Tovix", kLedPort);
        driver = std::make_unique<CTovixSerialDriver>(false);
        ASSERT_EQ(1, driver->Connect());
    }
    void TearDown() override
    {
        driver.reset();
        utilsOrvena::m_hwndTutorial = nullptr;
    }
    int set(const char* name, int state)
    {
        LEDCommand command{name, state};
        return driver->SetLED(&command, 1);
    }
    Bytes lit() const
    {
        Bytes on;
        const auto leds = board.leds();
        for (std::size_t i = 0; i < leds.size(); ++i)
            if (leds[i] == 0x80)
                on.push_back(static_cast<uint8_t>(i));
        return on;
    }
    // The (value, index) pairs of the last LED change request.
    Bytes lastChanges() const
    {
        const auto sent = board.requestData(33);
        return sent.empty() ? Bytes() : sent.back();
    }

    ConsoleActionBench actions;
    SerialSimulatedTechboard board{1, 2, 3};
    std::unique_ptr<CTovixSerialDriver> driver;
};


TEST_F(TechboardLedTest, ANamedLedSetsBothPairsOfItsCodesAndOnlyChangesAreSent)
{
    EXPECT_EQ(1, set("Freeze", 3));
    EXPECT_EQ((Bytes{20, 21, 40, 41}), lit());
    EXPECT_EQ(1, set("Freeze", 1));
    EXPECT_EQ((Bytes{21, 41}), lit());
    const int sent = board.count(33);
    EXPECT_EQ(1, set("Freeze", 1));
    EXPECT_EQ(1, set("No Such LED", 3));
    EXPECT_EQ(sent, board.count(33));

    // A pattern first, then only that name's bytes.
    std::vector<LEDCommand> commands{{"All LEDs", 2}, {"Depth", 0}};
    const std::size_t patterns = board.ledPatterns().size();
    EXPECT_EQ(1, driver->SetLED(commands.data(), 2));
    EXPECT_EQ(patterns + 1, board.ledPatterns().size());
    EXPECT_EQ(2, board.ledPatterns().back());
    EXPECT_EQ((Bytes{0, 30, 0, 32}), lastChanges());

    // A failed send keeps the old image, so the next call sends the change again.
    board.setFault(SerialSimulatedTechboard::Fault::Silent, 33);
    EXPECT_EQ(0, set("Freeze", 0));
    EXPECT_EQ(0x80, driver->LedImage()[20]);
    board.setFault(SerialSimulatedTechboard::Fault::None, 33);
    EXPECT_EQ(1, set("Freeze", 0));
    EXPECT_EQ((Bytes{0, 20, 0, 40}), lastChanges());
}

TEST_F(TechboardLedTest, FeedbackDrivesTheLedsUnlessTheyAreHeld)
{
    // Enabled, checked and highlighted: both lights; enabled and checked:
    // the second; disabled: none, highlighted or not.
    struct Case {
        int enabled, checked, highlighted;
        Bytes freeze;
    };
    for (const Case& c : std::vector<Case>{{1, 1, 1, {20, 21, 40, 41}}, {1, 1, 0, {21, 41}}, {0, 0, 1, {}}}) {
        feedback(c.enabled, c.checked, c.highlighted);
        Bytes freezeLit;
        for (uint8_t i : lit())
            if (i == 20 || i == 21 || i == 40 || i == 41)
                freezeLit.push_back(i);
        EXPECT_EQ(c.freeze, freezeLit);
    }

    feedback(1, 0, 0);
    driver->HoldLEDs();
    const int sent = board.count(33);
    feedback(1, 1, 1);
    feedback(1, 1, 0);
    EXPECT_EQ(sent, board.count(33));
    driver->Refresh();
    EXPECT_EQ(sent + 1, board.count(33));
    const auto leds = board.leds();
    // Freeze checked; "Select" is the Freeze control's, not the refresh's 2;
    // "Second" lights its second LED, Depth, the same.
    EXPECT_EQ(0x80, leds[21]);
    EXPECT_EQ(0, leds[20]);
    EXPECT_EQ(0, leds[50]);
    EXPECT_EQ(0x80, leds[51]);
    EXPECT_EQ(0x80, leds[61]);
    EXPECT_EQ(0x80, leds[31]);
    EXPECT_EQ(0x80, leds[33]);
    EXPECT_EQ(0, leds[30]);

    // In tutorial mode a refresh shows pattern 2 and feedback leaves the LEDs alone.
    // The host sets the flag while the board's polling thread waits.
    (*driver).SuspendPolling();
    utilsOrvena::m_hwndTutorial = actions.host.GetSafeHwnd();
    (*driver).ResumePolling();
    driver->Refresh();
    EXPECT_EQ(2, board.ledPatterns().back());
    const int tutorialSent = board.count(33);
    feedback(1, 1, 1);
    EXPECT_EQ(tutorialSent, board.count(33));
}

TEST_F(TechboardLedTest, TheFallingWaveEndsWithItsLastGroupsAndTheDriverSwitchesOff)
{
    driver->LEDFallIn();
    // Step 10: the last group to 1, the one before to 0; then all off.
    const auto sent = board.requestData(33);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ((Bytes{0, 70, 0x80, 71, 0, 73}), sent.back());
    EXPECT_EQ(0, board.ledPatterns().back());
    driver.reset();
    const Bytes patterns = board.ledPatterns();
    EXPECT_EQ((Bytes{0, 5}), Bytes(patterns.end() - 2, patterns.end()));
}

TEST_F(TechboardLedTest, AWholeImageOfChangesGoesInThreePackets)
{
    // A button file whose LEDs cover every byte of the image.
    std::string file = "<ConsoleButtons><mapping product=\"WQZ\" encoders=\"2\"><section bootload=\"1\" "
                       "applicationNoFPGA=\"2\" applicationYesFPGA=\"3\"/>";
    std::vector<LEDCommand> commands;
    for (int code = 0; code < 256; code += 2) {
        file += "<led id=\"L" + std::to_string(code) + "\" code=\"" + std::to_string(code) + "\"/>";
        commands.push_back({"L" + std::to_string(code), 3});
    }
    file += "</mapping></ConsoleButtons>";
    actions.bench.scratch().store("settings/console_buttons_wqz.xml", file);
    kvzPath::setPath(kvzPath::Settings, (actions.bench.scratch().path() / "settings").wstring());
    // The maps are loaded while no polling thread reads them.
    driver->ClosePolling();
    driver->LoadConsoleMaps(eConsoleWQZ, true);
    const int before = board.count(33);
    EXPECT_EQ(1, driver->SetLED(commands.data(), static_cast<UINT>(commands.size())));
    EXPECT_EQ(before + 3, board.count(33));
    EXPECT_EQ(256u, lit().size());
}

} // namespace techboard_led_test
