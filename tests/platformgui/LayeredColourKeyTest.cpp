// A layered window given a colour key paints itself as any other window;
// where it paints the key colour, what lies beneath shows and the window's
// mask leaves the pixels out.

#include "QtTestApp.h"

#include "ColourBox.h"

#include "platform/gui/CPaintDC.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/DialogTemplate.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kLayeredKey = RGB(0, 0, 0);
constexpr COLORREF kLayeredInk = RGB(255, 255, 255);
constexpr COLORREF kBeneathColour = RGB(200, 0, 0);

// Black on its left half, white on its right half.
class HalfKeyedWnd : public CWnd {
public:
    bool painted = false;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        dc.FillSolidRect(CRect(0, 0, 50, 40), kLayeredKey);
        dc.FillSolidRect(CRect(50, 0, 100, 40), kLayeredInk);
        painted = true;
    }
};

class LayeredColourKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        ASSERT_TRUE(beneath.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(layered.CreateEx(WS_EX_LAYERED | WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE,
                                     CRect(100, 50, 200, 90), nullptr, 0));
        // A white child on the black half, a black one on the white half.
        ASSERT_TRUE(inked.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 30), &layered, 1));
        ASSERT_TRUE(keyed.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(60, 10, 80, 30), &layered, 2));
    }
    // The screen as the two windows compose it: the layered window's pixels
    // over the one beneath, as far as its mask lets them.
    QImage screen() const
    {
        QImage shot = beneath.windowWidget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&shot);
        painter.setClipRegion(layered.windowWidget()->mask().translated(100, 50));
        painter.drawImage(100, 50, layered.windowWidget()->grab(QRect(0, 0, 100, 40)).toImage());
        return shot;
    }

    ColourBox beneath{kBeneathColour};
    HalfKeyedWnd layered;
    ColourBox inked{kLayeredInk};
    ColourBox keyed{kLayeredKey};
};

} // namespace

TEST_F(LayeredColourKeyTest, TheKeyColourShowsWhatLiesBeneathAndIsMaskedOut)
{
    EXPECT_FALSE(beneath.SetLayeredWindowAttributes(kLayeredKey, 0, LWA_COLORKEY));
    ASSERT_TRUE(layered.SetLayeredWindowAttributes(kLayeredKey, 0, LWA_COLORKEY));
    // The window paints itself now, never through UpdateLayeredWindow.
    EXPECT_FALSE(layered.UpdateLayeredWindow(nullptr, 255));
    ASSERT_TRUE(runQtUntil([&] { return layered.painted && !layered.windowWidget()->mask().isEmpty(); }));
    struct Case {
        int x, y;
        bool shows;
    };
    // The black half and the black child go; the white half and the white
    // child stay.
    const Case cases[] = {{40, 20, false}, {0, 0, false}, {70, 20, false}, {20, 20, true},
                          {50, 0, true},   {99, 39, true}, {90, 20, true}};
    const QRegion mask = layered.windowWidget()->mask();
    const QImage composed = screen();
    for (const Case& c : cases) {
        EXPECT_EQ(mask.contains(QPoint(c.x, c.y)), c.shows) << c.x << "," << c.y;
        EXPECT_EQ(composed.pixel(100 + c.x, 50 + c.y) & 0xFFFFFFu, c.shows ? 0xFFFFFFu : 0xC80000u) << c.x << "," << c.y;
    }
}

TEST_F(LayeredColourKeyTest, AWindowAllOfTheKeyColourLeavesNothingOfItselfAndOpacityKeepsItWhole)
{
    keyed.MoveWindow(0, 0, 100, 40);
    inked.ShowWindow(SW_HIDE);
    ASSERT_TRUE(layered.SetLayeredWindowAttributes(kLayeredKey, 0, LWA_COLORKEY));
    ASSERT_TRUE(runQtUntil([&] { return !layered.windowWidget()->mask().isEmpty(); }));
    EXPECT_FALSE(layered.windowWidget()->mask().intersects(QRect(0, 0, 100, 40)));

    // Opacity alone masks nothing.
    ASSERT_TRUE(layered.SetLayeredWindowAttributes(kLayeredKey, 128, LWA_ALPHA));
    EXPECT_TRUE(layered.windowWidget()->mask().isEmpty());
}
