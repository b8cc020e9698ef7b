/*
 * Grabs part of a window's client area into a bitmap and checks its size and colours. Parent and
 * child each fill themselves with one colour, so a pixel tells which of them it came from.
 */
#include "QtTestApp.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/WindowGrab.h"

#include <gtest/gtest.h>

namespace {

class FilledWindow : public CWnd {
public:
    explicit FilledWindow(COLORREF colour) : m_colour(colour) {}

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, m_colour);
    }

private:
    COLORREF m_colour;
};

TEST(WindowGrabTest, APartOfTheClientAreaComesWithItsChildWindows)
{
    qtTestApp();
    FilledWindow parent(RGB(10, 20, 30));
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    FilledWindow child(RGB(200, 100, 50));
    ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(20, 10, 30, 20), &parent, 1));

    CBitmap grabbed;
    // The result measures 50 - 10 = 40 by 35 - 5 = 30, and its origin is client point (10, 5).
    // Bitmap pixel (2, 2) is thus (12, 7), outside the child.
    ASSERT_TRUE(platform::gui::grabClientArea(parent, CRect(10, 5, 50, 35), grabbed));
    BITMAP info{};
    grabbed.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 40);
    EXPECT_EQ(info.bmHeight, 30);
    EXPECT_EQ(info.bmBitsPixel, 32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&grabbed);
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(15, 10), RGB(200, 100, 50)) << "the child at (25, 15)";

    // A rectangle of no width is refused, and so is a window that was never created.
    EXPECT_FALSE(platform::gui::grabClientArea(parent, CRect(5, 5, 5, 9), grabbed));
    CWnd never;
    EXPECT_FALSE(platform::gui::grabClientArea(never, CRect(0, 0, 4, 4), grabbed));
}

} // namespace
