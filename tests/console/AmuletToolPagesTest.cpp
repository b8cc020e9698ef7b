#include "ConsoleTestBench.h"

#include "Patient/PatientDlgControl.h"
#include "actions/IActionHandler.h"
#include "AmuletTestKit.h"
#include "console/Amulet.h"
#include "simulators/SerialSimulatedAmulet.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class AmuletToolPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // loadConfigFile takes no path, so the Settings folder and amulet.xml must be in place
        // before it runs.
        kvzPath::setPath(kvzPath::Settings, bench.scratch().file("Settings") + L"/");
        bench.scratch().store("Settings/amulet.xml", R"(<amulet>
  <Page mode="Exam Management" freezeStatus="1"><Buttons>
    <Button name="Next"><Commands CmdType="Patient" CmdLeft="Review"/></Button>
    <Button name="Done"><Commands CmdType="Patient" CmdLeft="Commit"/></Button>
  </Buttons></Page>
</amulet>)");
        ASSERT_TRUE(amulet.loadConfigFile());
        bench.mapPort(4, module.slavePath());
        ASSERT_EQ(1, amulet.OpenPort(4, 0, 0));
    }
    void TearDown() override
    {
        // The dialog handle and the paths are process-wide and would otherwise reach the next
        // test.
        SetPatientDlgHwnd(nullptr);
        kvzPath::clear();
    }
    bool shows(int page) { return eventually([&] { return module.page() == page; }); }

    ConsoleTestBench bench;
    RecordingWindow main{true};
    SerialSimulatedAmulet module;
    TestAmulet amulet;
    ZoneActions zone;
};

} // namespace

TEST_F(AmuletToolPagesTest, PictogramKnobsStepAndRotateAndHideReturnsToTheParameters)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigPictograms));
    ASSERT_TRUE(shows(54));
    // The variable's address falls by one per touch index: body button 12 has index 16, so 0xC6 -
    // 16 = 0xB6, and button 15 lies at 0xB3.
    EXPECT_EQ(3, module.byteVariable(0xC6 - (4 + 12)));
    EXPECT_EQ(1, module.byteVariable(0xC6 - (4 + 15)));
    EXPECT_EQ(0, module.byteVariable(0xC6 - (4 + 14)));
    // Five turns are all accepted, yet four actions arrive: one turn is handled without sending a
    // zone action. Writing std::pair in the first element is enough to give the whole list its
    // type.
    for (auto [knob, right] : {std::pair{0, true}, {0, false}, {1, true}, {1, false}, {2, true}})
        EXPECT_TRUE(amulet.OnKnob(knob, right));
    EXPECT_EQ(std::vector<int>({62, 63, 241, 242}), zone.actions);

    amulet.OnTouchScreen(4 + 15);
    EXPECT_EQ(61, zone.actions.back());
    EXPECT_EQ(CAmulet::ConfigParams, amulet.Config());
    EXPECT_TRUE(shows(40));
}

TEST_F(AmuletToolPagesTest, PatientCommandsReachTheDialogOnlyWhileItIsOpen)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigPatient));
    ASSERT_TRUE(shows(54));
    EXPECT_EQ(CAmulet::TabExamManagement, amulet.Tab());
    // No dialog is set yet, so this press must vanish. The exact count of two further down shows
    // it was not kept for later.
    amulet.OnTouchScreen(4);

    RecordingWindow dialog;
    SetPatientDlgHwnd(dialog.GetSafeHwnd());
    amulet.OnTouchScreen(4);
    amulet.OnTouchScreen(5);
    ASSERT_TRUE(dialog.waitFor(WM_PATIENT_DLG_COMMAND, 2));
    const auto commands = dialog.received(WM_PATIENT_DLG_COMMAND);
    ASSERT_EQ(2u, commands.size());
    // Messages keep the order of the presses: Review from button 4 came first with 4, Commit from
    // button 5 second with 0.
    EXPECT_EQ(0, commands[1].lParam);
    EXPECT_EQ(4, commands[0].lParam);
    // Commit leaves the patient tab.
    EXPECT_EQ(1, amulet.Tab());
}
