/*
 * Sends Qt mouse, wheel and key events to widgets and checks the window messages that result. One
 * kind of window logs the raw messages in WindowProc and passes them on; another overrides the
 * handlers to check the decoded arguments. The fixture places two logging children in a logging
 * parent at fixed positions, from which the expected coordinates follow. Tests that type first run
 * the event loop until the focus has arrived.
 */
#include "QtTestApp.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/InputMessages.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that keeps the input messages it is given.
class InputWnd : public CWnd {
public:
    std::vector<Received> input;

    // Picks out one kind of message in order of arrival, so a count is not upset by moves or focus
    // changes logged in between.
    std::vector<Received> only(UINT message) const
    {
        std::vector<Received> out;
        for (const auto& r : input)
            if (r.message == message)
                out.push_back(r);
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The ranges rely on the numeric order of the messages: key down, key up and character are
        // consecutive, and the button messages lie between mouse move and wheel.
        if ((message >= WM_KEYDOWN && message <= WM_CHAR) || (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) ||
            message == WM_SETFOCUS || message == WM_KILLFOCUS)
            input.push_back({message, wParam, lParam});
        // Everything still goes to the base class after logging; the edit control test depends on
        // this to get its text.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        ASSERT_TRUE(top.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        // Left sits at (10, 20) and right at (150, 40) in the parent. The capture test converts
        // between the two.
        ASSERT_TRUE(left.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 120), &top, 1));
        ASSERT_TRUE(right.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(150, 40, 250, 140), &top, 2));
        QApplication::setActiveWindow(top.widget());
        // A widget gets the keyboard focus only within the active window, so the tests must not
        // start before activation has come through.
        ASSERT_TRUE(runQtUntil([&] { return top.widget()->isActiveWindow(); }));
    }
    // The capture is shared by all windows and would otherwise carry over into the next test when
    // one fails early.
    void TearDown() override { CWnd::ReleaseCapture(); }

    // These macros keep the sign of each 16-bit half, which the capture test needs for its
    // negative x.
    static POINT at(const Received& r) { return {GET_X_LPARAM(r.lParam), GET_Y_LPARAM(r.lParam)}; }

    // The parent is declared first and therefore destroyed last, after both children.
    InputWnd top, left, right;
};

