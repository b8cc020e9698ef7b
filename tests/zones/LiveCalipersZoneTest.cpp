/*
 * Drives the live calipers zone by toggles, pointer positions and variable changes, and checks its
 * points, drawing and feedback. calipers() makes a zone that is still off, and placed() turns it
 * on and sets one or two calipers in turn, leaving the last one current. Drawing goes to an
 * off-screen probe whose pixels are counted and compared with a caliper drawn on its own. The zone
 * and the probes have the same size, so a client point of the zone is also a pixel of the picture.
 */
#include "ImageZoneFixture.h"

#include "Measurements/CCaliper.h"
#include "Zones/CZoneLiveCalipers.h"
#include "commonui/IStateChangeConsumer.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

using zones_test::FeedbackConsumer;
using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

constexpr COLORREF kDashColour = RGB(0, 255, 255);
// Side of both the zone and the drawings. It puts the centre at (150, 150), and a mirrored
// coordinate is 300 minus the old one.
constexpr int kSide = 300;

CPoint placedAt(const std::optional<CPoint>& point)
{
    // An unset caliper reads as (-1, -1), so a missing point fails the comparison instead of
    // throwing.
    return point.value_or(CPoint(-1, -1));
}

class LiveCalipersZoneTest : public ImageZoneTest {
protected:
    void SetUp() override
    {
        ImageZoneTest::SetUp();
        feedback.listen(ActionStateInfo(L"Calipers", ActionStateType(1)));
    }
    CZoneLiveCalipers* calipers()
    {
        load(zoneEntry(R"(id="c" name="Calipers" type="Live Calipers" container="0")",
                       imageVariables(R"(<variable id="Image Flip" type="integer" value="0"/>
)")));
        setRect(0, CRect(0, 0, kSide, kSide));
        // At 200 um a pixel, 100 pixels make 20 mm.
        setPoint(0, "Microns", UPoint(200, 200));
        auto* zone = make<CZoneLiveCalipers>(0);
        zone->Update(true);
        return zone;
    }
    // On, with the calipers placed by the pointer in turn.
    CZoneLiveCalipers* placed(std::initializer_list<CPoint> points)
    {
        CZoneLiveCalipers* zone = calipers();
        // Action 0 is a toggle, so this turns on the zone that calipers() left off.
        zone->DoAction(0, 0);
        int method = 0;
        for (const CPoint& p : points) {
            // The lock picks the caliper that the next position goes to, so it has to come before
            // the move.
            zone->SetLock(method++);
            zone->MouseChangeVariableValue(p);
        }
        return zone;
    }
    // The marks of a caliper drawn at the point, as the zone should draw them.
    static int caliperPixels(const CPoint& at, bool mask, int state)
    {
        // Drawing a real caliper as the reference keeps its shape and size out of the tests; only
        // the colour to count depends on mask and state.
        DrawingProbe probe(kSide, kSide, RGB(255, 255, 255));
        CCaliper caliper;
        caliper.Create(UPoint(at.x, at.y), L"");
        caliper.DrawCaliper(&probe.dc, mask, state);
        return probe.count(mask ? RGB(0, 0, 0) : state == 1 ? RGB(0, 255, 0) : caliper.GetColor());
    }
    FeedbackConsumer feedback;
};

} // namespace

TEST_F(LiveCalipersZoneTest, TwoCalipersShowTheDistanceAndTheDashedLine)
{
    CZoneLiveCalipers* zone = placed({CPoint(100, 100), CPoint(100, 200)});
    // The points are 100 pixels apart straight down: 100 * 200 um = 20000 um.
    EXPECT_EQ(zone->DistanceText(), L"20.00 mm ");
    DrawingProbe drawn(kSide, kSide);
    zone->Draw(&drawn.dc);
    // Dashes of 2 pixels every 26 along the path, dark in between; nothing
    // cyan off the path.
    int lit = 0;
    int dark = 0;
    for (int y = 110; y < 190; ++y) {
        // Either column counts, as the line may fall on one side of x = 100 or the other.
        const bool on = drawn.at(99, y) == kDashColour || drawn.at(100, y) == kDashColour;
        lit += on;
        dark += !on;
    }
    // The 80 rows hold three full periods of 26 and two rows more, so 6 to 8 rows are lit and at
    // least 72 dark. The limit of 60 leaves some slack.
    EXPECT_GE(lit, 6);
    EXPECT_GE(dark, 60);
    // Takes the full width but the same rows, clear of the caliper marks at 100 and 200, so stray
    // cyan anywhere beside the line would widen the box.
    const auto cyan = drawn.boxWhere(RECT{0, 110, kSide, 190}, [&](int x, int y) { return drawn.at(x, y) == kDashColour; });
    ASSERT_TRUE(cyan);
    EXPECT_GE(cyan->left, 98);
    EXPECT_LE(cyan->right, 102);
    // The distance in white, in the lower-left corner 40 pixels up.
    const auto text = drawn.boxWhere(RECT{0, kSide - 45, 150, kSide},
                                     [&](int x, int y) { return drawn.at(x, y) == RGB(255, 255, 255); });
    ASSERT_TRUE(text);
    EXPECT_GE(text->top, kSide - 40);
    // The current caliper is the held one (green), the other its own colour.
    CCaliper plain;
    EXPECT_EQ(drawn.count(RGB(0, 255, 0)), caliperPixels(CPoint(100, 200), false, 1));
    // Four pixels above the centre is still on the mark, and away from the line, which runs
    // downwards.
    EXPECT_EQ(drawn.at(100, 100 - 4), plain.GetColor());
    // The mask has the same marks in black on white.
    DrawingProbe mask(kSide, kSide);
    zone->DrawMask(&mask.dc);
    EXPECT_EQ(mask.at(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(mask.at(100, 100 - 4), RGB(0, 0, 0));
    EXPECT_EQ(mask.count(kDashColour), 0);
}

TEST_F(LiveCalipersZoneTest, OneCaliperDrawsNoLineAndNoDistance)
{
    CZoneLiveCalipers* zone = placed({CPoint(100, 100)});
    // With one end missing the text is empty, not a distance of zero.
    EXPECT_EQ(zone->DistanceText(), L"");
    DrawingProbe drawn(kSide, kSide);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(drawn.count(kDashColour), 0);
    EXPECT_EQ(drawn.count(RGB(0, 255, 0)), caliperPixels(CPoint(100, 100), false, 1));
    EXPECT_FALSE(drawn.boxWhere(RECT{0, kSide - 45, 150, kSide},
                                [&](int x, int y) { return drawn.at(x, y) == RGB(255, 255, 255); }));
}

TEST_F(LiveCalipersZoneTest, AFlipMirrorsBothCalipers)
{
    CZoneLiveCalipers* zone = placed({CPoint(100, 100), CPoint(120, 200)});
    setInt(0, "Image Flip", 1);
    zone->Update(false);
    // Flip 1 mirrors left to right: 300 - 100 = 200 and 300 - 120 = 180, with y unchanged.
    EXPECT_EQ(placedAt(zone->GetPoint(0)), CPoint(200, 100));
    EXPECT_EQ(placedAt(zone->GetPoint(1)), CPoint(180, 200));
    // Going from 1 to 3 adds only the top to bottom mirror, so x must stay as it is while y turns
    // from 100 to 200 and from 200 to 100. Mirroring x a second time would bring back 100 and 120.
    setInt(0, "Image Flip", 3);
    zone->Update(false);
    EXPECT_EQ(placedAt(zone->GetPoint(0)), CPoint(200, 200));
    EXPECT_EQ(placedAt(zone->GetPoint(1)), CPoint(180, 100));
}

TEST_F(LiveCalipersZoneTest, OffAndOnAgainStartsAtTheCentre)
{
    CZoneLiveCalipers* zone = placed({CPoint(100, 100), CPoint(100, 200)});
    EXPECT_EQ(feedback.states[L""], 1);
    EXPECT_TRUE(zone->IsWindowVisible());
    zone->DoAction(0, 0);
    EXPECT_FALSE(zone->IsOn());
    EXPECT_EQ(feedback.states[L""], 0);
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_FALSE(zone->IsLocked());
    // The cursor is left where the current caliper stood.
    EXPECT_EQ(platform::gui::lastCursorPos().x, toScreen(zone, CPoint(100, 200)).x);
    EXPECT_EQ(platform::gui::lastCursorPos().y, toScreen(zone, CPoint(100, 200)).y);
    // The points are dropped when the zone goes off, which is why the next start cannot resume at
    // the old places.
    EXPECT_FALSE(zone->GetPoint(0));
    zone->DoAction(0, 0);
    EXPECT_EQ(zone->GetCurrent(), 0);
    // The first caliper gets its place at the centre by this update; the second stays unset until
    // it is its turn.
    zone->Update(false);
    EXPECT_EQ(placedAt(zone->GetPoint(0)), CPoint(150, 150));
    EXPECT_FALSE(zone->GetPoint(1));
    // Under the trackball the cursor goes to the current caliper.
    EXPECT_EQ(platform::gui::lastCursorPos().x, toScreen(zone, CPoint(150, 150)).x);
}

TEST_F(LiveCalipersZoneTest, TheToggleIsIgnoredUnderHDZoomOrWhenNotActivable)
{
    CZoneLiveCalipers* zone = calipers();
    // Making the zone may already have sent feedback, so the list is emptied to count only what
    // the toggle sends.
    feedback.arrivals.clear();
    CZone::m_HDZoomActive = true;
    zone->DoAction(0, 0);
    EXPECT_FALSE(zone->IsOn());
    EXPECT_TRUE(feedback.arrivals.empty());
    CZone::m_HDZoomActive = false;
    // Any value but the working 0 would hide the cause, so the HD zoom flag is cleared first and
    // only the activation blocks the toggle.
    setInt(0, "Activation value", 1);
    zone->Update(false);
    feedback.arrivals.clear();
    zone->DoAction(0, 0);
    EXPECT_FALSE(zone->IsOn());
    EXPECT_TRUE(feedback.arrivals.empty());
    setInt(0, "Activation value", 0);
    zone->Update(false);
    // The zone could be turned on now, but a first argument of 1 is not the toggle. The call with
    // 0 that follows proves that nothing else was blocking it.
    zone->DoAction(1, 0);
    EXPECT_FALSE(zone->IsOn());
    zone->DoAction(0, 0);
    EXPECT_TRUE(zone->IsOn());
}

TEST_F(LiveCalipersZoneTest, StateChangesFourAndTenTurnItOff)
{
    CZoneLiveCalipers* zone = placed({CPoint(100, 100)});
    // State 7 is the counter-check: the zone hears the signal but must stay on.
    ISystemStateConsumer::m_onStateChangeSignal(ESystemStateChange(7), true);
    EXPECT_TRUE(zone->IsOn());
    ISystemStateConsumer::m_onStateChangeSignal(ESystemStateChange(4), false);
    EXPECT_FALSE(zone->IsOn());
    EXPECT_FALSE(zone->GetPoint(0));
    // Turned on again, since state 10 could otherwise not be seen to do anything.
    zone->DoAction(0, 0);
    ISystemStateConsumer::m_onStateChangeSignal(ESystemStateChange(10), true);
    EXPECT_FALSE(zone->IsOn());
}

TEST_F(LiveCalipersZoneTest, APositionOutsideTheZoneIsPulledIn)
{
    CZoneLiveCalipers* zone = placed({CPoint(100, 100), CPoint(400, 120)});
    zone->Update(false);
    // 400 lies past the right edge, so x becomes 300, the edge itself, and y keeps its 120.
    EXPECT_EQ(placedAt(zone->GetPoint(1)), CPoint(kSide, 120));
    // Caliper 1 is still current and takes this position. Both coordinates are expected at 0,
    // although only x was outside.
    zone->MouseChangeVariableValue(CPoint(-20, 50));
    zone->Update(false);
    EXPECT_EQ(placedAt(zone->GetPoint(1)), CPoint(0, 0));
}

TEST_F(LiveCalipersZoneTest, AutoPointsOfferBothCalipers)
{
    CZoneLiveCalipers* zone = placed({CPoint(100, 100)});
    setInt(0, "Mouse Lock", 1);
    std::vector<POINT> points;
    zone->GetAutoPoints(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(toClient(zone, points[0]), CPoint(100, 100));
    // Caliper 1 has not been placed, so with the mouse it is offered at the centre of the zone.
    EXPECT_EQ(toClient(zone, points[1]), CPoint(150, 150));
    // Under direct pointing an unset caliper offers nothing.
    MouseCapture::Initialize(CRect(), eInputTouch);
    // Emptied first so that the count shows only what this call adds.
    points.clear();
    zone->GetAutoPoints(points);
    EXPECT_EQ(points.size(), 1u);
    // A lock on caliper 0 while only it is set passes to caliper 1.
    zone->SetLock(0);
    EXPECT_EQ(zone->GetCurrent(), 1);
    // Caliper 0, which is set, is now the one in the background.
    EXPECT_TRUE(zone->HasBackgroundPoint());
}
