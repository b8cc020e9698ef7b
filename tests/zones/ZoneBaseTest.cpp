/*
 * Checks what CZone does for every kind of zone: creating and hiding its window, accepting hits,
 * holding the mouse lock, packing fonts and adjusting its rectangle. Each test builds a zone on a
 * loaded entry, changes that entry's variables and looks at the zone again. Window state,
 * activation and the lock follow a variable at the next Update, while the adjusted rectangle is
 * asked for directly. The mouse lock and the console settings are static, so they are put back
 * before the next test.
 */
#include "ZoneFixture.h"

#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"

#include <gtest/gtest.h>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

class ZoneBaseTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        // Entry 0 lies in container 0. Entry 1 names no container, which is the case the first
        // test needs.
        load(zoneEntry(R"(id="a" name="Depth" type="Text" container="0")", standardVariables()) +
             zoneEntry(R"(id="b" name="Lost" type="Text")", standardVariables()));
    }
    void TearDown() override
    {
        // Released before the base fixture tears down, so that a test that stops early leaves no
        // lock behind.
        MouseCapture::Unlock();
        ZoneTest::TearDown();
    }
};

// A hidden zone is also expected to be shrunk to nothing, which its visibility alone would not
// show.
bool zoneRectIsEmpty(CWnd* window)
{
    CRect rect;
    window->GetWindowRect(&rect);
    return rect.IsRectEmpty();
}

} // namespace

TEST_F(ZoneBaseTest, AZoneWithoutAKnownContainerGetsNoWindow)
{
    // The zone is left without a window here so that the test can call Create itself and see it
    // fail.
    CZone* zone = plain(1, false);
    EXPECT_FALSE(zone->Create(&entry(1).variables));
    EXPECT_EQ(zone->GetSafeHwnd(), nullptr);
    EXPECT_EQ(zone->GetContainerID(), -1);
}

