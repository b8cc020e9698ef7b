#include "Zones/GpsSampleWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <vector>

using kvz::gps::Params;

namespace {

constexpr double pi = std::numbers::pi;

Params sample(double offset, double surface = 0, double inPlane = 0)
{
    Params p;
    p.projectedDistance = offset;
    p.surfaceAngle = surface;
    p.AngleInPlane = inPlane;
    p.probeQuality = p.needleQuality = p.fiducialQuality = 100;
    return p;
}

GpsSampleWindow::Result run(int averageTimes, int median, const std::vector<Params>& samples)
{
    GpsSampleWindow window;
    window.setConfiguration(averageTimes, median);
    for (const auto& s : samples)
        window.push(s);
    return window.read();
}

}  // namespace

TEST(GpsSampleFilterTest, OneSampleGivesTheNewestWholeRecord)
{
    Params newest = sample(4.0, 0.3, -0.2);
    newest.xEEprom = 7;
    newest.aEeprom = 8;
    newest.probeAngles = XVector3by1(1, 2, 3);
    const auto r = run(1, 1, {sample(1.0), sample(2.0), newest});
    EXPECT_DOUBLE_EQ(4.0, r.params.projectedDistance);
    EXPECT_DOUBLE_EQ(0.3, r.params.surfaceAngle);
    EXPECT_DOUBLE_EQ(7, r.params.xEEprom);
    EXPECT_DOUBLE_EQ(8, r.params.aEeprom);
    EXPECT_DOUBLE_EQ(3, r.params.probeAngles[2]);
}

TEST(GpsSampleFilterTest, MeanAndMedianOverTheWindow)
{
    // Two samples are too few for the median: the plain mean.
    EXPECT_DOUBLE_EQ(3.0, run(2, 1, {sample(9.0), sample(2.0), sample(4.0)}).params.projectedDistance);
    // Five with the median: medians (1,5,2)->2, (5,2,100)->5, (2,100,3)->3, mean 10/3;
    // the outlier of 100 does not reach the result.
    const auto r = run(5, 1, {sample(1), sample(5), sample(2), sample(100), sample(3)});
    EXPECT_DOUBLE_EQ(10.0 / 3.0, r.params.projectedDistance);
    EXPECT_FALSE(r.signFolded);
    // The same without the median: the plain mean of five.
    EXPECT_DOUBLE_EQ(111.0 / 5.0, run(5, 0, {sample(1), sample(5), sample(2), sample(100), sample(3)}).params.projectedDistance);
    // Until the window is full, the default records count towards the mean.
    EXPECT_DOUBLE_EQ(2.0, run(3, 0, {sample(6.0)}).params.projectedDistance);
}

TEST(GpsSampleFilterTest, AnglesAcrossTheSeamAreUnwrapped)
{
    struct Case {
        double a, b, mean;
        bool wrap;
    };
    const Case cases[] = {{3.1, -3.1, pi, true}, {0.2, -0.2, 0, false}, {-3.0, 3.0, pi, true}, {1.0, -2.0, -0.5, false}};
    for (const auto& c : cases) {
        GpsSampleWindow surface;
        surface.setConfiguration(2, 0);
        surface.push(sample(1, c.a, 0));
        surface.push(sample(1, c.b, 0));
        EXPECT_NEAR(c.mean, surface.read().params.surfaceAngle, 1e-12) << c.a << " " << c.b;
        EXPECT_EQ(c.wrap, surface.angleWrapSurface());
        EXPECT_FALSE(surface.angleWrapInPlane());

        GpsSampleWindow inPlane;
        inPlane.setConfiguration(2, 0);
        inPlane.push(sample(1, 0, c.a));
        inPlane.push(sample(1, 0, c.b));
        EXPECT_NEAR(c.mean, inPlane.read().params.AngleInPlane, 1e-12);
        EXPECT_EQ(c.wrap, inPlane.angleWrapInPlane());
        EXPECT_FALSE(inPlane.angleWrapSurface());
    }
    // The seam is undone in the mean only, not in the stored samples: a
    // later window without the seam averages the original values.
    GpsSampleWindow window;
    window.setConfiguration(2, 0);
    window.push(sample(1, 3.1));
    window.push(sample(1, -3.1));
    window.push(sample(1, -3.0));
    EXPECT_NEAR(-3.05, window.read().params.surfaceAngle, 1e-12);
}

