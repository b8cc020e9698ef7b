/*
 * Drives the arrow and box modes of CZoneAnnotations with simulated moves, releases and actions,
 * and compares the stored arrows and boxes with the expected pixels. An arrow is stored by a
 * release, a box only when the mouse lock is taken away after its start and end were set. The
 * helpers keep that order, so the tests can concentrate on limits, repetition in sub-images and
 * deletion. The last test switches the modes through the shared system variables instead of
 * actions.
 */
#include "AnnotationZoneFixture.h"

#include "Presets/CSystemVariableCollection.h"
#include "commonui/MouseCapture.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

using zones_test::AnnotationZoneTest;

namespace {

// The operator's user mode for the zones, while the test runs.
struct UserModes {
    UserModes() { CZone::m_systemvariables = &system; }
    // The body of the destructor runs before the member is destroyed, so the static never points
    // at a dead collection, even though the fixture's zones outlive this object.
    ~UserModes() { CZone::m_systemvariables = nullptr; }
    CSystemVariableCollection system;
};

class AnnotationArrowBoxTest : public AnnotationZoneTest {
protected:
    // Arrow mode with the system cursor at the client point.
    CZoneAnnotations* arrows(CPoint at, int lengthMillimetres = 0, bool fixed = false)
    {
        setting(L"UserTextArrowLengthInMM", lengthMillimetres);
        setting(L"FixedArrow", fixed ? 1 : 0);
        CZoneAnnotations* zone = annotations();
        setPoint(0, "Microns", UPoint(100, 100));
        zone->Update(false);
        const CPoint screen = toScreen(zone, at);
        // Action 3 starts the first arrow at the system cursor, so the cursor has to be placed
        // before it, in screen coordinates.
        platform::gui::setCursorPos(screen.x, screen.y);
        zone->DoAction(3, 0);
        return zone;
    }
    static void click(CZoneAnnotations* zone, CPoint at)
    {
        zone->MouseChangeVariableValue(at);
        zone->MouseChangeVariableValueRelease(at);
    }
    // A box dragged with the lock held, stored when the lock is taken away.
    static void box(CZoneAnnotations* zone, CPoint start, CPoint end)
    {
        // The first release sets the start, the move sets the end and the second release completes
        // the box. A failed assertion leaves only this helper, not the calling test.
        zone->DoAction(10, 0);
        ASSERT_TRUE(zone->LockMouse(nullptr));
        zone->MouseChangeVariableValueRelease(start);
        zone->MouseChangeVariableValue(end);
        zone->MouseChangeVariableValueRelease(end);
        MouseCapture::Unlock();
    }
    CZoneAnnotations* boxes(int mode, int width, int height)
    {
        enableModes();
        setMode(mode);
        // The rectangle is one pixel narrower than the width named, but the layout still divides
        // by the full width: for 800 the copies lie 400 apart. The height is used as it is.
        return annotations(CRect(0, 0, width - 1, height));
    }
};

} // namespace

TEST_F(AnnotationArrowBoxTest, TheFirstArrowPointsFromTwentyPixelsLeftAndAFirstMoveHasNoLength)
{
    CZoneAnnotations* zone = arrows(CPoint(100, 50));
    EXPECT_TRUE(zone->IsArrowMode());
    EXPECT_EQ(zone->GetCurrentArrow().tip, CPoint(100, 50));
    EXPECT_EQ(zone->GetCurrentArrow().tail, CPoint(80, 50));
    // The first move puts the tail on the mouse position itself, so no direction shows yet. The
    // next one goes 20 pixels to the right and leaves the tail 20 pixels behind the tip.
    zone->MouseChangeVariableValue(CPoint(120, 60));
    EXPECT_EQ(zone->GetCurrentArrow().tail, CPoint(120, 60));
    // Later moves point the arrow back along the mouse's way.
    zone->MouseChangeVariableValue(CPoint(140, 60));
    EXPECT_EQ(zone->GetCurrentArrow().tip, CPoint(140, 60));
    EXPECT_EQ(zone->GetCurrentArrow().tail, CPoint(120, 60));
}

