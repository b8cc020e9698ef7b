/*
 * Checks that drawing a display leaves target pixels alone where an opaque overlay zone covers
 * them. The source is blue and the target red, so a row of the target read back as letters shows
 * exactly which pixels were copied. The mask comes from the overlay, which composes it when
 * painted; after a change of layout the display is therefore added again and the overlay painted
 * before the next drawing. Further tests cover the mirrored mask copy, drawing from a second
 * thread, and deleting a display the overlay may know.
 */
#include "OverlayFixture.h"

#include <atomic>
#include <thread>

using namespace display_test;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kZoneColour = RGB(9, 9, 9);

// A display at (20, 10) 40 x 40 under an overlay over the whole parent, with
// an opaque zone at (30, 20)-(40, 30) of the parent.
class DrawWithOverlayTest : public WiredDisplays {
protected:
    void SetUp() override
    {
        WiredDisplays::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 200, 150), nullptr, 0));
        ASSERT_TRUE(overlay.Create(WS_CHILD | WS_VISIBLE, &parent, CRect(0, 0, 200, 150), 7));
        variables.setRect(20, 10, 60, 50);
        display = new TestDisplay;
        ASSERT_TRUE(display->Create(info("B 1"), &variables.assigned, &parent));
        // In the display's own coordinates the zone covers columns and rows 10 to 19: 30 - 20 and
        // 20 - 10 give its top-left corner.
        zone.show(&parent, CRect(30, 20, 40, 30), &overlay);
        source.dc.FillSolidRect(CRect(0, 0, 40, 40), kBlue);
    }
    void TearDown() override
    {
        if (display)
            display->DestroyWindow();
        WiredDisplays::TearDown();
    }
    // The order matters: the paint at the end composes the mask from the displays added before it.
    void useOverlay()
    {
        CDisplay::SetOverlay(&overlay);
        overlay.AddOverlayed(display);
        overlay.CallOnPaint();
    }
    // Row of the target as R (kept) and B (copied) characters.
    std::string row(int y, int width = 40)
    {
        std::string text;
        // A '?' stands for any other colour, so zone paint leaking into the target would fail the
        // comparison.
        for (int x = 0; x < width; ++x)
            text += target.dc.GetPixel(x, y) == kRed ? 'R' : target.dc.GetPixel(x, y) == kBlue ? 'B' : '?';
        return text;
    }
    void clearTarget() { target.dc.FillSolidRect(CRect(0, 0, 40, 40), kRed); }

    CWnd parent;
    TestOverlay overlay;
    DisplayVariables variables;
    TestDisplay* display = nullptr;
    Zone zone{kZoneColour, false};
    Canvas source{40, 40}, target{40, 40};
};

} // namespace

