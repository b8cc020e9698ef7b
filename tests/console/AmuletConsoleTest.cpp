/*
 * Runs a whole CAmuletConsole against a simulated touch module and checks which pages and
 * configurations it shows as the system's states change. start() writes a layout, connects the
 * module, initializes the console and drops the actions this caused; the tests then raise states
 * or knob events and read the console's module object or the simulated one. What the simulated
 * module shows arrives over the serial line, so it is waited for.
 */
#include "CommonConsoleBench.h"

#include "Presets/CSystemVariableCollection.h"
#include "console/AmuletConsole.h"
#include "simulators/SerialSimulatedAmulet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

constexpr int kModulePort = 6;

class AmuletConsoleTest : public ::testing::Test {
protected:
    AmuletConsoleTest()
        : bench({L"touch", false, false, 1024, 0, 640, 480})
    {
    }
    CAmuletConsole& start()
    {
        // The layout is written before the console is created, and the temporary stream closes the
        // file at the end of this statement. Twelve empty buttons put Gain thirteenth, first in
        // row 3 when rows of four are counted from 0, the row the knob test names.
        std::ofstream(bench.actions.bench.scratch().path() / "Protocols" / "default_wqz" / "amulet.xml")
            << R"(<amulet><Page mode="B"><Buttons>
  <Button name=""/><Button name=""/><Button name=""/><Button name=""/>
  <Button name=""/><Button name=""/><Button name=""/><Button name=""/>
  <Button name=""/><Button name=""/><Button name=""/><Button name=""/>
  <Button name="Gain"><Commands CmdType="Zone" CmdLeft="Gain B Dec" CmdRight="Gain B Inc" Selected="1"/></Button>
</Buttons></Page></amulet>)";
        bench.plugTechboard();
        bench.actions.bench.mapPort(kModulePort, module.slavePath());
        console = std::make_unique<CAmuletConsole>();
        // ASSERT cannot be used in a function that returns a value, so a failure here is recorded
        // and the test goes on.
        EXPECT_TRUE(console->Initialize());
        // Actions from the start-up are waited for and then dropped, because the knob test
        // compares the complete list.
        bench.actions.settle();
        bench.actions.handled.clear();
        return *console;
    }
    bool shows(int page) { return eventually([&] { return module.page() == page; }); }

    CommonConsoleBench bench;
    SerialSimulatedAmulet module;
    // Declared last so that it is destroyed first, while the module and the bench still exist.
    std::unique_ptr<CAmuletConsole> console;
};

} // namespace

TEST_F(AmuletConsoleTest, TheRowWithoutTouchBoardMakesAnAmuletConsoleThatNeedsItsModule)
{
    const ConsoleFactory::ConsoleRow* row = ConsoleFactory::FindRow(171, true);
    ASSERT_NE(nullptr, row);
    EXPECT_STREQ(L"default_amulet", row->layoutFolder);
    std::unique_ptr<CAmuletConsole> made(dynamic_cast<CAmuletConsole*>(ConsoleFactory::ConsoleMakerFor(*row)()));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(eConsoleJXB, utilsOrvena::GetConsoleType());

    bench.plugTechboard();
    // No port is mapped to a module, so the start fails and 255 is stored as the port. The 0
    // passed to profile() would show that nothing had been written.
    EXPECT_FALSE(made->Initialize());
    EXPECT_EQ(255, bench.actions.bench.profile(L"System\\HW Options", L"AmuletPort", 0));
}

TEST_F(AmuletConsoleTest, TheStatesLoadTheModulesConfigurations)
{
    CAmuletConsole& amulet = start();
    raiseImagingMode(0);
    ASSERT_TRUE(shows(40));

    raiseSystemState(7, true);
    EXPECT_EQ(CAmulet::TabCine, amulet.Module().Tab());
    // The cine tab chosen before the freeze must survive it.
    raiseUserMode(0);
    EXPECT_TRUE(amulet.Module().Frozen());
    EXPECT_EQ(CAmulet::TabCine, amulet.Module().Tab());
    EXPECT_TRUE(shows(46));

    // The same event, 16, leads to the parameters while a patient window is set and to the patient
    // configuration once it is null.
    RecordingWindow patient;
    bench.actions.params.patientWnd = patient.GetSafeHwnd();
    bench.actions.update();
    raiseSystemState(16, true);
    EXPECT_EQ(CAmulet::ConfigParams, amulet.Module().Config());
    bench.actions.params.patientWnd = nullptr;
    bench.actions.update();
    raiseSystemState(16, true);
    EXPECT_EQ(CAmulet::ConfigPatient, amulet.Module().Config());

    // Switching the user mode is not enough: the imaging mode still loads the parameters, and the
    // measurements come only with the application state.
    bench.actions.system.ToggleUserModeMeasurements();
    raiseImagingMode(0);
    EXPECT_EQ(CAmulet::ConfigParams, amulet.Module().Config());
    raiseAppState(3, 2);
    EXPECT_EQ(CAmulet::ConfigMeasurements, amulet.Module().Config());
}

TEST_F(AmuletConsoleTest, AKnobPushStepsTheRowsParameterBackAndShutdownSaysGoodbye)
{
    CAmuletConsole& amulet = start();
    raiseImagingMode(0);
    ASSERT_TRUE(shows(40));
    amulet.OnKnobEvent(1, 3, 0);
    amulet.OnKnobEvent(0, 3, 1);
    EXPECT_EQ(std::vector<HandledAction>({{1, 126, 0, 0}, {1, 125, 0, 0}}), bench.actions.settle());

    amulet.Shutdown();
    EXPECT_FALSE(amulet.Module().IsOpen());
    // The port is already closed here, but the bytes sent before that may still be on their way to
    // the module.
    EXPECT_TRUE(shows(33));
    EXPECT_TRUE(eventually([&] { return module.stringVariable(0xC6 - 18) == "Exiting system..."; }));
}
