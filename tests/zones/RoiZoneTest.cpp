/*
 * Tests CZoneROI, the box that marks a region of the ultrasound image for 3D acquisition, HD zoom
 * or elastography. The box is kept in image lines and samples; Update clamps it and derives
 * further variables from it, such as its pixel rectangle and the 4D depth, and Draw works out the
 * cut line and the message text. Actions and mouse moves change the box, and a timer sets the
 * focus depth afterwards. Tests hence change variables, call Update, and call Draw as well when
 * they examine the cut line.
 */
#include "ImageZoneFixture.h"

#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneBiopsy.h"
#include "Zones/CZoneEpidural.h"
#include "Zones/CZoneFibroGrid.h"
#include "Zones/CZoneROI.h"
#include "display/RecordingViewer.h"
#include "foundation/KvzTString.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>

using zones_test::FeedbackConsumer;
using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

class RoiZoneTest : public ImageZoneTest {
protected:
    // The static pointers may refer to locals of the test body, which are gone by now, so they are
    // cleared before the base class tears down the rest.
    void TearDown() override
    {
        CZone::m_3D = nullptr;
        CZone::m_systemvariables = nullptr;
        KvzTString::unloadStringTable();
        ImageZoneTest::TearDown();
    }
    CZoneROI* roi(const CRect& box = CRect(40, 20, 80, 60), const GeometrySetup& setup = linearSetup(),
                  const std::string& extra = "")
    {
        // Some of these numbers return in the tests: the B depth range starting at 20 gives the
        // lowest 4D depth of 20000, and the focus count of 3 is what HD zoom has to restore.
        rangedModes(R"(<variable id="Focus Depth" type="integer"/>
<variable id="Focus Count" type="integer"/>
<variable id="B Depth" type="integer"/>
)",
                    R"(<variable id="Focus Depth" value="30000"><range start="5000" stop="100000"/></variable>
<variable id="Focus Count" value="3"><range start="1" stop="4"/></variable>
<variable id="B Depth" value="40"><range start="20" stop="120"/></variable>
)");
        load(zoneEntry(R"(id="r" name="Roi" type="ROI" container="0")",
                       imageVariables(alias("Focus Depth") + alias("Focus Count") + alias("B Depth") +
                                      R"x(<variable id="HD Line Density" type="integer" value="0"/>
<variable id="HD Image Rectangle" type="rectangle"/>
<variable id="ROI" type="rectangle"/>
<variable id="ROI Pixels" type="rectangle"/>
<variable id="Steps/Frame(4D)" type="integer" value="1"/>
<variable id="Image Flip" type="integer" value="0"/>
<variable id="4D Depth" type="integer" value="0"/>
<variable id="4D Cut Angle" type="integer" value="0"/>
<variable id="ROI Raw Offsets" type="rectangle"/>
<variable id="Use 4D Cut Line" type="boolean" value="false"/>
<variable id="User Zoom" type="integer" value="100"/>
)x" + extra)),
             {{SOURCE_IMAGING, &modes}});
        // Geometry and box must be in place before the zone is made, because tests read the
        // derived variables directly after the first Update.
        useGeometry(0, setup);
        setRectVar(0, "ROI", box);
        auto* zone = make<CZoneROI>(0);
        zone->Update(true);
        return zone;
    }
    // Gives the pixel of a line and sample for the probe in use. As it reads the fixture's
    // geometry, it serves linear and convex setups alike.
    UPoint pixel(int position, int sample)
    {
        return sysutil::GetPixelCoordinates(position, sample, geometry.origin, geometry.scale,
                                            geometry.samplingFrequency, 0, geometry.sector, &geometry.probe, 1540, 0,
                                            geometry.width, geometry.height, 0);
    }
};

} // namespace

TEST_F(RoiZoneTest, TheKindFollowsTheMode)
{
    CZoneROI* zone = roi();
    EXPECT_EQ(zone->GetKind(), CZoneROI::kRoi3D);
    // HD zoom stays on while the mode changes below, which shows that the elastography modes 16
    // and 18 take precedence over it.
    setBool(0, "HD Zoom On", true);
    zone->Update(false);
    EXPECT_EQ(zone->GetKind(), CZoneROI::kHDZoom);
    EXPECT_TRUE(CZone::m_HDZoomActive);
    for (const int mode : {16, 18}) {
        setMode(mode);
        zone->Update(false);
        EXPECT_EQ(zone->GetKind(), CZoneROI::kElasto) << mode;
    }
    setBool(0, "HD Zoom On", false);
    setMode(2);
    zone->Update(false);
    EXPECT_EQ(zone->GetKind(), CZoneROI::kRoi3D);
}

