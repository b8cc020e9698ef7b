/*
 * Paints a free-space bar into its back buffer and compares single pixels, tooltip texts and scale
 * values with figures worked out by hand. A test builds a rig, sets marks in bytes and takes a
 * shot; the shot is a snapshot, so marks set later need a new one. Pixel positions follow from the
 * scale: a mark of m megabytes at a step of s lies at x = m / s * 25.
 */
#include "platformgui/QtTestApp.h"

#include "platform/gui/CPaintDC.h"
#include "widgets/CFreeSpaceBar.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>

namespace {

constexpr std::int64_t kMegabyte = 1024 * 1024;
constexpr COLORREF kBarBackground = RGB(255, 255, 255);
constexpr COLORREF kBarRed = RGB(255, 0, 0);

// The parent is declared before the bar, so the bar is destroyed first. Their windows are created
// in the constructor body, after qtTestApp(), because Qt widgets need an application object.
struct FreeBarRig {
    CWnd parent;
    CFreeSpaceBar bar;

    explicit FreeBarRig(int width = 385, int height = 40)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 500, 100), nullptr, 0);
        bar.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &parent, 3);
    }

    // Invalidate() marks the bar dirty and grab() makes the widget render at once; the result is
    // then read from the back buffer, not from the grabbed pixmap. The deep copy is finished
    // before the mutex is released, so a later paint cannot change it.
    QImage shot()
    {
        bar.Invalidate();
        bar.widget()->grab();
        std::lock_guard lock(bar.bufferMutex());
        return bar.backBuffer().copy();
    }
};

COLORREF barPixel(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// Pixels of one colour above row maxY (the labels below are antialiased).
int countColour(const QImage& image, COLORREF colour, int maxY = 20)
{
    // maxY must not exceed the image height, as QImage::pixel() needs coordinates inside the
    // image.
    int n = 0;
    for (int y = 0; y < maxY; ++y)
        for (int x = 0; x < image.width(); ++x)
            n += barPixel(image, x, y) == colour;
    return n;
}

}  // namespace

TEST(FreeSpaceBar, NewBarKnowsNothingAndPaintsOnlyTheScale)
{
    FreeBarRig rig;
    EXPECT_EQ(rig.bar.GetTooltip(), L"Free Space: unknown\nUsed Space: unknown\n");
    EXPECT_FALSE(rig.bar.IsOver());
    const QImage shot = rig.shot();
    // The top line and the ticks in black; no bar colour, no free line.
    EXPECT_EQ(barPixel(shot, 10, 0), RGB(0, 0, 0));
    EXPECT_EQ(barPixel(shot, 25, 5), RGB(0, 0, 0));
    EXPECT_EQ(barPixel(shot, 40, 10), kBarBackground);
    // In the tests below these three colours belong to the used part, the free line and the
    // shadow.
    EXPECT_EQ(countColour(shot, RGB(0, 0, 200)), 0);
    EXPECT_EQ(countColour(shot, kBarRed), 0);
    EXPECT_EQ(countColour(shot, RGB(150, 150, 150)), 0);
}

TEST(FreeSpaceBar, ScaleFollowsTheMediumSize)
{
    // 700 MB at a step of 50 ends at pixel 350, inside the 385 available.
    EXPECT_DOUBLE_EQ(CFreeSpaceBar::ScaleStep(700, 385), 50);
    EXPECT_DOUBLE_EQ(CFreeSpaceBar::ScaleStep(1, 110), 0.375);
    EXPECT_DOUBLE_EQ(CFreeSpaceBar::ScaleStep(25, 100), 7);
    EXPECT_DOUBLE_EQ(CFreeSpaceBar::ScaleStep(100, 100), 28);
    EXPECT_DOUBLE_EQ(CFreeSpaceBar::ScaleStep(4000, 100), 550);
    EXPECT_EQ(CFreeSpaceBar::ScaleLabel(0, 50), L"0MB");
    EXPECT_EQ(CFreeSpaceBar::ScaleLabel(3, 50), L"150MB");
    EXPECT_EQ(CFreeSpaceBar::ScaleLabel(6, 50), L"300MB");
    // A label is index times step: 3 * 0.375 = 1.125 is shown as 1.12, while whole values carry no
    // decimals.
    EXPECT_EQ(CFreeSpaceBar::ScaleLabel(3, 0.375), L"1.12MB");
    EXPECT_EQ(CFreeSpaceBar::ScaleLabel(6, 0.375), L"2.25MB");
}

