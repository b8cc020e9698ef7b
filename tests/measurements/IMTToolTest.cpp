#include "ToolRig.h"

#include "Measurements/CIMTMmt.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kLower = 46;
constexpr int kUpper = 48;
constexpr int kImtWidth = 400;
constexpr int kImtHeight = 200;

// A 400 x 200 B image holding a layered wall (13 px between the boundaries
// of a lower wall) at rows 40 to 139 of columns 50 to 349.
class IMTToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_image.assign(std::size_t(kImtWidth) * kImtHeight, 30);
        for (int y = 0; y < 100; ++y) {
            const int value = y <= 28 ? 30 : y == 29 ? 75 : y <= 31 ? 120 : y <= 41 ? 60 : y == 42 ? 130 : 200;
            for (int x = 50; x < 350; ++x)
                m_image[std::size_t(y + 40) * kImtWidth + x] = static_cast<unsigned char>(value);
        }
        RegisterIMTToolClass();
        CIMTMmt::SetIMTInputData(m_image.data(), kImtWidth, kImtHeight);
    }
    void TearDown() override { CIMTMmt::SetIMTInputData(nullptr, 0, 0); }

    static void imagingVariables(ToolRig& rig)
    {
        rig.pixels(100, 70);
        rig.variable(mvImtBoundary1, kImtWidth + 1); // right limit
        rig.variable(mvImtBoundary3, kImtHeight - 1); // bottom limit
        rig.variable(mvImtBoundary2, 0); // top limit
        rig.variable(mvImtHighThreshold, 50);
        rig.variable(mvImtLowThreshold, 5);
    }
    static void span(ToolRig& rig, UPoint from, UPoint to)
    {
        rig.click(from.x, from.y);
        rig.click(to.x, to.y);
        rig.finish();
    }

    std::vector<unsigned char> m_image;
};

TEST_F(IMTToolTest, TypesNameTheWallAndOfferBDisplaysOnly)
{
    struct Named : CIMTMmt {
        using CIMTMmt::CIMTMmt;
        using CIMTMmt::GetToolStringID;
    };
    EXPECT_STREQ(Named(true).GetToolStringID(), "mmt.name.imtmmt.lower");
    EXPECT_STREQ(Named(false).GetToolStringID(), "mmt.name.imtmmt.upper");
    for (const int type : {kLower, kUpper}) {
        ToolRig rig(type);
        EXPECT_NE(dynamic_cast<CIMTMmt*>(&rig.tool()), nullptr);
        std::set<EDisplayType> displays;
        CMeasurementFactory::GetDisplays(static_cast<eMmtType>(type), displays);
        EXPECT_EQ(displays, (std::set<EDisplayType>{EDisplayType(0), EDisplayType(2)}));
    }
}

TEST_F(IMTToolTest, LayeredWallPublishesTheThicknessInWholePixels)
{
    ToolRig rig(kLower, kImtWidth, kImtHeight);
    imagingVariables(rig);
    rig.move(50, 40);
    EXPECT_EQ(rig.calipers().size(), 1u); // the first move places the first corner
    span(rig, UPoint(50, 40), UPoint(349, 139));
    ASSERT_TRUE(rig.result(L"IMT", CValue::UNIT_MM));
    const double mm = *rig.result(L"IMT", CValue::UNIT_MM);
    EXPECT_NEAR(mm, 0.91, 0.07);
    const double pixels = mm * 1000 / 70;
    EXPECT_NEAR(pixels, std::round(pixels), 1e-9);
}

TEST_F(IMTToolTest, BottomLeftToTopRightMeasuresZero)
{
    ToolRig rig(kLower, kImtWidth, kImtHeight);
    imagingVariables(rig);
    span(rig, UPoint(50, 139), UPoint(349, 40));
    EXPECT_EQ(rig.result(L"IMT", CValue::UNIT_MM).value_or(-1), 0.0);
}

TEST_F(IMTToolTest, WithoutAnImageTheWallMeasuresZero)
{
    CIMTMmt::SetIMTInputData(nullptr, kImtWidth, kImtHeight);
    ToolRig rig(kUpper, kImtWidth, kImtHeight);
    imagingVariables(rig);
    span(rig, UPoint(50, 40), UPoint(349, 139));
    EXPECT_EQ(rig.result(L"IMT", CValue::UNIT_MM).value_or(-1), 0.0);
}

TEST_F(IMTToolTest, WallPointsAreDrawnAtTheLeftCaliperAndReplacedByEachFinish)
{
    ToolRig rig(kLower, kImtWidth, kImtHeight);
    imagingVariables(rig);
    // Right corner first: the region's left and top come from the second.
    span(rig, UPoint(349, 139), UPoint(50, 40));
    EXPECT_NEAR(rig.result(L"IMT", CValue::UNIT_MM).value_or(-1), 0.91, 0.07);

    CIMTMmt& tool = dynamic_cast<CIMTMmt&>(rig.tool());
    const std::vector<UPoint> points = tool.engine().GetIMTPoints();
    ASSERT_FALSE(points.empty());
    rig.finish();
    EXPECT_EQ(tool.engine().GetIMTPoints().size(), points.size());

    DrawingProbe probe(kImtWidth, kImtHeight);
    rig.tool().Draw(&probe.dc, false);
    const UPoint wall = points[points.size() / 2];
    EXPECT_TRUE(probe.drawn(50 + wall.x, 40 + wall.y));
    EXPECT_FALSE(probe.drawn(50 + wall.x, 40 + wall.y - 5));
}

} // namespace
