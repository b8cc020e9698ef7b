/*
 * Draws small figures into in-memory bitmaps through CDC and checks the result pixel by pixel with
 * GetPixel, or as raw bits for the monochrome case. A test first fills the surface with one plain
 * colour so that the pixels a figure touches can be told apart. Pens and brushes take effect once
 * selected into the context, so they are selected before the drawing call. MemoryContext supplies
 * the surface in most tests, while the wide-pen test uses DrawingProbe to count coloured pixels
 * and find the box they fill.
 */
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiBitmap.h"
#include "platformgui/DrawingProbe.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A context with its own bitmap already selected. The context must exist before the bitmap can be
// selected into it, and until then there is no surface of the requested size to draw on. The null
// initial bits leave the content undefined, so tests fill the surface before reading it.
struct MemoryContext {
    CDC dc;
    CBitmap bitmap;
    MemoryContext(int width, int height, unsigned bits)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, bits, nullptr);
        dc.SelectObject(&bitmap);
    }
};

TEST(DrawingTest, LinesLeaveOutTheirEndPoint)
{
    MemoryContext m(8, 8, 32);
    m.dc.FillSolidRect(CRect(0, 0, 8, 8), RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    m.dc.SelectObject(&pen);
    m.dc.MoveTo(1, 1);
    // LineTo draws up to but not including its target, then makes that target the current
    // position. The first line covers x 1 to 4 on row 1; the second begins at (5, 1) and covers y
    // 1 to 3.
    m.dc.LineTo(5, 1);
    m.dc.LineTo(5, 4);
    EXPECT_EQ(m.dc.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(m.dc.GetPixel(4, 1), RGB(255, 0, 0));
    EXPECT_EQ(m.dc.GetPixel(5, 1), RGB(255, 0, 0)); // start of the second line
    EXPECT_EQ(m.dc.GetPixel(5, 3), RGB(255, 0, 0));
    EXPECT_EQ(m.dc.GetPixel(5, 4), RGB(0, 0, 0));
}

TEST(DrawingTest, MonochromeBitmapsHoldBlackAsZeroAndWhiteAsOne)
{
    MemoryContext m(16, 2, 1);
    EXPECT_TRUE(m.dc.IsMonochrome());
    m.dc.FillSolidRect(CRect(0, 0, 16, 2), RGB(255, 255, 255));
    m.dc.FillSolidRect(CRect(0, 0, 4, 1), RGB(0, 0, 0));
    // A dark colour snaps to black, a light one to white.
    m.dc.FillSolidRect(CRect(8, 1, 10, 2), RGB(40, 10, 90));
    // Inverting the last pixel of the white first row turns its bit from 1 to 0, so that row's
    // second byte becomes 0xFE.
    m.dc.InvertRect(CRect(15, 0, 16, 1));
    BITMAP info;
    ASSERT_TRUE(m.bitmap.GetBitmap(&info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    // At one bit per pixel, 16 pixels need 2 bytes a row, so the 2 rows give the 4 bytes read
    // below.
    EXPECT_EQ(info.bmWidthBytes, 2);
    std::vector<std::uint8_t> bits(4);
    ASSERT_EQ(m.bitmap.GetBitmapBits(bits.size(), bits.data()), 4u);
    // The leftmost pixel is the highest bit. Row 0 starts with four black pixels, 00001111 or
    // 0x0F; row 1 has its two black pixels at 8 and 9, so its second byte is 00111111 or 0x3F.
    EXPECT_EQ(bits, (std::vector<std::uint8_t>{0x0F, 0xFE, 0xFF, 0x3F}));
}

TEST(DrawingTest, PathsCollectFiguresUntilFilled)
{
    MemoryContext m(20, 20, 32);
    m.dc.FillSolidRect(CRect(0, 0, 20, 20), RGB(0, 0, 0));
    CBrush brush(RGB(0, 255, 0));
    m.dc.SelectObject(&brush);
    m.dc.BeginPath();
    m.dc.MoveTo(2, 2);
    m.dc.LineTo(18, 2);
    const POINT curve[3] = {{18, 10}, {18, 18}, {10, 18}};
    // The curve starts at the current position (18, 2) and takes two control points and an end
    // point, so the count must be a multiple of three. It leaves (10, 18) as the current position
    // for the line that follows.
    m.dc.PolyBezierTo(curve, 3);
    m.dc.LineTo(2, 18);
    m.dc.CloseFigure();
    m.dc.EndPath();
    EXPECT_EQ(m.dc.GetPixel(10, 10), RGB(0, 0, 0)); // nothing drawn yet
    m.dc.FillPath();
    EXPECT_EQ(m.dc.GetPixel(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(m.dc.GetPixel(1, 1), RGB(0, 0, 0));
}

TEST(DrawingTest, ArcRunsCounterClockwiseFromStartToEnd)
{
    MemoryContext m(41, 41, 32);
    m.dc.FillSolidRect(CRect(0, 0, 41, 41), RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    m.dc.SelectObject(&pen);
    // From the right (3 o'clock) to the top: the upper right quarter only.
    m.dc.Arc(CRect(0, 0, 41, 41), POINT{40, 20}, POINT{20, 0});
    // True if a pixel in the area from (x0, y0) up to but not including x1 and y1 differs from the
    // black background. Testing areas rather than single pixels keeps the checks independent of
    // how the curve is rounded.
    auto lit = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (m.dc.GetPixel(x, y) != RGB(0, 0, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(lit(25, 0, 41, 15));
    EXPECT_FALSE(lit(0, 0, 15, 15));
    EXPECT_FALSE(lit(0, 25, 41, 41));
}

TEST(DrawingTest, PieFillsTheSliceBetweenTheRays)
{
    MemoryContext m(41, 41, 32);
    m.dc.FillSolidRect(CRect(0, 0, 41, 41), RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CBrush brush(RGB(0, 0, 200));
    m.dc.SelectObject(&pen);
    m.dc.SelectObject(&brush);
    // From the right to the top: the upper right quarter, filled.
    m.dc.Pie(CRect(0, 0, 41, 41), POINT{40, 20}, POINT{20, 0});
    // The centre is (20, 20) and the radius about 20. The three probes lie 8 pixels off the centre
    // in both directions, about 11 away, so a full ellipse would cover them; just the upper right
    // one is between the rays.
    EXPECT_EQ(m.dc.GetPixel(28, 12), RGB(0, 0, 200));
    EXPECT_EQ(m.dc.GetPixel(12, 12), RGB(0, 0, 0));
    EXPECT_EQ(m.dc.GetPixel(28, 28), RGB(0, 0, 0));
}

TEST(DrawingTest, AnEllipseOnePixelWideShowsItsPen)
{
    MemoryContext m(10, 10, 32);
    m.dc.FillSolidRect(CRect(0, 0, 10, 10), RGB(0, 0, 0));
    CPen pen(PS_SOLID, 3, RGB(255, 255, 255));
    m.dc.SelectObject(&pen);
    // The box holds the single pixel (4, 4), an outline with no inside; a 3-pixel pen must still
    // mark it and stay well short of (8, 8).
    m.dc.Ellipse(CRect(4, 4, 5, 5));
    EXPECT_EQ(m.dc.GetPixel(4, 4), RGB(255, 255, 255));
    EXPECT_EQ(m.dc.GetPixel(8, 8), RGB(0, 0, 0));
}

// A wide pen is centred on the outline a one-pixel pen draws: it reaches
// half its width beyond the box and covers as much of the inside; the brush
// fills what is left. Each case: the figure's extent, its pen pixels, and
// the brush pixels inside.
TEST(DrawingTest, AWidePenIsCentredOnTheEllipsesOutline)
{
    struct Case {
        int size;
        int pen;
        int extent;
        int penPixels;
        int brushPixels;
    };
    // Pen and brush pixels together make up the whole figure: a box of 5 with a pen of 3 gives 36
    // + 1 = 37 pixels within a 7 by 7 extent. A brush count of 0 means the pen has covered the
    // inside completely.
    const Case cases[] = {
        {1, 3, 3, 9, 0},   {2, 3, 4, 12, 0},  {3, 3, 5, 21, 0},
        {5, 3, 7, 36, 1},  {5, 4, 7, 45, 0},  {6, 2, 6, 28, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " px box, " << c.pen << " px pen");
        DrawingProbe probe(20, 20, RGB(0, 0, 0));
        CPen pen(PS_SOLID, c.pen, RGB(255, 0, 0));
        CBrush brush(RGB(0, 0, 255));
        probe.dc.SelectObject(&pen);
        probe.dc.SelectObject(&brush);
        ASSERT_TRUE(probe.dc.Ellipse(CRect(8, 8, 8 + c.size, 8 + c.size)));
        EXPECT_EQ(probe.count(RGB(255, 0, 0)), c.penPixels);
        EXPECT_EQ(probe.count(RGB(0, 0, 255)), c.brushPixels);
        const std::optional<RECT> box = probe.drawnBox();
        ASSERT_TRUE(box);
        // Centred on the box, the same on all four sides.
        const int reach = (c.extent - c.size) / 2;
        // The box edges are inclusive pixel positions, hence the - 1 on the right and bottom. For
        // size 5 and extent 7 the reach is 1, so the drawing runs from 7 to 13. Extent minus size
        // is even in the cases above, so the halving loses nothing.
        EXPECT_EQ(box->left, 8 - reach);
        EXPECT_EQ(box->top, 8 - reach);
        EXPECT_EQ(box->right, 8 + c.size - 1 + reach);
        EXPECT_EQ(box->bottom, 8 + c.size - 1 + reach);
    }

    // Without a brush the inside keeps what was there; a wider box than high
    // keeps its pen within the same reach.
    DrawingProbe probe(30, 20, RGB(0, 0, 0));
    CPen pen(PS_SOLID, 3, RGB(255, 0, 0));
    CBrush none;
    probe.dc.SelectObject(&pen);
    probe.dc.SelectObject(&none);
    // A one-pixel outline would run from 5 to 24 across and 5 to 14 down; the 3-pixel pen adds one
    // pixel on each side, giving 4 to 25 and 4 to 15.
    probe.dc.Ellipse(CRect(5, 5, 25, 15));
    EXPECT_EQ(probe.at(15, 10), RGB(0, 0, 0));
    EXPECT_EQ(probe.at(15, 4), RGB(255, 0, 0));
    EXPECT_EQ(probe.at(4, 10), RGB(255, 0, 0));
    const std::optional<RECT> box = probe.drawnBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->left, 4);
    EXPECT_EQ(box->right, 25);
    EXPECT_EQ(box->top, 4);
    EXPECT_EQ(box->bottom, 15);
}

TEST(DrawingTest, SingleLinesAlignToTheBottom)
{
    // Text needs Qt's fonts, which require the application object to exist.
    qtTestApp();
    MemoryContext m(60, 60, 32);
    m.dc.FillSolidRect(CRect(0, 0, 60, 60), RGB(0, 0, 0));
    m.dc.SetTextColor(RGB(255, 255, 255));
    // With an opaque background the cell behind the letter could be painted too, and lit() would
    // count it as drawn.
    m.dc.SetBkMode(TRANSPARENT);
    CRect box(0, 0, 60, 60);
    // DT_BOTTOM takes effect together with DT_SINGLELINE. The upper half of the box must stay
    // untouched.
    m.dc.DrawText(L"H", &box, DT_SINGLELINE | DT_BOTTOM);
    auto lit = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 60; ++x)
                if (m.dc.GetPixel(x, y) != RGB(0, 0, 0))
                    return true;
        return false;
    };
    EXPECT_FALSE(lit(0, 30));
    EXPECT_TRUE(lit(40, 60));
}

} // namespace

TEST(DrawingTest, TheViewportOriginShiftsDrawingAndPixels)
{
    qtTestApp();
    MemoryContext m(20, 10, 32);
    m.dc.FillSolidRect(CRect(0, 0, 20, 10), RGB(0, 0, 0));
    // The call answers the origin it replaces. From here on a logical point (x, y) lands on the
    // target at (x + 10, y + 2).
    EXPECT_EQ(m.dc.SetViewportOrg(10, 2), CPoint(0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    m.dc.SelectObject(&pen);
    m.dc.MoveTo(1, 1);
    m.dc.LineTo(4, 1);
    m.dc.SetPixel(0, 0, RGB(0, 255, 0));
    // Read back in logical coordinates, then on the target.
    EXPECT_EQ(m.dc.GetPixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(m.dc.SetViewportOrg(0, 0), CPoint(10, 2));
    EXPECT_EQ(m.dc.GetPixel(10, 2), RGB(0, 255, 0));
    // The logical line from (1, 1) to (4, 1) covers x 1 to 3, which is 11 to 13 on row 3 of the
    // target.
    for (int x = 11; x < 14; ++x)
        EXPECT_EQ(m.dc.GetPixel(x, 3), RGB(255, 0, 0)) << x;
    // An unshifted line would have started here.
    EXPECT_EQ(m.dc.GetPixel(1, 1), RGB(0, 0, 0));
}
