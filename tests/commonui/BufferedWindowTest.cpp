/*
 * Places a blue child window on a red parent, grabs the parent as an image and reads single pixels
 * to tell which of the two shows at a point. During a paint the overlay also records its bitmap
 * sizes and counts its mask calls, so a test can check the steps as well as the picture. Flags
 * that shape the painting are set before the window is created and grabbed.
 */
#include "platformgui/QtTestApp.h"

#include "commonui/CBufferedWnd.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/GdiBitmap.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Pixels of a Format_RGB32 image read back with alpha 0xFF, so both constants carry it to compare
// equal.
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;

class RedWindow : public CWnd {
protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, RGB(255, 0, 0));
    }
};

// Draws blue; optionally leaves its left half transparent or claims to be a
// plain rectangle.
class Overlay : public CBufferedWnd {
public:
    bool halfMask = false;
    int rect = 0;
    int maskCalls = 0;
    CSize lastImageSize, lastMaskSize;

    CBitmap& mask() { return m_mask; }
    CBitmap& inverseMask() { return m_inverseMask; }

    void Draw(CDC* dc) override
    {
        BITMAP info;
        m_image.GetBitmap(&info);
        lastImageSize = CSize(info.bmWidth, info.bmHeight);
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(client, RGB(0, 0, 255));
    }
    void DrawMask(CDC* dc) override
    {
        ++maskCalls;
        BITMAP info;
        m_mask.GetBitmap(&info);
        lastMaskSize = CSize(info.bmWidth, info.bmHeight);
        // The base class draws first; in the other order its drawing could cover the white half.
        CBufferedWnd::DrawMask(dc);
        if (halfMask) {
            CRect client;
            GetClientRect(&client);
            // For a client 40 wide this whitens x 0 to 19; the right edge is exclusive.
            dc->FillSolidRect(CRect(0, 0, client.Width() / 2, client.Height()), RGB(255, 255, 255));
        }
    }
    int IsRectMask() override { return rect; }
    void RegisterOverlay(CBufferedWnd*) override {}
    void DeregisterOverlay(CBufferedWnd*) override {}
    void InvalidateFromChild(CBufferedWnd*) override {}
};

class BufferedWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 80), nullptr, 0));
    }
    void create(Overlay& overlay)
    {
        // Right and bottom are exclusive: the child is 40 by 20 and covers parent pixels 10 to 49
        // across and 10 to 29 down.
        ASSERT_TRUE(overlay.Create(WS_CHILD | WS_VISIBLE, 0, &parent, CRect(10, 10, 50, 30), 1, L"overlay"));
    }
    QImage grab() { return parent.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    RedWindow parent;
};

TEST_F(BufferedWindowTest, DrawAloneShowsTheWholeClientArea)
{
    Overlay overlay;
    create(overlay);
    const QImage shot = grab();
    EXPECT_EQ(shot.pixel(5, 5), kRed);
    EXPECT_EQ(shot.pixel(10, 10), kBlue);
    EXPECT_EQ(shot.pixel(49, 29), kBlue);
    EXPECT_EQ(shot.pixel(50, 30), kRed);
    EXPECT_GE(overlay.maskCalls, 1);
}

TEST_F(BufferedWindowTest, WhiteMaskLetsThePixelsBeneathShow)
{
    Overlay overlay;
    overlay.halfMask = true;
    create(overlay);
    const QImage shot = grab();
    EXPECT_EQ(shot.pixel(10, 15), kRed);
    // Parent x 29 is overlay x 19, the last white column; 30 is the first one outside it.
    EXPECT_EQ(shot.pixel(29, 15), kRed);
    EXPECT_EQ(shot.pixel(30, 15), kBlue);
    EXPECT_EQ(shot.pixel(49, 29), kBlue);

    // The inverse mask is the mask negated.
    const GdiBitmap& mask = *overlay.mask().GetSafeHandle();
    const GdiBitmap& inverse = *overlay.inverseMask().GetSafeHandle();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_NE(mask.bit(x, y), inverse.bit(x, y)) << x << "," << y;
    EXPECT_TRUE(mask.bit(0, 0));
    EXPECT_FALSE(mask.bit(39, 0));
}

TEST_F(BufferedWindowTest, RectangularWindowNeverDrawsAMask)
{
    Overlay overlay;
    overlay.halfMask = true;
    overlay.rect = 1;
    create(overlay);
    const QImage shot = grab();
    // The half mask is switched on so that using it would turn pixel (10, 15) red.
    EXPECT_EQ(overlay.maskCalls, 0);
    EXPECT_EQ(shot.pixel(10, 15), kBlue);
    EXPECT_EQ(shot.pixel(49, 29), kBlue);
}

TEST_F(BufferedWindowTest, PaintAfterResizeUsesBitmapsOfTheNewSize)
{
    Overlay overlay;
    create(overlay);
    // This first paint creates bitmaps of 40 by 20, which the paint after the move must not reuse.
    grab();
    EXPECT_EQ(overlay.lastImageSize, CSize(40, 20));
    overlay.MoveWindow(0, 0, 70, 50);
    const QImage shot = grab();
    EXPECT_EQ(overlay.lastImageSize, CSize(70, 50));
    EXPECT_EQ(overlay.lastMaskSize, CSize(70, 50));
    EXPECT_EQ(shot.pixel(69, 49), kBlue);
    EXPECT_EQ(shot.pixel(70, 50), kRed);
}

} // namespace
