/*
 * Asks a zone collection questions that span its zones: what is active, which displays are on
 * offer, where the patient information lies, and how far the layout reaches. It also moves the
 * information zones between screen layouts and locks the pointer into the containers. Each test
 * first builds a layout from text and container entries, then compares the answers with rectangles
 * worked out from that layout. Tests that depend on the imaging mode set it through a variable
 * list loaded in setup.
 */
#include "ZoneCollectionFixture.h"

#include "Zones/CZoneContainer.h"
#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CursorClip.h"
#include "platform/gui/CursorPosition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using zones_test::containerEntry;
using zones_test::placedVariables;
using zones_test::textEntry;
using zones_test::ZoneCollectionTest;
using zones_test::zoneEntry;

namespace {

class ZoneQueryTest : public ZoneCollectionTest {
protected:
    void SetUp() override
    {
        ZoneCollectionTest::SetUp();
        // The mode variable has to be declared through a real list file before setMode can give it
        // a value.
        const std::wstring list = folder.write("imaging.lst.xml", R"(<list><variables>
<variable id="mode id" type="string"/>
</variables></list>)");
        ASSERT_TRUE(listFile.open(list, true));
        ASSERT_TRUE(modes.LoadVariables(listFile.getRootElement(), SOURCE_IMAGING, nullptr));
    }
    // A failed ASSERT returns from this helper only; the calling test carries on, and the streamed
    // mode tells which value failed.
    void setMode(int mode) { ASSERT_TRUE(modes.SetModeID(imagingMode(mode))) << mode; }

    kvzXMLFile listFile;
};

} // namespace

TEST_F(ZoneQueryTest, WithoutTheirZonesTheQueriesGiveTheirQuietAnswers)
{
    // A lone text zone supplies none of the features asked about. Cine scrolling is the one query
    // here that then answers true.
    layout(textEntry("t", "T", 0, CRect(0, 0, 10, 10)));
    EXPECT_FALSE(collection->IsBiopsyOn());
    EXPECT_FALSE(collection->IsEpiduralOn());
    EXPECT_FALSE(collection->IsZoomOn());
    EXPECT_TRUE(collection->IsCineScrollAllowed());
    EXPECT_FALSE(collection->IsLineActive(true));
    EXPECT_FALSE(collection->IsLineActive(false));
    EXPECT_FALSE(collection->IsPanoViewModeActive());
    for (int mode : {0, 3, 4, 11, 14, 19}) {
        setMode(mode);
        EXPECT_EQ(collection->getActiveDisplay(), -1) << mode;
    }
}

