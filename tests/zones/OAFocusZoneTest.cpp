/*
 * Checks a focus zone that marks a depth band on an ultrasound image with two arrowheads at the
 * left edge and, when switched on, two dotted lines across the image. The fixture gives it a fixed
 * geometry of 100 um per pixel, so depths turn into rows by simple division and the expected
 * pixels can be worked out by hand. Tests change a variable, call Update and then ask FocusRows or
 * draw into a probe, since the zone takes over its variables in Update. The last test covers the
 * toggle action and the states published for it.
 */
#include "ImageZoneFixture.h"

#include "Zones/CZoneOAFocus.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using zones_test::FeedbackConsumer;
using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

constexpr COLORREF kOAFocusFirstEdge = RGB(200, 0, 100);
constexpr COLORREF kOAFocusSecondEdge = RGB(250, 0, 150);
constexpr COLORREF kOAFocusFill = RGB(96, 164, 143);
// The dots keep this colour in the mask too, while the arrowheads turn black there.
constexpr COLORREF kOAFocusDots = RGB(0, 150, 150);

// Supplies one zone at index 0 together with the pixel checks that the drawing tests share.
class OAFocusZoneTest : public ImageZoneTest {
protected:
    // The linear probe's 192 elements, 2 pixels each at 100 um, across a
    // 500 x 300 zone whose origin lies at the top centre.
    CZoneOAFocus* oaFocus(int depth = 10000, int height = 10000)
    {
        load(zoneEntry(R"(id="f" name="OA Focus" type="OA Focus" container="0")",
                       imageVariables("<variable id=\"OA Focus Depth\" type=\"integer\" value=\"" +
                                      std::to_string(depth) +
                                      "\"/>\n<variable id=\"OA Focus Height\" type=\"integer\" value=\"" +
                                      std::to_string(height) + R"("/>
<variable id="OA Focus On Off" type="integer" value="0"/>
<variable id="Image Flip" type="integer" value="0"/>
)")));
        // Starts from the shared linear setup and replaces what the expected rows and columns
        // depend on. It must be in place before the zone is made and first updated.
        GeometrySetup setup = linearSetup();
        setup.origin = UPoint(250, 0);
        setup.scale = UPoint(100, 100);
        setup.width = 500;
        setup.height = 300;
        setup.region = URect(0, 0, 192, 100);
        useGeometry(0, setup);
        auto* zone = make<CZoneOAFocus>(0);
        zone->Update(true);
        return zone;
    }
    // The arrowhead at row y: its tip, notch and corners in their pens, its inside filled.
    static void expectArrowhead(const DrawingProbe& probe, int y, bool mask)
    {
        // In the mask the whole arrowhead is black, edges and fill alike, so one set of points
        // serves both drawings.
        const auto ink = [mask](COLORREF colour) { return mask ? RGB(0, 0, 0) : colour; };
        EXPECT_EQ(probe.at(10, y), ink(kOAFocusFirstEdge)) << y;
        EXPECT_EQ(probe.at(5, y - 2), ink(kOAFocusFirstEdge)) << y;
        EXPECT_EQ(probe.at(0, y - 4), ink(kOAFocusSecondEdge)) << y;
        EXPECT_EQ(probe.at(3, y), ink(kOAFocusFirstEdge)) << y;
        EXPECT_EQ(probe.at(0, y + 4), ink(kOAFocusSecondEdge)) << y;
        EXPECT_EQ(probe.at(5, y + 2), ink(kOAFocusSecondEdge)) << y;
        EXPECT_EQ(probe.at(6, y), ink(kOAFocusFill)) << y;
    }
    // The starts of the runs of dot pixels along a row.
    static std::vector<int> dotsOnRow(const DrawingProbe& probe, int y)
    {
        // Counts a dot several pixels wide once, at its left end, by remembering whether the
        // previous pixel was part of one.
        std::vector<int> starts;
        bool inside = false;
        for (int x = 0; x < 500; ++x) {
            const bool dot = probe.at(x, y) == kOAFocusDots;
            if (dot && !inside)
                starts.push_back(x);
            inside = dot;
        }
        return starts;
    }
};

} // namespace

// The band is centred on the depth and reaches half the height to either side: (10000 - 5000) /
// 100 gives row 50 and (10000 + 5000) / 100 gives row 150.
TEST_F(OAFocusZoneTest, TheBandEdgesFollowDepthHeightAndScale)
{
    CZoneOAFocus* zone = oaFocus();
    int upper = 0;
    int lower = 0;
    ASSERT_TRUE(zone->FocusRows(upper, lower));
    EXPECT_EQ(upper, 50);
    EXPECT_EQ(lower, 150);
    DrawingProbe drawn(500, 300);
    zone->Draw(&drawn.dc);
    expectArrowhead(drawn, 50, false);
    expectArrowhead(drawn, 150, false);
    // The lines are off: nothing beyond the arrowheads.
    EXPECT_FALSE(drawn.boxWhere(RECT{11, 0, 500, 300}, [&](int x, int y) { return drawn.drawn(x, y); }).has_value());
    DrawingProbe mask(500, 300);
    zone->DrawMask(&mask.dc);
    expectArrowhead(mask, 50, true);
    // Away from the arrowheads the mask is white.
    EXPECT_EQ(mask.at(100, 100), RGB(255, 255, 255));

    // Without a height both edges fall on the depth itself, 10000 / 100, and the rows are still
    // reported.
    setInt(0, "OA Focus Height", 0);
    zone->Update(false);
    ASSERT_TRUE(zone->FocusRows(upper, lower));
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(lower, 100);
    // An odd height halves toward zero.
    setInt(0, "OA Focus Height", 10001);
    // At 1 um per pixel the rounding becomes visible: 10001 / 2 gives 5000, so the rows are 5000
    // and 15000. At 100 um a difference of one would be lost.
    setPoint(0, "Microns", UPoint(1, 1));
    zone->Update(false);
    ASSERT_TRUE(zone->FocusRows(upper, lower));
    EXPECT_EQ(upper, 5000);
    EXPECT_EQ(lower, 15000);
}

TEST_F(OAFocusZoneTest, TheRowsFollowTheOriginAndTheFlipAndNeedAScale)
{
    CZoneOAFocus* zone = oaFocus();
    // The origin's 20 pixels are added to both rows, 50 and 150.
    setPoint(0, "Origin", UPoint(250, 20));
    zone->Update(false);
    int upper = 0;
    int lower = 0;
    ASSERT_TRUE(zone->FocusRows(upper, lower));
    EXPECT_EQ(upper, 70);
    EXPECT_EQ(lower, 170);
    // The flip mirrors the rows in the 300 pixel height: 300 - 70 is 230 and 300 - 170 is 130. The
    // "upper" row then lies below the "lower" one, so callers cannot rely on their order.
    setInt(0, "Image Flip", 2);
    zone->Update(false);
    ASSERT_TRUE(zone->FocusRows(upper, lower));
    EXPECT_EQ(upper, 230);
    EXPECT_EQ(lower, 130);
    DrawingProbe flipped(500, 300);
    zone->Draw(&flipped.dc);
    expectArrowhead(flipped, 230, false);

    // A vertical scale of 0 cannot be divided by. The lines are switched on as well, so the empty
    // drawing is due to the scale and not to the switch.
    setPoint(0, "Microns", UPoint(100, 0));
    setInt(0, "OA Focus On Off", 1);
    zone->Update(false);
    EXPECT_FALSE(zone->FocusRows(upper, lower));
    DrawingProbe none(500, 300);
    zone->Draw(&none.dc);
    EXPECT_EQ(none.drawnCount(), 0);
}

TEST_F(OAFocusZoneTest, TheLinesHaveADotPerMillimetreAcrossTheImage)
{
    CZoneOAFocus* zone = oaFocus();
    setInt(0, "OA Focus On Off", 1);
    zone->Update(false);
    // The image's side edges come from the same conversion used for the geometry, at element 0 and
    // at element 192, the end of the region.
    const UPoint left = sysutil::GetPixelCoordinates(0, 0, UPoint(250, 0), UPoint(100, 100), geometry.samplingFrequency,
                                                     0, 0, &geometry.probe, 1540, 0, 500, 300, 0);
    const UPoint right = sysutil::GetPixelCoordinates(192, 0, UPoint(250, 0), UPoint(100, 100),
                                                      geometry.samplingFrequency, 0, 0, &geometry.probe, 1540, 0,
                                                      500, 300, 0);
    // 192 elements at 2 pixels each. The absolute value allows for either end being on the left.
    ASSERT_EQ(std::abs(right.x - left.x), 384);
    const int x0 = std::min(left.x, right.x);
    // The lines must look the same in the image and in the mask.
    for (bool mask : {false, true}) {
        DrawingProbe drawn(500, 300);
        if (mask)
            zone->DrawMask(&drawn.dc);
        else
            zone->Draw(&drawn.dc);
        for (int row : {50, 150}) {
            const std::vector<int> dots = dotsOnRow(drawn, row);
            // One millimetre is 10 pixels at 100 um. Dots at 0, 10, up to 380 fit into the 384
            // pixels, which makes 39.
            ASSERT_EQ(dots.size(), 39u) << row;
            // Each dot about 3 pixels across, centred on x0 + 10 k.
            for (std::size_t k = 0; k < dots.size(); ++k) {
                const int centre = x0 + 10 * static_cast<int>(k);
                EXPECT_EQ(drawn.at(centre, row), kOAFocusDots) << k;
                EXPECT_NE(drawn.at(centre + 3, row), kOAFocusDots) << k;
            }
        }
    }
}

// Two listeners follow one variable under different state types. They are registered before the
// zone exists, so they hear its first update too.
TEST_F(OAFocusZoneTest, ActionZeroTogglesTheLinesAndTheStatesFollow)
{
    FeedbackConsumer check;
    check.listen(ActionStateInfo(L"OA Focus", ActionStateType(1)));
    FeedbackConsumer enable;
    enable.listen(ActionStateInfo(L"OA Focus", ActionStateType(3)));
    CZoneOAFocus* zone = oaFocus();
    // An action other than 0 leaves the switch as it is.
    zone->DoAction(1, 0);
    EXPECT_EQ(intOf(0, "OA Focus On Off"), 0);
    zone->DoAction(0, 0);
    EXPECT_EQ(intOf(0, "OA Focus On Off"), 1);
    // The action writes the variable; GetFocusOn() is read after an update has taken it over.
    zone->Update(false);
    EXPECT_EQ(zone->GetFocusOn(), 1);
    zone->DoAction(0, 0);
    EXPECT_EQ(intOf(0, "OA Focus On Off"), 0);
    EXPECT_GE(postedSets(), 2u);

    // The check state carries the raw value, the enable state 0 or 1.
    setInt(0, "OA Focus On Off", 2);
    zone->Update(false);
    EXPECT_EQ(check.states[L""], 2);
    EXPECT_EQ(enable.states[L""], 1);
    setInt(0, "OA Focus On Off", 0);
    zone->Update(false);
    EXPECT_EQ(check.states[L""], 0);
    EXPECT_EQ(enable.states[L""], 0);

    // Not activable: the toggle does nothing.
    setInt(0, "Activation value", 1);
    zone->Update(false);
    zone->DoAction(0, 0);
    EXPECT_EQ(intOf(0, "OA Focus On Off"), 0);
}
