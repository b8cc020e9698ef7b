// The focus record against delays computed straight from the geometry: the
// distance from each element to the point on the beam at depth z, compared
// with the distance along the beam.
#include "FocusRecord.h"

#include "seqbuild/Focus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct Geometry {
    const char* what;
    KvzProbe probe;
    double centre;
    int steering; // thousandths of a degree
    int focus;    // micrometres
    int fNumber;
};

// Exact delay geometry of one aperture position, written apart from the
// library's model.
class Oracle {
public:
    Oracle(const Geometry& g, int position)
        : m_g(g)
    {
        const double angle = -g.steering * std::numbers::pi / 180000.0;
        m_slant = std::tan(angle);
        m_focusDepth = g.focus / std::cos(angle);
        const double offset = position - (31.0 + (g.centre - std::floor(g.centre)));
        m_convex = g.probe.isConvexArray();
        if (m_convex) {
            const double phi = offset * g.probe.m_pitch / g.probe.m_radius;
            m_elementX = g.probe.m_radius * std::sin(phi);
            m_elementZ = -g.probe.m_radius * (1.0 - std::cos(phi));
        } else {
            m_elementX = offset * g.probe.m_pitch;
            m_elementZ = 0.0;
        }
    }

    // Samples at 40 MHz and 1540 m/s.
    double tau(double z) const
    {
        const double px = m_slant * z;
        const double alongBeam = std::sqrt(px * px + z * z);
        const double toElement = std::sqrt((px - m_elementX) * (px - m_elementX) + (z - m_elementZ) * (z - m_elementZ));
        return (alongBeam - toElement) / 1540.0 * 40.0;
    }

    double startDepth() const { return std::fabs(2.0 * m_elementX) * m_g.fNumber / 10.0; }
    double focusDepth() const { return m_focusDepth; }

    // Where tau reaches target between a and b, to full double precision.
    double depthOf(double target, double a, double b) const
    {
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (a + b);
            (tau(mid) < target ? a : b) = mid;
        }
        return 0.5 * (a + b);
    }

private:
    const Geometry& m_g;
    double m_slant;
    double m_focusDepth;
    bool m_convex;
    double m_elementX;
    double m_elementZ;
};

constexpr double kDepthSample = 1540.0 * 1000.0 / 80000.0;

struct Expected {
    double depths[6];
    double delays[6];
    ChannelRecord record;
};

Expected expectFor(const Oracle& oracle, int weight)
{
    Expected e{};
    e.depths[0] = oracle.startDepth();
    e.depths[5] = oracle.focusDepth();
    const double d0 = oracle.tau(e.depths[0]);
    const double df = oracle.tau(e.depths[5]);
    const double fractions[6] = {0.0, 0.5, 0.75, 0.875, 31.0 / 32.0, 1.0};
    for (int n = 0; n < 6; ++n)
        e.delays[n] = d0 + (df - d0) * fractions[n];
    for (int n = 1; n < 5; ++n)
        e.depths[n] = oracle.depthOf(e.delays[n], e.depths[n - 1], e.depths[5]);
    e.record.startDepth = std::llround(e.depths[0] / kDepthSample) & 0xFFFF;
    e.record.startDelay = std::llround(d0 * 32768.0);
    e.record.focusDelay = std::llround(df * 32768.0);
    for (int n = 0; n < 5; ++n)
        e.record.slopes[n] = std::llround((e.delays[n + 1] - e.delays[n]) / (e.depths[n + 1] - e.depths[n]) *
                                          kDepthSample * 32768.0);
    e.record.weight = weight;
    return e;
}

int64_t clampField(int64_t v) { return std::clamp<int64_t>(v, 1, 0x7FFFFF); }

class FocusDelayOracleTest : public ::testing::TestWithParam<Geometry> {};