TEST_F(ZoneQueryTest, FourDModeOffersOnlyItsOwnDisplay)
{
    layout(textEntry("t", "T", 0, CRect(0, 0, 10, 10)));
    setMode(13);
    // The set starts with an entry of the caller's. Mode 13 adds type 5 beside it, so results are
    // inserted and do not replace what is there.
    std::set<EDisplayType> displays{EDisplayType(2)};
    collection->GetAvailableDisplays(displays);
    EXPECT_EQ(displays, (std::set<EDisplayType>{EDisplayType(2), EDisplayType(5)}));
    setMode(0);
    std::set<EDisplayType> none;
    collection->GetAvailableDisplays(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ZoneQueryTest, PatientInfoRectanglesComeInTheirOrderAndBoundsCoverContainerZeroOnly)
{
    // Name is laid out before ID but expected after it, so the result does not follow the order of
    // creation.
    layout(textEntry("n", "Name:", 0, CRect(10, 50, 200, 70)) + textEntry("i", "ID:", 0, CRect(10, 20, 200, 40)) +
           textEntry("z", "Empty", 0, CRect(500, 500, 500, 520)) + containerEntry("box", 3, CRect(600, 0, 700, 100)) +
           textEntry("in", "Inside", 3, CRect(0, 0, 900, 900)));
    EXPECT_EQ(collection->GetPatientInfoZoneRects(),
              (std::vector<CRect>{CRect(10, 20, 200, 40), CRect(10, 50, 200, 70)}));
    // Starts with junk values to show that the old contents are not merged in: a left edge of 1
    // would otherwise survive.
    CRect bounds(1, 2, 3, 4);
    collection->GetBoundsRect(bounds);
    // Left 10 comes from the text zones, the rest from the box. The zero-width zone would push the
    // bottom to 520 and the one inside container 3 would push it to 900, so neither counts.
    EXPECT_EQ(bounds, CRect(10, 0, 700, 100));
}

TEST_F(ZoneQueryTest, MoveInfoZonesMovesByTheOriginChangeAndStretchesAnImagingWideEdge)
{
    const CSize imaging = utilsOrvena::GetImagingSize();
    layout(textEntry("i", "ID:", 0, CRect(10, 20, 200, 40)) +
           textEntry("n", "Name:", 0, CRect(10, 50, imaging.cx, 70)) +
           textEntry("o", "Other", 0, CRect(10, 80, 200, 100)));
    CZone* id = collection->FindID("i");
    CZone* name = collection->FindID("n");
    const CRect idBefore = id->GetWindowPlacementRect();
    const CRect nameBefore = name->GetWindowPlacementRect();
    const CRect otherBefore = collection->FindID("o")->GetWindowPlacementRect();
    const CSize screen = utilsOrvena::GetMainScreenSize();
    const CPoint to = utilsOrvena::CalculateSystemOrigin(screen);
    const CPoint from = id->GetSystemOrigin();
    // With equal origins the expected rectangles would match the old ones, and the test would pass
    // even if nothing moved.
    ASSERT_NE(to, from) << "the layouts must differ for the move to show";
    ASSERT_NE(screen.cx, imaging.cx);

    collection->MoveInfoZones(true, false);
    CRect idAfter = idBefore;
    idAfter.OffsetRect(to.x - from.x, to.y - from.y);
    EXPECT_EQ(id->GetWindowPlacementRect(), idAfter);
    CRect nameAfter = nameBefore;
    nameAfter.OffsetRect(to.x - from.x, to.y - from.y);
    // The right edge is pinned to the main screen instead of shifted. If the origin went from 0 to
    // 100 on a screen 1280 wide, the left edge would go from 10 to 110 and the right edge to 1380.
    nameAfter.right = to.x + screen.cx;
    EXPECT_EQ(name->GetWindowPlacementRect(), nameAfter);
    EXPECT_EQ(collection->FindID("o")->GetWindowPlacementRect(), otherBefore);
}

TEST_F(ZoneQueryTest, AContainerLocksThePointerIntoTheUnionOfAllContainers)
{
    layout(containerEntry("b1", 3, CRect(100, 100, 300, 200)) + containerEntry("b2", 4, CRect(250, 150, 500, 400)));
    auto* first = dynamic_cast<CZoneContainer*>(collection->FindID("b1"));
    ASSERT_NE(first, nullptr);
    CRect one;
    CRect two;
    first->GetWindowRect(&one);
    collection->FindID("b2")->GetWindowRect(&two);
    // The first container holds the top left corner and the second the bottom right, so these four
    // edges form the union, 400 by 300 in layout units.
    const CRect group(one.left, one.top, two.right, two.bottom);
    // An arbitrary point, so that its replacement by (-1, -1) is visible.
    CPoint where(7, 7);
    EXPECT_TRUE(first->LockMouse(&where));
    EXPECT_EQ(where, CPoint(-1, -1));
    EXPECT_EQ(MouseCapture::GetLock(), first);
    const POINT cursor = platform::gui::lastCursorPos();
    // The cursor lands in the middle of the group's top edge: 200 to the right of its left side,
    // not at the centre of the container that took the lock.
    EXPECT_EQ(cursor.x, group.left + group.Width() / 2);
    EXPECT_EQ(cursor.y, group.top);
    const auto clip = platform::gui::cursorClip();
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(CRect(*clip), group);
    // Lock and cursor clip are released separately; a clip left behind would still confine the
    // pointer in later tests.
    MouseCapture::Unlock();
    MouseCapture::ClipCursor(nullptr);
}
