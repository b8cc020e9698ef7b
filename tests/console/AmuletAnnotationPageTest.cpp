/*
 * Checks how the annotation names of a preset are laid out on the touch module's body pages, and
 * what a touch on them sends. Each test calls use() first, which loads a preset, opens the port to
 * a simulated module and loads the annotation configuration; results are then read from
 * BodyPages(), from the module and from the recorded zone actions.
 */
#include "TouchPageRig.h"

#include "Presets/CPreset.h"
#include "actions/IActionHandler.h"
#include "AmuletTestKit.h"
#include "console/Amulet.h"
#include "simulators/SerialSimulatedAmulet.h"
#include "sysutil/SerialPortNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string assignments(int names)
{
    std::string xml = R"(<assignments><preset name="ABD-Liver" state="1"><annotations name="Liver">)";
    // The empty name gets no slot: n0 follows directly after a.
    xml += R"(<annotation name="a"/><annotation name=""/>)";
    for (int i = 0; i < names; ++i)
        xml += "<annotation name=\"n" + std::to_string(i) + "\"/>";
    return xml + "</annotations></preset></assignments>";
}

class AmuletAnnotationPageTest : public TouchPageRig {
protected:
    // The preset files must exist before the map is loaded, and the port must be open before
    // LoadConfig sends anything. A failed ASSERT here leaves only this helper, not the test.
    void use(int names)
    {
        presets.settings("assignments.xml", assignments(names).c_str());
        presets.factoryPreset("ABD-Liver", R"(probe="1" app="1" master="1" factory="1")");
        loadPresetsMap();
        ASSERT_TRUE(modes.LoadPreset(CPreset(L"ABD-Liver", CPreset::Any), 1));
        modes.OnChangePreset(CString(L"ABD-Liver"));
        SerialPortNames::SetDevicePath(4, module.slavePath());
        ASSERT_EQ(1, amulet.OpenPort(4, 0, 0));
        ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigAnnotations));
    }
    // The port is closed while its device path is still mapped and the module still exists.
    ~AmuletAnnotationPageTest() override
    {
        amulet.ClosePort();
        SerialPortNames::ResetDevicePaths();
    }
    std::wstring label(int page, int slot) { return amulet.BodyPages().at(page)[slot].label; }

    SerialSimulatedAmulet module;
    TestAmulet amulet;
    ZoneActions zone;
};

} // namespace

TEST_F(AmuletAnnotationPageTest, NamedAnnotationsFillTheBodyBeforeTheThreeCommands)
{
    use(1);
    ASSERT_EQ(1u, amulet.BodyPages().size());
    EXPECT_EQ(L"a", label(0, 0));
    EXPECT_EQ(L"n0", label(0, 1));
    EXPECT_EQ(L"Go Home", label(0, 13));
    EXPECT_EQ(L"Set Home", label(0, 14));
    EXPECT_EQ(L"Delete Last", label(0, 15));
    EXPECT_TRUE(eventually([&] { return module.page() == 54; }));

    // Touch codes for the body start at 4, so 4 + 1 is slot 1, n0. It is sent as 2, which matches
    // its zero-based place in the list with the empty entry counted.
    amulet.OnTouchScreen(4 + 1);
    amulet.OnTouchScreen(4 + 13);
    amulet.OnTouchScreen(4 + 15);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{33, 2}, {238, 0}, {32, 0}}), zone.sent);
}

TEST_F(AmuletAnnotationPageTest, WithSeveralPagesTheCommandsMoveBeforeTheFlip)
{
    // That makes 14 names with a, one more than the 13 slots left beside three commands. The flip
    // takes another slot, leaving 12 names a page.
    use(13);
    ASSERT_EQ(2u, amulet.BodyPages().size());
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(L"Go Home", label(page, 12));
        EXPECT_EQ(L"Delete Last", label(page, 14));
        EXPECT_EQ(std::to_wstring(page + 1) + L"/2", label(page, 15));
    }
    EXPECT_TRUE(eventually([&] { return module.page() == 56; }));
    // The flip is remembered across reloads.
    amulet.OnTouchScreen(21);
    amulet.LoadConfig(CAmulet::ConfigParams);
    amulet.LoadConfig(CAmulet::ConfigAnnotations);
    // The first page ends with n10, so n11 in variable 4, the first body slot, proves the second
    // page is showing.
    EXPECT_TRUE(eventually([&] { return module.stringVariable(0xC6 - 4).find("n11") != std::string::npos; }));
}
