/*
 * Checks the two-caliper distance tool: how events place, swap, release and pick up its calipers,
 * and which length results. The state tests feed a list of steps to run, which compares the
 * caliper count, active index and DST after each event, so a step depends on those before it.
 * Further tests cover random pixel sizes, what the factory reports for the type, and drawing and
 * erasing.
 */
#include "ToolRig.h"

#include "Measurements/CBDistance.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr int kDistance = 21;
// NaN compares unequal to itself, so run has to test for it with std::isnan.
const double kNone = std::nan("");

// An event followed by the state expected after it. The coordinates matter only for a move;
// triggers and finishes act at the current pointer position.
struct Step {
    char event; // m move, t trigger, f finish
    int x;
    int y;
    std::size_t calipers;
    int active;
    double dst; // NaN: no result yet
};

void run(ToolRig& rig, const std::vector<Step>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.event == 'm')
            rig.move(step.x, step.y);
        else if (step.event == 't')
            rig.trigger();
        else
            rig.finish();
        EXPECT_EQ(rig.calipers().size(), step.calipers) << "step " << i;
        EXPECT_EQ(rig.active(), step.active) << "step " << i;
        // A missing result is legal only where NaN is expected. Elsewhere value_or(-1) turns it
        // into a failure, because a distance is never negative.
        const std::optional<double> dst = rig.result(L"DST");
        if (std::isnan(step.dst))
            EXPECT_FALSE(dst) << "step " << i;
        else
            EXPECT_NEAR(dst.value_or(-1), step.dst, 1e-3) << "step " << i;
    }
}

TEST(DistanceToolTest, CalipersFollowTheStateTable)
{
    ToolRig rig(kDistance);
    rig.pixels(100, 200);
    // From (10, 10) to (13, 14): 3 columns * 100 µm and 4 rows * 200 µm, about 854.4 µm. Unequal
    // pixel sizes expose swapped axes.
    const double d = std::hypot(300.0, 800.0);
    run(rig, {
                 {'m', 10, 10, 1, 0, kNone},   // first move places caliper 0 under the pointer
                 {'m', 12, 11, 1, 0, kNone},   // it follows; nothing is measured yet
                 {'m', 10, 10, 1, 0, kNone},
                 {'t', 0, 0, 2, 1, kNone},     // caliper 1 starts on caliper 0
                 {'f', 0, 0, 2, 1, kNone},     // coinciding calipers refuse the finish
                 {'m', 10, 10, 2, 1, 0.0},     // a move that keeps them together publishes 0
                 {'m', 13, 14, 2, 1, d},
                 {'t', 0, 0, 2, 0, d},         // the pointer goes to the other end
                 {'m', 11, 10, 2, 0, std::hypot(200.0, 800.0)},
                 {'t', 0, 0, 2, 1, std::hypot(200.0, 800.0)},
                 {'m', 14, 14, 2, 1, std::hypot(300.0, 800.0)},
                 {'f', 0, 0, 2, -1, d},        // finished
                 {'m', 40, 40, 2, -1, d},      // no caliper follows and nothing is recomputed
                 {'t', 0, 0, 2, 1, d},         // the nearer caliper (14,14) is taken again
                 {'m', 11, 18, 2, 1, 1600.0},
             });
    // Same column, 8 rows apart: 8 * 200 = 1600 µm, which is the 1.6 mm read below.
    EXPECT_EQ(rig.calipers(), (std::vector<UPoint>{UPoint(11, 10), UPoint(11, 18)}));
    EXPECT_NEAR(*rig.result(L"DST", CValue::UNIT_MM), 1.6, 1e-12);
}

