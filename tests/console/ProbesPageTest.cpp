/*
 * Checks the probes page: what its connector buttons say, what a press selects and how long its
 * timer keeps asking for probes. The fixture fills the connector variables and gives the same
 * collection to the selector and to the page's params, so both see the same probes. Tests send the
 * refresh tick themselves and read the page's own "Request Count" variable to see how often it has
 * asked. One test adds a parameters page to follow a probe selection from one page to the other.
 */
#include "TouchPageRig.h"

#include "commonui/IStateChangeConsumer.h"
#include "console/TouchButton.h"
#include "console/TouchPanelParams.h"
#include "console/TouchPanelProbes.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kProbesPage = R"(<Panel name="probes" type="6">
  <Rect width="400" height="440"/>
  <Assignments><variables><variable id="Request Count" type="integer" value="0"/></variables></Assignments>
</Panel>)";

// RadioA is the default here, so a check on btnPresetsTab can only come from the probe selection.
constexpr const char* kProbesParamsPage = R"(<Panel name="params" type="17">
  <Rect width="400" height="100"/><Grid rows="1" columns="2" button_width="90" button_height="60"/>
  <Modes type="0"><Set name="B Mode">
    <Button name="RadioA" check="1"><Grid row="0" column="0"/></Button>
    <Button name="btnPresetsTab"><Grid row="0" column="1"/></Button>
  </Set></Modes>
</Panel>)";

// Connector 0 holds the C5, connector 1 nothing, connector 2 the hidden
// probe (the hardware numbers the last two the other way round).
class ProbesPageTest : public TouchPageRig {
protected:
    ProbesPageTest()
    {
        connectors.SetVariable("probe id 0", 1, nullptr, CVariableCollection::UPDATE_NONE);
        // Variable 1 belongs to the third button and variable 2 to the second, so id 4 shows as
        // "Unsupported" in last place and -1 as "Unplugged" in the middle.
        connectors.SetVariable("probe id 1", 4, nullptr, CVariableCollection::UPDATE_NONE);
        connectors.SetVariable("probe id 2", -1, nullptr, CVariableCollection::UPDATE_NONE);
        selector.setSystemVariables(&connectors);
        params.systemVariables = &connectors;
        applyParams();
    }
    CTouchPanelProbes& probesPage() { return page<CTouchPanelProbes>(kProbesPage); }
    // The page's probe search counter.
    static int requests(const CTouchPanel& page) { return page.GetIntVariable("Request Count", -1, -1, nullptr, nullptr); }
    static void tick(CTouchPanel& page) { page.SendMessage(WM_TIMER, CTouchPanelProbes::kRefreshTimerId, 0); }

    ProbeConnectorVariables connectors{scratch};
};

TEST_F(ProbesPageTest, ConnectorButtonsTellTheProbeOrWhyThereIsNone)
{
    CTouchPanelProbes& page = probesPage();
    page.Show(1, false, nullptr, true);
    EXPECT_EQ((std::vector<std::wstring>{L"C5", L"Unplugged", L"Unsupported"}), texts(page));
    const auto& buttons = page.GetButtons();
    EXPECT_EQ(std::wstring(L"probeC5"), buttons[0]->GetName().str());
    // Only a button with a usable probe can be pressed; the other two tell the reason in their
    // text and stay disabled.
    EXPECT_TRUE(buttons[0]->IsWindowEnabled());
    EXPECT_FALSE(buttons[1]->IsWindowEnabled());
    EXPECT_FALSE(buttons[2]->IsWindowEnabled());
}

TEST_F(ProbesPageTest, PressSelectsTheProbeAndTheParametersPageTurnsToPresets)
{
    // The parameters page has to exist before the press, as it learns of the selection through a
    // signal. It need not be shown.
    CTouchPanelParams& parameters = page<CTouchPanelParams>(kProbesParamsPage);
    CTouchPanelProbes& page = probesPage();
    page.Show(1, false, nullptr, true);
    // Without an equivalent setup for probe 1 the press falls back to the default setup, which is
    // read before the press can change the selection.
    ASSERT_TRUE(selector.GetEquivalentSetup(1).IsEmpty());
    const CString expected = selector.GetDefaultSetup(1, modes.GetAppID());
    click(*page.GetButtons()[0]);
    EXPECT_EQ(0, selector.getCurrentConnector());
    EXPECT_EQ(1, selector.getCurrentProbe());
    EXPECT_EQ(expected.str(), selector.getDesiredPreset().str());
    EXPECT_TRUE(parameters.SelectsPresetsTab());
    // The press has set the request; the refresh by this mode signal then carries it out and
    // passes over the default RadioA.
    IImagingModeConsumer::m_onStateChangeSignal(imagingMode(0), false);
    EXPECT_TRUE(button(parameters, L"btnPresetsTab").GetCheck());
    EXPECT_FALSE(button(parameters, L"RadioA").GetCheck());
}

TEST_F(ProbesPageTest, RefreshAsksForProbesWhileThePageIsOnScreen)
{
    StateRecorder shown(ActionStateInfo(L"Probe Selector", ActionStateType(1)));
    CTouchPanelProbes& page = probesPage();
    const int before = requests(page);
    page.Show(1, false, nullptr, true);
    // Showing asks twice and each tick on screen once more, so the count goes from before to +2
    // and +3. The tick after hiding asks no more and ends the timer.
    EXPECT_EQ(before + 2, requests(page));
    EXPECT_NE(0u, page.GetRefreshTimer());
    tick(page);
    EXPECT_EQ(before + 3, requests(page));
    page.Show(0, false, nullptr, true);
    EXPECT_NE(0u, page.GetRefreshTimer()) << "hiding leaves the timer to the next tick";
    tick(page);
    EXPECT_EQ(before + 3, requests(page));
    EXPECT_EQ(0u, page.GetRefreshTimer());
    // The recorder was made before the page was shown, so it holds the whole sequence: one 1 for
    // showing and one 0 for hiding.
    EXPECT_EQ((std::vector<int>{1, 0}), shown.states);
}

TEST_F(ProbesPageTest, HiddenParentStopsTheRefresh)
{
    CTouchPanelProbes& page = probesPage();
    page.Show(1, false, nullptr, true);
    const int before = requests(page);
    // Only the parent is hidden and the page itself gets no Show(0), yet the next tick must notice
    // that it is off screen.
    host.ShowWindow(SW_HIDE);
    tick(page);
    EXPECT_EQ(before, requests(page));
    EXPECT_EQ(0u, page.GetRefreshTimer());
    host.ShowWindow(SW_SHOW);
}

TEST_F(ProbesPageTest, WithoutProbeSelectorCommandsDoNothingAndTheButtonsAreCleared)
{
    params.probeSelector = nullptr;
    applyParams();
    CTouchPanelProbes& page = probesPage();
    page.Show(1, false, nullptr, true);
    // The connector variables are still set, but without a selector all three buttons fall back to
    // "Unplugged".
    EXPECT_EQ((std::vector<std::wstring>{L"Unplugged", L"Unplugged", L"Unplugged"}), texts(page));
    // The command goes straight to the page, so it arrives whatever state the button is in. The
    // selector object still exists, and its connector staying at -1 shows that nothing reached it.
    EXPECT_EQ(0, page.SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(page.GetButtons()[0]->GetSafeHwnd())));
    EXPECT_EQ(-1, selector.getCurrentConnector());
}

} // namespace
