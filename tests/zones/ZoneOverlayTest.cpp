/*
 * Checks how zones share drawing with the base overlay that covers part of the main window. A zone
 * that overlaps it registers on Update and leaves the shared area white in its mask; painting the
 * zone then marks the overlay for update, and painting the overlay composes the zone into its
 * picture. Tests read that picture and the masks pixel by pixel. A zone outside the overlay paints
 * itself, as a rectangle or through its mask.
 */
#include "ZoneFixture.h"

#include "Display/CDisplayCollection.h"
#include "Display/COverlay.h"
#include "commonui/MouseCapture.h"
#include "platform/gui/GdiBitmap.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// Coordinates are relative to the window itself. A set bit is white, meaning the window does not
// draw that pixel.
bool zoneMaskBit(CBufferedWnd* window, int x, int y)
{
    return window->MaskBitmap().GetSafeHandle()->bit(x, y);
}

// A zone of another shape: what its mask leaves opaque.
class ShapedZone : public CZone {
public:
    using CZone::CZone;
    using COverlayElement::FillMask;
    // Zero sends Paint through the mask instead of copying the full rectangle.
    int IsRectMask() override { return 0; }
};

// The displays' base overlay over the top left of the main window.
class ZoneOverlayTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        displays = CDisplayCollection::GetInstance();
        ASSERT_NE(displays, nullptr);
        overlay = displays->GetBaseOverlay();
        ASSERT_TRUE(overlay->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, &host, CRect(0, 0, 400, 300), 0));
        // Set before the zones are created, so that they can find the overlay when they update.
        CZone::m_displays = displays;
        load(zoneEntry(R"(id="a" name="Over" type="Text" container="0")", standardVariables()) +
             zoneEntry(R"(id="b" name="Beside" type="Text" container="0")", standardVariables()));
        // Straddles the overlay's lower right corner: 350 to 400 across and 250 to 300 down are
        // shared, which is 50 by 50 pixels at the zone's top left. The second zone lies wholly
        // outside.
        setRect(0, CRect(350, 250, 450, 330));
        setRect(1, CRect(500, 400, 600, 440));
    }
    void TearDown() override
    {
        // Zones go first, while the displays they may be registered with still exist; the shared
        // pointer is cleared before the collection is destroyed.
        zones.clear();
        CZone::m_displays = nullptr;
        displays->Terminate();
        CDisplayCollection::DestroyInstance();
        MouseCapture::Unlock();
        ZoneTest::TearDown();
    }

    CDisplayCollection* displays = nullptr;
    COverlay* overlay = nullptr;
};

} // namespace

TEST_F(ZoneOverlayTest, AZoneOverTheOverlayJoinsItAndLetsItCompose)
{
    CZone* over = plain(0);
    CZone* beside = plain(1);
    over->Update(true);
    beside->Update(true);
    EXPECT_EQ(over->GetRegisteredOverlay(), overlay);
    EXPECT_EQ(beside->GetRegisteredOverlay(), nullptr);
    // The part under the overlay is the overlay's to draw: white in the mask.
    EXPECT_TRUE(zoneMaskBit(over, 49, 49));
    // Column 50 is x = 400 in the host, the first one past the overlay's right edge; row 50 below
    // is y = 300, the first past its bottom.
    EXPECT_FALSE(zoneMaskBit(over, 50, 49));
    EXPECT_FALSE(zoneMaskBit(over, 49, 50));

    // The overlay must have no pending update here, or the check after painting the zone would
    // pass without the zone having done anything.
    ASSERT_TRUE(runQtUntil([&] { return !overlay->GetUpdateRect(nullptr); }));
    over->CallOnPaint();
    EXPECT_TRUE(overlay->GetUpdateRect(nullptr));
    overlay->CallOnPaint();
    // The zone (white, as a base zone draws) is in the overlay's picture.
    CDC picture;
    picture.CreateCompatibleDC(nullptr);
    picture.SelectObject(&overlay->ImageBitmap());
    // The overlay starts at (0, 0), so picture and host coordinates agree: (360, 260) is inside
    // the zone, (340, 240) just outside it.
    EXPECT_EQ(picture.GetPixel(360, 260), RGB(255, 255, 255));
    EXPECT_EQ(picture.GetPixel(340, 240), RGB(0, 0, 0));
}

