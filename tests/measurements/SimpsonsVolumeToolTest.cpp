#include "ToolRig.h"

#include "Measurements/CSimpsonsTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int kSimpsons = 14;

// Calipers 0 and 1 on the first point, then the pointer along the outline.
void Trace(ToolRig& rig, const std::vector<UPoint>& outline)
{
    rig.move(outline.front().x, outline.front().y);
    rig.trigger();
    for (const UPoint& point : outline)
        rig.move(point.x, point.y);
}

// Every fifth pixel along the straight pieces between the corners: closer
// than the 10 px capture spacing.
std::vector<UPoint> Polyline(const std::vector<UPoint>& corners)
{
    std::vector<UPoint> points{corners.front()};
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const UPoint from = corners[i - 1], to = corners[i];
        const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 5;
        for (int s = 1; s <= steps; ++s)
            points.emplace_back(from.x + (to.x - from.x) * s / steps, from.y + (to.y - from.y) * s / steps);
    }
    return points;
}

std::optional<double> Disc(const ToolRig& rig, int n)
{
    return rig.result(L"S" + std::to_wstring(n));
}

// Left side up, across the top, right side down: 40 × 80 mm at 100 µm.
const std::vector<UPoint> kBox = Polyline({{100, 900}, {100, 100}, {500, 100}, {500, 900}});

TEST(SimpsonsVolumeToolTest, RectangleGivesItsLengthDiscsAndVolume)
{
    ToolRig rig(kSimpsons, 600, 1000);
    Trace(rig, kBox);
    // The trace alone already has its axis to the topmost point and its discs.
    EXPECT_TRUE(rig.result(L"LEN"));
    for (int n = 1; n <= 20; ++n)
        EXPECT_TRUE(Disc(rig, n)) << n;
    EXPECT_FALSE(rig.result(L"V"));
    EXPECT_FALSE(rig.tool().IsComplete());

    rig.trigger();
    ASSERT_EQ(rig.calipers().size(), 3u);
    EXPECT_EQ(rig.active(), 2);
    rig.move(300, 100);
    EXPECT_TRUE(rig.tool().IsComplete());
    EXPECT_NEAR(rig.result(L"LEN").value_or(-1), 80000.0, 1.0);
    for (int n = 1; n <= 20; ++n)
        EXPECT_NEAR(Disc(rig, n).value_or(-1), 40000.0, 100.0) << n;
    const double volume = 0.7853981633974483 * 40000.0 * 40000.0 * 80000.0 / 1e12;
    EXPECT_NEAR(volume, 100.53, 0.01);
    EXPECT_NEAR(rig.result(L"V", CValue::UNIT_ML).value_or(-1), volume, volume * 0.005);
    EXPECT_FALSE(rig.tool().ManualFinish());
}

TEST(SimpsonsVolumeToolTest, DomeVolumeAndDiscsNumberedFromTheBase)
{
    ToolRig rig(kSimpsons, 600, 1000);
    const double a = 200, length = 800; // pixels of 100 µm
    std::vector<UPoint> dome;
    for (int i = 0; i <= 600; ++i) {
        const double t = M_PI * (1 - i / 600.0);
        dome.emplace_back(static_cast<int>(std::lround(300 + a * std::cos(t))),
                          static_cast<int>(std::lround(900 - length * std::sin(t))));
    }
    Trace(rig, dome);
    rig.trigger();
    rig.move(300, 100);
    const double expected = 2.0 / 3.0 * M_PI * (a * 100) * (a * 100) * (length * 100) / 1e12;
    EXPECT_NEAR(expected, 67.02, 0.01);
    EXPECT_NEAR(rig.result(L"V", CValue::UNIT_ML).value_or(-1), expected, expected * 0.02);
    // S20 is cut half a disc below the apex, S1 half a disc above the base.
    auto width = [&](double y) { return 2 * a * std::sqrt(1 - std::pow((900 - y) / length, 2)) * 100; };
    EXPECT_NEAR(Disc(rig, 20).value_or(-1), width(120), 300.0);
    EXPECT_NEAR(Disc(rig, 1).value_or(-1), width(880), 300.0);
}

TEST(SimpsonsVolumeToolTest, ApexSnapsOntoTheTraceOnTheLineFromTheBaseMidpoint)
{
    ToolRig rig(kSimpsons, 600, 1000);
    Trace(rig, kBox);
    rig.trigger();
    // The line from (300, 900) through the pointer meets the top side.
    for (const UPoint& pointer : {UPoint(300, 50), UPoint(400, 60), UPoint(250, 300)}) {
        rig.move(pointer.x, pointer.y);
        const double x = 300 + (pointer.x - 300) * 800.0 / (900 - pointer.y);
        EXPECT_NEAR(rig.calipers()[2].x, x, 1.0) << pointer.x;
        EXPECT_EQ(rig.calipers()[2].y, 100) << pointer.x;
    }
}

TEST(SimpsonsVolumeToolTest, AfterFinishATriggerTakesTheApexWhereverThePointerIs)
{
    ToolRig rig(kSimpsons, 600, 1000);
    Trace(rig, kBox);
    rig.trigger();
    rig.move(300, 100);
    rig.finish();
    EXPECT_EQ(rig.active(), -1);
    rig.move(101, 899); // next to caliper 0
    rig.trigger();
    EXPECT_EQ(rig.active(), 2);
}

TEST(SimpsonsVolumeToolTest, UndoWithTheApexActiveTakesBackTheCaliperZeroEnd)
{
    ToolRig rig(kSimpsons, 600, 1000);
    Trace(rig, kBox);
    rig.trigger();
    const std::size_t points = rig.as<CSimpsonsTrace>().GetTracePoints().size();
    ASSERT_TRUE(rig.goBack());
    const auto& trace = rig.as<CSimpsonsTrace>().GetTracePoints();
    EXPECT_EQ(trace.size(), points - 1);
    EXPECT_EQ(rig.calipers()[2], trace.back());
}

} // namespace