TEST_F(RoiZoneTest, TheClampKeepsTheBoxInsideAtItsMinimumSize)
{
    const CRect b(24, 10, 168, 73);
    struct Case {
        InputType input;
        int handle;
        int kind;
        CRect box;
        CRect result;
    };
    // In the first case left becomes 120 - 24 = 96 and top 60 - 12 = 48. In the second a height of
    // 39 shrinks to 36, so top moves from 21 to 24. The mouse with the same handle grows right and
    // bottom instead: 100 + 24 = 124 and 50 + 12 = 62. The fourth box is first cut to the bounds,
    // then its height of 63 becomes 60, which puts the bottom at 70. Kind 2 keeps its 39.
    const Case cases[] = {
        // A top-left drag keeps right and bottom, stops at the minimum size...
        {eInputTouch, 1, 0, CRect(100, 50, 120, 60), CRect(96, 48, 120, 60)},
        // ...and lowers the top to a height of a multiple of 4.
        {eInputTouch, 1, 0, CRect(50, 21, 120, 60), CRect(50, 24, 120, 60)},
        // Other handles keep left and top and cut the bottom.
        {eInputMouse, 1, 0, CRect(100, 50, 110, 55), CRect(100, 50, 124, 62)},
        {eInputMouse, 1, 0, CRect(10, 0, 300, 100), CRect(24, 10, 168, 70)},
        {eInputTouch, 4, 0, CRect(30, 11, 80, 50), CRect(30, 11, 80, 47)},
        // Elastography boxes keep any height.
        {eInputTouch, 4, 2, CRect(30, 11, 80, 50), CRect(30, 11, 80, 50)},
    };
    for (const Case& c : cases) {
        MouseCapture::Initialize(CRect(), c.input);
        // ClampRoi changes the box in place, so it gets a copy and the case stays intact.
        CRect box = c.box;
        CZoneROI::ClampRoi(box, b, 24, 12, c.handle, c.kind);
        EXPECT_EQ(box, c.result) << c.input << " " << c.handle << " " << c.kind << " " << c.box.left;
    }
}

TEST_F(RoiZoneTest, MinimumSizesComeFromTheElementsAndFiftyPixels)
{
    CZoneROI* zone = roi();
    EXPECT_EQ(zone->GetMinWidth(), 192 / 8);
    // Fifty pixels of 300 um are 15000 um, which is 30 samples of 500 um.
    EXPECT_EQ(zone->GetMinHeight(), 300 * 50 / 500);
    // Without a probe the minimum sizes keep their previous values; with the new 100 um a height
    // of 10 would result. The pixel rectangle collapses to zeros, apart from the 10 pixels added
    // to its top.
    VariableReader::m_probe = nullptr;
    setPoint(0, "Microns", UPoint(100, 100));
    zone->Update(false);
    EXPECT_EQ(zone->GetMinWidth(), 24);
    EXPECT_EQ(zone->GetMinHeight(), 30);
    EXPECT_EQ(rectOf(0, "ROI Pixels"), CRect(0, 10, 0, 0));
}

TEST_F(RoiZoneTest, TheRoiPixelsOfALinearProbeSpanTheBottomCorners)
{
    roi(CRect(40, 20, 80, 72));
    // Left and right come from the bottom corners, top and bottom from the middle line (40 + 80) /
    // 2 = 60. The top lies 10 pixels below the box's own. The height of 52 is a multiple of 4, so
    // the clamp leaves the box as it is.
    EXPECT_EQ(rectOf(0, "ROI Pixels"), CRect(pixel(40, 72).x, pixel(60, 20).y + 10, pixel(80, 72).x, pixel(60, 72).y));
}

TEST_F(RoiZoneTest, TheRoiPixelsOfAConvexProbeSpanTheMiddleDepth)
{
    roi(CRect(40, 20, 80, 72), convexSetup());
    // The lines of a convex probe fan out, so left and right depend on the depth they are taken
    // at: here the middle sample, (20 + 72) / 2 = 46.
    EXPECT_EQ(rectOf(0, "ROI Pixels"), CRect(pixel(40, 46).x, pixel(60, 20).y + 10, pixel(80, 46).x, pixel(60, 72).y));
}