TEST_F(AnnotationArrowBoxTest, AUserLengthIsPhysicalAndAFixedArrowHangsStraightDown)
{
    CZoneAnnotations* zone = arrows(CPoint(100, 50), 10);
    EXPECT_EQ(zone->GetCurrentArrow().tail, CPoint(0, 50)) << "10 mm at 100 um per pixel";

    // The first click fixes the tip, the arrow then turns toward the mouse;
    // the second stores it.
    zone->MouseChangeVariableValueRelease(CPoint(100, 50));
    EXPECT_TRUE(zone->GetArrows().empty());
    // The tail lies 100 pixels from the tip in the direction of the mouse, at row 150, and not
    // under the mouse at row 250.
    zone->MouseChangeVariableValue(CPoint(100, 250));
    EXPECT_EQ(zone->GetCurrentArrow().tip, CPoint(100, 50));
    EXPECT_EQ(zone->GetCurrentArrow().tail, CPoint(100, 150));
    zone->MouseChangeVariableValueRelease(CPoint(100, 250));
    ASSERT_EQ(zone->GetArrows().size(), 1u);

    // Both lists are emptied so that the next zone is again number 0, which the helpers address.
    entries.clear();
    zones.clear();
    CZoneAnnotations* fixed = arrows(CPoint(100, 50), 10, true);
    fixed->MouseChangeVariableValueRelease(CPoint(100, 50));
    ASSERT_EQ(fixed->GetArrows().size(), 1u) << "a fixed arrow is stored at once";
    DrawingProbe drawn(400, 300);
    fixed->Draw(&drawn.dc);
    for (int y = 50; y < 150; y += 10)
        EXPECT_TRUE(drawn.drawn(100, y)) << y;
    EXPECT_FALSE(drawn.drawn(100, 160));
    // A tail stored to the left, at (0, 50), would make the line pass through (60, 50).
    EXPECT_FALSE(drawn.drawn(60, 50)) << "the stored tail is not where it is drawn";
}

TEST_F(AnnotationArrowBoxTest, StoredArrowsAreUniqueAtMostTenAndDeletedFromTheEnd)
{
    CZoneAnnotations* zone = arrows(CPoint(100, 50));
    // Without a user length a single release stores the arrow; with one, and no fixed arrow, it
    // takes two.
    click(zone, CPoint(30, 30));
    zone->MouseChangeVariableValueRelease(CPoint(30, 30));
    EXPECT_EQ(zone->GetArrows().size(), 1u) << "two clicks without moving store one";

    // The ten new tips run from x 50 to 230. With the one at 30 that makes eleven, so the oldest
    // goes, and Backspace then removes 230 and leaves 210 as the last.
    for (int i = 1; i <= 10; ++i)
        click(zone, CPoint(30 + 20 * i, 30));
    ASSERT_EQ(zone->GetArrows().size(), 10u);
    EXPECT_EQ(zone->GetArrows().front().tip, CPoint(50, 30)) << "the eleventh dropped the first";

    press(zone, Qt::Key_Backspace);
    EXPECT_EQ(zone->GetArrows().size(), 9u);
    EXPECT_EQ(zone->GetArrows().back().tip, CPoint(210, 30));
    zone->DoAction(4, 0);
    EXPECT_TRUE(zone->GetArrows().empty());
    zone->DoAction(5, 0);
    EXPECT_TRUE(zone->GetArrows().empty());
}

TEST_F(AnnotationArrowBoxTest, AQuadBoxIsRepeatedInEverySubImage)
{
    CZoneAnnotations* zone = boxes(26, 800, 600);
    box(zone, CPoint(100, 100), CPoint(200, 200));
    // The copies lie 800 / 2 = 400 across and 600 / 2 = 300 down from the drawn box, listed row by
    // row.
    EXPECT_EQ(zone->GetRoiBoxes(), (std::vector<CRect>{CRect(100, 100, 200, 200), CRect(500, 100, 600, 200),
                                                       CRect(100, 400, 200, 500), CRect(500, 400, 600, 500)}));
}

TEST_F(AnnotationArrowBoxTest, RegionsFollowTheLayout)
{
    CZoneAnnotations* zone = boxes(25, 900, 600);
    using R = CZoneAnnotations::roiBoxRegion;
    // Mode 25 has cells of 300 x 300 with regions 6 to 11. Region 12 stands for no sub-image: a
    // point below the zone gets it, and so does a point inside when mode 0 has no division.
    EXPECT_EQ(zone->CheckRoiBoxPointRegion(CPoint(0, 0)), R(6));
    EXPECT_EQ(zone->CheckRoiBoxPointRegion(CPoint(300, 300)), R(7));
    EXPECT_EQ(zone->CheckRoiBoxPointRegion(CPoint(601, 301)), R(11));
    EXPECT_EQ(zone->CheckRoiBoxPointRegion(CPoint(100, 601)), R(12));
    setMode(23);
    // Mode 23 halves the 900 pixels: column 449 still belongs to region 0, column 450 begins
    // region 1.
    EXPECT_EQ(zone->CheckRoiBoxPointRegion(CPoint(449, 599)), R(0));
    EXPECT_EQ(zone->CheckRoiBoxPointRegion(CPoint(450, 0)), R(1));
    setMode(0);
    EXPECT_EQ(zone->CheckRoiBoxPointRegion(CPoint(10, 10)), R(12));
}

