/*
 * Feeds mouse messages, touch actions and system states into the Stelvo console and checks the
 * actions and layouts that come out. The bench provides the single screen and records the handled
 * actions; as a fixture member it exists before the console that each test creates. Mouse messages
 * are handled without Initialize(), but the touch window needs it to have succeeded.
 */
#include "CommonConsoleBench.h"

#include "commonui/MouseCapture.h"
#include "console/StelvoConsole.h"
#include "platform/gui/InputMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace stelvo_console_test {

// The Stelvo console on the main screen's 1024 x 768 desktop.
class StelvoConsoleTest : public ::testing::Test {
protected:
    StelvoConsoleTest()
        : bench({L"main", true, false, 0, 0, 1024, 768})
    {
    }
    std::vector<HandledAction> clicks(StelvoConsole& console)
    {
        // Cleared first so that the result holds these three messages' actions alone; it is read
        // without running a message loop, so an action posted for later would be missed.
        bench.actions.handled.clear();
        console.HandleMouse(WM_LBUTTONDOWN, 0, CPoint(10, 20));
        console.HandleMouse(WM_LBUTTONUP, 0, CPoint(10, 20));
        console.HandleMouse(WM_MOUSEMOVE, 0, CPoint(10, 20));
        return bench.actions.handled;
    }

    CommonConsoleBench bench;
};

HandledAction action(int type, int id, int parameter)
{
    return {type, id, parameter, 0};
}


TEST_F(StelvoConsoleTest, MouseButtonsBecomeCaliperAndUpdateActionsAtOnce)
{
    StelvoConsole console;
    EXPECT_EQ(eConsoleStelvo, utilsOrvena::GetConsoleType());
    // The position travels in one parameter, y in the upper 16 bits and x in the lower.
    const int point = (20 << 16) | 10;
    EXPECT_TRUE(clicks(console).empty());
    raiseUserMode(1);
    // Three messages give just two actions in user mode 1, and none in mode 0.
    EXPECT_EQ((std::vector<HandledAction>{action(1, 83, point), action(1, 81, point)}), clicks(console));
    raiseUserMode(0);
    EXPECT_TRUE(clicks(console).empty());
    bench.actions.handled.clear();
    console.HandleMouse(WM_RBUTTONDOWN, 0, CPoint(300, 200));
    // The same packing: 0x00C8 is 200 and 0x012C is 300. The right button acts in user mode 0 too.
    EXPECT_EQ((std::vector<HandledAction>{action(0, 86, 0x00C8012C)}), bench.actions.handled);

    // Without a techboard there is nothing to hold or read.
    EXPECT_EQ(0, console.HoldLEDs());
    EXPECT_EQ(0, console.RefreshLEDs());
    int tgc[8] = {};
    EXPECT_FALSE(console.GetTGC(tgc));
}

TEST_F(StelvoConsoleTest, TheOverlayCoversTheMainScreenForDirectPointing)
{
    StelvoConsole console;
    ASSERT_TRUE(console.Initialize());
    ASSERT_NE(nullptr, console.GetTouchWindow());
    EXPECT_EQ(eResolution1024x768, bench.overlay()->GetResolution());
    EXPECT_EQ(eInputTouch, MouseCapture::GetInput());
    // A second bring-up makes the window afresh.
    const HWND first = console.GetTouchWindow();
    ASSERT_TRUE(console.Initialize());
    EXPECT_NE(nullptr, console.GetTouchWindow());
    EXPECT_NE(first, console.GetTouchWindow());
    // Touch actions reach the console's layout commands.
    bench.overlay()->EnableTouch();
    bench.overlay()->GetActionSignal()(ActionInfo(ActionType(6), 0, 3, L""));
    EXPECT_EQ(CString(L"Pulsed Wave Doppler Mode"), bench.current());

    // Its resolution makes the probe state open the probes layout.
    raiseSystemState(8, false);
    // The state raised with false leaves the layout alone; with true it switches.
    EXPECT_EQ(CString(L"Pulsed Wave Doppler Mode"), bench.current());
    raiseSystemState(8, true);
    EXPECT_EQ(CString(L"Probe Choice"), bench.current());
    EXPECT_FALSE(bench.panelShown(L"Probes"));
}

TEST_F(StelvoConsoleTest, WithoutADesktopTheConsoleDoesNotComeUp)
{
    const std::vector<platform::gui::DisplayDevice> none;
    // The list is passed by address and declared before the console, so it outlives it.
    platform::gui::setDisplayDevices(&none);
    StelvoConsole console;
    EXPECT_FALSE(console.Initialize());
    EXPECT_EQ(nullptr, console.GetTouchWindow());
}

} // namespace stelvo_console_test