TEST_F(RoiZoneTest, FourDDepthIsTheBottomOrTheShallowestBDepth)
{
    roi(CRect(40, 20, 80, 60));
    EXPECT_EQ(intOf(0, "4D Depth"), 30000); // 60 samples of 500 um
    // Needed for the next box: its height of 16 is below the minimum of 30 that the default scale
    // gives, and would be enlarged.
    setPoint(0, "Microns", UPoint(100, 100)); // a minimum height of 10
    setRectVar(0, "ROI", CRect(40, 20, 80, 36));
    zones.back()->Update(false);
    EXPECT_EQ(intOf(0, "4D Depth"), 20000); // 18000 um, below 20 mm
}

TEST_F(RoiZoneTest, TheToggleSwitchesBetweenMovingAndResizing)
{
    CZoneROI* zone = roi();
    zone->DoAction(2, 0);
    EXPECT_EQ(zone->GetHandle(), 1);
    zone->DoAction(2, 0);
    EXPECT_EQ(zone->GetHandle(), 0);
}

TEST_F(RoiZoneTest, WithFixedRoiTheToggleKeepsTheMoveHandle)
{
    // The setting is written before the zone is made, so it is in effect from the start.
    sysutil::WriteProfileInt(L"Settings", L"FixedROI", 1);
    CZoneROI* zone = roi();
    zone->DoAction(2, 0);
    EXPECT_EQ(zone->GetHandle(), 0);
}

TEST_F(RoiZoneTest, HdZoomPlacementHoldsOneFocusAndTheSwitchIsSentAtOnce)
{
    FeedbackConsumer feedback;
    feedback.listen(ActionStateInfo(L"Orvena", ActionStateType(1), L"Update"));
    feedback.listen(ActionStateInfo(L"ROI", ActionStateType(1), L"HDZoom"));
    feedback.listen(ActionStateInfo(L"ROI", ActionStateType(3), L"HDZoom"));
    CZoneROI* zone = roi(CRect(40, 11, 80, 55));
    setInt(0, "B line density", 400);
    zone->Update(false);
    // Action 7 starts placing the HD zoom box and reduces the focus count from 3 to 1; the same
    // action later ends the zoom.
    zone->DoAction(7, 0);
    EXPECT_TRUE(CZone::m_HDZoomActive);
    EXPECT_EQ(zone->GetKind(), CZoneROI::kHDZoom);
    EXPECT_EQ(modeInt("Focus Count"), 1);
    EXPECT_EQ(feedback.states[L"Update"], 1);
    EXPECT_EQ(feedback.arrivals.back(), L"HDZoom|0");

    // The count is taken just before the action, so one more set right after it means that the
    // change did not wait in a message queue.
    const std::size_t before = sets->sets.size();
    zone->DoAction(8, 0);
    ASSERT_EQ(sets->sets.size(), before + 1) << "sent, not posted";
    // The image rectangle gets its top and bottom on multiples of 4 within the box: 11 goes up to
    // 12 and 55 down to 52. In the direct call further down, 10 becomes 12 and 57 becomes 56.
    EXPECT_EQ(rectOf(0, "HD Image Rectangle"), CRect(40, 12, 80, 52));
    EXPECT_EQ(intOf(0, "HD Line Density"), 512);
    EXPECT_TRUE(entry(0).variables.ReadBoolean("HD Zoom On")->GetValue());
    EXPECT_EQ(intOf(0, "User Zoom"), 100);
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_EQ(CZoneROI::HDImageRect(CRect(0, 10, 5, 57)), CRect(0, 12, 5, 56));

    // Ending it undoes the zoom and gives the focus count back.
    zone->DoAction(7, 0);
    EXPECT_FALSE(CZone::m_HDZoomActive);
    EXPECT_FALSE(entry(0).variables.ReadBoolean("HD Zoom On")->GetValue());
    EXPECT_EQ(modeInt("Focus Count"), 3);
    EXPECT_EQ(feedback.states[L"Update"], 0);
    EXPECT_EQ(feedback.arrivals.back(), L"HDZoom|1");
}

