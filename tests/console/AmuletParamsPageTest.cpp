/*
 * Checks the parameter page, whose buttons come from an XML settings file and depend on the mode
 * and the freeze state. SetUp loads that file and opens the simulated module; show then picks the
 * mode, and loading the configuration builds the page. A touch on a body slot either sends its
 * command to the recording action handler or makes the option the parameter of its row's knob.
 */
#include "ConsoleTestBench.h"

#include "actions/IActionHandler.h"
#include "AmuletTestKit.h"
#include "console/Amulet.h"
#include "simulators/SerialSimulatedAmulet.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Buttons fill a grid of four columns row by row, and nameless ones hold a place: Invert lands in
// column 3 of row 0, and A2 in slot 2 * 4 = 8.
constexpr const char* kPages = R"(<amulet>
  <Page mode="Pulsed Wave Doppler"><Buttons>
    <Button name="Scale"><Commands CmdType="Zone" CmdLeft="Gain B Dec" CmdRight="Gain B Inc"/></Button>
    <Button name=""/><Button name=""/>
    <Button name="Invert"><Commands CmdType="Zone" CmdLeft="Gain Color Inc"/></Button>
  </Buttons></Page>
  <Page mode="Triplex" freezeStatus="1"><Buttons><Button name="Frozen Triplex"/></Buttons></Page>
  <Page mode="B"><Buttons><Button name="Toggle Mode"/><Button name="Depth"/></Buttons></Page>
  <Page mode="M"><Buttons><Button name="Toggle Mode"/></Buttons></Page>
  <Page mode="3D 1"><Buttons>
    <Button name="A0"/><Button name="B0"/><Button name=""/><Button name=""/>
    <Button name="A1"/><Button name="B1"/><Button name=""/><Button name=""/>
    <Button name="A2"><Commands Selected="1"/></Button><Button name="B2"/><Button name=""/><Button name=""/>
    <Button name="A3"/><Button name="B3"/>
  </Buttons></Page>
</amulet>)";

std::vector<std::wstring> labels(const AmuletHeaderPage& page)
{
    std::vector<std::wstring> out;
    for (const auto& button : page)
        if (!button.IsBlank())
            out.push_back(button.label + L" " + std::to_wstring(button.id));
    return out;
}

class AmuletParamsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvzPath::setPath(kvzPath::Settings, bench.scratch().file("Settings") + L"/");
        bench.scratch().store("Settings/amulet.xml", kPages);
        ASSERT_TRUE(amulet.loadConfigFile());
        bench.mapPort(4, module.slavePath());
        ASSERT_EQ(1, amulet.OpenPort(4, 0, 0));
    }
    void TearDown() override { kvzPath::clear(); }
    // The freeze follows the mode because each of them selects a tab and the later one counts.
    // Passing false does not lift an earlier freeze.
    void show(int imagingMode, bool frozen = false)
    {
        amulet.SetImagingMode(imagingMode);
        if (frozen)
            amulet.OnImageFreeze(true);
        amulet.LoadConfig(CAmulet::ConfigParams);
    }
    const AmuletBodyPage& body() { return amulet.BodyPages().at(0); }

    ConsoleTestBench bench;
    RecordingWindow main{true};
    SerialSimulatedAmulet module;
    TestAmulet amulet;
    ZoneActions zone;
};

} // namespace

TEST_F(AmuletParamsPageTest, TheHeaderHoldsTheModesTabs)
{
    show(4);
    EXPECT_EQ(std::vector<std::wstring>({L"B 1", L"Color 3", L"PW 5", L"Presets 255"}), labels(amulet.HeaderPages().at(0)));
    EXPECT_EQ(L"Scale", body()[0].label);
    EXPECT_EQ(L"paramScale", body()[0].key);
    EXPECT_TRUE(eventually([&] { return module.page() == 40; }));

    show(15);
    // M and Color share tab 2 in this mode, so both are selected.
    EXPECT_EQ(std::vector<std::wstring>({L"B 1", L"M 2", L"Color 2", L"Presets 255"}), labels(amulet.HeaderPages().at(0)));
    EXPECT_TRUE(amulet.HeaderPages().at(0)[1].selected);
    EXPECT_TRUE(amulet.HeaderPages().at(0)[2].selected);

    show(4, true);
    EXPECT_EQ(std::vector<std::wstring>({L"Params 253", L"Cine 254", L"Presets 255"}), labels(amulet.HeaderPages().at(0)));
    // Freezing this mode selects the cine tab, so the touch on the first tab is what brings up the
    // frozen page.
    EXPECT_EQ(0, amulet.OnTouchScreen(0));
    EXPECT_EQ(CAmulet::TabParams, amulet.Tab());
    EXPECT_EQ(L"Frozen Triplex", body()[0].label);
}

TEST_F(AmuletParamsPageTest, ToggleModeShowsOnlyInModesThatToggle)
{
    show(0);
    EXPECT_TRUE(body()[0].IsBlank());
    EXPECT_EQ(L"Depth", body()[1].label);
    show(1);
    EXPECT_EQ(L"Toggle Mode", body()[0].label);
}

