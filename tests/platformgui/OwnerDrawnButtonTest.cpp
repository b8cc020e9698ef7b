/*
 * Tests owner-drawn buttons, colour-keyed copying and text measuring by looking at the pixels they
 * leave. The button test maps each state to one colour and reads it from the window's back buffer
 * after a forced paint. The other two tests draw into images or memory device contexts and compare
 * exact pixels or rectangles.
 */
#include "QtTestApp.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CDC.h"
#include "platform/gui/RasterOps.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Paints its state as a colour: red pushed, grey disabled, green otherwise.
class StateButton : public CButton {
public:
    bool subclassed = false;

protected:
    void PreSubclassWindow() override { subclassed = true; }
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        // Disabled is tested before pushed, so a button that is both paints grey. The test needs
        // this order: it disables the button without releasing the push.
        const COLORREF colour = (item->itemState & ODS_DISABLED)   ? RGB(128, 128, 128)
                                : (item->itemState & ODS_SELECTED) ? RGB(255, 0, 0)
                                                                   : RGB(0, 255, 0);
        item->pDC->FillSolidRect(item->rcItem, colour);
    }
};

// Invalidating and then grabbing the widget makes it paint its current state before the pixel is
// read. The mutex is held until the pixel has been copied out of the back buffer.
QRgb shown(CWnd& window)
{
    window.Invalidate();
    window.widget()->grab();
    std::lock_guard lock(window.bufferMutex());
    return window.backBuffer().pixel(2, 2);
}

} // namespace

TEST(OwnerDrawnButton, DrawItemSeesDisabledAndPushedStates)
{
    qtTestApp();
    CWnd parent;
    parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
    StateButton button;
    // PreSubclassWindow must have run by the time Create returns, since the flag it sets is
    // checked next.
    ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 30), &parent, 4));
    EXPECT_TRUE(button.subclassed);
    EXPECT_EQ(button.GetButtonStyle(), BS_OWNERDRAW);
    EXPECT_EQ(button.GetWindowText(), L"Go");
    EXPECT_EQ(shown(button), qRgb(0, 255, 0));
    button.SetState(true);
    EXPECT_EQ(button.GetState(), BST_PUSHED);
    EXPECT_EQ(shown(button), qRgb(255, 0, 0));
    button.EnableWindow(false);
    EXPECT_EQ(shown(button), qRgb(128, 128, 128));
    // A window that is not layered takes no layered picture.
    EXPECT_FALSE(button.UpdateLayeredWindow(nullptr, 100));
}

TEST(TransparentCopy, LeavesOutTheKeyColourExactly)
{
    QImage source(3, 1, QImage::Format_ARGB32);
    // Pixels 0 and 2 have the key colour with different alpha, and pixel 1 misses it by one step
    // of blue. The key is thus matched on colour alone: both key pixels are left out, whatever
    // their alpha.
    source.setPixel(0, 0, qRgba(1, 1, 1, 255));
    source.setPixel(1, 0, qRgba(1, 1, 2, 0));
    source.setPixel(2, 0, qRgba(1, 1, 1, 0));
    QImage target(4, 1, QImage::Format_ARGB32);
    target.fill(qRgba(9, 9, 9, 100));
    // The copy starts at target column 1, so source pixel 1 lands in column 2. It arrives with
    // alpha 255 although its source alpha is 0, while skipped and untouched pixels keep their
    // alpha of 100.
    rasterops::transparentBlt(target, 1, 0, 3, 1, source, 0, 0, RGB(1, 1, 1));
    EXPECT_EQ(target.pixel(0, 0), qRgba(9, 9, 9, 100));
    EXPECT_EQ(target.pixel(1, 0), qRgba(9, 9, 9, 100));
    EXPECT_EQ(target.pixel(2, 0), qRgba(1, 1, 2, 255));
    EXPECT_EQ(target.pixel(3, 0), qRgba(9, 9, 9, 100));

    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(4, 1, 1, 32, nullptr);
    memory.SelectObject(&bitmap);
    CDC other;
    other.CreateCompatibleDC(nullptr);
    CBitmap picture;
    picture.CreateBitmap(4, 1, 1, 32, nullptr);
    other.SelectObject(&picture);
    // A source 2 wide for a target 4 wide would need stretching and is refused; equal sizes are
    // accepted.
    EXPECT_FALSE(memory.TransparentBlt(0, 0, 4, 1, &other, 0, 0, 2, 1, RGB(1, 1, 1)));
    EXPECT_TRUE(memory.TransparentBlt(0, 0, 4, 1, &other, 0, 0, 4, 1, RGB(1, 1, 1)));
}

TEST(TextMeasure, CalcRectFitsTheTextWithoutDrawing)
{
    qtTestApp();
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(200, 100, 1, 32, nullptr);
    memory.SelectObject(&bitmap);
    memory.FillSolidRect(CRect(0, 0, 200, 100), RGB(255, 255, 255));
    CRect one(10, 10, 190, 20);
    // The rectangle starts 180 wide and 10 high. Measuring must set its height to the returned
    // text height and pull its width in to the text.
    const int height = memory.DrawText(L"Hello", &one, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(height, 0);
    EXPECT_EQ(one.Height(), height);
    EXPECT_LT(one.Width(), 180);
    // Only 50 units wide, so the words have to break into more than one line: the height grows
    // past that of a single line while the width stays within 50.
    CRect wrapped(10, 10, 60, 20);
    memory.DrawText(L"several words wrap here", &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(wrapped.Height(), height);
    EXPECT_LE(wrapped.Width(), 50);
    // Measuring must not paint, so the whole bitmap has to be as white as it was filled.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(memory.GetPixel(x, y), RGB(255, 255, 255));
}