TEST_F(RoiZoneTest, AMoveRestartsTheFocusTimerAndElastographyOnlyWritesTheRoi)
{
    CZoneROI* zone = roi();
    MouseCapture::Initialize(CRect(0, 0, 160, 130), eInputMouse);
    zone->DoAction(0, 0);
    ASSERT_TRUE(zone->IsLocked());
    zone->MouseChangeVariableValue(CPoint(0, 130));
    EXPECT_EQ(rectOf(0, "ROI"), CRect(24, 33, 64, 73));
    EXPECT_EQ(modeInt("Focus Depth"), 30000);
    fireTimer(zone, CZoneROI::kFocusTimer);
    // The focus goes to the middle of the moved box, (33 + 73) / 2 = 53 samples. Until the timer
    // fires, the old depth of 30000 stays.
    EXPECT_EQ(modeInt("Focus Depth"), sysutil::USSamplesToMicrons(53, geometry.samplingFrequency, 1540));

    setMode(16);
    zone->Update(false);
    ASSERT_EQ(zone->GetKind(), CZoneROI::kElasto);
    // Taken before the elastography move, to show that only the box itself changes: neither its
    // pixel rectangle nor, even with the timer fired, the focus depth follows.
    const CRect pixels = rectOf(0, "ROI Pixels");
    zone->MouseChangeVariableValue(CPoint(0, 0));
    EXPECT_EQ(zone->GetRoi().top, 10);
    EXPECT_EQ(rectOf(0, "ROI Pixels"), pixels);
    fireTimer(zone, CZoneROI::kFocusTimer);
    EXPECT_EQ(modeInt("Focus Depth"), sysutil::USSamplesToMicrons(53, geometry.samplingFrequency, 1540));
}

TEST_F(RoiZoneTest, TheCutLineRunsTwentyPixelsBelowTheTopOrEndsAtTheBottomCorner)
{
    CZoneROI* zone = roi(CRect(40, 20, 80, 60));
    setBool(0, "Use 4D Cut Line", true);
    zone->Update(false);
    DrawingProbe drawn(160, 130);
    // The ends of the cut line are worked out while drawing, so Draw has to come before they are
    // read.
    zone->Draw(&drawn.dc);
    const UPoint tl = pixel(40, 20), tr = pixel(80, 20), bl = pixel(40, 60), br = pixel(80, 60);
    EXPECT_EQ(zone->GetCutLeft(), CPoint(tl.x, tl.y + 20));
    EXPECT_EQ(zone->GetCutRight(), CPoint(tr.x, tr.y + 20));
    // Converts the 20 pixels to samples: the box is 40 samples high and covers bl.y - tl.y pixels.
    // In the offsets, left belongs to the line's left end and right to its right end.
    const int offset = static_cast<int>(std::lround(40.0 * 20 / (bl.y - tl.y)));
    EXPECT_EQ(rectOf(0, "ROI Raw Offsets"), CRect(offset, 0, offset, 0));
    int green = 0;
    for (int x = tl.x - 15; x <= tr.x + 15; ++x)
        green += drawn.at(x, tl.y + 20) == RGB(50, 250, 50);
    // A loose bound: it asks for green on a good part of the row, not for an unbroken line.
    EXPECT_GT(green, (tr.x - tl.x) / 3);
    EXPECT_EQ(drawn.at(tl.x + 5, tl.y), RGB(200, 200, 0)) << "the box's top edge";

    // At this angle the right end would pass below the box, so it stops at the bottom corner. Its
    // offset is then the full height, 60 - 20 = 40 samples.
    setInt(0, "4D Cut Angle", 80);
    zone->Update(false);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(zone->GetCutRight(), CPoint(br.x, br.y));
    EXPECT_EQ(rectOf(0, "ROI Raw Offsets"), CRect(offset, 0, 40, 0));

    setBool(0, "Use 4D Cut Line", false);
    zone->Update(false);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(rectOf(0, "ROI Raw Offsets"), CRect());
}

TEST_F(RoiZoneTest, TheFourDLineTrimEndsWhenTheRemainderIsWorthLessThanAnElement)
{
    // 128 elements in 256 lines: a remainder of one line is half an element.
    CZoneROI* zone = roi(CRect(20, 20, 72, 60), convexSetup(),
                         R"(<variable id="4D line density" type="integer" value="256"/>
)");
    setInt(0, "Steps/Frame(4D)", 3);
    zone->Update(false);
    // The trimmed edge must reach both the zone and the variable, otherwise the next Update would
    // read the old width again.
    EXPECT_EQ(zone->GetRoi().right, 70);
    EXPECT_EQ(rectOf(0, "ROI").right, 70);
}

TEST_F(RoiZoneTest, DeactivationHidesTheThreeDBoxOnlyAndParksTheCursor)
{
    CZoneROI* zone = roi();
    MouseCapture::Initialize(CRect(0, 0, 160, 130), eInputMouse);
    zone->DoAction(0, 0);
    ASSERT_TRUE(zone->IsWindowVisible());
    zone->DoAction(1, 0);
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_FALSE(zone->IsLocked());
    // The cursor is left at the centre of the hidden box, line (40 + 80) / 2 = 60 and sample (20 +
    // 60) / 2 = 40.
    const UPoint centre = pixel(60, 40);
    EXPECT_EQ(toClient(zone, platform::gui::lastCursorPos()), CPoint(centre.x, centre.y));
    // The HD zoom box stays.
    zone->DoAction(7, 0);
    zone->DoAction(1, 0);
    EXPECT_TRUE(zone->IsWindowVisible());
}

