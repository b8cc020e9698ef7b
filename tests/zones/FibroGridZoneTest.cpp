#include "ZoneFixture.h"

#include "Zones/CZoneFibroGrid.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

class FibroGridZoneTest : public ZoneTest {
protected:
    CZoneFibroGrid* grid(const char* angle = R"(<variable id="Fibro Angle" type="integer" value="0"/>)")
    {
        load(zoneEntry(R"(id="f" name="Grid" type="Fibro Grid" container="0")", standardVariables() + angle));
        setRect(0, CRect(0, 0, 100, 60));
        auto* zone = make<CZoneFibroGrid>(0);
        zone->Update(true);
        return zone;
    }
    // Whether any pixel of the column is grey between the rows.
    static bool columnLit(const DrawingProbe& drawn, int x, int top = 0, int bottom = 60)
    {
        for (int y = top; y < bottom; ++y)
            if (drawn.at(x, y) == RGB(128, 128, 128))
                return true;
        return false;
    }
};

} // namespace

TEST_F(FibroGridZoneTest, AtZeroTheLinesStandEveryTwentyPixelsFromTheLeftEdge)
{
    CZoneFibroGrid* zone = grid();
    DrawingProbe drawn(100, 60);
    zone->Draw(&drawn.dc);
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(columnLit(drawn, x), x % 20 == 0) << x;
    // Dotted: some rows of a line are left dark.
    int lit = 0;
    for (int y = 0; y < 60; ++y)
        lit += drawn.at(20, y) == RGB(128, 128, 128);
    EXPECT_GT(lit, 10);
    EXPECT_LT(lit, 60);
    // The mask shows the same lines in black on white.
    DrawingProbe mask(100, 60);
    zone->DrawMask(&mask.dc);
    EXPECT_EQ(mask.at(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(mask.count(RGB(0, 0, 0)), drawn.count(RGB(128, 128, 128)));
}

TEST_F(FibroGridZoneTest, ThirtyDegreesTiltsTheLinesAndCoversTheRectangle)
{
    CZoneFibroGrid* zone = grid(R"(<variable id="Fibro Angle" type="integer" value="30000"/>)");
    DrawingProbe drawn(100, 60);
    zone->Draw(&drawn.dc);
    const double a = -30.0 * std::numbers::pi / 180.0;
    const int step = static_cast<int>(std::lround(20.0 / std::cos(a)));
    const int shift = static_cast<int>(std::lround(std::tan(a) * -60.0));
    ASSERT_EQ(step, 23);
    ASSERT_EQ(shift, 35);
    // The lines start 23 apart from x = -35, so that the first one still
    // reaches the bottom-left corner, and end 35 further right.
    // Each line's pixels near its own course in the top and bottom rows.
    auto onLine = [&](int topX, int from, int to) {
        for (int y = from; y < to; ++y) {
            const int x = static_cast<int>(std::lround(topX + shift * y / 60.0));
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < 100 && drawn.at(x + dx, y) == RGB(128, 128, 128))
                    return true;
        }
        return false;
    };
    for (const int top : {11, 34, 57, 80})
        EXPECT_TRUE(onLine(top, 0, 6)) << top;
    for (const int top : {-12, 11, 34, 57})
        EXPECT_TRUE(onLine(top, 50, 60)) << top;
    EXPECT_TRUE(onLine(-12, 18, 26)) << "the line from -12 crosses the left edge";
    // Nothing between two neighbouring lines.
    for (int x = 14; x < 32; ++x)
        EXPECT_NE(drawn.at(x, 0), RGB(128, 128, 128)) << x;
}

TEST_F(FibroGridZoneTest, NinetyDegreesDrawsNothingAndAMissingAngleReadsMinusOne)
{
    CZoneFibroGrid* zone = grid(R"(<variable id="Fibro Angle" type="integer" value="90000"/>)");
    DrawingProbe drawn(100, 60);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(drawn.drawnCount(), 0);
    setInt(0, "Fibro Angle", -120000);
    zone->Update(false);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(drawn.drawnCount(), 0);

    entries.clear();
    zones.clear();
    CZoneFibroGrid* unassigned = grid("");
    EXPECT_EQ(unassigned->GetAngle(), -1);
}
