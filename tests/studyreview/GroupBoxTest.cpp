/*
 * Checks how the group box paints itself by reading pixels from its back buffer. Each test creates
 * the box, measures the title with the same font to learn where the gap and top line fall, and
 * repaints through painted() after a change. Exact colours are compared for the frame, while text
 * is judged by brightness, since smoothed glyphs have no fixed pixels.
 */
#include "ReviewRig.h"

#include "platform/gui/CClientDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/SysColor.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned long kBoxBackground = 0x00302010;

QRgb boxColour(COLORREF colour)
{
    // A COLORREF keeps red in the lowest byte, the reverse of QRgb. 0x00302010 therefore becomes
    // red 0x10, green 0x20 and blue 0x30.
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                static_cast<int>(colour >> 16 & 0xFF));
}

// Text pixels: brighter than the dark background.
int brightPixels(const QImage& image, const CRect& rect)
{
    int count = 0;
    // The rectangle is cut to the image, so one that reaches past an edge is counted in part and
    // never reads outside. Right and bottom are exclusive.
    for (int y = std::max(rect.top, 0); y < std::min<int>(rect.bottom, image.height()); ++y)
        for (int x = std::max(rect.left, 0); x < std::min<int>(rect.right, image.width()); ++x)
            count += qGray(image.pixel(x, y)) > 0x80;
    return count;
}

int brightest(const QImage& image, const CRect& rect)
{
    int most = 0;
    for (int y = std::max(rect.top, 0); y < std::min<int>(rect.bottom, image.height()); ++y)
        for (int x = std::max(rect.left, 0); x < std::min<int>(rect.right, image.width()); ++x)
            most = std::max(most, qGray(image.pixel(x, y)));
    return most;
}

class GroupBox : public ::testing::Test {
protected:
    void make(const wchar_t* title, DWORD style = 0)
    {
        box.m_bkColor = kBoxBackground;
        // The rectangle makes the box 200 by 120 pixels, so the last column is 199 and the last
        // row 119.
        ASSERT_TRUE(box.Create(title, WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 210, 130), &*rig.main, 3));
    }
    // The width and height of the title as painting measures it.
    CSize titleExtent(const std::wstring& title)
    {
        CClientDC dc(&box);
        CFont font;
        // The size is in tenths of a point, so 100 is 10 point. The space on either side of the
        // title belongs to the gap.
        font.CreatePointFont(100, L"Arial");
        dc.SelectObject(&font);
        return dc.GetTextExtent(L" " + title + L" ");
    }
    const QImage& painted()
    {
        // Members such as m_line1 are set directly, so the repaint is requested here.
        box.Invalidate();
        // A grab paints the widget whether or not a screen shows it.
        box.widget()->grab();
        return box.backBuffer();
    }

    ReviewRig rig;
    CTGroupBox box;
};

TEST_F(GroupBox, AnEmptyTitleLeavesAGapOfTwoSpacesInTheEtchedTopLine)
{
    make(L"");
    // make() passes none of these four bits, so the box must have set them itself.
    EXPECT_EQ(box.GetStyle() & 0x000F, 0x000Fu);
    const CSize gap = titleExtent(L"");
    ASSERT_GT(gap.cx, 0);
    // The top line runs through the middle of the title's height. The gap starts at x = 10; with a
    // width of 6, pixels 11 to 14 must be background and pixel 18 is line again.
    const int y = gap.cy / 2;
    const QImage& image = painted();
    const QRgb shadow = boxColour(GetSysColor(COLOR_BTNSHADOW));
    const QRgb highlight = boxColour(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QRgb background = boxColour(kBoxBackground);
    EXPECT_EQ(image.pixel(5, y), shadow);
    EXPECT_EQ(image.pixel(10 + gap.cx + 2, y), shadow);
    for (int x = 11; x < 10 + gap.cx - 1; ++x)
        EXPECT_EQ(image.pixel(x, y), background) << x;
    // The etched frame: shadow outside, highlight one pixel inside.
    EXPECT_EQ(image.pixel(0, y + 10), shadow);
    EXPECT_EQ(image.pixel(1, y + 10), highlight);
    EXPECT_EQ(image.pixel(199, y + 10), shadow);
    EXPECT_EQ(image.pixel(100, 119), shadow);
    EXPECT_EQ(image.pixel(5, y + 1), highlight);
    EXPECT_EQ(image.pixel(197, y + 1), highlight);
    EXPECT_EQ(image.pixel(100, 60), background);
}

TEST_F(GroupBox, AFlatFrameIsBlackWithTheHighlightInside)
{
    make(L"Queue", BS_FLAT);
    const int y = titleExtent(L"Queue").cy / 2;
    const QImage& image = painted();
    const QRgb black = qRgb(0, 0, 0);
    const QRgb highlight = boxColour(GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(image.pixel(0, y + 10), black);
    EXPECT_EQ(image.pixel(5, y), black);
    EXPECT_EQ(image.pixel(1, y + 10), highlight);
    // The flat frame is black at the left and top but has the highlight at the right and bottom,
    // where the etched one ends in shadow.
    EXPECT_EQ(image.pixel(199, y + 10), highlight);
    EXPECT_EQ(image.pixel(100, 119), highlight);
}

TEST_F(GroupBox, ADisabledTitleTakesTheSystemsDisabledLook)
{
    make(L"Layout");
    const CSize extent = titleExtent(L"Layout");
    // Inside the gap: the frame lines end at its edges.
    const CRect title(12, 0, 8 + extent.cx, extent.cy);
    // Enabled in the light text colour; disabled embossed, with the
    // highlight colour (white) beside the shadow.
    const int enabled = brightest(painted(), title);
    EXPECT_GE(enabled, 0xC0);
    EXPECT_LE(enabled, 0xF0);
    box.EnableWindow(false);
    // The emboss brings in white, brighter than the upper limit just set for the enabled text.
    EXPECT_GT(brightest(painted(), title), 0xF0);
}

TEST_F(GroupBox, AnEmptySecondLineDrawsOnlyTheFirst)
{
    make(L"Images");
    // Per mille of the frame's right and bottom: (20, 12, 180, 30) and (20, 30, 180, 48).
    const CRect first(20, 12, 180, 30);
    // Starts a row lower than the first area ends, so an edge of the first line touching row 30 is
    // not counted as a second line.
    const CRect second(20, 31, 180, 48);
    box.m_line1 = L"Free";
    EXPECT_GT(brightPixels(painted(), first), 10);
    EXPECT_EQ(brightPixels(painted(), second), 0);
    box.m_line2 = L"Queue";
    EXPECT_GT(brightPixels(painted(), second), 10);
}

} // namespace
