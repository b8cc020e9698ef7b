#include "ConsoleTestBench.h"
#include "TestTouchSerial.h"
#include "TouchPanelRig.h"

#include "platform/gui/DisplayDevices.h"
#include "platform/gui/InputMessages.h"
#include "simulators/SerialSimulatedTouchBoard.h"
#include "sysutil/SerialPortNames.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A window that records the mouse messages it is posted.
class MouseRecorder : public CWnd {
public:
    struct Message {
        UINT message;
        int x;
        int y;
        bool operator==(const Message&) const = default;
    };
    explicit MouseRecorder(CWnd* parent = nullptr, const CRect& rect = CRect(0, 0, 50, 50))
    {
        CreateEx(0, nullptr, L"", parent ? WS_CHILD | WS_VISIBLE : WS_VISIBLE, rect, parent, 0);
    }
    std::vector<Message> messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE)
            messages.push_back({message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

std::ostream& operator<<(std::ostream& out, const MouseRecorder::Message& m)
{
    return out << "{" << m.message << " " << m.x << "," << m.y << "}";
}

// The simulated touch board at the far end of the one serial port that opens.
class TouchInputBoardLine {
public:
    static constexpr int kPort = 5;

    TouchInputBoardLine() { SerialPortNames::SetDevicePath(kPort, board.slavePath()); }
    ~TouchInputBoardLine() { SerialPortNames::ResetDevicePaths(); }
    TouchInputBoardLine(const TouchInputBoardLine&) = delete;
    TouchInputBoardLine& operator=(const TouchInputBoardLine&) = delete;

    SerialSimulatedTouchBoard board;
};

// The overlay on an 800 x 600 desktop at the screen's origin.
class TouchInputTest : public TouchPanelRig {
protected:
    TouchInputTest()
    {
        const std::vector<platform::gui::DisplayDevice> devices = {{L"touch", false, false, 0, 0, 800, 600}};
        platform::gui::setDisplayDevices(&devices);
        EXPECT_EQ(overlay().CreateOverlay(eResolution800x600, eInputMouse), 1);
        platform::gui::setDisplayDevices(nullptr);
    }
    ~TouchInputTest() override { CTouchOverlay::SetDragee(nullptr); }
    static CTouchOverlay& overlay() { return *CTouchOverlay::getInstance(); }
    static void report(bool down, int px, int py)
    {
        overlay().PostMessage(CTouchOverlay::kTouchChangeMessage, down ? 1 : 0, MAKELPARAM(px, py));
    }

    bool m_pumping = startTouchMessagePump();
};

} // namespace

TEST_F(TouchInputTest, ReportsBecomeMouseInputOfTheDragTargetFromThePressPoint)
{
    MouseRecorder dragee;
    CTouchOverlay::SetDragee(&dragee);
    report(true, 255, 255);
    report(true, 0, 0);
    report(true, 128, 128);
    report(true, 0, 255);
    report(false, 10, 10);
    ASSERT_TRUE(runQtUntil([&] { return dragee.messages.size() >= 4; }));
    runQtUntil([] { return false; }, 50);
    // In the target's client coordinates: py 255 is the top edge, px 255 the
    // right one; the second move is dropped, the release is at the press.
    POINT origin{0, 0};
    dragee.ClientToScreen(&origin);
    const int x0 = -origin.x;
    const int y0 = -origin.y;
    const std::vector<MouseRecorder::Message> expected = {{WM_LBUTTONDOWN, 800 + x0, y0},
                                                          {WM_MOUSEMOVE, x0, 600 + y0},
                                                          {WM_MOUSEMOVE, x0, y0},
                                                          {WM_LBUTTONUP, 800 + x0, y0}};
    EXPECT_EQ(dragee.messages, expected);
}

TEST_F(TouchInputTest, TheBoardsTouchPressesTheButtonUnderTheFinger)
{
    std::filesystem::copy_file(kvztest::dataFolder() / "console" / "touch" / "suites" / "touch-layouts.xml",
                               scratch.path() / "Base/layouts.xml");
    overlay().LoadLayoutsXML();
    overlay().OpenCommonPanel(CString(L"Touchy"), 0);
    CTouchPanel* touchy = overlay().FindPanel(CString(L"Touchy"), nullptr);
    ASSERT_NE(touchy, nullptr);
    ASSERT_TRUE(runQtUntil([&] { return touchy->IsWindowVisible(); }));
    ActionRecorder sent(*touchy);
    // A drag target whose window has gone takes no more touches.
    auto gone = std::make_unique<MouseRecorder>();
    CTouchOverlay::SetDragee(gone.get());
    gone->DestroyWindow();

    // The touch board on its serial line reports to the overlay's window.
    TouchInputBoardLine line;
    TestTouchSerial link(171, eConsoleWQZ);
    ASSERT_TRUE(link.Open(TouchInputBoardLine::kPort, TestTouchSerial::kBaud));
    link.EnableTouchPolling(overlay().GetSafeHwnd());
    ASSERT_TRUE(runQtUntil([&] { return line.board.touchReporting(); }, kConsolePatienceMs));

    CRect place;
    button(*touchy, L"Push").GetWindowRect(&place);
    const CPoint centre = place.CenterPoint();
    line.board.sendTouch(1, static_cast<uint8_t>(centre.x * 255 / 800), static_cast<uint8_t>(255 - centre.y * 255 / 600));
    line.board.sendTouch(0, 0, 0);
    std::vector<int> actions;
    const bool clicked = runQtUntil(
        [&] {
            for (int action : sent.take())
                actions.push_back(action);
            return !actions.empty();
        },
        kConsolePatienceMs);
    link.DisableTouchPolling();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(actions, std::vector<int>{41});
    EXPECT_TRUE(gone->messages.empty());
}

TEST_F(TouchInputTest, AMirroredDialogIsDrawnToFitAndATouchOnItClicksItsControl)
{
    CWnd dialog;
    dialog.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
    MouseRecorder control(&dialog, CRect(0, 0, 400, 300));
    overlay().SendMessage(CTouchOverlay::kSetDisplayedDialogMessage, reinterpret_cast<WPARAM>(&dialog), 0);
    EXPECT_FALSE(overlay().IsTouchEnabled());
    ASSERT_TRUE(runQtUntil([&] { return !overlay().GetMirrorRect().IsRectEmpty(); }));
    EXPECT_EQ(overlay().GetMirrorRect(), CRect(200, 150, 600, 450));

    // Released outside the mirror: nothing; inside: one click of the control.
    report(true, 10, 10);
    report(false, 0, 0);
    report(true, 128, 128);
    report(false, 0, 0);
    ASSERT_TRUE(runQtUntil([&] { return control.messages.size() >= 2; }));
    runQtUntil([] { return false; }, 50);
    ASSERT_EQ(control.messages.size(), 2u);
    EXPECT_EQ(control.messages[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(control.messages[1].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_NEAR(control.messages[0].x, 200, 2);
    EXPECT_NEAR(control.messages[0].y, 150, 2);

    CWnd large;
    large.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 1200, 900), nullptr, 0);
    const LRESULT previous =
        overlay().SendMessage(CTouchOverlay::kSetDisplayedDialogMessage, reinterpret_cast<WPARAM>(&large), 0);
    EXPECT_EQ(previous, reinterpret_cast<LRESULT>(&dialog));
    ASSERT_TRUE(runQtUntil([&] {
        const CRect mirror = overlay().GetMirrorRect();
        return mirror.left == 0 && mirror.top == 0 && mirror.Width() == 800 && mirror.Height() == 600;
    }));
    overlay().SendMessage(CTouchOverlay::kClearDisplayedDialogMessage, 0, 0);
    EXPECT_EQ(overlay().TimerElapse(1), 0u);

    // A touch screen on the main screen mirrors nothing.
    overlay().EnableTouch();
    overlay().SetResolution(eResolution1024x768);
    EXPECT_EQ(overlay().SendMessage(CTouchOverlay::kSetDisplayedDialogMessage, reinterpret_cast<WPARAM>(&dialog), 0), 0);
    EXPECT_TRUE(overlay().IsTouchEnabled());
    EXPECT_EQ(overlay().TimerElapse(1), 0u);
}
