/*
 * Tests how the console's page logic turns queued buttons into touch module pages. AddButton
 * collects buttons, the Generate calls lay them out in four header and sixteen body slots and
 * empty the queue, and DisplayButtons sends the current page to the module. Layout tests need no
 * port; tests that read the simulator open it first and then wait, since the values cross a serial
 * line. The later tests cover how configuration, tab, freeze state and the settings file choose
 * what is shown.
 */
#include "ConsoleTestBench.h"

#include "console/Amulet.h"
#include "simulators/SerialSimulatedAmulet.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The page logic with its page building open to the test.
class PageModelAmulet : public CAmulet {
public:
    using CAmulet::AddButton;
    using CAmulet::BodyPage;
    using CAmulet::BodyPages;
    using CAmulet::DisplayButtons;
    using CAmulet::ChooseModulePage;
    using CAmulet::GenerateBodyPages;
    using CAmulet::GenerateHeaderPages;
    using CAmulet::HeaderPage;
    using CAmulet::HeaderPages;
    using CAmulet::OnTouchScreen;
    using CAmulet::OpenPort;

    void addHeaders(int count)
    {
        for (int i = 1; i <= count; ++i)
            AddButton(AmuletHeaderButton, L"h" + std::to_wstring(i), L"H" + std::to_wstring(i), i);
    }
    // Fixed buttons are numbered from 101, apart from the body buttons that count from 1. Nothing
    // is laid out until GenerateBodyPages runs.
    void addBodies(int count, int fixed = 0)
    {
        for (int i = 1; i <= count; ++i)
            AddButton(AmuletBodyButton, L"b" + std::to_wstring(i), L"B" + std::to_wstring(i), i);
        for (int i = 1; i <= fixed; ++i)
            AddButton(AmuletFixedButton, L"f" + std::to_wstring(i), L"F" + std::to_wstring(i), 100 + i);
    }
};

std::vector<std::wstring> labels(const AmuletBodyPage& page)
{
    std::vector<std::wstring> out;
    for (const auto& button : page)
        out.push_back(button.label);
    return out;
}

class AmuletPageModelTest : public ::testing::Test {
protected:
    void open()
    {
        bench.mapPort(4, module.slavePath());
        ASSERT_EQ(1, amulet.OpenPort(4, 0, 0));
    }
    // The module's variable of a slot.
    int byteAt(int slot) const { return module.byteVariable(static_cast<uint8_t>(0xC6 - slot)); }
    // The text of a slot without the attribute that the limited form sends
    // before it.
    std::string textAt(int slot) const
    {
        // Variables count down from 0xC6, so slot 19 is 0xB3. Text without the leading byte 2 is
        // returned whole.
        const std::string text = module.stringVariable(static_cast<uint8_t>(0xC6 - slot));
        return text.size() >= 2 && text[0] == '\x02' ? text.substr(2) : text;
    }
    bool shows(int page) { return eventually([&] { return module.page() == page; }); }

    ConsoleTestBench bench;
    RecordingWindow main{true};
    SerialSimulatedAmulet module;
    PageModelAmulet amulet;
};

} // namespace

TEST_F(AmuletPageModelTest, HeaderButtonsFillPagesOfThreeWithAFlipOnceThereAreFive)
{
    amulet.addHeaders(4);
    ASSERT_EQ(1, amulet.GenerateHeaderPages());
    EXPECT_EQ(L"H4", amulet.HeaderPages()[0][3].label);

    // Four headers just fill the four slots. A fifth costs one slot per page for the flip button,
    // so pages hold three: H1 to H3, then H4 and H5 with a blank.
    amulet.addHeaders(5);
    ASSERT_EQ(2, amulet.GenerateHeaderPages());
    const auto& first = amulet.HeaderPages()[0];
    const auto& second = amulet.HeaderPages()[1];
    EXPECT_EQ(L"H3", first[2].label);
    EXPECT_EQ(L"1/2", first[3].label);
    EXPECT_EQ(L"headerpage12", first[3].key);
    EXPECT_EQ(20, first[3].id);
    EXPECT_EQ(L"H4", second[0].label);
    EXPECT_EQ(L"H5", second[1].label);
    EXPECT_TRUE(second[2].IsBlank());
    EXPECT_EQ(L"2/2", second[3].label);

    EXPECT_EQ(0, amulet.GenerateHeaderPages());
}