TEST_F(DrawWithOverlayTest, WithoutABaseOverlayTheImageIsCopiedWhole)
{
    clearTarget();
    // Zero extents mean the whole image, as the full first and last rows show.
    display->DrawWithOverlay(&target.dc, &source.dc, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(row(0), std::string(40, 'B'));
    EXPECT_EQ(row(39), std::string(40, 'B'));
}

TEST_F(DrawWithOverlayTest, TargetPixelsUnderAnOpaqueZoneStay)
{
    useOverlay();
    clearTarget();
    display->DrawWithOverlay(&target.dc, &source.dc, 0, 0, 0, 0, 0, 0);
    const std::string underZone = std::string(10, 'B') + std::string(10, 'R') + std::string(20, 'B');
    // Rows 10 and 19 are the first and last under the zone; rows 5 and 20 lie outside it and are
    // copied whole.
    EXPECT_EQ(row(5), std::string(40, 'B'));
    EXPECT_EQ(row(10), underZone);
    EXPECT_EQ(row(19), underZone);
    EXPECT_EQ(row(20), std::string(40, 'B'));
}

TEST_F(DrawWithOverlayTest, TheMaskOriginFollowsTheDestinationAndTheWindows)
{
    useOverlay();
    clearTarget();
    // Target columns 5..34: the zone covers display columns 10..19.
    display->DrawWithOverlay(&target.dc, &source.dc, 5, 0, 30, 40, 0, 0);
    // Five columns outside the blit stay red, 5 to 9 are copied, 10 to 19 are masked, 20 to 34 are
    // copied, and the last five are again untouched.
    EXPECT_EQ(row(15), "RRRRRBBBBB" + std::string(10, 'R') + std::string(15, 'B') + "RRRRR");

    // The display moves right by 4: the zone now covers its columns 6..15.
    variables.setRect(24, 10, 64, 50);
    display->Update(true);
    overlay.AddOverlayed(display); // the layout changed: recompose
    overlay.CallOnPaint();
    clearTarget();
    display->DrawWithOverlay(&target.dc, &source.dc, 0, 0, 0, 0, 0, 0);
    // The zone stayed at 30 in the parent while the display now starts at 24, so the masked part
    // begins at column 6.
    EXPECT_EQ(row(15), std::string(6, 'B') + std::string(10, 'R') + std::string(24, 'B'));
}

TEST_F(DrawWithOverlayTest, TheOverlayMaskIsCopiedEvenWideAndUpsideDown)
{
    Canvas mask(200, 150, 1);
    mask.dc.FillSolidRect(CRect(0, 0, 200, 150), RGB(0, 0, 0));
    mask.dc.FillSolidRect(CRect(20, 10, 21, 11), RGB(255, 255, 255)); // display's top-left pixel
    useOverlay();
    // The odd width of 7 is raised to 8, while the height of 5 is kept. The rows are reversed, so
    // the display's top-left pixel ends up in row 5 - 1 - 0 = 4.
    display->CopyMask(display, &mask.bitmap, 7, 5);
    BITMAP bitmap{};
    ASSERT_TRUE(display->m_maskBitmap.GetBitmap(&bitmap));
    EXPECT_EQ(bitmap.bmWidth, 8);
    EXPECT_EQ(bitmap.bmHeight, 5);
    EXPECT_TRUE(bitAt(display->m_maskBitmap, 0, 4));
    EXPECT_FALSE(bitAt(display->m_maskBitmap, 0, 0));
    EXPECT_FALSE(bitAt(display->m_maskBitmap, 1, 4));
}

TEST(StretchMirrorTest, NegativeExtentsMirrorColourAndMonochromeBitmaps)
{
    for (int bits : {32, 1}) {
        Canvas from(4, 2, bits), to(4, 2, bits);
        from.dc.FillSolidRect(CRect(0, 0, 4, 2), RGB(0, 0, 0));
        from.dc.SetPixel(0, 0, RGB(255, 255, 255));
        to.dc.FillSolidRect(CRect(0, 0, 4, 2), RGB(0, 0, 0));
        // A negative extent runs left and up from the given corner, so source pixel (0, 0) lands
        // on (3, 1) and source (3, 1) on (0, 0).
        ASSERT_TRUE(to.dc.StretchBlt(3, 1, -4, -2, &from.dc, 0, 0, 4, 2, SRCCOPY)) << bits;
        EXPECT_EQ(to.dc.GetPixel(3, 1), RGB(255, 255, 255)) << bits;
        EXPECT_EQ(to.dc.GetPixel(0, 0), RGB(0, 0, 0)) << bits;
        // The same mirror written on the source side.
        to.dc.FillSolidRect(CRect(0, 0, 4, 2), RGB(0, 0, 0));
        // Only the width is negative here, so the columns swap and the rows stay: source column 0
        // goes to column 3 of row 0.
        ASSERT_TRUE(to.dc.StretchBlt(0, 0, 4, 2, &from.dc, 3, 0, -4, 2, SRCCOPY));
        EXPECT_EQ(to.dc.GetPixel(3, 0), RGB(255, 255, 255)) << bits;
    }
}

TEST_F(DrawWithOverlayTest, BlittingWhileTheOverlayRepaintsAndResizesIsSafe)
{
    useOverlay();
    std::atomic<bool> stop{false};
    std::atomic<int> blits{0};
    // The thread gets canvases of its own, so the overlay and the display are what it shares with
    // this thread.
    Canvas threadTarget(40, 40), threadSource(40, 40);
    threadSource.dc.FillSolidRect(CRect(0, 0, 40, 40), kBlue);
    std::thread drawer([&] {
        while (!stop) {
            display->DrawWithOverlay(&threadTarget.dc, &threadSource.dc, 0, 0, 40, 40, 0, 0);
            ++blits;
        }
    });
    for (int i = 0; i < 60; ++i) {
        // Widths run from 140 to 200 and heights from 110 to 150, so the mask keeps changing size
        // but still covers the display. For i = 11 the overlay is 160 x 140.
        overlay.MoveWindow(0, 0, 200 - (i % 7) * 10, 150 - (i % 5) * 10, true);
        overlay.CallOnPaint();
    }
    runQtUntil([&] { return blits > 20; }, 5000);
    // The thread must be stopped and joined before its canvases go out of scope. An early return
    // before the join would end the program, so no ASSERT may stand in between.
    stop = true;
    drawer.join();
    EXPECT_GT(blits.load(), 0);
}

TEST_F(DrawWithOverlayTest, ADisplayWithoutAWindowLeavesTheOverlayWhenDeleted)
{
    useOverlay();
    auto* windowless = new TestDisplay;
    ASSERT_TRUE(windowless->Create(info("B 2"), &variables.assigned, nullptr));
    // Deleted directly, because without a window there is no DestroyWindow to do it.
    delete windowless;
    overlay.AddOverlayed(display);
    overlay.CallOnPaint(); // would reach the deleted display
    clearTarget();
    display->DrawWithOverlay(&target.dc, &source.dc, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(row(15), std::string(10, 'B') + std::string(10, 'R') + std::string(20, 'B'));
}