TEST(FreeSpaceBar, SevenHundredMegabytesOnAScaleOfFifty)
{
    FreeBarRig rig;
    rig.bar.SetFreeMark(700 * kMegabyte);
    EXPECT_EQ(rig.bar.GetTooltip(), L"Free Space: 700.00MB\nUsed Space: unknown\n");
    const QImage shot = rig.shot();
    const int h = 20;
    // Major ticks every 75 pixels reach half the height; minor ones two thirds of it.
    for (int x : {0, 75, 150, 225, 300})
        EXPECT_EQ(barPixel(shot, x, h - 1), RGB(0, 0, 0)) << x;
    EXPECT_EQ(barPixel(shot, 25, h - 1), kBarBackground);
    EXPECT_EQ(barPixel(shot, 25, 12), RGB(0, 0, 0));
    EXPECT_EQ(barPixel(shot, 25, 14), kBarBackground);
    // Labels stand to the right of the major ticks, below the half height.
    const auto labelled = [&](int x0) {
        // Looks at the 19 pixels to the right of x0 in the lower half; one pixel that differs from
        // the background is enough.
        for (int y = h; y < 40; ++y)
            for (int x = x0 + 1; x < x0 + 20; ++x)
                if (barPixel(shot, x, y) != kBarBackground)
                    return true;
        return false;
    };
    EXPECT_TRUE(labelled(0));
    EXPECT_TRUE(labelled(75));
    EXPECT_FALSE(labelled(30));
    // The dotted free line at 700 / 50 * 25 = 350, down to 13 + 20.
    int red = 0;
    for (int y = 0; y < 40; ++y)
        red += barPixel(shot, 350, y) == kBarRed;
    // A solid line over rows 0 to 32 would count 33, so a smaller number proves the gaps.
    EXPECT_GT(red, 5);
    EXPECT_LT(red, 33);
    // The same count over the whole image means that no red lies outside column 350.
    EXPECT_EQ(countColour(shot, kBarRed, 40), red);
}

TEST(FreeSpaceBar, UsedBeyondFreeShowsTheOverSegment)
{
    FreeBarRig rig;
    rig.bar.SetFreeMark(300 * kMegabyte);
    rig.bar.SetUsedMark(400 * kMegabyte);
    EXPECT_TRUE(rig.bar.IsOver());
    const QImage shot = rig.shot();
    // Scale 50: free at 150, used ends at 200; the bar spans y 6..11, its shadow
    // two pixels further.
    EXPECT_EQ(barPixel(shot, 100, 9), RGB(0, 0, 200));
    EXPECT_EQ(barPixel(shot, 151, 9), RGB(200, 0, 0));
    EXPECT_EQ(barPixel(shot, 199, 9), RGB(200, 0, 0));
    EXPECT_EQ(barPixel(shot, 200, 9), RGB(150, 150, 150));
    EXPECT_EQ(barPixel(shot, 170, 11), RGB(200, 0, 0));
    EXPECT_EQ(barPixel(shot, 170, 13), RGB(150, 150, 150));
    EXPECT_EQ(barPixel(shot, 170, 14), kBarBackground);

    // A negative free mark counts as unknown, so nothing can exceed it. The 500 MB set next are
    // more than the 400 used.
    rig.bar.SetFreeMark(-1);
    EXPECT_FALSE(rig.bar.IsOver());
    rig.bar.SetFreeMark(500 * kMegabyte);
    EXPECT_FALSE(rig.bar.IsOver());
}

TEST(FreeSpaceBar, CompletedPartAndAddingToUnsetMarks)
{
    FreeBarRig rig;
    // Adding to an unset mark starts from zero, so 100 gives exactly 100.
    rig.bar.AddUsed(100);
    EXPECT_EQ(rig.bar.GetUsedMark(), 100);
    rig.bar.AddComplete(100);
    rig.bar.AddComplete(50);
    EXPECT_EQ(rig.bar.GetCompleteMark(), 150);
    rig.bar.SetUsedMark(400 * kMegabyte);
    // 200 / 50 * 25 = 100: pixel 50 lies in the completed part, pixel 150 in the rest of the used
    // part, which ends at 200.
    rig.bar.SetCompleteMark(200 * kMegabyte);
    EXPECT_DOUBLE_EQ(rig.bar.GetCompleteMB(), 200);
    const QImage shot = rig.shot();
    // Without a free mark the scale follows the used space: 50 again.
    EXPECT_EQ(barPixel(shot, 50, 9), RGB(200, 200, 0));
    EXPECT_EQ(barPixel(shot, 150, 9), RGB(0, 0, 200));
    EXPECT_EQ(countColour(shot, kBarRed), 0);
}