TEST_F(WindowInputTest, ClickReachesTheChildAtItsClientPoint)
{
    QTest::mouseClick(left.widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    const auto downs = left.only(WM_LBUTTONDOWN);
    const auto ups = left.only(WM_LBUTTONUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(at(downs[0]).x, 30);
    EXPECT_EQ(at(downs[0]).y, 40);
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(ups[0].wParam, MK_SHIFT); // the button is up by then
    EXPECT_EQ(at(ups[0]).x, 30);
    EXPECT_TRUE(top.input.empty()); // the child took it; nothing went on to the parent
    EXPECT_TRUE(right.input.empty());

    QTest::mouseClick(right.widget(), Qt::RightButton, {}, QPoint(5, 6));
    ASSERT_EQ(right.only(WM_RBUTTONDOWN).size(), 1u);
    ASSERT_EQ(right.only(WM_RBUTTONUP).size(), 1u);
    EXPECT_EQ(at(right.only(WM_RBUTTONDOWN)[0]).y, 6);
}

TEST_F(WindowInputTest, WhileAnotherWindowHoldsTheCapturePointerMessagesGoThereInItsCoordinates)
{
    right.SetCapture();
    QTest::mouseClick(left.widget(), Qt::LeftButton, {}, QPoint(30, 40));
    const QPointF local(50, 60), screen(left.widget()->mapToGlobal(QPoint(50, 60)));
    // The event is addressed to the left window in its own coordinates; bringing it to the capture
    // holder and converting the point is what is being tested.
    QMouseEvent move(QEvent::MouseMove, local, local, screen, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(left.widget(), &move);
    EXPECT_TRUE(left.input.empty());
    ASSERT_EQ(right.only(WM_LBUTTONDOWN).size(), 1u);
    ASSERT_EQ(right.only(WM_LBUTTONUP).size(), 1u);
    ASSERT_EQ(right.only(WM_MOUSEMOVE).size(), 1u);
    // (10 + 30, 20 + 40) in the parent is (40 - 150, 60 - 40) in the capturing window.
    EXPECT_EQ(at(right.only(WM_LBUTTONDOWN)[0]).x, -110);
    EXPECT_EQ(at(right.only(WM_LBUTTONDOWN)[0]).y, 20);
    EXPECT_EQ(at(right.only(WM_MOUSEMOVE)[0]).x, 10 + 50 - 150);

    CWnd::ReleaseCapture();
    QTest::mouseClick(left.widget(), Qt::LeftButton, {}, QPoint(1, 2));
    EXPECT_EQ(left.only(WM_LBUTTONDOWN).size(), 1u);
    // Still the one press from before the release, so the second click did not reach this window.
    EXPECT_EQ(right.only(WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(WindowInputTest, WheelTurnsCarryTheirSignedDeltaAndScreenPoint)
{
    POINT origin{0, 0};
    left.ClientToScreen(&origin);
    const QPoint local(20, 30);
    // An angle of -240 is two notches of 120, turned towards the user. The global point is built
    // from the window's origin on screen, so it matches the local one.
    QWheelEvent turn(QPointF(local), QPointF(origin.x + 20, origin.y + 30), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(left.widget(), &turn);
    const auto wheels = left.only(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -2 * WHEEL_DELTA);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheels[0].wParam), MK_CONTROL);
    // Wheel messages carry screen coordinates, unlike the button messages, so the point is
    // converted back before comparing.
    POINT point = at(wheels[0]);
    left.ScreenToClient(&point);
    EXPECT_EQ(point.x, 20);
    EXPECT_EQ(point.y, 30);
}

TEST_F(WindowInputTest, KeysAndCharactersGoToTheFocusWindow)
{
    // SetFocus returns the previous holder, and no window has the focus yet.
    EXPECT_EQ(left.SetFocus(), nullptr);
    ASSERT_TRUE(runQtUntil([&] { return CWnd::GetFocus() == &left; }));
    ASSERT_EQ(left.only(WM_SETFOCUS).size(), 1u);

    QTest::keyClick(left.widget(), 'A');
    QTest::keyClick(left.widget(), Qt::Key_Escape);
    QTest::keyClick(left.widget(), Qt::Key_Left);
    std::vector<std::pair<UINT, WPARAM>> got;
    // Messages of the shift key itself are skipped, so the comparison holds whether or not typing
    // a capital brings them.
    for (const auto& r : left.input)
        if (r.message != WM_SETFOCUS && r.wParam != VK_SHIFT)
            got.emplace_back(r.message, r.wParam);
    // The character comes between key down and key up. Escape has one, 0x1B, while the arrow key
    // has none.
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_KEYDOWN, 'A'},      {WM_CHAR, L'A'},         {WM_KEYUP, 'A'},
        {WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 0x1B},         {WM_KEYUP, VK_ESCAPE},
        {WM_KEYDOWN, VK_LEFT},  {WM_KEYUP, VK_LEFT}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(right.input.empty());

    EXPECT_EQ(right.SetFocus(), &left);
    ASSERT_TRUE(runQtUntil([&] { return !right.only(WM_SETFOCUS).empty(); }));
    ASSERT_EQ(left.only(WM_KILLFOCUS).size(), 1u);
    // Each side is told about the other: the window losing the focus gets the new holder, the one
    // gaining it gets the old.
    EXPECT_EQ(left.only(WM_KILLFOCUS)[0].wParam, reinterpret_cast<WPARAM>(right.GetSafeHwnd()));
    EXPECT_EQ(right.only(WM_SETFOCUS)[0].wParam, reinterpret_cast<WPARAM>(left.GetSafeHwnd()));
}

TEST_F(WindowInputTest, BackspaceIsDownFromItsPressToItsRelease)
{
    left.SetFocus();
    ASSERT_TRUE(runQtUntil([&] { return CWnd::GetFocus() == &left; }));
    EXPECT_EQ(0, GetAsyncKeyState(static_cast<int>(VK_BACK)));
    QTest::keyPress(left.widget(), Qt::Key_Backspace);
    // A key that is down sets the top bit of the 16-bit result, which makes it negative.
    EXPECT_LT(GetAsyncKeyState(static_cast<int>(VK_BACK)), 0);
    // Another key's event leaves it down.
    QTest::keyClick(left.widget(), 'A');
    EXPECT_LT(GetAsyncKeyState(static_cast<int>(VK_BACK)), 0);
    QTest::keyRelease(left.widget(), Qt::Key_Backspace);
    EXPECT_EQ(0, GetAsyncKeyState(static_cast<int>(VK_BACK)));
}

TEST_F(WindowInputTest, AStandardControlStillHandlesWhatItsWindowWasGiven)
{
    // Local to the test, so it is destroyed before the fixture's parent window.
    InputWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, CRect(10, 150, 200, 175), &top, 3));
    edit.SetFocus();
    ASSERT_TRUE(runQtUntil([&] { return CWnd::GetFocus() == &edit; }));
    QTest::keyClicks(edit.widget(), "ok");
    // The text arrives only if the control saw the characters after the override had logged them.
    EXPECT_EQ(edit.GetWindowText(), L"ok");
    EXPECT_EQ(edit.only(WM_CHAR).size(), 2u);
}

} // namespace

namespace {

// A window that keeps what its input handlers are given.
class HandlerWnd : public CWnd {
public:
    // Starts outside the client area, so a handler that was not called cannot pass for a click.
    CPoint pressed{-1, -1};
    short turned = 0;
    std::vector<UINT> characters;
    // Null until the focus is lost; afterwards the window that took it, as given to OnKillFocus.
    CWnd* focusTakenBy = nullptr;

protected:
    void OnLButtonDown(UINT, CPoint point) override { pressed = point; }
    BOOL OnMouseWheel(UINT, short delta, CPoint) override
    {
        turned = delta;
        return true;
    }
    void OnChar(UINT character, UINT, UINT) override { characters.push_back(character); }
    void OnKillFocus(CWnd* newWindow) override { focusTakenBy = newWindow; }
};

TEST_F(WindowInputTest, HandlersGetTheMessagesDecoded)
{
    HandlerWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 150, 100, 190), &top, 4));
    QTest::mouseClick(window.widget(), Qt::LeftButton, {}, QPoint(7, 9));
    EXPECT_EQ(window.pressed, CPoint(7, 9));
    QWheelEvent turn(QPointF(5, 5), QPointF(window.widget()->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.widget(), &turn);
    // One notch of 120 must arrive as exactly one WHEEL_DELTA, signed and already separated from
    // the key flags.
    EXPECT_EQ(window.turned, WHEEL_DELTA);
    window.SetFocus();
    ASSERT_TRUE(runQtUntil([&] { return CWnd::GetFocus() == &window; }));
    QTest::keyClicks(window.widget(), "x");
    EXPECT_EQ(window.characters, std::vector<UINT>{L'x'});
    left.SetFocus();
    ASSERT_TRUE(runQtUntil([&] { return CWnd::GetFocus() == &left; }));
    EXPECT_EQ(window.focusTakenBy, &left);
}

} // namespace