TEST(GpsSampleFilterTest, MixedSignMediansFoldToPositive)
{
    GpsSampleWindow window;
    window.setConfiguration(5, 1);
    // Medians 1.0, -1.0, 2.0.
    for (double v : {1.0, -1.0, 2.0, -3.0, 5.0})
        window.push(sample(v));
    auto r = window.read();
    EXPECT_TRUE(r.signFolded);
    EXPECT_DOUBLE_EQ(4.0 / 3.0, r.params.projectedDistance);
    // Without the median the last fold stays as it was.
    window.setConfiguration(1, 1);
    window.push(sample(-5));
    r = window.read();
    EXPECT_TRUE(r.signFolded);
    EXPECT_DOUBLE_EQ(-5, r.params.projectedDistance);
    // All medians of one sign clear it.
    window.setConfiguration(3, 1);
    for (int i = 0; i < 3; ++i)
        window.push(sample(-2));
    EXPECT_FALSE(window.read().signFolded);
}

TEST(GpsSampleFilterTest, QualitiesComeFromTheNewestReading)
{
    Params older = sample(0);
    older.needleQuality = 500;
    Params newest = sample(0);
    newest.needleQuality = Params::kNoQuality;
    newest.probeQuality = 200;
    auto r = run(2, 0, {older, newest});
    EXPECT_EQ(500, r.params.needleQuality);
    EXPECT_EQ(4, GpsSampleWindow::qualityClass(r.params.needleQuality));
    EXPECT_EQ(200, r.params.probeQuality);

    // A slot that was never filled has no reading: the needle stays unread
    // instead of taking a default that would be the best class.
    r = run(5, 0, {newest});
    EXPECT_EQ(Params::kNoQuality, r.params.needleQuality);
    EXPECT_EQ(0, GpsSampleWindow::qualityClass(r.params.needleQuality));

    // Shifted slots keep their own qualities.
    Params good = sample(0);
    good.fiducialQuality = 1000;
    Params none = sample(0);
    none.fiducialQuality = Params::kNoQuality;
    r = run(3, 0, {good, none, none, none});
    EXPECT_EQ(Params::kNoQuality, r.params.fiducialQuality);
    r = run(3, 0, {good, none, none});
    EXPECT_EQ(1000, r.params.fiducialQuality);
}

TEST(GpsSampleFilterTest, AverageTimesOutsideTheWindowIsClamped)
{
    std::vector<Params> samples;
    for (int i = 1; i <= 40; ++i)
        samples.push_back(sample(i));
    EXPECT_DOUBLE_EQ((11 + 40) / 2.0, run(31, 0, samples).params.projectedDistance);
    // Medians of samples 11 to 40 are 12 to 39.
    EXPECT_DOUBLE_EQ((12 + 39) / 2.0, run(1000, 1, samples).params.projectedDistance);
    EXPECT_DOUBLE_EQ(40, run(0, 0, samples).params.projectedDistance);
    EXPECT_DOUBLE_EQ(40, run(-3, 1, samples).params.projectedDistance);
}

TEST(GpsSampleFilterTest, QualityClasses)
{
    const std::pair<uint16_t, int> table[] = {{9999, 0}, {65535, 1}, {1201, 1}, {1200, 2}, {901, 2}, {900, 3},
                                              {601, 3},  {600, 4},   {301, 4},  {300, 5},  {0, 5}};
    for (auto [q, c] : table)
        EXPECT_EQ(c, GpsSampleWindow::qualityClass(q)) << q;
}

TEST(GpsSampleFilterTest, CombinedClassFollowsThePorts)
{
    Params p;
    p.probeQuality = 100;     // 5
    p.needleQuality = 700;    // 3
    p.fiducialQuality = 1000; // 2
    struct Case {
        bool needle, fiducial;
        int combined;
    };
    for (auto c : {Case{false, false, 5}, Case{false, true, 2}, Case{true, false, 3}, Case{true, true, 2}}) {
        const auto k = GpsSampleWindow::classesOf(p, c.needle, c.fiducial);
        EXPECT_EQ(5, k.probe);
        EXPECT_EQ(3, k.needle);
        EXPECT_EQ(2, k.fiducial);
        EXPECT_EQ(c.combined, k.combined) << c.needle << c.fiducial;
    }
}
