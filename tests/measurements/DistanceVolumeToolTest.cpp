/*
 * Checks two tools that build on measured distances: one derives a volume from a single diameter,
 * the other sums the segments of a polyline. Both are driven by moves and triggers at 100 µm per
 * pixel. In the polyline tool the active index decides what a trigger, an undo or a manual finish
 * does.
 */
#include "ToolRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kDistanceVolume = 28;
constexpr int kMultiLine = 37;

TEST(DistanceVolumeToolTest, VolumeIsAFormulaOverTheDiameterInCentimetres)
{
    ToolRig rig(kDistanceVolume, 400, 400, L"DV");
    rig.click(100, 100);
    rig.move(300, 100); // 2 cm
    EXPECT_DOUBLE_EQ(*rig.result(L"DST"), 20000.0);
    const CValueVariant* volume = rig.variant(L"Vol");
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->isCalc());
    // The factor is pi / 6, the volume of a sphere over its diameter cubed. The {cm} conversion
    // makes the result cubic centimetres, that is millilitres: 2^3 * pi / 6 is about 4.19.
    EXPECT_EQ(volume->getCalculation()->getCalculation(), L"[DV.DST{cm}]^3*0.5235987755982988");
    EXPECT_NEAR(*rig.result(L"Vol", CValue::UNIT_ML), 8 * M_PI / 6, 1e-9);

    rig.move(100, 100); // coinciding calipers: the volume is withdrawn
    EXPECT_DOUBLE_EQ(*rig.result(L"DST"), 0.0);
    EXPECT_FALSE(rig.result(L"Vol"));

    std::set<EDisplayType> displays;
    rig.tool().GetDisplays(displays);
    EXPECT_EQ(displays, (std::set<EDisplayType>{EDisplayType(0), EDisplayType(2), EDisplayType(4), EDisplayType(6),
                                                 EDisplayType(7), EDisplayType(9)}));
}

class MultiLineDistanceTest : public ::testing::Test {
protected:
    // Vertices (0,0)... are kept off the client origin, where a lock is refused.
    void polyline(const std::vector<UPoint>& vertices)
    {
        // Needs at least one vertex; the last one stays active, which the undo and finish checks
        // depend on.
        rig.move(vertices[0].x, vertices[0].y);
        for (std::size_t i = 1; i < vertices.size(); ++i) {
            rig.trigger();
            rig.move(vertices[i].x, vertices[i].y);
        }
    }

    ToolRig rig{kMultiLine};
};

TEST_F(MultiLineDistanceTest, TriggersAppendVerticesAndDistanceSumsTheSegments)
{
    polyline({{10, 10}, {13, 14}, {13, 20}});
    EXPECT_EQ(rig.calipers().size(), 3u);
    EXPECT_EQ(rig.active(), 2);
    // Allowed while the last vertex is active; the checks below expect a refusal after finishing
    // and on vertex 0.
    EXPECT_TRUE(rig.tool().ManualFinish());
    // hypot(300, 400) + 600 = 500 + 600.
    EXPECT_DOUBLE_EQ(*rig.result(L"DST"), 1100.0);

    rig.finish();
    EXPECT_FALSE(rig.tool().ManualFinish());
    EXPECT_FALSE(rig.goBack()); // nothing active
    EXPECT_EQ(rig.calipers().size(), 3u);
    rig.move(11, 11);
    rig.trigger(); // the nearest vertex, then forward through the others
    EXPECT_EQ(rig.active(), 0);
    EXPECT_FALSE(rig.tool().ManualFinish());
    rig.trigger();
    EXPECT_EQ(rig.active(), 1);
    rig.trigger();
    EXPECT_EQ(rig.active(), 2);
    // On the last vertex a trigger appends a new one instead of wrapping to the first.
    rig.trigger();
    EXPECT_EQ(rig.calipers().size(), 4u);
    EXPECT_EQ(rig.active(), 3);
}

TEST_F(MultiLineDistanceTest, GoBackRemovesTheActiveVertex)
{
    polyline({{10, 10}, {13, 14}, {13, 20}});
    rig.finish();
    rig.move(13, 14);
    rig.trigger();
    ASSERT_EQ(rig.active(), 1);
    EXPECT_TRUE(rig.goBack()); // the middle vertex goes; the one after it takes its place
    EXPECT_EQ(rig.calipers(), (std::vector<UPoint>{{10, 10}, {13, 20}}));
    EXPECT_EQ(rig.active(), 1);
    // The two segments merge into one from (10, 10) to (13, 20): 3 and 10 px.
    EXPECT_DOUBLE_EQ(*rig.result(L"DST"), std::hypot(300.0, 1000.0));

    rig.trigger(); // appends (13, 20)
    rig.move(20, 20);
    ASSERT_EQ(rig.active(), 2);
    EXPECT_TRUE(rig.goBack()); // the last vertex goes; the new last one is locked
    EXPECT_EQ(rig.active(), 1);
    EXPECT_EQ(rig.calipers().size(), 2u);
    EXPECT_TRUE(rig.goBack());
    EXPECT_FALSE(rig.goBack()); // one vertex left
}

} // namespace
