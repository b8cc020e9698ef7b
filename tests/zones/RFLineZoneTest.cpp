/*
 * Checks CZoneRFLine, a line the user moves across the ultrasound image, drawn either as a dotted
 * vertical or as a V near the top. Position, type and visibility live in the zone's variables;
 * Update reads them, while a drag changes the zone first and writes the position back on a timer.
 * The tests therefore alternate between changing variables, updating, moving and firing the timer
 * by hand.
 */
#include "ImageZoneFixture.h"

#include "Zones/CZoneRFLine.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

using zones_test::FeedbackConsumer;
using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

// Colour of the V. The dotted line takes its colour from the SVLineColor setting instead.
constexpr COLORREF kRFLineColour = RGB(230, 230, 230);

class RFLineZoneTest : public ImageZoneTest {
protected:
    // Loads one entry, then sets geometry and variables before the zone is made, so that the first
    // Update already works with them. That update may write back: a position of 190 is 168 once
    // this returns.
    CZoneRFLine* rfLine(int position = 96, int type = 0, bool visible = false)
    {
        load(zoneEntry(R"(id="r" name="RF" type="RF Line" container="0")",
                       imageVariables(R"x(<variable id="Line Position" type="integer" value="0"/>
<variable id="Line Type" type="integer" value="0"/>
<variable id="Line Visible" type="boolean" value="false"/>
<variable id="Image Flip" type="integer" value="0"/>
)x")));
        useGeometry(0, linearSetup());
        setInt(0, "Line Position", position);
        setInt(0, "Line Type", type);
        setBool(0, "Line Visible", visible);
        auto* zone = make<CZoneRFLine>(0);
        zone->Update(true);
        return zone;
    }
    // Maps a line and a sample to a zone pixel with the geometry the zone itself uses, so expected
    // points follow the fixture's setup and are not fixed numbers.
    UPoint pixel(int position, int sample, int flip = 0)
    {
        return sysutil::GetPixelCoordinates(position, sample, geometry.origin, geometry.scale,
                                            geometry.samplingFrequency, 0, 0, &geometry.probe, 1540, 0, 160, 130,
                                            flip);
    }
};

} // namespace

TEST_F(RFLineZoneTest, TheHandleSitsAQuarterOrThreeQuartersDown)
{
    CZoneRFLine* zone = rfLine();
    // The height of 400 makes the fractions easy to read: 300 is three quarters for type 0, and
    // 100 is one quarter for type 2.
    setRectVar(0, "B image rectangle", CRect(24, 0, 168, 400));
    zone->Update(false);
    EXPECT_EQ(zone->StartWindow(), 300);
    setInt(0, "Line Type", 2);
    zone->Update(false);
    EXPECT_EQ(zone->StartWindow(), 100);
}

TEST_F(RFLineZoneTest, TheLineStaysInsideTheImage)
{
    // A stored position beyond the right edge becomes the edge, written back.
    CZoneRFLine* zone = rfLine(190);
    EXPECT_EQ(intOf(0, "Line Position"), 168);
    // A drag past the edge stops one short of it, written on the timer.
    MouseCapture::Initialize(CRect(), eInputTouch);
    zone->PlaceLine(CPoint(pixel(185, 50).x, pixel(185, 50).y));
    EXPECT_EQ(zone->GetLinePosition(), 167);
    EXPECT_EQ(intOf(0, "Line Position"), 168);
    fireTimer(zone, CZoneRFLine::kCommitTimer);
    EXPECT_EQ(intOf(0, "Line Position"), 167);
    zone->PlaceLine(CPoint(pixel(10, 50).x, pixel(10, 50).y));
    EXPECT_EQ(zone->GetLinePosition(), 25);
    // Into the image's top quarter: the V, until the next update reads the type.
    EXPECT_EQ(zone->GetLineType(), 0);
    // The image runs from sample 10 to 73, so its top quarter ends at 10 + 63 / 4 = 25. Sample 12
    // lies above that and sample 50, used before, below it.
    const UPoint high = pixel(100, 12);
    zone->PlaceLine(CPoint(high.x, high.y));
    EXPECT_EQ(zone->GetLineType(), 2);
    DrawingProbe vee(160, 130);
    zone->Draw(&vee.dc);
    // The V starts in the image's top-left corner and reaches its tip at the middle line, (24 +
    // 168) / 2 = 96, at sample 25.
    const UPoint left = pixel(24, 10);
    const UPoint middle = pixel(96, 10 + 63 / 4);
    EXPECT_EQ(vee.at(left.x, left.y), kRFLineColour);
    EXPECT_EQ(vee.at(middle.x, middle.y), kRFLineColour);
    zone->Update(false);
    EXPECT_EQ(zone->GetLineType(), 0);
}

TEST_F(RFLineZoneTest, TheDottedLineRunsDownTheImage)
{
    sysutil::WriteProfileInt(L"Settings\\Display", L"SVLineColor", static_cast<int>(RGB(255, 0, 0)));
    CZoneRFLine* zone = rfLine(96, 0, true);
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    // 2500 um apart from sample 10 to 73 of 500 um: 13 dots.
    EXPECT_EQ(drawn.count(RGB(255, 0, 0)), 13);
    EXPECT_EQ(drawn.at(pixel(96, 10).x, pixel(96, 10).y), RGB(255, 0, 0));
    EXPECT_EQ(drawn.at(pixel(96, 15).x, pixel(96, 15).y), RGB(255, 0, 0));
    DrawingProbe mask(160, 130);
    zone->DrawMask(&mask.dc);
    EXPECT_EQ(mask.count(RGB(0, 0, 0)), 13);
}

TEST_F(RFLineZoneTest, VisibilityShowsLocksAndParksTheCursor)
{
    // The consumer listens before the zone is made, so it also receives the state reported by the
    // first update.
    FeedbackConsumer feedback;
    feedback.listen(ActionStateInfo(L"RF", ActionStateType(1)));
    CZoneRFLine* zone = rfLine(96);
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_EQ(feedback.states[L""], 0);
    MouseCapture::Initialize(CRect(0, 0, 160, 130), eInputMouse);
    // The action only changes the variable; window, lock and feedback follow in the next Update.
    zone->DoAction(0, 0);
    EXPECT_TRUE(entry(0).variables.ReadBoolean("Line Visible")->GetValue());
    zone->Update(false);
    EXPECT_TRUE(zone->IsWindowVisible());
    EXPECT_TRUE(zone->IsLocked());
    EXPECT_EQ(feedback.states[L""], 1);
    // Under the trackball the cursor goes to the proportional place.
    const POINT handle = zone->GetPrecisionPoint();
    EXPECT_EQ(platform::gui::lastCursorPos().x, handle.x);
    // Moved by the trackball, then hidden: the cursor stays on the line.
    zone->MouseChangeVariableValue(CPoint(40, 100));
    fireTimer(zone, CZoneRFLine::kCommitTimer);
    const POINT moved = zone->GetPrecisionPoint();
    EXPECT_NE(moved.x, handle.x);
    // Moving the cursor away first makes sure that the position checked below was set by hiding
    // the line.
    platform::gui::setCursorPos(0, 0);
    zone->DoAction(1, 0);
    zone->Update(false);
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_FALSE(zone->IsLocked());
    EXPECT_EQ(feedback.states[L""], 0);
    EXPECT_EQ(platform::gui::lastCursorPos().x, moved.x);
    EXPECT_EQ(platform::gui::lastCursorPos().y, moved.y);
}
