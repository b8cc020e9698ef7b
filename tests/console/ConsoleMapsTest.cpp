/*
 * Loads the button and control files from the bench's settings folder into a serial driver that is
 * never connected, and compares the resulting maps. LoadConsoleMaps picks one product's mapping
 * for keys, encoders and LEDs; LoadActionMap ties each named control to its action sets. The last
 * test sends action state signals and follows the LED value of a bound control. Those signals are
 * shared by the whole process, so the fixture sets them to known values before each test.
 */
#include "ConsoleActionBench.h"
#include "sysutil/LogLineCapture.h"

#include "actions/CProActionCollection.h"
#include "actions/IActionStateConsumer.h"
#include "console/TovixSerialDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console_maps_test {

using Codes = std::vector<uint8_t>;

// The three signals share category and name and differ only in their type; together they decide
// the LED value of the Freeze control.
const ActionStateInfo kFreezeCheck(L"Console Test", ActionStateType(1), L"Freeze");
const ActionStateInfo kFreezeEnable(L"Console Test", ActionStateType(3), L"Freeze");
const ActionStateInfo kFreezeHighlight(L"Console Test", ActionStateType(4), L"Freeze");

class ConsoleMapsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last value of a signal is replayed to a state bound later, so a value left by an
        // earlier test would reach this one.
        IActionStateConsumer::ActionStateSignal(kFreezeEnable, 1);
        IActionStateConsumer::ActionStateSignal(kFreezeCheck, 0);
        IActionStateConsumer::ActionStateSignal(kFreezeHighlight, 0);
    }

    ConsoleActionBench actions;
};


TEST_F(ConsoleMapsTest, TheButtonFileGivesKeysEncodersAndLedsOfTheFirstMatchingModel)
{
    CTovixSerialDriver driver(false);
    std::vector<std::wstring> lines = LogLineCapture::during([&] { driver.LoadConsoleMaps(eConsoleWQZ, true); });
    // The lower-case product nested in another element matches; the later WQZ mapping does not count.
    EXPECT_EQ(2, driver.EncoderCount());
    EXPECT_EQ(L"tb_wqz*.hex", driver.FirmwarePattern());
    EXPECT_EQ(0u, driver.KeyMap().count(1));
    // A missing code gives a dash, so absent keys can stand in the same table as named ones.
    const auto key = [&](uint8_t code) {
        const auto found = driver.KeyMap().find(code);
        return found == driver.KeyMap().end() ? std::string("-") : found->second;
    };
    struct KeyCase {
        uint8_t code;
        const char* name;
    };
    // Codes 10, 11 and 12 share a name and 13 has none, so the end of the range is included. Code
    // 0x49 does have an entry, whose name is the word NULL.
    for (const KeyCase& c : std::vector<KeyCase>{{10, "Range"}, {11, "Range"}, {12, "Range"}, {13, "-"}, {44, "Wrapped"},
                                                 {0x45, "Freeze"}, {0x49, "NULL"}})
        EXPECT_EQ(c.name, key(c.code)) << static_cast<int>(c.code);
    EXPECT_EQ("Gain Knob", driver.EncoderMap().at(0));
    EXPECT_EQ(2u, driver.EncoderMap().size());

    const auto& leds = driver.LedMap();
    // One control may light several LEDs, so each name holds a list of codes.
    EXPECT_EQ((Codes{20, 40}), leds.at("Freeze"));
    EXPECT_EQ((Codes{30, 32}), leds.at("Depth"));
    EXPECT_EQ(0u, leds.count("Nothing"));
    // Code 255 would light a byte past the image: it is refused.
    EXPECT_TRUE(leds.at("Last").empty());
    EXPECT_EQ(1u, linesWith(lines, L"LoadLEDMap - LED code 255 of Last is outside the LED image").size());

    // A model without its mapping keeps what was loaded before.
    lines = LogLineCapture::during([&] { driver.LoadConsoleMaps(eConsoleStelvo, true); });
    EXPECT_EQ(1u, linesWith(lines, L"LoadConsoleMaps - Could not find mapping for product Stelvo").size());
    EXPECT_EQ((Codes{20, 40}), driver.LedMap().at("Freeze"));
    EXPECT_EQ(2, driver.EncoderCount());

    // The Velmora mapping has no LEDs or encoders: those maps are emptied, with their lines.
    lines = LogLineCapture::during([&] { driver.LoadConsoleMaps(eConsoleVelmora, true); });
    EXPECT_TRUE(driver.LedMap().empty());
    EXPECT_EQ(1u, linesWith(lines, L"LoadLEDMap - Could not find any LED maps").size());
    EXPECT_EQ(1u, linesWith(lines, L"LoadEncoderMap - Could not find any button action maps").size());
    // The same code gave Freeze under the first mapping, so the key map was replaced as well.
    EXPECT_EQ("Velmora Key", driver.KeyMap().at(0x45));
}