TEST_P(FocusDelayOracleTest, RecordMatchesTheExactDelays)
{
    const Geometry& g = GetParam();
    Focus::focusInfo info;
    info.centreElement = g.centre;
    info.focusDistance = g.focus;
    info.steeringAngle = g.steering;
    info.fNumber = g.fNumber;
    info.numChannels = 64;
    info.weightType = 0;
    Focus focus(&g.probe);
    focus.create(&info);

    // Position j is element centre - 31 + j, which slot (31 + j) serves on
    // channel element % 64.
    const int centre = static_cast<int>(g.centre);
    Expected expected[64];
    int64_t lowest = 0;
    int64_t highest = 0;
    for (int j = 0; j < 64; ++j) {
        expected[j] = expectFor(Oracle(g, j), 255);
        lowest = std::min(lowest, expected[j].record.startDelay);
        highest = std::max(highest, expected[j].record.startDelay);
    }
    const int64_t shift = -(lowest & ~int64_t{0x3FFFF});
    EXPECT_EQ(focus.getTimeTillCenterAperture(), shift >> 15) << g.what;
    EXPECT_EQ(focus.getLoadFiFoValue(), ((highest & ~int64_t{0x3FFFF}) + shift) >> 15) << g.what;

    for (int j = 0; j < 64; ++j) {
        const int channel = (centre - 31 + j) % 64;
        ChannelRecord want = expected[j].record;
        want.startDelay = clampField(want.startDelay + shift) >> 8;
        want.focusDelay = clampField(want.focusDelay + shift) >> 8;
        for (int64_t& s : want.slopes)
            s = clampField(s);
        const ChannelRecord got = unpackChannel(focus, channel);
        EXPECT_EQ(got.startDepth, want.startDepth) << g.what << " position " << j;
        EXPECT_EQ(got.startDelay, want.startDelay) << g.what << " position " << j;
        EXPECT_EQ(got.focusDelay, want.focusDelay) << g.what << " position " << j;
        EXPECT_EQ(got.weight, want.weight) << g.what << " position " << j;
        // An element that joins the aperture only beyond the focus has no
        // segments to follow; its slopes are whatever the search ends on.
        const Expected& e = expected[j];
        if (e.depths[0] >= e.depths[5])
            continue;
        for (int n = 0; n < 5; ++n)
            EXPECT_NEAR(got.slopes[n], want.slopes[n], 1) << g.what << " position " << j << " slope " << n + 1;

        // Followed segment by segment from the start delay, the record's
        // slopes reach each breakpoint delay. Slopes the hardware cannot
        // follow (falling delays, clamped to 1) are left out.
        if (std::any_of(e.record.slopes.begin(), e.record.slopes.end(), [](int64_t s) { return s < 1; }))
            continue;
        // Each slope may be one unit off over its segment's samples; the
        // errors add up along the curve.
        double delay = e.delays[0];
        double slack = 1e-6 * std::fabs(e.delays[5]);
        for (int n = 0; n < 5; ++n) {
            const double samples = (e.depths[n + 1] - e.depths[n]) / kDepthSample;
            delay += got.slopes[n] / 32768.0 * samples;
            slack += (samples + 1.0) / 32768.0;
            const double tolerance = slack;
            EXPECT_NEAR(delay, e.delays[n + 1], tolerance) << g.what << " position " << j << " breakpoint " << n + 1;
        }
    }
}

KvzProbe probeOf(int type, int pitch, int radius, double transmitOffset)
{
    return makeProbe(type, 128, pitch, radius, transmitOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Probes, FocusDelayOracleTest,
    ::testing::Values(Geometry{"linear", probeOf(2, 300, 0, 0.0), 64.0, 0, 30000, 20},
                      Geometry{"linear steered", probeOf(2, 300, 0, 0.0), 64.5, 10000, 25000, 15},
                      Geometry{"convex", probeOf(0, 500, 60000, 0.0), 64.0, 0, 60000, 20},
                      Geometry{"convex steered", probeOf(0, 500, 60000, 0.0), 70.25, -5000, 50000, 20},
                      Geometry{"phased", probeOf(2, 200, 0, 1.0), 64.0, 0, 70000, 20},
                      Geometry{"phased steered", probeOf(2, 200, 0, 1.0), 64.0, 30000, 80000, 10}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
