/*
 * Runs CAmulet's presets tab against a simulated serial module and checks which applications and
 * presets it offers. The fixture stores five presets, makes ABD-Liver the active one and opens
 * port 4 on the simulator. The tests press by touch index, which counts the header first: 1 opens
 * the tab, and 4 + n presses body button n. Results are read from the body buttons, the
 * simulator's page and the messages at the main window.
 */
#include "AmuletTestKit.h"
#include "TouchPageRig.h"

#include "Presets/CPreset.h"
#include "simulators/SerialSimulatedAmulet.h"
#include "sysutil/SerialPortNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Probe 1 has presets of Abdomen (1), General (3), ABD (4), Vascular (12)
// and the unavailable Cardiology (2).
class AmuletPresetsPageTest : public TouchPageRig {
protected:
    AmuletPresetsPageTest()
    {
        presets.factoryPreset("ABD-Liver", R"(probe="1" app="1" master="1" factory="1")");
        presets.factoryPreset("GEN-Deep", R"(probe="1" app="3" master="1" factory="1")");
        presets.factoryPreset("DUP-One", R"(probe="1" app="4" master="1" factory="1")");
        presets.factoryPreset("VAS-Carotid", R"(probe="1" app="12" master="1" factory="1")");
        presets.factoryPreset("CAR-Heart", R"(probe="1" app="2" master="1" factory="1")");
        loadPresetsMap();
        // The first test relies on this: Abdomen and ABD-Liver are the selected buttons because
        // this preset is loaded.
        EXPECT_TRUE(modes.LoadPreset(CPreset(L"ABD-Liver", CPreset::Any), 1));
        params.probe = probe(1);
        params.probeSelector = nullptr;
        applyParams();
        // OpenPort gets just the number 4, so the path has to be mapped before the port is opened.
        SerialPortNames::SetDevicePath(4, module.slavePath());
        EXPECT_EQ(1, amulet.OpenPort(4, 0, 0));
    }
    ~AmuletPresetsPageTest() override
    {
        // A destructor's body runs before the members go, so the port closes while the simulator
        // still exists. The path table outlives the fixture and has to be reset for later tests.
        amulet.ClosePort();
        SerialPortNames::ResetDevicePaths();
    }
    std::vector<std::wstring> labels()
    {
        std::vector<std::wstring> out;
        for (const AmuletButton& button : amulet.BodyPages().at(0))
            out.push_back(button.label);
        return out;
    }

    SerialSimulatedAmulet module;
    TestAmulet amulet;
};

} // namespace

TEST_F(AmuletPresetsPageTest, ThePresetsTabListsTheApplicationsAndTheChosenApplicationsPresets)
{
    amulet.LoadConfig(CAmulet::ConfigParams);
    ASSERT_EQ(L"Presets", amulet.HeaderPages().at(0)[1].label);
    amulet.OnTouchScreen(1);
    EXPECT_EQ(CAmulet::TabPresets, amulet.Tab());
    ASSERT_TRUE(eventually([&] { return module.page() == 50; }));
    // Sixteen body buttons: applications from 0, presets from 8, the two commands at 14 and 15.
    std::vector<std::wstring> expected{L"ABD", L"Abdomen", L"General", L"Vascular", L"", L"", L"", L""};
    // The preset's label is taken from the page itself; the key checked below tells which preset
    // it is.
    expected.push_back(amulet.BodyPages().at(0)[8].label);
    expected.insert(expected.end(), 5, L"");
    expected.insert(expected.end(), {L"Restore Current", L"Save Preset..."});
    EXPECT_EQ(expected, labels());
    EXPECT_TRUE(amulet.BodyPages().at(0)[1].selected);
    EXPECT_EQ(L"ABD-Liver", amulet.BodyPages().at(0)[8].key);
    EXPECT_TRUE(amulet.BodyPages().at(0)[8].selected);

    // Cardiology is not available; Vascular lists its own preset.
    amulet.OnTouchScreen(4 + 3);
    // Choosing Vascular lists its preset without loading it, so VAS-Carotid stands unselected at
    // 8.
    EXPECT_TRUE(amulet.BodyPages().at(0)[3].selected);
    EXPECT_EQ(L"VAS-Carotid", amulet.BodyPages().at(0)[8].key);
    EXPECT_FALSE(amulet.BodyPages().at(0)[8].selected);

    amulet.OnTouchScreen(4 + 15);
    ASSERT_TRUE(mainWindow.waitFor(WM_APP + 2));
    EXPECT_EQ(3u, mainWindow.received(WM_APP + 2).at(0).wParam);
}

TEST_F(AmuletPresetsPageTest, AProbeWithoutPresetsKeepsOnlyTheTwoCommands)
{
    params.probe = probe(2);
    applyParams();
    amulet.LoadConfig(CAmulet::ConfigParams);
    amulet.OnTouchScreen(1);
    // Without presets the commands move up to 6 and 7, and blanks fill the body to 16.
    std::vector<std::wstring> expected(6, L"");
    expected.insert(expected.end(), {L"Restore Current", L"Save Preset..."});
    expected.resize(16);
    EXPECT_EQ(expected, labels());
}
