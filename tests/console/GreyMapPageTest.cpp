/*
 * Reads the pixels of a shown map page and compares them column by column with a grey map computed
 * in the test. GammaMap::Init gets the same four values that the page gets as variables, so the
 * page's table and the expected one must be equal; the pixel checks then turn levels into heights,
 * with level 0 on the bottom edge.
 */
#include "TouchPageRig.h"

#include "console/TouchPanelMap.h"
#include "imgchain/GammaMap.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <string>

namespace {

constexpr const char* kGreyMapVariables = R"(<Assignments><variables>
  <variable id="Gamma" type="integer" value="150"/>
  <variable id="Brightness" type="integer" value="20"/>
  <variable id="Contrast" type="integer" value="10"/>
  <variable id="Map Center" type="integer" value="128"/>
</variables></Assignments>)";

class GreyMapPageTest : public TouchPageRig {
protected:
    CTouchPanelMap& mapPage(int width, int height, bool assigned)
    {
        CTouchPanelMap& map = page<CTouchPanelMap>(R"(<Panel name="map" type="32" alpha="255"><Rect width=")" +
                                                   std::to_string(width) + R"(" height=")" + std::to_string(height) +
                                                   R"("/>)" + (assigned ? kGreyMapVariables : "") + "</Panel>");
        // The tests read snapshot pixels, so the page is shown before it is handed out.
        map.Show(1, true, nullptr, false);
        return map;
    }
    // Whether column x shows the curve segment from height y0 to y1: lit
    // somewhere between them, a pixel of anti-aliasing aside, and nowhere
    // else from top to two rows below bottom.
    static bool showsSegment(const CTouchPanelMap& map, int x, double y0, double y1, int top, int bottom)
    {
        // Blue of at least 0x30 counts as lit. One lit pixel off the segment fails the column, and
        // so does a column with none. For heights 100 and 104 the allowed rows are 98 to 106.
        const int width = map.GetInfo().right - map.GetInfo().left;
        const double low = std::min(y0, y1) - 2;
        const double high = std::max(y0, y1) + 2;
        bool lit = false;
        for (int y = top; y <= bottom + 2; ++y) {
            if (qBlue(panelPixel(map.GetSnapshotPixels(), width, x, y)) < 0x30)
                continue;
            if (y < low || y > high)
                return false;
            lit = true;
        }
        return lit;
    }
    static std::array<double, 256> expectedMap()
    {
        std::array<double, 256> map{};
        GammaMap::Init(150, 20, 10, 128, false, map.data());
        return map;
    }
};

} // namespace

TEST_F(GreyMapPageTest, NearTwoHundredFiftySixPixelsEachColumnIsOneGreyLevel)
{
    EXPECT_EQ(CTouchPanelMap::BoxSide(300), 256);
    CTouchPanelMap& map = mapPage(300, 300, true);
    const std::array<double, 256> expected = expectedMap();
    EXPECT_EQ(map.GetGreyMap(), expected);
    // The box: 256 pixels from (22, 22); the frame 9 pixels outside it.
    const int bottom = 22 + 256;
    // Column i runs from level i to level i + 1, so 254 is the last with a right-hand neighbour.
    for (int i : {0, 40, 100, 127, 128, 200, 254}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(showsSegment(map, 22 + i, bottom - expected[i], bottom - expected[i + 1], 22, bottom));
    }
    const int width = 300;
    EXPECT_TRUE(near(panelPixel(map.GetSnapshotPixels(), width, 22 - 9, 150), 0xD4, 0xD0, 0xC8));
    EXPECT_TRUE(near(panelPixel(map.GetSnapshotPixels(), width, 150, 22 + 256 + 8), 0xD4, 0xD0, 0xC8));
}

TEST_F(GreyMapPageTest, AWiderPageInterpolatesBetweenTheLevels)
{
    EXPECT_EQ(CTouchPanelMap::BoxSide(400), 344);
    CTouchPanelMap& map = mapPage(400, 400, true);
    const std::array<double, 256> expected = expectedMap();
    const int left = (400 - 344) / 2;
    const int bottom = left + 344;
    const auto pointY = [&](int i) {
        // 344 pixels have 343 steps over the 255 levels: i = 171 gives 127.13, 13 hundredths of
        // the way from level 127 to 128. At i = 343, reached as the end of segment 342, the
        // position is 255, and the test on below keeps below + 1 inside the table.
        const double position = i * 255.0 / 343;
        const int below = static_cast<int>(position);
        const double level = below >= 255 ? expected[255]
                                          : expected[below] + (expected[below + 1] - expected[below]) * (position - below);
        return bottom - 343 * level / 255;
    };
    for (int i : {1, 50, 171, 300, 342}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(showsSegment(map, left + i, pointY(i), pointY(i + 1), left, bottom));
    }
}

TEST_F(GreyMapPageTest, BeforeAnyAssignmentTheCurveLiesOnTheBottomEdge)
{
    CTouchPanelMap& map = mapPage(300, 300, false);
    // Zero levels throughout put each segment flat at y 278; 276 is 22 + 254, the last segment.
    for (int x : {22, 100, 276})
        EXPECT_TRUE(showsSegment(map, x, 22 + 256, 22 + 256, 22, 22 + 256)) << x;
}