TEST_F(ConsoleMapsTest, TheControlFileBindsEachControlToItsActionSets)
{
    CTovixSerialDriver driver(false);
    driver.LoadConsoleMaps(eConsoleWQZ, true);
    driver.LoadActionMap();
    const auto& map = driver.ActionMap();
    ConsoleState& freeze = *map.at("Freeze");
    // The unknown first action is passed over.
    ASSERT_NE(nullptr, freeze.m_defaultState.GetAction());
    EXPECT_EQ(L"Freeze", freeze.m_defaultState.GetAction()->name);
    EXPECT_EQ("tutorial.freeze", freeze.m_tutorialName);
    EXPECT_EQ(2, map.at("Knob Turner")->m_knob);
    // A control can have a knob number and still no action.
    EXPECT_EQ(nullptr, map.at("Knob Turner")->m_defaultState.GetAction());
    EXPECT_EQ(-1, map.at("Down")->m_change);
    EXPECT_TRUE(map.at("Popup Delete")->m_deleteKey);
    EXPECT_EQ("Depth", map.at("Second")->m_secondLED);

    ConsoleState& modal = *map.at("Modal");
    const imagingMode colour = CProActionCollection::GetMode(L"Color Doppler");
    const UserMode measuring = CProActionCollection::GetUserMode(L"Measurements");
    EXPECT_EQ(1u, modal.m_userStates.size());
    EXPECT_EQ(1u, modal.m_modeStates.size());
    // The most specific set wins. Measuring in colour mode matches both the user and the mode set
    // and gives Measure; colour alone gives Depth; with neither, the default Freeze remains.
    EXPECT_EQ(L"Measure", modal.FindLEDState(colour, measuring).GetAction()->name);
    EXPECT_EQ(L"Depth", modal.FindLEDState(colour, UserMode(0)).GetAction()->name);
    EXPECT_EQ(L"Freeze", modal.FindLEDState(imagingMode(0), UserMode(0)).GetAction()->name);
}

TEST_F(ConsoleMapsTest, AStateFollowsItsFeedbackFromTheMomentItIsBound)
{
    // Both signals are sent before any state is bound, so only a replay can bring them to the
    // control.
    IActionStateConsumer::ActionStateSignal(kFreezeEnable, 0);
    IActionStateConsumer::ActionStateSignal(kFreezeHighlight, 1);
    CTovixSerialDriver driver(false);
    // The button maps are not loaded here, as binding actions and following their feedback does
    // not need them.
    driver.LoadActionMap();
    ConsoleState& freeze = *driver.ActionMap().at("Freeze");
    // The replayed enable state 0 wins over the 1 of binding.
    EXPECT_EQ(0, freeze.m_defaultState.m_enabled);
    // The highlight is on, but a disabled action is dark all the same.
    EXPECT_EQ(0, freeze.m_defaultState.LedValue());
    IActionStateConsumer::ActionStateSignal(kFreezeEnable, 1);
    // An enabled action gives 3 when highlighted, 1 when checked without highlight, and 2 when
    // neither is set.
    EXPECT_EQ(3, freeze.m_defaultState.LedValue());
    IActionStateConsumer::ActionStateSignal(kFreezeHighlight, 0);
    IActionStateConsumer::ActionStateSignal(kFreezeCheck, 1);
    EXPECT_EQ(1, freeze.m_defaultState.LedValue());
    IActionStateConsumer::ActionStateSignal(kFreezeCheck, 0);
    EXPECT_EQ(2, freeze.m_defaultState.LedValue());
    // A control without a known action is dark.
    EXPECT_EQ(0, driver.ActionMap().at("Knob Turner")->m_defaultState.LedValue());
}

} // namespace console_maps_test
