/*
 * Checks that window moves collected in a batch take effect together at EndDeferWindowPos or not
 * at all. The fixture builds a parent with two children, and placed() reports where a child lies
 * within it. Each DeferWindowPos returns the handle to use for the next call, and null once the
 * batch has failed.
 */
#include "QtTestApp.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/DeferWindowPos.h"

#include <gtest/gtest.h>

namespace {

class DeferWindowPosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(first.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &parent, 1));
        ASSERT_TRUE(second.CreateEx(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE, CRect(10, 50, 90, 80), &parent, 2));
    }
    static CRect placed(const CWnd& window)
    {
        // GetWindowRect answers in screen coordinates, so the parent's corner is subtracted to get
        // a position that does not depend on where the parent stands.
        CRect screen, parentScreen;
        window.GetWindowRect(&screen);
        window.GetParent()->GetWindowRect(&parentScreen);
        screen.OffsetRect(-parentScreen.left, -parentScreen.top);
        return screen;
    }

    CWnd parent, first, second;
};

TEST_F(DeferWindowPosTest, MovesHappenTogetherWhenTheBatchEnds)
{
    HDWP batch = BeginDeferWindowPos(0);
    ASSERT_NE(batch, nullptr);
    batch = DeferWindowPos(batch, first.GetSafeHwnd(), nullptr, 20, 30, 100, 50, SWP_NOZORDER);
    ASSERT_NE(batch, nullptr);
    batch = DeferWindowPos(batch, second.GetSafeHwnd(), nullptr, 5, 120, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(placed(first), CRect(10, 10, 60, 40)); // nothing moved yet

    EXPECT_TRUE(EndDeferWindowPos(batch));
    EXPECT_EQ(placed(first), CRect(20, 30, 120, 80));
    // SWP_NOSIZE makes the zero width and height count for nothing: the button keeps its 80 by 30
    // and only its corner moves to 5,120.
    EXPECT_EQ(placed(second), CRect(5, 120, 85, 150));
    CRect client;
    first.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 100, 50));
    EXPECT_FALSE(EndDeferWindowPos(batch)); // already ended
}

TEST_F(DeferWindowPosTest, AnUnknownWindowGivesUpTheWholeBatch)
{
    HDWP batch = BeginDeferWindowPos(2);
    batch = DeferWindowPos(batch, first.GetSafeHwnd(), nullptr, 0, 0, 5, 5, SWP_NOZORDER);
    // The handle is read while the window still exists, so that a once valid handle is what the
    // batch refuses.
    HWND gone = second.GetSafeHwnd();
    second.DestroyWindow();
    EXPECT_EQ(DeferWindowPos(batch, gone, nullptr, 0, 0, 5, 5, SWP_NOZORDER), nullptr);
    // The failed call has already ended the batch, so the valid move queued for the first window
    // is dropped with it.
    EXPECT_FALSE(EndDeferWindowPos(batch));
    EXPECT_EQ(placed(first), CRect(10, 10, 60, 40));
    EXPECT_EQ(BeginDeferWindowPos(-1), nullptr);
    EXPECT_TRUE(EndDeferWindowPos(BeginDeferWindowPos(0))); // an empty batch moves nothing
}

} // namespace
