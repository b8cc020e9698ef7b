/*
 * Checks how an overlay merges the zones registered with it into one mask and one image over the
 * displays that carry it. A zone is shown and registered, a paint composes the elements in list
 * order, and the tests then read mask bits, pixels, redraw counts and how often a zone was asked
 * for its shape. FirstDirty is the index from which the next paint has to recompose; when it
 * equals the number of elements, nothing is left to do.
 */
#include "OverlayFixture.h"

using namespace display_test;

namespace {

constexpr COLORREF kOverlayCompositionTestRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kOverlayBlue = RGB(0, 0, 255);

// A carrying window: one rectangle of the overlay's parent.
class Carrier : public IOverlayed {
public:
    explicit Carrier(CWnd* parent, const CRect& rect) : m_parent(parent), m_rect(rect) {}
    void MarkForRedraw() override { ++redraws; }
    void GetWindRect(RECT* rect) override
    {
        POINT origin{0, 0};
        // The rectangle is handed out in screen coordinates: with the parent's client origin at
        // (100, 50), a carrier at (0, 0, 60, 40) reports (100, 50, 160, 90).
        m_parent->ClientToScreen(&origin);
        *rect = m_rect;
        reinterpret_cast<CRect*>(rect)->OffsetRect(origin.x, origin.y);
    }
    int redraws = 0;

private:
    CWnd* m_parent;
    CRect m_rect;
};

// Parent and overlay share origin and size, so a zone's parent coordinates are also its bitmap
// coordinates. The display covers just the upper left 60 by 40, which leaves room to probe outside
// it. Zones are locals of the test bodies and go before the fixture, as their destructors still
// call the overlay.
class OverlayCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 120, 80), nullptr, 0));
        ASSERT_TRUE(overlay.Create(WS_CHILD | WS_VISIBLE, &parent, CRect(0, 0, 120, 80), 7));
        overlay.AddOverlayed(&display);
    }
    void add(Zone& zone, const CRect& rect)
    {
        zone.show(&parent, rect, &overlay);
    }

    // Declared first and therefore destroyed last, after the overlay and the carrier that refer to
    // it.
    CWnd parent;
    TestOverlay overlay;
    Carrier display{&parent, CRect(0, 0, 60, 40)};
};

} // namespace

