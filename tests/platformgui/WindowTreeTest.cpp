/*
 * Checks the window tree: order and names of children, state and rectangles, creation and
 * destruction, the mouse capture, lookup by screen point, and changes of z-order and control id.
 * Each test makes its own windows and reads results through the public calls; where the messages
 * themselves matter, RecordingWnd notes them before the base class handles them. Child lists run
 * from the topmost window down, and a newly created child starts on top of its siblings, which
 * most of the expected orders rest on.
 */
#include "QtTestApp.h"

#include "platform/Window.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/TopLevelWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the messages the layer delivers.
class RecordingWnd : public CWnd {
public:
    std::vector<UINT> messages;
    std::vector<std::pair<int, int>> sizes;
    // What OnCreate returns. It must be set before CreateEx, which asks for it while the window is
    // being made; -1 refuses the window.
    int createAnswer = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Noted before the base class acts, so a message that leads to further ones stands ahead
        // of them in the list.
        messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int OnCreate() override { return createAnswer; }
    void OnSize(UINT, int cx, int cy) override { sizes.emplace_back(cx, cy); }
};

class WindowTreeTest : public ::testing::Test {
protected:
    // Windows need a running Qt application, so it is set up before any test body creates one.
    void SetUp() override { qtTestApp(); }
};

TEST_F(WindowTreeTest, DescendantsComeTopmostFirstWithTheirClassNames)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"MainFrame", L"Main", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd first, second, edit, button;
    ASSERT_TRUE(first.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &main, 1));
    ASSERT_TRUE(second.CreateEx(0, L"Panel", nullptr, WS_CHILD | WS_VISIBLE, CRect(60, 0, 110, 50), &main, 2));
    ASSERT_TRUE(edit.CreateEx(0, L"Edit", L"abc", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &first, 3));
    ASSERT_TRUE(button.CreateEx(0, L"Button", L"OK", WS_CHILD, CRect(0, 20, 40, 40), &first, 4));

    auto names = [](const std::vector<CWnd*>& windows) {
        std::vector<std::wstring> out;
        for (CWnd* w : windows)
            out.push_back(w->GetClassName());
        return out;
    };
    // Each window is followed at once by its own descendants. Panel was made after first and so
    // lies above it; then comes first, which reads as KvzWnd because no class name was given, with
    // Button above Edit. Button is listed although it was created without WS_VISIBLE.
    EXPECT_EQ(names(main.GetDescendants()),
              (std::vector<std::wstring>{L"Panel", L"KvzWnd", L"Button", L"Edit"}));
    // Raising first reverses the two siblings, and GetChildren leaves out the grandchildren.
    first.BringWindowToTop();
    EXPECT_EQ(names(main.GetChildren()), (std::vector<std::wstring>{L"KvzWnd", L"Panel"}));
    EXPECT_EQ(edit.GetParent(), &first);
    EXPECT_EQ(edit.GetWindowText(), L"abc");
    edit.SetWindowText(L"xyz");
    EXPECT_EQ(edit.GetWindowText(), L"xyz");
    EXPECT_EQ(button.GetWindowText(), L"OK");
    EXPECT_EQ(CWnd::FromHandle(second.GetSafeHwnd()), &second);
}

TEST_F(WindowTreeTest, StateAndRectanglesFollowTheWidget)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(100, 50, 400, 250), nullptr, 0));
    CWnd child;
    // WS_DISABLED in the creation style must leave the window disabled until EnableWindow is
    // called.
    ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(10, 20, 60, 50),
                               &main, 7));
    EXPECT_FALSE(child.IsWindowEnabled());
    child.EnableWindow(true);
    EXPECT_TRUE(child.IsWindowEnabled());
    EXPECT_TRUE(child.IsWindowVisible());
    child.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible());

    CRect client, screen, parentScreen;
    child.GetClientRect(&client);
    child.GetWindowRect(&screen);
    main.GetWindowRect(&parentScreen);
    // The client rectangle starts at (0, 0) whatever the position, so only the size 50 x 30 is
    // left. The window rectangle is on the screen, hence the parent's corner is added below.
    EXPECT_EQ(client, CRect(0, 0, 50, 30));
    EXPECT_EQ(screen, CRect(parentScreen.left + 10, parentScreen.top + 20, parentScreen.left + 60,
                            parentScreen.top + 50));
    EXPECT_EQ(child.GetDlgCtrlID(), 7u);
}

TEST_F(WindowTreeTest, CreateSizeAndDestroyArriveAsMessages)
{
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 40, 30), nullptr, 0));
    // Kept in a variable so that the handle can still be looked up after the window is gone.
    const HWND handle = window.GetSafeHwnd();
    EXPECT_TRUE(platform::isWindow(handle));
    window.MoveWindow(5, 5, 80, 60);
    // The first entry comes from creation itself and the second from MoveWindow, so a window
    // learns its size without ever being resized.
    EXPECT_EQ(window.sizes, (std::vector<std::pair<int, int>>{{40, 30}, {80, 60}}));
    EXPECT_EQ(window.messages.front(), WM_CREATE);

    // Emptied so that the comparison below shows destruction delivering WM_DESTROY alone.
    window.messages.clear();
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.messages, std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(platform::isWindow(handle));
    EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
    // Destroying twice is allowed: the second call finds no window and answers false.
    EXPECT_FALSE(window.DestroyWindow());
}

TEST_F(WindowTreeTest, RefusedCreationLeavesNoWindow)
{
    RecordingWnd window;
    window.createAnswer = -1;
    EXPECT_FALSE(window.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 10, 10), nullptr, 0));
    // After a refusal neither handle nor widget may remain, or the object would pass for a live
    // window.
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    EXPECT_EQ(window.widget(), nullptr);
}

