/*
 * Checks that CAmulet's probe page follows the connector variables and that a blank slot selects
 * nothing. The selector and the page parameters share one variable collection, so plug() reaches
 * both; tick() then delivers the timer message on which the page looks again. The header buttons
 * show the outcome, and the simulated module reports the page it was switched to.
 */
#include "TouchPageRig.h"

#include "AmuletTestKit.h"
#include "console/Amulet.h"
#include "simulators/SerialSimulatedAmulet.h"
#include "sysutil/SerialPortNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The C5 on the first connector, the others empty.
class AmuletProbesPageTest : public TouchPageRig {
protected:
    AmuletProbesPageTest()
    {
        plug("probe id 0", 1);
        // Here 1 is the C5 and 31 an empty connector.
        plug("probe id 1", 31);
        plug("probe id 2", 31);
        selector.setSystemVariables(&connectors);
        params.systemVariables = &connectors;
        applyParams();
        SerialPortNames::SetDevicePath(4, module.slavePath());
        EXPECT_EQ(1, amulet.OpenPort(4, 0, 0));
    }
    ~AmuletProbesPageTest() override
    {
        amulet.ClosePort();
        SerialPortNames::ResetDevicePaths();
    }
    void plug(const char* variable, int probe)
    {
        connectors.SetVariable(variable, probe, nullptr, CVariableCollection::UPDATE_NONE);
    }
    // Skips blank slots, so the result holds names but not positions.
    std::vector<std::wstring> shownProbes()
    {
        std::vector<std::wstring> names;
        for (const AmuletButton& button : amulet.HeaderPages().at(0))
            if (!button.label.empty())
                names.push_back(button.label);
        return names;
    }
    void tick() { amulet.SendMessage(WM_TIMER, 1, 0); }

    ProbeConnectorVariables connectors{scratch};
    SerialSimulatedAmulet module;
    TestAmulet amulet;
};

} // namespace

TEST_F(AmuletProbesPageTest, AProbePluggedInShowsAtTheNextTick)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigProbes));
    EXPECT_TRUE(eventually([&] { return module.page() == 53; }));
    EXPECT_EQ(std::vector<std::wstring>{L"C5"}, shownProbes());
    tick();
    EXPECT_EQ(std::vector<std::wstring>{L"C5"}, shownProbes());

    // The C5 moves from the first connector to the second. The list of names stays the same, so
    // the blank first slot checked below is what proves the move.
    plug("probe id 1", 1);
    plug("probe id 0", 31);
    tick();
    ASSERT_EQ(std::vector<std::wstring>{L"C5"}, shownProbes());
    EXPECT_TRUE(amulet.HeaderPages().at(0)[0].IsBlank());
}

TEST_F(AmuletProbesPageTest, ABlankProbeSlotOnlyDisablesTheLcd)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigProbes));
    const int probeBefore = selector.getCurrentProbe();
    // Looks for the first blank among three slots; with the C5 in slot 0 it should stop at 1.
    // Reaching 3 means no blank was found, and the test ends before pressing anything.
    int blank = 0;
    while (blank < 3 && !amulet.HeaderPages().at(0)[static_cast<std::size_t>(blank)].IsBlank())
        ++blank;
    ASSERT_LT(blank, 3);
    amulet.OnTouchScreen(blank);
    EXPECT_FALSE(amulet.Enabled());
    EXPECT_EQ(CAmulet::ConfigProbes, amulet.Config());
    EXPECT_EQ(probeBefore, selector.getCurrentProbe());
    EXPECT_TRUE(eventually([&] { return module.page() == 43; }));
}
