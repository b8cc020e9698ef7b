/*
 * Draws calipers onto a small probe surface and checks the result pixel by pixel: the shape and
 * size of the mark, its colour by state, and the label beside it. Each test creates a caliper at a
 * known point, draws it once per probe and then counts or samples pixels. The mask pass is drawn
 * on white, since its black marks could not be told from a black background.
 */
#include "platformgui/DrawingProbe.h"
#include "MeasurementScratch.h"
#include "Measurements/CCaliper.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 0);
// A COLORREF holds blue in its high byte and red in its low byte, so 0xFFFF00 is full blue and
// green without red, which is cyan.
constexpr COLORREF kCaliperColor = 0xFFFF00;

class CaliperDrawingTest : public ::testing::Test {
protected:
    CCaliper at(int x, int y, const std::wstring& style = L"+")
    {
        CCaliper caliper;
        caliper.Create(UPoint(x, y), style);
        return caliper;
    }

    MeasurementScratch scratch;
};

TEST_F(CaliperDrawingTest, UprightCrossRunsFromTheGapToTheArmLeavingTheCentreEmpty)
{
    DrawingProbe probe(40, 40, kBackground);
    const CCaliper caliper = at(20, 20);
    ASSERT_EQ(caliper.GetSize(), 5);
    caliper.DrawCaliper(&probe.dc, false, 0);
    // Walks outwards along the four arms. Steps 1 and 2 are the gap, 3 to 5 are drawn and 6 lies
    // beyond the arm, which makes 3 pixels on each of 4 arms, 12 in all.
    for (const auto& [dx, dy] : {std::pair{0, -1}, {0, 1}, {1, 0}, {-1, 0}}) {
        for (int d = 1; d <= 6; ++d)
            EXPECT_EQ(probe.drawn(20 + d * dx, 20 + d * dy), d >= 3 && d <= 5) << dx << "," << dy << " at " << d;
    }
    EXPECT_FALSE(probe.drawn(20, 20));
    EXPECT_EQ(probe.count(kCaliperColor), 12);
}

TEST_F(CaliperDrawingTest, OnlyACapitalXDrawsTheDiagonalCross)
{
    // The style's first letter decides, so "Xtra" is diagonal too, while a small x and an empty
    // style fall back to the upright cross. Either shape covers 12 pixels.
    for (const auto& [style, diagonal] : {std::pair{L"X", true}, {L"Xtra", true}, {L"x", false}, {L"", false}}) {
        DrawingProbe probe(40, 40, kBackground);
        at(20, 20, style).DrawCaliper(&probe.dc, false, 0);
        EXPECT_EQ(probe.drawn(24, 24), diagonal) << std::wstring(style).size();
        EXPECT_EQ(probe.drawn(24, 20), !diagonal);
        EXPECT_EQ(probe.drawnCount(), 12);
    }
}

TEST_F(CaliperDrawingTest, HalfSizeDrawsOneToTwoPixelsOut)
{
    DrawingProbe probe(40, 40, kBackground);
    CCaliper caliper = at(20, 20);
    caliper.SetHalfSize(true);
    caliper.DrawCaliper(&probe.dc, false, 0);
    EXPECT_FALSE(probe.drawn(20, 20));
    EXPECT_TRUE(probe.drawn(21, 20));
    EXPECT_TRUE(probe.drawn(22, 20));
    EXPECT_FALSE(probe.drawn(23, 20));
    // Two pixels on each of four arms make 8, against 12 at full size.
    EXPECT_EQ(probe.drawnCount(), 8);
}

TEST_F(CaliperDrawingTest, ColourFollowsStateAndTheMaskPassIsBlack)
{
    struct Case {
        int state;
        bool mask;
        COLORREF color;
    };
    // State 7 has no colour of its own and is drawn like state 0. In the mask pass the state makes
    // no difference.
    for (const Case& c : {Case{1, false, RGB(0, 255, 0)}, Case{2, false, RGB(255, 0, 0)},
                          Case{0, false, kCaliperColor}, Case{7, false, kCaliperColor}, Case{1, true, RGB(0, 0, 0)},
                          Case{2, true, RGB(0, 0, 0)}}) {
        DrawingProbe probe(40, 40, RGB(255, 255, 255));
        at(20, 20).DrawCaliper(&probe.dc, c.mask, c.state);
        EXPECT_EQ(probe.count(c.color), 12) << c.state << " mask " << c.mask;
    }
}

TEST_F(CaliperDrawingTest, LabelSitsRightAndAboveByTheFullSizeInItsOwnGreen)
{
    // Qt needs its application object before it can draw text, so this comes first.
    qtTestApp();
    DrawingProbe probe(120, 120, kBackground);
    CCaliper caliper = at(40, 60);
    // The mark is halved, but the label keeps the offset of the full size 5: it starts no further
    // left than 45.
    caliper.SetHalfSize(true);
    caliper.SetText(L"D1", true, true);
    caliper.DrawCaliper(&probe.dc, false, 0);
    // Text edges are smoothed, so the label's pixels are told by their hue:
    // green well above blue, which the cyan mark does not have.
    int left = 1000, top = 1000;
    COLORREF core = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = probe.at(x, y);
            // Cyan fails this test because its blue equals its green. The label's 0x37FF37 passes,
            // since twice its blue is 110, below 255.
            if (GetGValue(c) > 0 && 2 * GetBValue(c) < GetGValue(c)) {
                if (GetGValue(c) > GetGValue(core))
                    core = c;
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    ASSERT_LT(left, 1000) << "no label drawn";
    EXPECT_GE(left, 40 + 5);
    EXPECT_GE(top, 60 - 15);
    EXPECT_LT(top, 60);
    // The fullest covered pixel shows the label colour 0x37FF37.
    EXPECT_GE(GetGValue(core), 245);
    EXPECT_EQ(GetRValue(core), GetBValue(core));
    // Smoothing over black scales all channels alike, so the ratio of red to green stays near
    // 55/255 even if the pixel is not fully covered.
    EXPECT_NEAR(GetRValue(core) * 255.0 / GetGValue(core), 55, 3);

    DrawingProbe mask(120, 120, RGB(255, 255, 255));
    caliper.DrawCaliper(&mask.dc, true, 1);
    int coloured = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = mask.at(x, y);
            coloured += GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c);
        }
    }
    EXPECT_EQ(coloured, 0) << "the mask pass draws no colour, the label neither";
    EXPECT_EQ(mask.count(RGB(0, 0, 0)), 8);
    // Black accounts only for the 8 pixels of the mark. Fewer than 14392 white pixels therefore
    // means that the label has left grey ones.
    EXPECT_LT(mask.count(RGB(255, 255, 255)), 120 * 120 - 8) << "the label is drawn in the mask too";
}

TEST_F(CaliperDrawingTest, EmptyLabelDrawsNoText)
{
    qtTestApp();
    DrawingProbe probe(120, 120, kBackground);
    CCaliper caliper = at(40, 60);
    caliper.SetText(L"", true, true);
    caliper.DrawCaliper(&probe.dc, false, 0);
    EXPECT_EQ(probe.drawnCount(), 12);
}

} // namespace