TEST_F(RoiZoneTest, TheAcquisitionTextsFollowTheViewer)
{
    KvzTString::loadStringTable(folder.write("strings.txt", "zones.focus.3dacquisitionmsg=Acquiring\n"
                                                            "zones.focus.3dacquisitionstartmsg=Place the box\n"));
    CZoneROI* zone = roi();
    display_test::RecordingViewer viewer;
    CZone::m_3D = &viewer;
    DrawingProbe drawn(160, 130);
    // The text read by GetMessageText follows the latest Draw, so each change of viewer or user
    // mode is followed by one. An active viewer gives the acquisition text, an inactive one none,
    // unless the user mode asks for placing the box.
    zone->Draw(&drawn.dc);
    EXPECT_EQ(zone->GetMessageText(), L"Acquiring");
    viewer.active = false;
    zone->Draw(&drawn.dc);
    EXPECT_EQ(zone->GetMessageText(), L"");
    CSystemVariableCollection system;
    system.ToggleUserMode3DROIPlacement();
    CZone::m_systemvariables = &system;
    zone->Draw(&drawn.dc);
    EXPECT_EQ(zone->GetMessageText(), L"Place the box");
}

TEST(RoiZoneFactoryTest, TheFactoryMakesTheRoiGuideAndGridClasses)
{
    ZoneInfo info;
    info.type = ZONE_ROI;
    // The created object is a temporary that lives to the end of the statement, so its raw pointer
    // is only compared here and not kept.
    EXPECT_NE(dynamic_cast<CZoneROI*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    info.type = ZONE_BIOPSY;
    EXPECT_NE(dynamic_cast<CZoneBiopsy*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    info.type = ZONE_EPIDURAL;
    EXPECT_NE(dynamic_cast<CZoneEpidural*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    info.type = ZONE_FIBRO_GRID;
    EXPECT_NE(dynamic_cast<CZoneFibroGrid*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
}

TEST_F(RoiZoneTest, OnlyConvexProbesGetCornerMarksBesideTheCutLine)
{
    // Green away from the cut line's band: the corner marks.
    auto marks = [](CZoneROI* zone, const DrawingProbe& drawn) {
        // Rows within two pixels of the cut line are left out, as the line is green too. Its ends
        // are valid only after a Draw, so the lambda must be called after one.
        const int top = std::min(zone->GetCutLeft().y, zone->GetCutRight().y) - 2;
        const int bottom = std::max(zone->GetCutLeft().y, zone->GetCutRight().y) + 2;
        int n = 0;
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 160; ++x)
                n += (y < top || y > bottom) && drawn.at(x, y) == RGB(50, 250, 50);
        return n;
    };
    CZoneROI* linear = roi(CRect(40, 20, 80, 72));
    setBool(0, "Use 4D Cut Line", true);
    linear->Update(false);
    DrawingProbe plain(160, 130);
    linear->Draw(&plain.dc);
    EXPECT_EQ(marks(linear, plain), 0);
}

TEST_F(RoiZoneTest, AConvexBoxGetsItsCornerMarks)
{
    CZoneROI* convex = roi(CRect(40, 20, 80, 72), convexSetup());
    setBool(0, "Use 4D Cut Line", true);
    convex->Update(false);
    DrawingProbe drawn(160, 120);
    convex->Draw(&drawn.dc);
    // The four strokes of about 10 pixels at the inner box's bottom corners
    // lie well below the cut line.
    int green = 0;
    const int band = convex->GetCutLeft().y;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            green += std::abs(y - band) > 12 && drawn.at(x, y) == RGB(50, 250, 50);
    // Four strokes of ten pixels make about 40; half of that leaves room for overlaps and
    // rounding.
    EXPECT_GE(green, 20);
    const UPoint bl = pixel(40, 72);
    int nearCorner = 0;
    // The window around the corner can reach past the drawing, so the range checks stand before
    // the call that reads the pixel.
    for (int y = bl.y - 25; y < bl.y + 25; ++y)
        for (int x = bl.x - 10; x < bl.x + 20; ++x)
            nearCorner += x >= 0 && y >= 0 && x < 160 && y < 120 && drawn.at(x, y) == RGB(50, 250, 50);
    EXPECT_GT(nearCorner, 5) << "the bottom-left marks";
}