TEST_F(AmuletParamsPageTest, CommandSlotsSendAndKnobsStepTheSelectedOption)
{
    show(3);
    // Column 3 is a command slot: its left command goes out.
    EXPECT_EQ(0, amulet.OnTouchScreen(4 + 3));
    EXPECT_EQ(std::vector<int>({127}), zone.actions);
    // Row 0 has no option chosen yet, so the knob is declined and no action is added.
    EXPECT_FALSE(amulet.OnKnob(0, true));
    EXPECT_EQ(1u, zone.actions.size());

    // Column 0 is an option: it becomes the row's knob parameter.
    EXPECT_EQ(0, amulet.OnTouchScreen(4));
    // A turn with true sends the right command, Gain B Inc as 125, and one with false the left,
    // Gain B Dec as 126.
    EXPECT_TRUE(amulet.OnKnob(0, true));
    EXPECT_TRUE(amulet.OnKnob(0, false));
    EXPECT_EQ(std::vector<int>({127, 125, 126}), zone.actions);
    EXPECT_FALSE(amulet.OnKnob(2, true));
    EXPECT_FALSE(amulet.OnKnob(4, true));
}

TEST_F(AmuletParamsPageTest, OnTheThreeDPageARowZeroOptionSelectsItsColumn)
{
    amulet.SetSelModeID(CAmulet::Tab3D1);
    amulet.LoadConfig(CAmulet::ConfigParams);
    ASSERT_TRUE(eventually([&] { return module.page() == 57; }));
    EXPECT_TRUE(body()[8].selected);

    // A touch in row 0 selects the whole column: slots 1, 5, 9 and 13 go on and 0, 4, 8 and 12 go
    // off.
    amulet.OnTouchScreen(4 + 1); // B0
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(body()[4 * row + 1].selected) << row;
        EXPECT_FALSE(body()[4 * row].selected) << row;
    }
    // Outside row 0 the touch selects one option; B0 loses the selection as well, and A0 does not
    // gain it.
    amulet.OnTouchScreen(4 + 8); // A2
    EXPECT_TRUE(body()[8].selected);
    EXPECT_FALSE(body()[1].selected);
    EXPECT_FALSE(body()[9].selected);
    EXPECT_FALSE(body()[0].selected);
}

TEST_F(AmuletParamsPageTest, FreehandKnobsStepWithinTheirRangesAndStoreTheSettings)
{
    amulet.SetSelModeID(CAmulet::Tab3DPresets);
    amulet.LoadConfig(CAmulet::ConfigParams);
    ASSERT_TRUE(eventually([&] { return module.page() == 54; }));
    EXPECT_EQ(L"Parallel\n10", body()[12].label);
    EXPECT_EQ(L"Fan\n60\u00B0", body()[13].label);

    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(amulet.OnKnob(1, true));
    EXPECT_EQ(L"Fan\n90\u00B0", body()[13].label);
    // The defaults passed to profile, 0 and -1, are values the test does not expect, so a setting
    // that was not stored fails the check.
    EXPECT_EQ(90, bench.profile(L"Settings\\3D", L"FanAngle", 0));
    EXPECT_EQ(1, bench.profile(L"Settings\\3D", L"Geometry", -1));
    EXPECT_TRUE(body()[13].selected);
    // The body goes out once the turns have stopped.
    amulet.SendMessage(WM_TIMER, 2, 0);
    EXPECT_TRUE(eventually([&] { return module.byteVariable(0xC6 - 17) == 3; }));

    // Thirty turns are more than the range needs, so the value must stop at its limit: 5 and 25
    // for the length, 5 and 90 for the angle.
    for (int i = 0; i < 30; ++i)
        amulet.OnKnob(0, false);
    EXPECT_EQ(L"Parallel\n5", body()[12].label);
    EXPECT_EQ(5, bench.profile(L"Settings\\3D", L"ParallelLen", 0));
    EXPECT_EQ(0, bench.profile(L"Settings\\3D", L"Geometry", -1));
    for (int i = 0; i < 30; ++i)
        amulet.OnKnob(0, true);
    EXPECT_EQ(25, bench.profile(L"Settings\\3D", L"ParallelLen", 0));
    for (int i = 0; i < 30; ++i)
        amulet.OnKnob(1, false);
    EXPECT_EQ(5, bench.profile(L"Settings\\3D", L"FanAngle", 0));
}

TEST_F(AmuletParamsPageTest, PreviousScanIsBlankInPanoramicAndBiopsyFollowsTheZones)
{
    bench.scratch().store("Settings/amulet.xml", R"(<amulet>
  <Page mode="B"><Buttons><Button name="Biopsy"/><Button name="Previous Scan"/></Buttons></Page>
  <Page mode="Panoramic"><Buttons><Button name="Biopsy"/><Button name="Previous Scan"/></Buttons></Page>
</amulet>)");
    ASSERT_TRUE(amulet.loadConfigFile());
    show(0);
    EXPECT_EQ(L"paramBiopsy", body()[0].key);
    EXPECT_FALSE(body()[0].selected);
    EXPECT_EQ(L"Previous Scan", body()[1].label);
    show(5);
    EXPECT_EQ(L"Biopsy", body()[0].label);
    // The file lists the button for both modes, so the blank comes from the page logic, not from
    // the settings.
    EXPECT_TRUE(body()[1].IsBlank());
}
