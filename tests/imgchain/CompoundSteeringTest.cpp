// Each angle of a compound cycle is drawn along the lines it was fired on:
// a frame whose one echo lies on the steered line through a known point
// puts that point where it is, for either sign of the angle, and a frame
// steered further than the probe can is drawn at the probe's largest angle,
// where the sequencer fired it.
#include "CompoundRoadFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using SteeredRoad = compoundtest::Road;

// The point, µm across from the array's centre and below its face.
constexpr double kX = 0, kZ = 20000;

// A frame of the road's lines with a 5 MHz burst on the line that, steered
// by `degrees`, passes through the point, at the sample of the point.
std::vector<std::int16_t> steeredPointFrame(const SteeredRoad& r, double degrees)
{
    const double steer = degrees * std::numbers::pi / 180;
    const KvzProbe& probe = r.s.probe;
    const double aperture = (probe.m_numberOfElements - 1) * double(probe.m_pitch);
    const double lineStep = aperture / (r.sc.m_lineDensity - 1);
    const double sampleSize = r.sc.m_soundVelocity * 1e6 / (2.0 * r.sc.m_samplingFreq);
    // A steered line leaves the face at x and reaches depth z at x - z tan(steer).
    const int line = int(std::lround((kX + kZ * std::tan(steer) + aperture / 2) / lineStep)) -
                     r.sc.getImageRectLD(&probe).left;
    const double sample = kZ / std::cos(steer) / sampleSize - r.sc.m_imageRect.top;
    const int length = r.iq.m_numRfSamples;
    std::vector<std::int16_t> rf(std::size_t(r.mainLines()) * length + 64, 0);
    const int centre = int(std::lround(sample * 4));
    for (int i = std::max(0, centre - 40); i < std::min(length, centre + 40); ++i) {
        const double envelope = 6000.0 * std::exp(-std::pow((i - centre) / 10.0, 2.0));
        rf[std::size_t(line) * length + i] = std::int16_t(envelope * std::cos(std::numbers::pi / 4 * i));
    }
    return rf;
}

// The brightest pixel of the angle's image, in µm from the array's centre.
std::pair<double, double> brightestSpot(const SteeredRoad& r, int angle)
{
    const std::vector<std::uint8_t> image = r.angle(angle);
    std::size_t best = 0;
    for (std::size_t p = 0; p < image.size(); ++p)
        if (image[p] > image[best])
            best = p;
    EXPECT_GT(image[best], 0);
    const int x = int(best % std::size_t(r.s.width)), y = int(best / std::size_t(r.s.width));
    return {(x - r.sc.m_origin.x) * double(r.sc.m_microns.x), (y - r.sc.m_origin.y) * double(r.sc.m_microns.y)};
}

TEST(CompoundSteering, EachAngleDrawsItsPointWhereItLies)
{
    struct Case {
        int largest;    // the probe's largest steering angle, millidegrees
        int angle;      // frame of the cycle: 0 steered left (negative), 2 right
        double fired;   // degrees the sequencer fired it at
    };
    const Case cases[] = {
        {20000, 0, -6}, {20000, 1, 0}, {20000, 2, 6}, {3000, 0, -3}, {3000, 2, 3}, {0, 2, 0},
    };
    for (const Case& c : cases) {
        SteeredRoad r(3);
        r.s.probe.m_maxSteerAngle = c.largest;
        r.filter.m_compoundMethod = 0;
        r.configure();
        ASSERT_TRUE(r.process(steeredPointFrame(r, c.fired), c.angle));
        const auto [x, z] = brightestSpot(r, c.angle);
        // Across within a pixel and a half (a line's step is two pixels
        // here; drawn at 6 degrees the wrong way the point would move by 14
        // pixels, unsteered by 7), down within the sample the demodulation
        // delays every echo by.
        EXPECT_NEAR(x, kX, 450) << "largest " << c.largest << ", angle " << c.angle;
        EXPECT_NEAR(z, kZ, 600) << "largest " << c.largest << ", angle " << c.angle;
    }
}

} // namespace
