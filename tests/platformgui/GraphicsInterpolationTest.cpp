/*
 * Stretches a black and a white pixel into a row of eight under a chosen interpolation mode, then
 * compares the sets of red levels that come out. Nearest neighbour may give only 0 and 255, while
 * a blending mode must add levels between them.
 */
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

// The grey levels of a black and white pair of pixels stretched to 8 x 1.
std::set<int> stretchedLevels(std::optional<Gdiplus::InterpolationMode> mode)
{
    Gdiplus::Bitmap source(2, 1);
    source.SetPixel(0, 0, Gdiplus::Color(0, 0, 0));
    source.SetPixel(1, 0, Gdiplus::Color(255, 255, 255));
    Gdiplus::Bitmap target(8, 1);
    {
        Gdiplus::Graphics graphics(&target);
        // Without a mode the setter is not called, so the result shows the graphics' initial
        // state.
        if (mode) {
            EXPECT_EQ(Gdiplus::Ok, graphics.SetInterpolationMode(*mode));
        }
        graphics.DrawImage(&source, Gdiplus::Rect(0, 0, 8, 1), 0, 0, 2, 1, Gdiplus::UnitPixel);
    }
    std::set<int> levels;
    for (int x = 0; x < 8; ++x) {
        Gdiplus::Color colour;
        target.GetPixel(x, 0, &colour);
        levels.insert(colour.GetR());
    }
    return levels;
}

TEST(GraphicsInterpolation, NearestNeighbourKeepsThePixelsAndBilinearBlendsThem)
{
    EXPECT_EQ((std::set<int>{0, 255}), stretchedLevels(Gdiplus::InterpolationModeNearestNeighbor));
    EXPECT_GT(stretchedLevels(Gdiplus::InterpolationModeHighQualityBilinear).size(), 2u);
    EXPECT_EQ(stretchedLevels(std::nullopt), stretchedLevels(Gdiplus::InterpolationModeDefault))
        << "the default is what the graphics began with";
    // A graphics over a null bitmap has nothing to draw on, and the setter must report that
    // through its status.
    Gdiplus::Graphics idle(static_cast<Gdiplus::Bitmap*>(nullptr));
    EXPECT_EQ(Gdiplus::InvalidParameter, idle.SetInterpolationMode(Gdiplus::InterpolationModeBilinear));
}

} // namespace
