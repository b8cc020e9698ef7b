/*
 * Checks CZoneAnatomicalLine through its getters, the variables it writes back and the pixels it
 * draws. The fixture loads one zone entry, fills in its variables, then makes the zone and runs a
 * full update. After that a test changes a variable and calls Update(false), which is when the
 * zone takes the new value over. Angles are in thousandths of a degree, positions and windows in
 * microns, centres in client pixels.
 */
#include "ImageZoneFixture.h"

#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneAnatomicalLine.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

class AnatomicalLineZoneTest : public ImageZoneTest {
protected:
    // The static can point at a collection on a test's own stack, so it is cleared before the base
    // class tears down the rest.
    void TearDown() override
    {
        CZone::m_systemvariables = nullptr;
        ImageZoneTest::TearDown();
    }
    // A 160 x 130 zone with its origin at (80, 0) and 100 um pixels: the
    // centre (80, 65) is at 0, 6500 um.
    CZoneAnatomicalLine* anatomicalLine(int angle = 0, int window = 4000, int y = 6500)
    {
        // The zeros are placeholders that the calls below overwrite. Pixel size and values must be
        // in place before the full update, which works out window and centre from them.
        load(zoneEntry(R"(id="a" name="Anat" type="Anatomical Line" container="0")",
                       imageVariables(R"x(<variable id="Image Flip" type="integer" value="0"/>
<variable id="Line position X" type="integer" value="0"/>
<variable id="Line position Y" type="integer" value="0"/>
<variable id="Line angle" type="integer" value="0"/>
<variable id="Number of samples" type="integer" value="0"/>
<variable id="Window size microns" type="integer" value="0"/>
)x")));
        useGeometry(0, linearSetup());
        setPoint(0, "Microns", UPoint(100, 100));
        setInt(0, "Line angle", angle);
        setInt(0, "Line position Y", y);
        setInt(0, "Window size microns", window);
        auto* zone = make<CZoneAnatomicalLine>(0);
        zone->Update(true);
        return zone;
    }
};

} // namespace

TEST_F(AnatomicalLineZoneTest, TheMainAxisChangesAtFortyFiveDegrees)
{
    // The steep range runs from 45001 up to and including 135000, so the two limits fall on
    // different sides.
    EXPECT_TRUE(CZoneAnatomicalLine::IsMostlyHorizontal(45000));
    EXPECT_FALSE(CZoneAnatomicalLine::IsMostlyHorizontal(45001));
    EXPECT_FALSE(CZoneAnatomicalLine::IsMostlyHorizontal(135000));
    EXPECT_TRUE(CZoneAnatomicalLine::IsMostlyHorizontal(135001));
}

TEST_F(AnatomicalLineZoneTest, TheWindowIsAtLeastEightPixelsASideInStepsOfFour)
{
    // A horizontal line: 100 um a step; a window of W um wants W / 200 a side.
    struct Case {
        int window;
        int samples;
    };
    CZoneAnatomicalLine* zone = anatomicalLine();
    // At 1000 um the 5 pixels a side are raised to 8. 2200 um gives 11, which goes up to 12, while
    // 13 and 14 come down to 12. 40000 um asks for 200, but half the zone's width, 80, is the
    // limit.
    for (const Case& c : {Case{1000, 16}, Case{2200, 24}, Case{2600, 24}, Case{2800, 24}, Case{3200, 32},
                          Case{40000, 160}}) {
        setInt(0, "Window size microns", c.window);
        zone->Update(false);
        EXPECT_EQ(zone->GetSampleCount(), c.samples) << c.window;
        EXPECT_EQ(intOf(0, "Number of samples"), c.samples) << c.window;
    }
    // The console widens by ten pixels' worth of microns and writes the result.
    setInt(0, "Window size microns", 3200);
    zone->Update(false);
    zone->DoAction(0, 0); // +2000: 26 a side, down to 24
    EXPECT_EQ(zone->GetSampleCount(), 48);
    // The variable receives what the rounded window covers, 48 samples of 100 um, not the 5200 um
    // asked for.
    EXPECT_EQ(intOf(0, "Window size microns"), 4800);
}

TEST_F(AnatomicalLineZoneTest, TheWindowIsPushedInsideTheZone)
{
    // 30 degrees near the bottom: 115.5 um a step, 16 a side, 9 across.
    CZoneAnatomicalLine* zone = anatomicalLine(30000, 3700, 12900);
    // The line falls 16 * tan 30 = 9 rows over one side. A centre at row 129 would push that end
    // out of the zone, so it moves up to 120, and the new position is written back.
    EXPECT_EQ(zone->GetSampleCount(), 32);
    EXPECT_EQ(zone->GetCentre().y, 130 - 9 - 1);
    EXPECT_EQ(intOf(0, "Line position Y"), 12000);
    // A negative depth stands for the probe's radius plus a centimetre.
    setInt(0, "Line position Y", -1);
    geometry.probe.m_radius = 2000;
    zone->Update(false);
    EXPECT_EQ(zone->GetCentre().y, 120);
    // At 100 um the depth of 2000 + 10000 um lands on row 120, which is also the limit above.
    // Pixels of 200 um tell the two apart: 12000 / 200 = 60.
    setPoint(0, "Microns", UPoint(200, 200));
    setInt(0, "Line position Y", -1);
    zone->Update(false);
    EXPECT_EQ(zone->GetCentre().y, 60);
}

TEST_F(AnatomicalLineZoneTest, TrackballTurnsByADegreeAPixelAndWraps)
{
    CZoneAnatomicalLine* zone = anatomicalLine(2000);
    MouseCapture::Initialize(CRect(0, 0, 160, 130), eInputMouse);
    ASSERT_TRUE(MouseCapture::Lock(zone, 1));
    EXPECT_TRUE(zone->IsTurning());
    const CPoint centre = zone->GetCentre();
    // Only the sideways distance from the centre counts: 5 pixels add 5000 to the 2000, the 20
    // pixels down add nothing.
    zone->MouseChangeVariableValue(CPoint(centre.x + 5, centre.y + 20));
    EXPECT_EQ(zone->GetAngle(), 7000);
    // With the cursor back on the centre column the next move is measured from there again: 10
    // pixels left take 7000 to -3000, which wraps by 180000 to 177000.
    EXPECT_EQ(platform::gui::lastCursorPos().x, toScreen(zone, centre).x);
    zone->MouseChangeVariableValue(CPoint(centre.x - 10, centre.y));
    EXPECT_EQ(zone->GetAngle(), 177000);
    // Written on the write timer only.
    EXPECT_EQ(intOf(0, "Line angle"), 2000);
    fireTimer(zone, CZoneAnatomicalLine::kWriteTimer);
    EXPECT_EQ(intOf(0, "Line angle"), 177000);
    // Each release switches between turning and moving.
    MouseCapture::Unlock();
    EXPECT_FALSE(zone->IsTurning());
}

TEST_F(AnatomicalLineZoneTest, MirroringOutsideAFullUpdateMirrorsTheLine)
{
    CZoneAnatomicalLine* zone = anatomicalLine(30000, 3200, 5000);
    setInt(0, "Line position X", -3000);
    zone->Update(false);
    EXPECT_EQ(zone->GetCentre(), CPoint(50, 50));
    const std::size_t before = postedSets();
    // Column 50 of 160 mirrors to 159 - 50 = 109. That is 29 pixels right of column 80, hence 2900
    // um and not 3000. The angle becomes 180000 - 30000.
    setInt(0, "Image Flip", 1);
    zone->Update(false);
    EXPECT_EQ(zone->GetCentre(), CPoint(109, 50));
    EXPECT_EQ(zone->GetAngle(), 150000);
    EXPECT_EQ(intOf(0, "Line position X"), 2900);
    EXPECT_EQ(intOf(0, "Line angle"), 150000);
    EXPECT_GT(postedSets(), before);
    // A full update takes the flip as it is.
    setInt(0, "Image Flip", 0);
    zone->Update(true);
    EXPECT_EQ(zone->GetAngle(), 150000);
}

TEST_F(AnatomicalLineZoneTest, FrozenOrWithoutPixelSizeNothingChanges)
{
    CZoneAnatomicalLine* zone = anatomicalLine(0, 3200);
    CSystemVariableCollection system;
    kvzXMLFile list;
    ASSERT_TRUE(list.open(folder.write("system.lst.xml", R"(<list><variables>
<variable id="freezestatus" type="integer"/>
</variables></list>)"),
                          true));
    ASSERT_TRUE(system.LoadVariables(list.getRootElement(), SOURCE_SYSTEM, nullptr));
    VariableChangeSet changed;
    ASSERT_TRUE(system.FindIntVariable("freezestatus")->SetValue(1, changed));
    CZone::m_systemvariables = &system;
    // Unfrozen, this action takes a window of 3200 um to 4800, so an unchanged window shows that
    // the freeze stops it.
    zone->DoAction(0, 0);
    EXPECT_EQ(zone->GetSampleCount(), 32);
    EXPECT_EQ(intOf(0, "Window size microns"), 3200);
    CZone::m_systemvariables = nullptr;
    // No pixel size: no step length, so the window and variables stay.
    setPoint(0, "Microns", UPoint(0, 0));
    setInt(0, "Line position X", 700);
    zone->Update(false);
    EXPECT_EQ(zone->GetSampleCount(), 32);
    EXPECT_EQ(intOf(0, "Line position X"), 700);
    EXPECT_EQ(intOf(0, "Window size microns"), 3200);
}

TEST_F(AnatomicalLineZoneTest, TheWindowIsDrawnAsDotsWithCyanEnds)
{
    CZoneAnatomicalLine* zone = anatomicalLine(0, 4000);
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    // 20 pixels either side of (80, 65): dots every 10, marks across at 60 and 100.
    for (const int x : {60, 70, 80, 90, 100})
        EXPECT_EQ(drawn.at(x, 65) == RGB(230, 230, 230) || drawn.at(x, 65) == RGB(0, 255, 255), true) << x;
    EXPECT_EQ(drawn.at(75, 65), RGB(0, 0, 0));
    // The end marks reach at least 5 pixels to either side of the line; the middle has none.
    EXPECT_EQ(drawn.at(60, 60), RGB(0, 255, 255));
    EXPECT_EQ(drawn.at(100, 70), RGB(0, 255, 255));
    EXPECT_EQ(drawn.at(80, 60), RGB(0, 0, 0));
    DrawingProbe mask(160, 130);
    zone->DrawMask(&mask.dc);
    EXPECT_EQ(mask.at(70, 65), RGB(0, 0, 0));
    EXPECT_EQ(mask.at(75, 65), RGB(255, 255, 255));
}