TEST_F(ZoneBaseTest, AZeroRectangleIsCreatedHiddenAndUpdatesNeitherRepaintNorRegion)
{
    CZone* zone = plain(0);
    ASSERT_NE(zone->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_EQ(zone->GetParent(), &host);
    EXPECT_EQ(zone->GetDlgCtrlID(), static_cast<UINT>(ZONE_TEXT));
    EXPECT_EQ(zone->GetWindowText(), L"Depth");
    // With an empty rectangle the window stays hidden, so neither call may leave an area waiting
    // to be painted.
    zone->UpdateWindow();
    zone->Update(false);
    EXPECT_FALSE(zone->GetUpdateRect(nullptr));
    EXPECT_TRUE(zone->GetActiveRgn().IsEmpty());

    setRect(0, CRect(10, 20, 110, 40));
    zone->Update(true);
    EXPECT_TRUE(zone->IsWindowVisible());
    EXPECT_TRUE(zone->GetUpdateRect(nullptr));
    // The region is in the zone's own coordinates, 100 by 20 pixels, with right and bottom edges
    // excluded: (99, 19) is the last point inside.
    EXPECT_TRUE(zone->GetActiveRgn().PtInRegion(99, 19));
    EXPECT_FALSE(zone->GetActiveRgn().PtInRegion(100, 20));
}

TEST_F(ZoneBaseTest, ExistsFalseHidesEvenWhileShown)
{
    setRect(0, CRect(10, 20, 110, 40));
    CZone* zone = plain(0);
    zone->Update(true);
    ASSERT_TRUE(zone->IsWindowVisible());
    EXPECT_EQ(zone->GetWindowPlacementRect(), CRect(10, 20, 110, 40));
    // An unforced Update is enough to hide the window and empty its rectangle.
    setBool(0, "Exists", false);
    zone->Update(false);
    EXPECT_FALSE(zone->Exists());
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_TRUE(zoneRectIsEmpty(zone));
    // A forced update does not bring it back while it does not exist.
    zone->Update(true);
    EXPECT_FALSE(zone->IsWindowVisible());
    // Existing again does not suffice: Shown is now false, and a forced Update must respect that
    // too.
    setBool(0, "Exists", true);
    setBool(0, "Shown", false);
    zone->Update(true);
    EXPECT_FALSE(zone->IsWindowVisible());
}

TEST_F(ZoneBaseTest, AnActivationMismatchRefusesHitsAndDropsAHeldLock)
{
    setRect(0, CRect(10, 20, 110, 40));
    CZone* zone = plain(0);
    zone->Update(true);
    EXPECT_TRUE(zone->HitTest(CPoint(5, 5)));
    ASSERT_TRUE(zone->LockMouse(nullptr));
    EXPECT_TRUE(zone->IsLocked());
    // 2 and 3 have a bit in common but still count as a mismatch, so sharing a bit is not enough
    // to activate the zone.
    setInt(0, "Activation value", 2);
    setInt(0, "Activation variable", 3);
    // The Update that finds the mismatch also has to give up the lock, both in the zone and in
    // MouseCapture, or the mouse would stay bound to a zone that refuses hits.
    zone->Update(false);
    EXPECT_FALSE(zone->HitTest(CPoint(5, 5)));
    EXPECT_FALSE(zone->ZoneActivable());
    EXPECT_FALSE(zone->IsLocked());
    EXPECT_EQ(MouseCapture::GetLock(), nullptr);
    EXPECT_FALSE(zone->IsSelected());
}

TEST_F(ZoneBaseTest, FrozenZonesAreActivableOnlyWhenModifiableWhileFrozen)
{
    setRect(0, CRect(10, 20, 110, 40));
    CZone* zone = plain(0);
    setInt(0, "Freeze state", 1);
    zone->Update(true);
    EXPECT_FALSE(zone->ZoneActivable());
    EXPECT_FALSE(zone->HitTest(CPoint(5, 5)));
    // With this at 0 the zone stays usable while frozen; the freeze state itself is unchanged.
    setInt(0, "zd Not modifiable when frozen", 0);
    zone->Update(false);
    EXPECT_TRUE(zone->ZoneActivable());
    EXPECT_TRUE(zone->HitTest(CPoint(5, 5)));
}

TEST_F(ZoneBaseTest, ActiveSinceModeChangeHoldsUntilAForcedUpdate)
{
    setRect(0, CRect(10, 20, 110, 40));
    CZone* zone = plain(0);
    zone->Update(true);
    EXPECT_TRUE(zone->activeSinceModeChange());
    // Behaves as a latch: an unforced Update with a mismatch leaves it set, a forced one works it
    // out anew and clears it, and a later unforced Update with matching values sets it again.
    setInt(0, "Activation value", 5);
    zone->Update(false);
    EXPECT_TRUE(zone->activeSinceModeChange());
    zone->Update(true);
    EXPECT_FALSE(zone->activeSinceModeChange());
    setInt(0, "Activation variable", 5);
    zone->Update(false);
    EXPECT_TRUE(zone->activeSinceModeChange());
}

TEST_F(ZoneBaseTest, FontAttributesAndTheFontList)
{
    int index = 0;
    int size = 0;
    int third = 0;
    // The index sits above bit 16, the size in bits 8 to 15 and the third value in the low byte:
    // 0x20C00 splits into 2, 0x0C = 12 and 0.
    CZone::GetFontAttributes(0x20C00, index, size, third);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(third, 0);
    EXPECT_EQ(CZone::MakeFontAttributes(2, 12, 0), 0x20C00);
    // The surplus bit of the two oversized values does not show in the result, whose bytes are 01,
    // FF and AB.
    EXPECT_EQ(CZone::MakeFontAttributes(1, 0x1FF, 0x1AB), 0x1FFAB);
    CStringArray fonts;
    // The list is replaced, not added to, so this entry must be gone and exactly ten remain.
    fonts.Add(L"left over");
    CZone::GetAvailableFonts(&fonts);
    const wchar_t* expected[] = {L"Arial",       L"Arial Bold",       L"Arial Black", L"Arial Narrow",
                                 L"Courier New", L"Courier New Bold", L"Tahoma",      L"Tahoma Bold",
                                 L"Verdana",     L"Verdana Bold"};
    ASSERT_EQ(fonts.GetSize(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fonts.GetAt(i), CString(expected[i]));
    // Null is accepted and ignored.
    CZone::GetAvailableFonts(nullptr);

    CZone* zone = plain(0);
    LOGFONTW font;
    ASSERT_TRUE(zone->GetZoneFont().GetLogFont(&font));
    // Arial Black is index 2 of the list above, counted from 0, so the font follows the order of
    // that list. Reordering it would change the font of zones that store an index.
    EXPECT_STREQ(font.lfFaceName, L"Arial Black");
    EXPECT_EQ(font.lfHeight, -16); // 12 points at 96 dots per inch
}

TEST_F(ZoneBaseTest, BaseDefaultsOfTheVirtualOperations)
{
    CZone* zone = plain(0);
    CRect rect;
    zone->GetDefaultRect(&rect);
    EXPECT_EQ(rect, CRect(64, 64, 160, 84));
    EXPECT_FALSE(zone->HasPropertiesDlg());
    // 2 is the Windows value IDCANCEL, the same answer as a dialog that was cancelled.
    EXPECT_EQ(zone->ShowPropertiesDlg(), 2);
    CPoint lock;
    EXPECT_TRUE(zone->GetLockPosition(lock));
    EXPECT_EQ(lock, CPoint(-1, -1));
    EXPECT_EQ(zone->GetLockOrder(), 10);
    EXPECT_NE(zone->IsRectMask(), 0);
    // Starts with an unrelated entry to prove that the call clears the list before filling in its
    // eleven variables.
    std::vector<varAssignments> list{{"stale", VARTYPE_INTEGER, ACCESS_READ}};
    zone->GetVariablesToAssign(list);
    ASSERT_EQ(list.size(), 11u);
    EXPECT_STREQ(list.front().name, "zd Rectangle (req)");
    EXPECT_EQ(list.front().access, static_cast<EVarAccess>(-1));
    EXPECT_STREQ(list.back().name, "Bkg Color");
    EXPECT_EQ(list.back().type, VARTYPE_COLOR);
    // The display name leaves the configured one alone: true asks for the configured name, false
    // for the displayed one.
    zone->SetDisplayName(L"Tiefe");
    EXPECT_EQ(zone->GetName(true), L"Depth");
    EXPECT_EQ(zone->GetName(false), L"Tiefe");
    EXPECT_TRUE(zone->SetZoneRect(CRect(1, 2, 3, 4)));
    EXPECT_EQ(zone->GetZoneRect(), CRect(1, 2, 3, 4));
}

TEST_F(ZoneBaseTest, ContainerZeroAddsTheOriginAndKeepsMeasurementControlsOnTheScreenArea)
{
    // The screen area is centred in the main window: 100 and 50 pixels in.
    host.MoveWindow(0, 0, 1224, 868);
    setRect(0, CRect(5, 5, 50, 25));
    CZone* text = plain(0);
    text->SetSystemOrigin(CPoint(20, 10));
    EXPECT_EQ(text->GetAdjustedRect(0), CRect(25, 15, 70, 35));
    // The origin is added for container 0; for container 3 the rectangle comes back as it was set.
    EXPECT_EQ(text->GetAdjustedRect(3), CRect(5, 5, 50, 25));

    // The type is changed before the zone is built from the entry. The screen area is 1024 by 768,
    // so it ends at 1124 and 818.
    entry(0).info.type = ZONE_MEASUREMENT_CONTROL;
    CZone* control = plain(0);
    control->SetSystemOrigin(CPoint(20, 10));
    setRect(0, CRect(1080, 800, 1180, 840));
    // Right edge 1200 passes 1124 by 76, bottom 850 passes 818 by 32.
    EXPECT_EQ(control->GetAdjustedRect(0), CRect(1024, 778, 1124, 818));
    // Inside the screen area after adding the origin, so it is not pushed back. In the case above
    // the control is moved and keeps its 100 by 40 pixels instead of being clipped.
    setRect(0, CRect(100, 100, 200, 140));
    EXPECT_EQ(control->GetAdjustedRect(0), CRect(120, 110, 220, 150));
}

TEST_F(ZoneBaseTest, ThumbnailsIgnoreTheirPositionAndAnnotationsAvoidTheStelvoPanels)
{
    host.MoveWindow(0, 0, 1224, 868);
    entry(0).info.type = ZONE_THUMBNAIL;
    CZone* thumbnails = plain(0);
    thumbnails->SetSystemOrigin(CPoint(120, 60));
    EXPECT_EQ(thumbnails->GetAdjustedRect(0), CRect(120, 60, 120, 60)); // an empty one is only moved
    // Not empty any more, which is all that matters: none of its coordinates appear in the
    // expected result.
    setRect(0, CRect(1, 1, 2, 2));
    const CSize imaging = utilsOrvena::GetImagingSize();
    // On the main screen the strip runs from 120 + 8 to 120 + width - 8, and from 16 below the
    // imaging height, counted from y 60, to 16 above 818. Otherwise it is a column 4 pixels wide
    // left of x 120, kept 66 pixels away from the top and bottom of that height.
    const CRect expected = utilsOrvena::IsConsoleOnMainScreen()
                               ? CRect(128, imaging.cy + 76, imaging.cx + 112, 818 - 16)
                               : CRect(108, 126, 112, imaging.cy + 60 - 66);
    EXPECT_EQ(thumbnails->GetAdjustedRect(0), expected);

    entry(0).info.type = ZONE_ANNOTATION;
    CZone* annotations = plain(0);
    // Kept so that the static console type can be restored at the end, as the panels and the
    // full-screen flag are.
    const EConsoleType console = utilsOrvena::GetConsoleType();
    utilsOrvena::SetConsoleType(eConsoleStelvo);
    utilsOrvena::SetMiniPanelPos(CRect(600, 500, 800, 600));
    utilsOrvena::SetKeyboardPanelPos(CRect(0, 650, 1024, 768));
    setRect(0, CRect(100, 100, 700, 700));
    EXPECT_EQ(annotations->GetAdjustedRect(0), CRect(100, 100, 700, 700)); // not full-screen
    utilsOrvena::SetFullscreen(true);
    // The right edge stops 10 pixels before the mini panel (600 - 10) and the bottom 20 above the
    // keyboard panel (650 - 20).
    EXPECT_EQ(annotations->GetAdjustedRect(0), CRect(100, 100, 590, 630));
    // This one starts within the mini panel's width, so its left edge moves to 800 + 10. It ends
    // at y 200, well above the panel's top at 500, so the two need not overlap vertically.
    setRect(0, CRect(700, 100, 900, 200));
    EXPECT_EQ(annotations->GetAdjustedRect(0), CRect(810, 100, 900, 200));
    utilsOrvena::SetFullscreen(false);
    utilsOrvena::SetMiniPanelPos(CRect());
    utilsOrvena::SetKeyboardPanelPos(CRect());
    utilsOrvena::SetConsoleType(console);
}

TEST_F(ZoneBaseTest, ADestroyedZoneIsNoModeVariableConsumerAnyMore)
{
    CZone* zone = plain(0);
    // Compared with a count taken first, since the fixture may have consumers of its own.
    const std::size_t before = modes.consumerCount();
    modes.AddConsumer(zone);
    EXPECT_EQ(modes.consumerCount(), before + 1);
    // Destroying the zone has to take it off the list, or the next mode change would be sent to a
    // deleted object.
    zones.clear();
    EXPECT_EQ(modes.consumerCount(), before);
}