TEST_F(AmuletPageModelTest, BodyButtonsAndFixedButtonsShareThePages)
{
    amulet.addBodies(16);
    ASSERT_EQ(1, amulet.GenerateBodyPages());
    EXPECT_EQ(L"B16", amulet.BodyPages()[0][15].label);

    // Seventeen no longer fit sixteen slots: with the flip in slot 15, page one takes 15 buttons,
    // and B16 and B17 move on.
    amulet.addBodies(17);
    ASSERT_EQ(2, amulet.GenerateBodyPages());
    EXPECT_EQ(L"B15", amulet.BodyPages()[0][14].label);
    EXPECT_EQ(L"1/2", amulet.BodyPages()[0][15].label);
    EXPECT_EQ(L"bodypage22", amulet.BodyPages()[1][15].key);
    EXPECT_EQ(L"B16", amulet.BodyPages()[1][0].label);
    EXPECT_EQ(L"B17", amulet.BodyPages()[1][1].label);
    EXPECT_TRUE(amulet.BodyPages()[1][2].IsBlank());

    // Two fixed buttons and the flip appear on both pages and leave 16 - 3 = 13 slots: B1 to B13,
    // then the other seven in slots 0 to 6.
    amulet.addBodies(20, 2);
    ASSERT_EQ(2, amulet.GenerateBodyPages());
    for (const auto& page : amulet.BodyPages()) {
        EXPECT_EQ(L"F1", page[13].label);
        EXPECT_EQ(L"F2", page[14].label);
    }
    EXPECT_EQ(L"B13", amulet.BodyPages()[0][12].label);
    EXPECT_EQ(L"B14", amulet.BodyPages()[1][0].label);
    EXPECT_EQ(L"B20", amulet.BodyPages()[1][6].label);
    EXPECT_TRUE(amulet.BodyPages()[1][7].IsBlank());

    amulet.addBodies(0, 3);
    ASSERT_EQ(1, amulet.GenerateBodyPages());
    const auto shown = labels(amulet.BodyPages()[0]);
    EXPECT_EQ(std::vector<std::wstring>(13, L""), std::vector<std::wstring>(shown.begin(), shown.begin() + 13));
    EXPECT_EQ(std::vector<std::wstring>({L"F1", L"F2", L"F3"}), std::vector<std::wstring>(shown.begin() + 13, shown.end()));
}

