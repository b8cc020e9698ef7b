/*
 * Checks when a window gets WM_MOUSELEAVE after asking for it with TrackMouseEvent. The fixture
 * records a pointer position inside a real window, the tests ask for tracking and send Qt leave
 * events, and the window counts the notices that reach its WindowProc. A request is used up by one
 * notice and can be cancelled before it.
 */
#include "QtTestApp.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/MouseTracking.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class LeaveCountingWnd : public CWnd {
public:
    int leaves = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSELEAVE)
            ++leaves;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class MouseLeaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(10, 10, 110, 60), nullptr, 0));
        // The recorded position must lie inside the window before a request is made; a pointer
        // recorded outside is reported without any leave event, as the second test shows.
        const QPoint inside = window.widget()->mapToGlobal(QPoint(5, 5));
        platform::gui::recordCursorPos(inside.x(), inside.y());
    }
    BOOL track(DWORD flags, HWND target = nullptr)
    {
        TRACKMOUSEEVENT request;
        request.dwFlags = flags;
        request.hwndTrack = target ? target : window.GetSafeHwnd();
        return TrackMouseEvent(&request);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(window.widget(), &event);
    }

    // Declared before the window, so it is destroyed after it.
    GuiMessagePump pump;
    LeaveCountingWnd window;
};

} // namespace

TEST_F(MouseLeaveTest, OneNoticePerRequestWhenThePointerLeaves)
{
    leave();
    EXPECT_EQ(window.leaves, 0); // not asked for
    ASSERT_TRUE(track(TME_LEAVE));
    EXPECT_EQ(window.leaves, 0);
    leave();
    EXPECT_EQ(window.leaves, 1);
    leave();
    EXPECT_EQ(window.leaves, 1);

    ASSERT_TRUE(track(TME_LEAVE));
    // Cancelling withdraws the pending request, so the next leave adds nothing and the count stays
    // at 1.
    ASSERT_TRUE(track(TME_LEAVE | TME_CANCEL));
    leave();
    EXPECT_EQ(window.leaves, 1);
}

TEST_F(MouseLeaveTest, APointerAlreadyOutsideIsToldAtOnce)
{
    platform::gui::recordCursorPos(500, 500);
    ASSERT_TRUE(track(TME_LEAVE));
    // The notice is awaited through the event loop, with no leave event sent. It also uses up the
    // request, so the later leave() is not counted.
    ASSERT_TRUE(runQtUntil([&] { return window.leaves == 1; }));
    leave();
    EXPECT_EQ(window.leaves, 1);
}

TEST_F(MouseLeaveTest, RequestsWithoutAWindowOrTheLeaveFlagAreRefused)
{
    EXPECT_FALSE(track(0));
    EXPECT_FALSE(TrackMouseEvent(nullptr));
    CWnd gone;
    ASSERT_TRUE(gone.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    // The handle is read while the window exists, so that the request below names a window that
    // has since been destroyed.
    const HWND handle = gone.GetSafeHwnd();
    gone.DestroyWindow();
    EXPECT_FALSE(track(TME_LEAVE, handle));
}
