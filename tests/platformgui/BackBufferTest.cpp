/*
 * Checks that drawing through a CClientDC on another thread shows in the window without a new
 * OnPaint, and that it lasts until the window is invalidated; a paint counter tells the two cases
 * apart.
 */
#include "QtTestApp.h"

#include "platform/gui/CClientDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CWnd.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

namespace {

class GreyWindow : public CWnd {
public:
    int paints = 0;

protected:
    void OnPaint() override
    {
        ++paints;
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, RGB(128, 128, 128));
    }
};

TEST(BackBufferTest, DrawingFromAnotherThreadShowsWithoutRepainting)
{
    qtTestApp();
    GreyWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 40, 30), nullptr, 0));
    QImage shot = window.widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(20, 15), 0xFF808080u);
    // Read after the first grab, so the initial painting is not counted.
    const int paints = window.paints;

    std::thread painter([&] {
        CClientDC dc(&window);
        dc.FillSolidRect(CRect(0, 0, 10, 10), RGB(0, 0, 255));
    });
    // The fill must be complete before the next grab.
    painter.join();
    shot = window.widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(shot.pixel(20, 15), 0xFF808080u);
    EXPECT_EQ(window.paints, paints);

    // An invalidated window paints afresh.
    window.Invalidate();
    shot = window.widget()->grab().toImage();
    // OnPaint fills the whole client area, so the blue square is gone.
    EXPECT_EQ(shot.pixel(5, 5), 0xFF808080u);
    EXPECT_EQ(window.paints, paints + 1);
}

} // namespace