TEST_F(AmuletPageModelTest, PagesAreWrittenToTheModulesVariablesAndFlipBothWays)
{
    open();
    amulet.addHeaders(5);
    // Queued before B1 to B16, so this makes 17 body buttons: On and B1 to B14 on the first page,
    // B15 and B16 on the second.
    amulet.AddButton(AmuletBodyButton, L"on", L"On", 1, -1, true);
    amulet.addBodies(16);
    amulet.GenerateHeaderPages();
    amulet.GenerateBodyPages();
    amulet.DisplayButtons(true, true);
    // Waits for slot 21 and then reads the others directly, which relies on slot 21 being written
    // last.
    ASSERT_TRUE(eventually([&] { return textAt(21) == "2"; }));
    EXPECT_EQ("H1", textAt(0));
    EXPECT_EQ(1, byteAt(0));
    // The flip label 1/2 travels in two parts: the page number in slot 3 and the page count in
    // slot 20. The body does the same with 19 and 21.
    EXPECT_EQ("1", textAt(3));
    EXPECT_EQ("2", textAt(20));
    EXPECT_EQ(3, byteAt(4));
    EXPECT_EQ("On", textAt(4));
    EXPECT_EQ("1", textAt(19));
    EXPECT_EQ("2", textAt(21));

    // The flip button goes back and wraps to the last page.
    EXPECT_EQ(1, amulet.OnTouchScreen(3));
    EXPECT_EQ(2, amulet.HeaderPage());
    ASSERT_TRUE(eventually([&] { return textAt(0) == "H4"; }));
    EXPECT_EQ(0, byteAt(2));
    // Touches 20 and 21 go forward and wrap to the first page. The body goes from page 1 to 2 by
    // touch 19, then to 1 and again to 2 by touch 21, so slot 4 ends up with B15.
    EXPECT_EQ(1, amulet.OnTouchScreen(20));
    EXPECT_EQ(1, amulet.HeaderPage());
    EXPECT_EQ(1, amulet.OnTouchScreen(19));
    EXPECT_EQ(2, amulet.BodyPage());
    EXPECT_EQ(1, amulet.OnTouchScreen(21));
    EXPECT_EQ(1, amulet.BodyPage());
    EXPECT_EQ(1, amulet.OnTouchScreen(21));
    ASSERT_TRUE(eventually([&] { return textAt(4) == "B15"; }));

    // A plain header touch selects that button alone.
    EXPECT_EQ(0, amulet.OnTouchScreen(1));
    EXPECT_TRUE(amulet.HeaderPages()[0][1].selected);
    EXPECT_EQ(0, amulet.OnTouchScreen(22));
}

TEST_F(AmuletPageModelTest, TheConfigurationAndTabChooseTheModulePage)
{
    open();
    struct Case {
        // Five headers and seventeen bodies are the smallest counts that need a second page, so
        // the rows with config 2 differ by which parts have flips: 41 none, 42 header, 44 both, 45
        // body.
        int config, tab, headers, bodies, page;
    } cases[] = {
        {0, 100, 1, 1, 57}, {0, 101, 1, 1, 46}, {0, 104, 1, 1, 46}, {0, 254, 1, 1, 46}, {0, 102, 1, 1, 55},
        {0, 105, 1, 1, 55}, {0, 252, 1, 1, 55}, {0, 103, 1, 1, 54}, {0, 255, 1, 1, 50}, {0, 3, 1, 1, 40},
        {1, 1, 1, 17, 56},  {1, 1, 1, 1, 54},   {2, 1, 1, 1, 41},   {2, 1, 5, 1, 42},   {2, 1, 5, 17, 44},
        {2, 1, 0, 17, 45},  {5, 1, 1, 1, 53},   {6, 1, 1, 1, 54},   {7, 1, 1, 1, 54},   {3, 1, 1, 1, -1},
    };
    for (const Case& c : cases) {
        amulet.LoadConfig(c.config);
        amulet.SetSelModeID(c.tab);
        amulet.addHeaders(c.headers);
        amulet.addBodies(c.bodies);
        amulet.GenerateHeaderPages();
        amulet.GenerateBodyPages();
        EXPECT_EQ(c.page, amulet.ChooseModulePage()) << c.config << " " << c.tab << " " << c.bodies;
    }
}

TEST_F(AmuletPageModelTest, RepeatedConfigurationsAndTheTextPages)
{
    // Without an open port the configuration is refused and stays at -1.
    EXPECT_EQ(0, amulet.LoadConfig(CAmulet::ConfigProbes));
    EXPECT_EQ(-1, amulet.Config());
    open();
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigShutDown));
    ASSERT_TRUE(shows(33));
    EXPECT_EQ("Exiting system...", textAt(18));
    EXPECT_EQ(0u, textAt(8).find("Version: "));

    for (int config : {CAmulet::ConfigProbes, CAmulet::ConfigPictograms}) {
        amulet.LoadConfig(config);
        // Loading either of these twice leads back to the parameters, while the patient page below
        // stays up.
        amulet.LoadConfig(config);
        EXPECT_EQ(CAmulet::ConfigParams, amulet.Config()) << config;
    }
    amulet.LoadConfig(CAmulet::ConfigPatient);
    amulet.LoadConfig(CAmulet::ConfigPatient);
    EXPECT_EQ(CAmulet::ConfigPatient, amulet.Config());
}