TEST_F(WindowTreeTest, CaptureHasOneHolderAndTellsTheLoser)
{
    RecordingWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 10, 10), nullptr, 0));
    // SetCapture answers the previous holder, which is null for the first window and a for the
    // second.
    EXPECT_EQ(a.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &a);
    EXPECT_EQ(b.SetCapture(), &a);
    // The loser is told both when another window takes the capture and when it is released.
    EXPECT_EQ(a.messages.back(), WM_CAPTURECHANGED);
    CWnd::ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(b.messages.back(), WM_CAPTURECHANGED);
    b.SetCapture();
    // Destroying the holder has to clear the capture, or GetCapture would go on naming a window
    // that no longer exists.
    b.DestroyWindow();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

} // namespace

TEST_F(WindowTreeTest, TheWindowAtAPointIsTheDeepestShownOneOfOurs)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"Main", WS_VISIBLE, CRect(1000, 1000, 1300, 1200), nullptr, 0));
    CWnd lower, upper, inner, hidden;
    ASSERT_TRUE(lower.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &main, 1));
    ASSERT_TRUE(upper.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(50, 50, 150, 150), &main, 2));
    ASSERT_TRUE(inner.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 30), &upper, 3));
    ASSERT_TRUE(hidden.CreateEx(0, nullptr, nullptr, WS_CHILD, CRect(200, 0, 300, 200), &main, 4));
    // WindowFromPoint takes screen points, so the points of main's client area are converted
    // first.
    auto at = [&main](int x, int y) {
        POINT point{x, y};
        main.ClientToScreen(&point);
        return WindowFromPoint(point);
    };
    EXPECT_EQ(at(20, 20), &lower);
    // (55, 55) lies in both siblings, as lower reaches to 100 and upper starts at 50.
    EXPECT_EQ(at(55, 55), &upper); // the later sibling lies on top
    // inner starts at 10 inside upper, which starts at 50, so it covers 60 to 80 in main and
    // contains 65.
    EXPECT_EQ(at(65, 65), &inner);
    EXPECT_EQ(at(250, 100), &main); // a hidden child takes nothing
    EXPECT_EQ(WindowFromPoint(POINT{-9000, -9000}), nullptr);
}

TEST_F(WindowTreeTest, AWindowTakesAnotherPlaceInZOrderAndAnotherControlId)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"Main", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd bottom, middle, top, moved;
    ASSERT_TRUE(bottom.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &main, 1));
    ASSERT_TRUE(middle.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &main, 2));
    ASSERT_TRUE(top.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &main, 3));
    ASSERT_TRUE(moved.CreateEx(0, nullptr, nullptr, WS_CHILD, CRect(0, 0, 20, 20), &main, 4));
    ASSERT_EQ((std::vector<CWnd*>{&moved, &top, &middle, &bottom}), main.GetChildren());

    // The window named first is the one to go right below, not the one to replace. Position and
    // size follow, so the rectangle ends at 5 + 70 = 75 and 6 + 80 = 86.
    EXPECT_TRUE(moved.SetWindowPos(&middle, 5, 6, 70, 80, SWP_SHOWWINDOW));
    EXPECT_EQ((std::vector<CWnd*>{&top, &middle, &moved, &bottom}), main.GetChildren()) << "right below middle";
    EXPECT_EQ(CRect(5, 6, 75, 86), moved.GetWindowPlacementRect());
    EXPECT_TRUE(moved.IsWindowVisible());
    // The flags switch off single arguments: &top and the zero size are ignored here. The order
    // stays, and the old 70 x 80 at the new corner (40, 40) ends at (110, 120).
    EXPECT_TRUE(moved.SetWindowPos(&top, 40, 40, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_HIDEWINDOW));
    EXPECT_EQ((std::vector<CWnd*>{&top, &middle, &moved, &bottom}), main.GetChildren());
    EXPECT_EQ(CRect(40, 40, 110, 120), moved.GetWindowPlacementRect());
    EXPECT_FALSE(moved.IsWindowVisible());
    // With SWP_NOMOVE the zeros for the position are ignored, but the z-order argument counts
    // again, so moved goes from below middle to right below top.
    EXPECT_TRUE(moved.SetWindowPos(&top, 0, 0, 10, 10, SWP_NOMOVE));
    EXPECT_EQ(CRect(40, 40, 50, 50), moved.GetWindowPlacementRect());
    EXPECT_EQ((std::vector<CWnd*>{&top, &moved, &middle, &bottom}), main.GetChildren());
    CWnd stranger;
    EXPECT_FALSE(stranger.SetWindowPos(&top, 0, 0, 1, 1, 0)) << "no window";

    // The former id is returned. From here on two children carry the id 2, so the lookups below
    // depend on the z-order.
    EXPECT_EQ(4, moved.SetDlgCtrlID(2));
    EXPECT_EQ(2u, moved.GetDlgCtrlID());
    EXPECT_EQ(&moved, main.GetDlgItem(2)) << "the topmost of equal ids";
    // Below bottom, moved is no longer the upper one of the two, and the id finds middle.
    moved.SetWindowPos(&bottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(&middle, main.GetDlgItem(2));
    // Once middle is gone its id must lead to the remaining holder and not to the destroyed
    // window.
    middle.DestroyWindow();
    EXPECT_EQ(&moved, main.GetDlgItem(2));
    EXPECT_EQ(nullptr, main.GetDlgItem(4));
}
