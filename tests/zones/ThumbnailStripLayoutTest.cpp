/*
 * Checks the strip's pure arithmetic, without a window: direction, margin, thumbnail size, number
 * of places and the rectangles of thumbnails, arrows and delete box. CalculateImageDimensions has
 * to run before the results are read, which laidOut takes care of. The expected numbers are worked
 * out from the client size and the fixed arrow sizes.
 */
#include "Zones/ThumbnailStripGeometry.h"

#include <gtest/gtest.h>

namespace {

// The 40 x 20 pair serves the vertical strip and the 20 x 40 pair the horizontal one.
const ThumbnailStripGeometry::Arrows kArrows{CSize(40, 20), CSize(40, 20), CSize(20, 40), CSize(20, 40)};

ThumbnailStripGeometry laidOut(const CRect& client)
{
    ThumbnailStripGeometry strip(client, kArrows);
    strip.CalculateImageDimensions();
    return strip;
}

TEST(ThumbnailStripLayoutTest, TheStripRunsAlongTheLongerSide)
{
    struct Case {
        CRect client;
        bool vertical;
        int margin;
        CSize thumbnail;
        std::size_t visible;
    };
    // The margin is a twentieth of the shorter side, rounded down: 125 gives 6. That leaves 125 -
    // 12 = 113 across, cut to 108, and the height is 8/9 of it, 96. In a horizontal strip 104 - 10
    // = 94 is cut to 93 and the width is 4/3 of it, 124.
    const Case cases[] = {
        {CRect(0, 0, 120, 600), true, 6, CSize(108, 96), 5},
        {CRect(0, 0, 800, 100), false, 5, CSize(120, 90), 5},
        // Rounded down to a multiple of 9 (vertical) or 3 (horizontal).
        {CRect(0, 0, 125, 300), true, 6, CSize(108, 96), 2},
        {CRect(0, 0, 400, 104), false, 5, CSize(124, 93), 2},
        {CRect(0, 0, 120, 200), true, 6, CSize(108, 96), 1},
    };
    for (const Case& c : cases) {
        const ThumbnailStripGeometry strip = laidOut(c.client);
        EXPECT_EQ(strip.IsVertical(), c.vertical) << c.client.Width();
        EXPECT_EQ(strip.Margin(), c.margin) << c.client.Width();
        EXPECT_EQ(strip.ThumbnailSize(), c.thumbnail) << c.client.Width();
        EXPECT_EQ(strip.VisibleCount(), c.visible) << c.client.Width();
    }
    // An empty rectangle leaves the layout as it was.
    const ThumbnailStripGeometry empty = laidOut(CRect(0, 0, 0, 600));
    // 10 and 0 are the values from before any calculation.
    EXPECT_EQ(empty.Margin(), 10);
    EXPECT_EQ(empty.VisibleCount(), 0u);
}

TEST(ThumbnailStripLayoutTest, ThumbnailsSpreadBetweenTheArrows)
{
    const ThumbnailStripGeometry vertical = laidOut(CRect(0, 0, 120, 600));
    // b = 20 + 3 x 6; step (600 - 96 - 2b) / 4 = 107.
    EXPECT_EQ(vertical.GetImageRect(3, 3), CRect(6, 38, 114, 134));
    // The second argument is the first visible index, so item 5 is at place 2: 38 + 2 x 107 = 252.
    EXPECT_EQ(vertical.GetImageRect(5, 3), CRect(6, 252, 114, 348));
    EXPECT_EQ(vertical.GetImageRect(7, 3).top, 38 + 4 * 107);
    // Item 2 comes before the first visible one and item 8 after the fifth place; both get the
    // rectangle of -1s.
    for (std::size_t outside : {2u, 8u})
        EXPECT_EQ(vertical.GetImageRect(outside, 3), CRect(-1, -1, -1, -1)) << outside;
    EXPECT_EQ(vertical.PreviousArrow(), CRect(40, 0, 80, 20));
    EXPECT_EQ(vertical.NextArrow(), CRect(40, 580, 80, 600));

    const ThumbnailStripGeometry horizontal = laidOut(CRect(0, 0, 800, 100));
    // b = 20 + 3 x 5; step (800 - 120 - 2b) / 4 = 152.5, truncated per place.
    EXPECT_EQ(horizontal.GetImageRect(1, 0), CRect(187, 5, 307, 95));
    // Place 3 is 3 x 152.5 = 457.5, cut to 457. Cutting the step first would give 456.
    EXPECT_EQ(horizontal.GetImageRect(3, 0).left, 35 + 457);
    EXPECT_EQ(horizontal.PreviousArrow(), CRect(0, 30, 20, 70));
    EXPECT_EQ(horizontal.NextArrow(), CRect(780, 30, 800, 70));

    // One place: the step is one thumbnail and its margins.
    EXPECT_EQ(laidOut(CRect(0, 0, 120, 200)).GetImageRect(0, 0), CRect(6, 38, 114, 134));
    // A 20 x 20 box, 4 in from the right edge and 4 down from the top.
    EXPECT_EQ(ThumbnailStripGeometry::GetDelRect(CRect(6, 38, 114, 134)), CRect(90, 42, 110, 62));
}

} // namespace