TEST_F(ZoneOverlayTest, UnregisteredZonesPaintThemselvesRectangularOrThroughTheirMask)
{
    CZone* plainZone = plain(1);
    plainZone->Update(true);
    DrawingProbe source(100, 40, RGB(10, 200, 30));
    DrawingProbe target(100, 40);
    plainZone->Paint(&target.dc, &source.dc);
    EXPECT_EQ(target.count(RGB(10, 200, 30)), 100 * 40);

    zones.emplace_back(new ShapedZone(entry(1).info));
    auto* shaped = static_cast<ShapedZone*>(zones.back().get());
    ASSERT_TRUE(shaped->Create(&entry(1).variables));
    shaped->Update(true);
    // Whitens columns 0 to 29, as the right edge is exclusive. The other 70 of 100 columns stay
    // opaque, so 70 * 40 = 2800 pixels are copied.
    shaped->FillMask(CRect(0, 0, 30, 40), RGB(255, 255, 255));
    DrawingProbe shapedTarget(100, 40);
    shaped->Paint(&shapedTarget.dc, &source.dc);
    EXPECT_EQ(shapedTarget.count(RGB(10, 200, 30)), 70 * 40);
    EXPECT_EQ(shapedTarget.at(29, 20), RGB(0, 0, 0));
    EXPECT_EQ(shapedTarget.at(30, 20), RGB(10, 200, 30));
}

TEST_F(ZoneOverlayTest, HidingWhitensTheMaskAndAsksTheOverlayToRecompose)
{
    CZone* over = plain(0);
    over->Update(true);
    ASSERT_FALSE(zoneMaskBit(over, 60, 60));
    ASSERT_TRUE(runQtUntil([&] { return !overlay->GetUpdateRect(nullptr); }));
    over->ShowWindow(SW_HIDE);
    EXPECT_TRUE(zoneMaskBit(over, 60, 60));
    // The far corner of the 100 by 80 zone, which shows that hiding whitens the mask beyond the
    // shared part too.
    EXPECT_TRUE(zoneMaskBit(over, 99, 79));
    EXPECT_TRUE(overlay->GetUpdateRect(nullptr));
}

TEST_F(ZoneOverlayTest, ADestroyedZoneIsNoElementAndNoLockHolder)
{
    CZone* over = plain(0);
    // Moves the second zone under the overlay before it is created, so two elements are composed
    // and one can outlive the other.
    setRect(1, CRect(0, 0, 40, 40));
    CZone* corner = plain(1);
    for (CZone* zone : {over, corner}) {
        zone->Update(true);
        zone->CallOnPaint();
    }
    overlay->CallOnPaint();
    CDC picture;
    picture.CreateCompatibleDC(nullptr);
    picture.SelectObject(&overlay->ImageBitmap());
    ASSERT_EQ(picture.GetPixel(360, 260), RGB(255, 255, 255));
    ASSERT_TRUE(over->LockMouse(nullptr));
    // Destroys the first zone while it holds the lock; its pointer must not be used from here on.
    zones.erase(zones.begin());
    EXPECT_EQ(MouseCapture::GetLock(), nullptr);
    overlay->Invalidate();
    overlay->CallOnPaint();
    picture.SelectObject(&overlay->ImageBitmap());
    EXPECT_EQ(picture.GetPixel(360, 260), RGB(0, 0, 0));
    // The surviving zone is still drawn, so the black pixel above comes from the missing element
    // and not from an empty picture.
    EXPECT_EQ(picture.GetPixel(20, 20), RGB(255, 255, 255));
}