TEST_F(AmuletPageModelTest, FreezingSelectsTheCineOrParamsTabAndUnfreezingAfterProbesThePresets)
{
    open();
    amulet.SetImagingMode(5);
    EXPECT_EQ(4, amulet.Tab());
    amulet.OnImageFreeze(true);
    EXPECT_EQ(CAmulet::TabParams, amulet.Tab());
    EXPECT_TRUE(amulet.Frozen());
    // Mode 4 has tab 8 while frozen and tab 5 when live. Freezing it leads to the cine tab,
    // whereas mode 5 led to the parameters.
    amulet.SetImagingMode(4);
    EXPECT_EQ(8, amulet.Tab());
    amulet.OnImageFreeze(true);
    EXPECT_EQ(CAmulet::TabCine, amulet.Tab());
    ASSERT_TRUE(shows(46));

    amulet.LoadConfig(CAmulet::ConfigProbes);
    amulet.OnImageFreeze(false);
    EXPECT_EQ(CAmulet::TabPresets, amulet.Tab());
    EXPECT_EQ(CAmulet::ConfigParams, amulet.Config());
    // The first unfreeze left the probes for the presets; with the parameters loaded, the next one
    // selects the live tab of mode 4.
    amulet.OnImageFreeze(false);
    EXPECT_EQ(5, amulet.Tab());
}

TEST_F(AmuletPageModelTest, DisablingShowsTheDisabledPageOnce)
{
    open();
    amulet.LoadConfig(CAmulet::ConfigParams);
    amulet.DisableLCD();
    ASSERT_TRUE(shows(43));
    EXPECT_FALSE(amulet.Enabled());
    amulet.EnableLCD();
    ASSERT_TRUE(shows(40));
    EXPECT_TRUE(amulet.Enabled());
}

TEST_F(AmuletPageModelTest, AmuletXmlPagesKeyOnModeAndFreezeStatus)
{
    EXPECT_FALSE(amulet.loadConfigFile());
    kvzPath::setPath(kvzPath::Settings, bench.scratch().file("Settings") + L"/");
    bench.scratch().store("Settings/amulet.xml", R"(<amulet>
  <Page mode="Triplex" freezeStatus="1"><Buttons>
    <Button name="Gain"><Commands CmdType="Zone" CmdLeft="" Selected="1"/></Button>
    <Button name=""/>
  </Buttons></Page>
  <Page mode="Triplex"/>
  <Page mode="Presets"/>
  <Page mode="Nowhere"/>
</amulet>)");
    ASSERT_TRUE(amulet.loadConfigFile());
    kvzPath::clear();
    const auto& pages = amulet.PageConfigs();
    ASSERT_EQ(4u, pages.size());
    // Triplex maps to tab 8 with freezeStatus and to tab 5 without. An empty CmdLeft becomes -1, a
    // nameless button keeps its place, and a page with an unknown mode stays in the list with tab
    // -1.
    EXPECT_EQ(8, pages[0].tab);
    EXPECT_TRUE(pages[0].freezeStatus);
    EXPECT_EQ(L"Gain", pages[0].buttons[0].name);
    EXPECT_EQ(-1, pages[0].buttons[0].commandLeft);
    EXPECT_EQ(1, pages[0].buttons[0].selected);
    EXPECT_TRUE(pages[0].buttons[1].name.empty());
    EXPECT_EQ(5, pages[1].tab);
    EXPECT_EQ(CAmulet::TabPresets, pages[2].tab);
    EXPECT_EQ(-1, pages[3].tab);
}
