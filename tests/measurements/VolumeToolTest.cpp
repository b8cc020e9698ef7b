#include "ToolRig.h"

#include "Measurements/CEllipseVolume.h"
#include "Measurements/CPisa.h"
#include "commonui/CDopplerScaling.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kEllipsoid = 42;
constexpr int kSphere = 43;
constexpr int kPisa = 34;

TEST(VolumeToolTest, SphereUsesTheSinglePrecisionFactor)
{
    ToolRig rig(kSphere);
    rig.click(100, 100);
    rig.move(200, 100);
    EXPECT_DOUBLE_EQ(*rig.result(L"VOL", CValue::UNIT_CM3), 0.5235987901687622);
    EXPECT_NE(*rig.result(L"VOL", CValue::UNIT_CM3), 4 * M_PI / 3 * 0.125);
    std::vector<CToolItem> items;
    rig.tool().GetItems(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].getUnit(), CValue::UNIT_CM3);
}

class EllipsoidTest : public ::testing::Test {
protected:
    EllipsoidTest() { CEllipseVolume::s_lastWidthY = -1; }
    CEllipseVolume& ellipsoid() { return rig.as<CEllipseVolume>(); }
    ToolRig rig{kEllipsoid, 400, 400};
};

TEST_F(EllipsoidTest, TwoCentimetreAxisAndHalfCentimetreHalfWidth)
{
    rig.click(100, 200);
    rig.move(300, 200);
    EXPECT_FALSE(rig.tool().IsComplete());
    EXPECT_DOUBLE_EQ(*rig.result(L"VOL", CValue::UNIT_CM3), 4.188790321350098 * 0.25);
    rig.trigger();
    EXPECT_TRUE(rig.tool().IsComplete());
    EXPECT_EQ(rig.active(), -1);
}

TEST_F(EllipsoidTest, TiltedAxesOnUnequalPixelsGiveTheSpheroid)
{
    rig.pixels(120, 80);
    rig.click(100, 100);
    rig.move(260, 220); // axis (160, 120) px: direction (0.8, 0.6)
    rig.trigger();
    rig.direct(true);
    rig.move(180 + 18, 160 - 24); // 30 px from the midpoint along the normal (0.6, -0.8)
    ASSERT_NEAR(ellipsoid().GetHalfWidth(), 30.0f, 1e-4);
    const double a = std::hypot(160 * 120.0, 120 * 80.0) / 2 / 1e4;
    const double b = std::hypot(30 * 0.6 * 120.0, 30 * 0.8 * 80.0) / 1e4;
    EXPECT_NEAR(*rig.result(L"VOL", CValue::UNIT_CM3), 4.0 / 3 * M_PI * a * b * b, 4.0 / 3 * M_PI * a * b * b * 1e-6);
}

TEST_F(EllipsoidTest, RelativeWidthEditingStepsAndWrapsAtTheEdges)
{
    rig.click(100, 200);
    rig.move(300, 200);
    rig.trigger();
    EXPECT_EQ(rig.warp(), UPoint(200, 200));
    rig.move(200, 200);
    EXPECT_FLOAT_EQ(ellipsoid().GetHalfWidth(), 50.0f);
    rig.move(200, 20);
    EXPECT_FLOAT_EQ(ellipsoid().GetHalfWidth(), 53.0f);
    EXPECT_EQ(rig.warp(), UPoint(200, 360));
    rig.move(200, 375);
    EXPECT_FLOAT_EQ(ellipsoid().GetHalfWidth(), 50.0f);
    EXPECT_EQ(rig.warp(), UPoint(200, 40));
    rig.trigger();
    EXPECT_EQ(rig.active(), 0);

    ToolRig replay{kEllipsoid, 400, 400};
    rig.finish();
    CEllipseVolume::s_lastWidthY = -1;
    rig.replayInto(replay);
    EXPECT_NEAR(replay.as<CEllipseVolume>().GetHalfWidth(), 50.0f, 3.0f);
    EXPECT_TRUE(replay.tool().IsComplete());
}

class PisaTest : public ::testing::Test {
protected:
    PisaTest()
    {
        savedSound = CDopplerScaling::GetVSound();
        CDopplerScaling::SetVSound(1540);
        rig.variable(mvPRP, 200);
        rig.variable(mvFreq, 5000000);
    }
    ~PisaTest() override { CDopplerScaling::SetVSound(savedSound); }

    int32_t savedSound = 0;
    ToolRig rig{kPisa};
};

TEST_F(PisaTest, AliasingVelocityAndFlowFromTheColourScale)
{
    struct Case {
        int baseline;
        double velocity;
        double flow;
    };
    for (const Case& c : {Case{0, 38.5, 60.44499969482422}, Case{28, 30.078125, 6.28 * 0.25 * 30.078125},
                          Case{-28, 30.078125, 6.28 * 0.25 * 30.078125}}) {
        rig.variable(mvBaseline, c.baseline);
        rig.tool().Reset();
        rig.click(100, 100);
        rig.move(150, 100); // a radius of 0.5 cm
        EXPECT_DOUBLE_EQ(*rig.result(L"DST"), 5000.0);
        EXPECT_DOUBLE_EQ(*rig.result(L"V", CValue::UNIT_CM_S), static_cast<float>(c.velocity)) << c.baseline;
        EXPECT_DOUBLE_EQ(*rig.result(L"Flow", CValue::UNIT_ML_S), static_cast<float>(c.flow)) << c.baseline;
    }
    rig.move(100, 100);
    EXPECT_DOUBLE_EQ(*rig.result(L"Flow", CValue::UNIT_ML_S), 0.0);
    rig.variable(mvPRP, 0);
    rig.move(150, 100);
    EXPECT_DOUBLE_EQ(*rig.result(L"V", CValue::UNIT_CM_S), 0.0);
}

TEST_F(PisaTest, TheHalfShellIsDrawnOnlyWithTwoCalipers)
{
    auto shellPixels = [&] {
        DrawingProbe probe(300, 300, RGB(0, 0, 0));
        rig.tool().Draw(&probe.dc, false);
        int n = 0;
        for (int degree = 0; degree < 360; degree += 5) {
            const double t = degree * M_PI / 180;
            const int x = static_cast<int>(std::lround(150 + 50 * std::cos(t)));
            const int y = static_cast<int>(std::lround(150 + 50 * std::sin(t)));
            n += probe.drawn(x, y) || probe.drawn(x + 1, y) || probe.drawn(x, y + 1) || probe.drawn(x - 1, y) || probe.drawn(x, y - 1);
        }
        return n;
    };
    rig.move(150, 150);
    EXPECT_EQ(shellPixels(), 0);
    rig.trigger();
    rig.move(200, 150);
    const int two = shellPixels();
    EXPECT_GT(two, 12); // about half the circle, the pen being dashed
    EXPECT_LT(two, 60);
}

} // namespace
