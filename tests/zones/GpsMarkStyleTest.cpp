#include "Zones/GpsMarkStyle.h"

#include <gtest/gtest.h>

namespace {

const GpsMarkStyle::Depths kMarkStyleDefaults{};

}  // namespace

TEST(GpsMarkStyleTest, ColourAndSizeFollowTheDistanceToThePlane)
{
    struct Case {
        double d;
        int red, green, blue, size;
        bool nearFont;
    };
    const Case cases[] = {
        {5, 191, 64, 0, 5, false},    // in front: towards red
        {-5, 0, 64, 191, 5, false},   // behind: towards blue
        {2, 0, 255, 0, 7, false},     // exactly at the in-plane distance: green
        {-2, 0, 255, 0, 7, false},
        {1, 0, 255, 0, 8, true},      // within it: the larger label
        {0, 0, 255, 0, 9, true},
        {10, 255, 0, 0, 2, false},    // at the view depth
    };
    for (const Case& c : cases) {
        const GpsMarkStyle style = GpsMarkStyle::Of(c.d, kMarkStyleDefaults, false, true, false);
        ASSERT_TRUE(style.drawn) << c.d;
        EXPECT_EQ(RGB(c.red, c.green, c.blue), style.colour) << c.d;
        EXPECT_EQ(c.size, style.size) << c.d;
        EXPECT_EQ(c.nearFont, style.nearFont) << c.d;
    }
}

TEST(GpsMarkStyleTest, FadingHidesMarksBeyondTheViewDepthAndFarMarksNeverTurnGreen)
{
    EXPECT_FALSE(GpsMarkStyle::Of(11, kMarkStyleDefaults, false, true, false).drawn);
    EXPECT_FALSE(GpsMarkStyle::Of(-11, kMarkStyleDefaults, false, true, false).drawn);
    // Without fading, a mark far in front stays red and at the smallest size
    // instead of wrapping round to a green of a mark in the plane.
    const GpsMarkStyle far = GpsMarkStyle::Of(25, kMarkStyleDefaults, false, false, false);
    ASSERT_TRUE(far.drawn);
    EXPECT_EQ(RGB(255, 0, 0), far.colour);
    EXPECT_EQ(2, far.size);
    EXPECT_EQ(RGB(0, 0, 255), GpsMarkStyle::Of(-25, kMarkStyleDefaults, false, false, false).colour);
}

TEST(GpsMarkStyleTest, SameSizeAndBrightnessScaling)
{
    EXPECT_EQ(9, GpsMarkStyle::Of(5, kMarkStyleDefaults, false, true, true).size);
    // (10 - 5 + 1.6) / (8 + 1.6) of 191 and 64.
    const GpsMarkStyle dimmed = GpsMarkStyle::Of(5, kMarkStyleDefaults, true, true, false);
    EXPECT_EQ(RGB(131, 44, 0), dimmed.colour);
    // Behind the plane the brightness stays.
    EXPECT_EQ(RGB(0, 64, 191), GpsMarkStyle::Of(-5, kMarkStyleDefaults, true, true, false).colour);
}

TEST(GpsMarkStyleTest, ViewDepthsThatWouldDivideByZeroFallBackToTheDefaults)
{
    struct Case {
        double inPlane, depth;
        double wantInPlane, wantDepth;
    };
    const Case cases[] = {
        {2, 10, 2, 10}, {3, 20, 3, 20}, {2, 0, 2, 10}, {2, 2, 2, 10}, {5, 3, 2, 10}, {0, -4, 2, 10},
    };
    for (const Case& c : cases) {
        const GpsMarkStyle::Depths depths = GpsMarkStyle::Checked(c.inPlane, c.depth);
        EXPECT_EQ(c.wantInPlane, depths.inPlane) << c.inPlane << " " << c.depth;
        EXPECT_EQ(c.wantDepth, depths.viewDepth) << c.inPlane << " " << c.depth;
    }
    const GpsMarkStyle style = GpsMarkStyle::Of(5, GpsMarkStyle::Checked(2, 2), false, true, false);
    EXPECT_EQ(RGB(191, 64, 0), style.colour);
    EXPECT_EQ(5, style.size);
}
