/*
 * Counts the black pixels a text leaves when drawn into a one-pixel rectangle, to show that the
 * rectangle clips it unless DT_NOCLIP is given.
 */
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

// Black pixels of a white 200 x 60 picture after the text is drawn in a
// one-pixel rectangle at (10, 10).
int inkedPixels(UINT format)
{
    qtTestApp();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(200, 60, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(CRect(0, 0, 200, 60), RGB(255, 255, 255));
    CFont font;
    font.CreatePointFont(200, L"DejaVu Sans");
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(L"WWWW", CRect(10, 10, 11, 11), format);
    int inked = 0;
    // Only pure black counts, so the grey edges of smoothed letters are left out.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            inked += dc.GetPixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
    // The font is declared after the context and so destroyed before it; it is deselected while it
    // still exists.
    dc.SelectObject(static_cast<CFont*>(nullptr));
    return inked;
}

} // namespace

TEST(UnclippedTextTest, DtNoClipDrawsTheTextBeyondItsRectangle)
{
    EXPECT_LE(inkedPixels(DT_LEFT), 1);
    EXPECT_GT(inkedPixels(DT_NOCLIP), 200);
    EXPECT_GT(inkedPixels(DT_NOCLIP | DT_SINGLELINE | DT_VCENTER), 100);
}