TEST_F(OverlayCompositionTest, TheMaskIsOneWhereACarrierLiesAndNoElementIsOpaque)
{
    Zone plain(kOverlayCompositionTestRed, false), shaped(kOverlayBlue, true);
    add(plain, CRect(10, 10, 20, 20));
    add(shaped, CRect(30, 10, 50, 20));
    overlay.CallOnPaint();

    const CBitmap& mask = overlay.MaskBitmap();
    struct Probe {
        int x, y;
        bool bit;
    };
    // A set bit lets the display show through; a clear bit means an opaque zone or no display at
    // all. The shaped zone spans x 30 to 50 and is opaque from 40, hence the different bits at 35
    // and 45.
    const Probe probes[] = {
        {5, 5, true},    // display, no zone
        {15, 15, false}, // plain zone: its whole rectangle
        {19, 19, false},
        {35, 15, true},  // shaped zone's transparent half
        {45, 15, false}, // its opaque half
        {70, 10, false}, // outside every display
        {5, 50, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(bitAt(mask, p.x, p.y), p.bit) << p.x << "," << p.y;
    EXPECT_FALSE(bitAt(overlay.InverseMaskBitmap(), 5, 5));
    EXPECT_TRUE(bitAt(overlay.InverseMaskBitmap(), 15, 15));
    EXPECT_EQ(display.redraws, 1);
    // Both elements are composed, so the index stands past the last one.
    EXPECT_EQ(overlay.FirstDirty(), 2u);
}

TEST_F(OverlayCompositionTest, TheComposedImageLeavesUncoveredDisplayAreasAlone)
{
    Zone plain(kOverlayCompositionTestRed, false), shaped(kOverlayBlue, true);
    add(plain, CRect(10, 10, 20, 20));
    add(shaped, CRect(30, 10, 50, 20));
    Canvas mask(120, 80, 1), image(120, 80);
    overlay.DrawMask(&mask.dc);
    // Green stands for the picture beneath. It must survive where the mask is set, while outside
    // the display it turns black.
    image.dc.FillSolidRect(CRect(0, 0, 120, 80), kGreen);
    overlay.Draw(&image.dc);

    EXPECT_EQ(image.dc.GetPixel(5, 5), kGreen);
    EXPECT_EQ(image.dc.GetPixel(15, 15), kOverlayCompositionTestRed);
    EXPECT_EQ(image.dc.GetPixel(35, 15), kGreen);
    EXPECT_EQ(image.dc.GetPixel(45, 15), kOverlayBlue);
    EXPECT_EQ(image.dc.GetPixel(70, 10), RGB(0, 0, 0));
}

TEST_F(OverlayCompositionTest, DeregisteringAMiddleElementRecomposesFromItsIndex)
{
    // Zone i covers x from 10i to 10i + 8. Zone 2 is shaped, so its opaque half is 24 to 28, which
    // is why 26 is probed at the end.
    Zone zones[] = {{kOverlayCompositionTestRed, false}, {kOverlayBlue, true}, {kOverlayCompositionTestRed, true}, {kOverlayBlue, false}, {kOverlayCompositionTestRed, false}};
    for (int i = 0; i < 5; ++i)
        add(zones[i], CRect(i * 10, 0, i * 10 + 8, 8));
    overlay.CallOnPaint();
    // Cleared after the first paint, so the counts below come from the recomposition alone.
    for (Zone& zone : zones)
        zone.reads = 0;

    overlay.DeregisterOverlay(&zones[2]);
    // Elements 0 and 1 lie below the gap and stay composed; zones 3 and 4 move down to indices 2
    // and 3 and have to be read again.
    EXPECT_EQ(overlay.FirstDirty(), 2u);
    overlay.CallOnPaint();
    EXPECT_EQ(zones[0].reads, 0);
    EXPECT_EQ(zones[1].reads, 0);
    EXPECT_EQ(zones[2].reads, 0);
    EXPECT_GT(zones[3].reads, 0);
    EXPECT_GT(zones[4].reads, 0);
    // The removed zone's opaque half shows the display again.
    EXPECT_TRUE(bitAt(overlay.MaskBitmap(), 26, 4));
    EXPECT_FALSE(bitAt(overlay.MaskBitmap(), 32, 4));
}

TEST_F(OverlayCompositionTest, EveryTwentyInvalidationsTheBusiestElementsMoveUp)
{
    Zone a(kOverlayCompositionTestRed, false), b(kOverlayBlue, false), c(kGreen, false);
    add(a, CRect(0, 0, 5, 5));
    add(b, CRect(10, 0, 15, 5));
    add(c, CRect(20, 0, 25, 5));
    // 15 for a, 3 for b and 1 for c make 19 invalidations, one short of a reordering, so the order
    // is still that of registration.
    for (int i = 0; i < 15; ++i)
        overlay.InvalidateFromChild(&a);
    for (int i = 0; i < 3; ++i)
        overlay.InvalidateFromChild(&b);
    overlay.InvalidateFromChild(&c);
    overlay.CallOnPaint();
    ASSERT_EQ(overlay.Elements()[0]->element, &a);
    EXPECT_EQ(overlay.FirstDirty(), 3u);

    overlay.InvalidateFromChild(&c); // the twentieth
    const auto& elements = overlay.Elements();
    // The counts are now c 2, b 3 and a 15, and the list runs from least to most invalidated.
    // Since elements changed places, everything has to be composed anew from index 0.
    EXPECT_EQ(elements[0]->element, &c);
    EXPECT_EQ(elements[1]->element, &b);
    EXPECT_EQ(elements[2]->element, &a);
    EXPECT_EQ(overlay.FirstDirty(), 0u);
}

TEST_F(OverlayCompositionTest, RepeatedOrUnknownRegistrationsChangeNothing)
{
    Zone a(kOverlayCompositionTestRed, false), stranger(kOverlayBlue, false);
    add(a, CRect(0, 0, 5, 5));
    overlay.RegisterOverlay(&a);
    overlay.CallOnPaint();
    overlay.DeregisterOverlay(&stranger);
    Carrier unlisted(&parent, CRect(0, 0, 5, 5));
    overlay.RemoveOverlayed(&unlisted);
    EXPECT_EQ(overlay.Elements().size(), 1u);
    // Still past the single element: removing a stranger must not mark anything dirty.
    EXPECT_EQ(overlay.FirstDirty(), 1u);
    overlay.AddOverlayed(&display);
    overlay.CallOnPaint();
    // One redraw for each of the two paints; a display listed twice would have been marked three
    // times.
    EXPECT_EQ(display.redraws, 2); // listed once
}

TEST_F(OverlayCompositionTest, ElementsRegisteredBeforeTheWindowGetBitmapsAtTheNextSize)
{
    // Declared before the zone, so that it still exists when the zone's destructor deregisters.
    TestOverlay early;
    Zone a(kOverlayCompositionTestRed, false);
    a.show(&parent, CRect(0, 0, 5, 5), &early);
    EXPECT_EQ(early.Elements()[0]->mask.GetSafeHandle(), nullptr);
    ASSERT_TRUE(early.Create(WS_CHILD | WS_VISIBLE, &parent, CRect(0, 0, 30, 20), 8));
    BITMAP info{};
    ASSERT_TRUE(early.Elements()[0]->mask.GetBitmap(&info));
    // The bitmaps take the overlay's size, 30 by 20, not the zone's 5 by 5.
    EXPECT_EQ(info.bmWidth, 30);
    EXPECT_EQ(info.bmHeight, 20);
    ASSERT_TRUE(early.Elements()[0]->image.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 30);
}

TEST_F(OverlayCompositionTest, TheCineMaskHoldsOnlyRecordableZones)
{
    // The last argument makes the third zone refuse recording through CanDrawOnAVI.
    Zone plain(kOverlayCompositionTestRed, false), shaped(kOverlayBlue, true), hidden(kGreen, false, false);
    add(plain, CRect(0, 0, 10, 10));
    add(shaped, CRect(20, 0, 40, 10));
    add(hidden, CRect(50, 0, 60, 10));
    Canvas target(120, 80), mask(120, 80, 1);
    // A colour no zone uses marks the pixels that must stay untouched.
    target.dc.FillSolidRect(CRect(0, 0, 120, 80), RGB(1, 2, 3));
    overlay.GenerateCineMask(&target.dc, &mask.bitmap);

    EXPECT_EQ(target.dc.GetPixel(5, 5), kOverlayCompositionTestRed);
    EXPECT_EQ(target.dc.GetPixel(25, 5), RGB(1, 2, 3));
    EXPECT_EQ(target.dc.GetPixel(35, 5), kOverlayBlue);
    EXPECT_EQ(target.dc.GetPixel(55, 5), RGB(1, 2, 3));
    // The bits run opposite to the display mask: set where a recordable zone is opaque, clear
    // elsewhere, including the shaped zone's transparent half at 25.
    EXPECT_TRUE(bitAt(mask.bitmap, 5, 5));
    EXPECT_FALSE(bitAt(mask.bitmap, 25, 5));
    EXPECT_TRUE(bitAt(mask.bitmap, 35, 5));
    EXPECT_FALSE(bitAt(mask.bitmap, 55, 5));
    EXPECT_FALSE(bitAt(mask.bitmap, 5, 15));
}
