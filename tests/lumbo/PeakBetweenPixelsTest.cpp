// Where a point's spot lies between pixels, on spots drawn as the display
// draws a point's echo: a Gaussian envelope along its beam a quarter
// wavelength wide, across it the beam's width, in logarithmic grey levels.
// Off a curved array's centre line the beam is tilted across the rows, and
// where a point lies between two rows each row is brightest where it cuts
// the echo's arc, several pixels beside the point.
#include "lumbo-image/PhantomPoint.h"
#include "lumbo-image/PointSpots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using lumbo_image::GreyImage;

constexpr int kPitch = 152;        // µm a pixel, both ways
constexpr double kEchoSigma = 77;  // µm along the beam
constexpr double kBeamSigma = 950; // µm across it

struct TiltedSpot {
    const char* name;
    double dirX; // the beam's direction's sine, across the rows
    double x, y; // the point, in pixels
};

// The spot of a point at (x, y) pixels, its beam along (dirX, √(1 − dirX²)),
// its top at grey 128.
GreyImage drawnSpot(const TiltedSpot& spot)
{
    GreyImage image;
    image.width = 64;
    image.height = 48;
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
    const double ax = spot.dirX, ay = std::sqrt(1 - spot.dirX * spot.dirX);
    for (int v = 0; v < image.height; ++v)
        for (int u = 0; u < image.width; ++u) {
            const double X = (u - spot.x) * kPitch, Y = (v - spot.y) * kPitch;
            const double along = X * ax + Y * ay, across = X * ay - Y * ax;
            const double db = -20 / std::log(10.0) *
                              (along * along / (2 * kEchoSigma * kEchoSigma) +
                               across * across / (2 * kBeamSigma * kBeamSigma));
            const double grey = 128 + db / lumbo_image::kDbPerGrey;
            image.pixels[static_cast<std::size_t>(v * image.width + u)] =
                static_cast<unsigned char>(std::clamp(std::lround(grey), 0L, 255L));
        }
    return image;
}

class PeakBetweenPixelsTest : public ::testing::TestWithParam<TiltedSpot> {};

TEST_P(PeakBetweenPixelsTest, PlacesThePointNotTheRowsBrightestPixel)
{
    const TiltedSpot spot = GetParam();
    const GreyImage image = drawnSpot(spot);
    int bx = 0, by = 0;
    for (int v = 0; v < image.height; ++v)
        for (int u = 0; u < image.width; ++u)
            if (image.at(u, v) > image.at(bx, by)) {
                bx = u;
                by = v;
            }
    const double ay = std::sqrt(1 - spot.dirX * spot.dirX);
    const lumbo_image::PixelSpot top =
        lumbo_image::peakBetweenPixels(image, bx, by, spot.dirX, ay, 1500, kPitch, kPitch, kEchoSigma);
    ASSERT_TRUE(top.valid);
    const double off = std::hypot(top.x - spot.x, top.y - spot.y) * kPitch;
    EXPECT_LT(off, 40.0) << "brightest pixel " << bx << ", " << by << "; placed at " << top.x << ", " << top.y;
}

// A point half a row between rows on a beam tilted by 4.8° lights its rows
// brightest over 3 pixels to either side of it.
INSTANTIATE_TEST_SUITE_P(Spots, PeakBetweenPixelsTest,
                         ::testing::Values(TiltedSpot{"HalfARowDownTiltedLeft", -0.083, 32.22, 20.49},
                                           TiltedSpot{"HalfARowDownTiltedRight", 0.083, 31.61, 24.52},
                                           TiltedSpot{"OnARowTilted", 0.124, 30.30, 22.05},
                                           TiltedSpot{"StraightDown", 0.0, 30.40, 22.30}),
                         [](const ::testing::TestParamInfo<TiltedSpot>& info) { return info.param.name; });

} // namespace