TEST_F(AnnotationArrowBoxTest, AnEndOutsideTheSubImageAndUpwardDragsAreIgnored)
{
    CZoneAnnotations* zone = boxes(26, 800, 600);
    zone->DoAction(10, 0);
    ASSERT_TRUE(zone->LockMouse(nullptr));
    zone->MouseChangeVariableValueRelease(CPoint(100, 100));
    // The start lies in the left half, which ends before column 400, so an end at 500 belongs to
    // another sub-image and is refused. Taking the lock away then drops the unfinished box.
    zone->MouseChangeVariableValue(CPoint(500, 150));
    zone->MouseChangeVariableValueRelease(CPoint(500, 150));
    EXPECT_TRUE(zone->IsBoxStartSet()) << "the box neither moved nor completed";
    MouseCapture::Unlock();
    EXPECT_TRUE(zone->GetRoiBoxes().empty());

    entries.clear();
    zones.clear();
    setMode(0);
    zone = annotations(CRect(0, 0, 799, 600));
    zone->DoAction(10, 0);
    ASSERT_TRUE(zone->LockMouse(nullptr));
    zone->MouseChangeVariableValueRelease(CPoint(200, 200));
    zone->MouseChangeVariableValue(CPoint(100, 100));
    DrawingProbe drawn(799, 600);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(drawn.drawnCount(), 0) << "an upward drag is not drawn";
    zone->MouseChangeVariableValueRelease(CPoint(100, 100));
    MouseCapture::Unlock();
    EXPECT_TRUE(zone->GetRoiBoxes().empty());

    box(zone, CPoint(100, 100), CPoint(200, 180));
    ASSERT_EQ(zone->GetRoiBoxes().size(), 1u);
    zone->Draw(&drawn.dc);
    EXPECT_TRUE(drawn.drawn(150, 100));
    // Only the outline is drawn: row 100 is the top edge, row 140 lies inside the box.
    EXPECT_FALSE(drawn.drawn(150, 140));
}

TEST_F(AnnotationArrowBoxTest, AHexSetOverTwentyStoredBoxesDropsOneAndLeavesTwentyFive)
{
    CZoneAnnotations* zone = boxes(0, 900, 600);
    for (int i = 0; i < 20; ++i)
        box(zone, CPoint(10 + i, 10), CPoint(40 + i, 40));
    ASSERT_EQ(zone->GetRoiBoxes().size(), 20u);
    // One box drawn in mode 25 adds six, so 20 + 6 = 26 exceeds the limit by one and the oldest,
    // starting at x 10, goes. The last copy is shifted by two columns and one row of 300 pixels,
    // to (610, 310).
    setMode(25);
    box(zone, CPoint(10, 10), CPoint(50, 50));
    ASSERT_EQ(zone->GetRoiBoxes().size(), 25u);
    EXPECT_EQ(zone->GetRoiBoxes().front(), CRect(11, 10, 41, 40));
    EXPECT_EQ(zone->GetRoiBoxes().back(), CRect(610, 310, 650, 350));
    zone->DoAction(12, 0);
    EXPECT_EQ(zone->GetRoiBoxes().size(), 24u);
    zone->DoAction(11, 0);
    EXPECT_TRUE(zone->GetRoiBoxes().empty());
}

TEST_F(AnnotationArrowBoxTest, TheModesFollowTheUserModeAndWithoutOneTheMouseGoesThrough)
{
    UserModes userModes;
    CSystemVariableCollection& system = userModes.system;
    CZoneAnnotations* zone = annotations();
    EXPECT_FALSE(zone->HitTest(CPoint(10, 10)));
    EXPECT_FALSE(zone->LockMouse(nullptr)) << "no mode, no lock";
    system.ToggleUserModeAnnotateArrow();
    // The zone takes a toggled user mode over on its next update.
    zone->Update(false);
    EXPECT_TRUE(zone->IsArrowMode());
    EXPECT_FALSE(zone->IsTextMode());
    EXPECT_TRUE(zone->HitTest(CPoint(10, 10)));
    system.ToggleUserModeAnnotateArrow();
    system.ToggleUserModeAnnotateRoiBox();
    zone->Update(false);
    EXPECT_TRUE(zone->IsBoxMode());
    EXPECT_FALSE(zone->IsArrowMode());
}