TEST(DistanceToolTest, ATriggerBeforeAnyMoveLeavesAnIdleCaliper)
{
    ToolRig rig(kDistance); // a new tool's current point is (-1, -1)
    // The first caliper lands at (-1, -1) without becoming active, so the move to (60, 60) leaves
    // it there. The second trigger picks it up and the third adds its partner. At (30, 70) the
    // offsets are 31 and 71 px, hence 3100 and 7100 µm.
    run(rig, {
                 {'t', 0, 0, 1, -1, kNone},
                 {'m', 60, 60, 1, -1, kNone},
                 {'t', 0, 0, 1, 0, kNone},
                 {'t', 0, 0, 2, 1, kNone},
                 {'m', 30, 70, 2, 1, std::hypot(3100.0, 7100.0)},
             });
}

TEST(DistanceToolTest, DistanceUsesBothPixelSizesForRandomPairs)
{
    ToolRig rig(kDistance);
    // The fixed seed repeats the generator's sequence on each run, so a failing index can be
    // reproduced.
    std::mt19937 random(79);
    std::uniform_int_distribution<int> coordinate(1, 399);
    std::uniform_int_distribution<int> microns(20, 400);
    for (int i = 0; i < 200; ++i) {
        const int mx = microns(random);
        const int my = microns(random);
        rig.pixels(mx, my);
        const UPoint a(coordinate(random), coordinate(random));
        const UPoint b(coordinate(random), coordinate(random));
        // Drops the calipers of the previous pair; without it the next click would act on a
        // complete measurement instead of placing caliper 0.
        rig.tool().Reset();
        rig.click(a.x, a.y);
        rig.move(b.x, b.y);
        const double expected = std::hypot((b.x - a.x) * double(mx), (b.y - a.y) * double(my));
        // The tolerance is relative. For a coinciding pair it shrinks to zero, so the result must
        // then be exactly 0 and the tool incomplete.
        EXPECT_NEAR(rig.result(L"DST").value_or(-1), expected, expected * 1e-12) << i;
        EXPECT_EQ(rig.tool().IsComplete(), !(a == b));
    }
}

TEST(DistanceToolTest, OffersOneItemOnTheTwoDimensionalImageDisplays)
{
    // Other tests put stand-ins under the tools' class names.
    RegisterCaliperToolClasses();
    std::set<EDisplayType> displays;
    // The factory answers from the type number alone, before a tool of this kind is built here.
    ASSERT_TRUE(CMeasurementFactory::GetDisplays(static_cast<eMmtType>(kDistance), displays));
    EXPECT_EQ(displays, (std::set<EDisplayType>{EDisplayType(0), EDisplayType(2), EDisplayType(4), EDisplayType(5),
                                                 EDisplayType(6), EDisplayType(7), EDisplayType(9)}));
    std::vector<CToolItem> items;
    CMeasurementFactory::GetItems(static_cast<eMmtType>(kDistance), items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].getName(), L"DST");
    EXPECT_EQ(items[0].getUnit(), CValue::UNIT_MM);
    ToolRig rig(kDistance);
    EXPECT_NE(dynamic_cast<CBDistance*>(&rig.tool()), nullptr);
}

TEST(DistanceToolTest, TheLineIsDrawnOnlyAsTheLineSettingAllowsAndErasedInBlack)
{
    for (const int lines : {1, 0}) {
        ToolRig rig(kDistance);
        sysutil::WriteProfileInt(L"Settings\\Measurements", L"DrawLines", lines);
        rig.build();
        rig.click(20, 50);
        rig.move(180, 50);
        DrawingProbe probe(200, 100, RGB(0, 0, 0));
        rig.tool().Draw(&probe.dc, false);
        // Dots every 10 px along the line (1000 / 100 µm), away from the calipers.
        EXPECT_EQ(probe.drawn(100, 50), lines == 1) << lines;
        DrawingProbe erased(200, 100, RGB(9, 9, 9));
        rig.tool().Draw(&erased.dc, true);
        // Holds with lines switched off too, since the calipers themselves are also painted over
        // in black.
        EXPECT_EQ(erased.count(RGB(0, 0, 0)) > 0, true);
        EXPECT_EQ(erased.count(0xFFFF00), 0);
    }
}

} // namespace
