// Point targets imaged through the SDK in compound mode on the simulated
// board: every steered frame is drawn where its echoes came from, so the
// compound image, and each angle's image alone, put the points where B
// mode puts them.
#include "CompoundImaging.h"

#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoardFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using lumbo_image::GreyImage;
using lumbo_image::Spot;

// Points alone, no speckle: a column every 10 mm and a row at 30 mm.
constexpr const char* kPointBoard = R"(generation 3
sound 1540
point 0 10000 6000
point 0 20000 6000
point 0 30000 6000
point -10000 30000 6000
point -5000 30000 6000
point 5000 30000 6000
point 10000 30000 6000
)";
constexpr std::size_t kPoints = 7;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// How far a point may lie from where B draws it, and how much fainter the
// compound image may draw it.
constexpr double kPlace = 300;    // µm
constexpr double kFainter = 3.0;  // dB

struct Probe {
    const char* name;
    int connector;
    int code;
    // Side frames after the three regular angles, each steered to one side.
    int sideFrames = 0;
};

// The spots of an image of points on black, brightest first: each found
// spot's surroundings (3 mm) are not searched again.
std::vector<Spot> spotsOf(const GreyImage& image, int mx, int my)
{
    // Above the side lobes of the nearest point, 30 dB below its peak.
    constexpr int kLeast = 100;
    constexpr double kApart = 3000;
    std::vector<Spot> spots;
    std::vector<bool> taken(image.pixels.size(), false);
    for (;;) {
        int best = -1;
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            if (!taken[i] && image.pixels[i] >= kLeast && (best < 0 || image.pixels[i] > image.pixels[best]))
                best = static_cast<int>(i);
        if (best < 0 || spots.size() > kPoints)
            return spots;
        const int bx = best % image.width, by = best / image.width;
        spots.push_back(lumbo_image::spotNear(image, bx, by, 0, mx, my));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (std::hypot((x - bx) * mx, (y - by) * my) <= kApart)
                    taken[static_cast<std::size_t>(y) * image.width + x] = true;
    }
}

class CompoundPointTargetTest : public ::testing::TestWithParam<Probe> {
protected:
    void SetUp() override
    {
        simulators::PciSimulatedBoardFile file({});
        std::string error;
        ASSERT_TRUE(file.parse(kPointBoard, error)) << error;
        imaging.defaults.board->setPhantom(file.phantom());
        if (GetParam().sideFrames > 0) {
            ASSERT_TRUE(imaging.defaults.edit("presets/imaging.set.xml", "\"BXIQ Num Angles\" value=\"3\"",
                                              "\"BXIQ Num Angles\" value=\"" + std::to_string(angles()) + "\""));
            ASSERT_TRUE(imaging.defaults.edit("presets/imaging.set.xml", "\"BXIQ Num Side Frames\" value=\"0\"",
                                              "\"BXIQ Num Side Frames\" value=\"" +
                                                  std::to_string(GetParam().sideFrames) + "\""));
        }
    }

    static int angles() { return 3 + GetParam().sideFrames; }

    void start() { imaging.start(GetParam().connector, GetParam().code); }

    // Where one drawing puts the points against the B spots: the farthest
    // (µm) and the faintest (dB against B) of them.
    struct Agreement {
        double offset = 0;
        double fainter = 0;
        std::string text;
    };
    Agreement against(const std::vector<Spot>& b, const GreyImage& drawn) const
    {
        Agreement agreement;
        for (const Spot& point : b) {
            const Spot spot = lumbo_image::spotNear(drawn, point.x, point.y, 2000, mx, my);
            const double offset = spot.found ? std::hypot((spot.x - point.x) * mx, (spot.y - point.y) * my) : 1e9;
            const double fainter = (point.peak - spot.peak) * lumbo_image::kDbPerGrey;
            agreement.offset = std::max(agreement.offset, offset);
            agreement.fainter = std::max(agreement.fainter, fainter);
            char line[160];
            std::snprintf(line, sizeof line, "  B (%.1f, %.1f) grey %d: drawn (%.1f, %.1f) grey %d, %.2f mm off, %.1f dB\n",
                          point.x, point.y, point.peak, spot.x, spot.y, spot.peak, offset / 1000, fainter);
            agreement.text += line;
        }
        return agreement;
    }

    // Where the display puts a few lines' first and 500th samples: both
    // modes draw on the same geometry.
    static std::vector<std::pair<int, int>> geometry()
    {
        std::vector<std::pair<int, int>> pixels;
        for (int line : {0, 64, 127})
            for (int sample : {0, 500}) {
                int x = 0, y = 0;
                EXPECT_EQ(lumboGetPixelCoordinates(0, line, sample, &x, &y, 0, 0), 1);
                pixels.emplace_back(x, y);
            }
        return pixels;
    }

    lumbo_test::CompoundImaging imaging{kWidth, kHeight};
    int mx = 0, my = 0;
};

TEST_P(CompoundPointTargetTest, EveryPointWhereBModeDrawsIt)
{
    start();
    const GreyImage b = imaging.image(0, 2);
    ASSERT_EQ(lumboGetMicronsPerPixel(0, &mx, &my), 1);
    const std::vector<std::pair<int, int>> bGeometry = geometry();
    const std::vector<Spot> points = spotsOf(b, mx, my);
    ASSERT_EQ(points.size(), kPoints);

    // Two whole cycles of the angles.
    const GreyImage compound = imaging.image(lumbo_test::CompoundImaging::kCompoundMode, 2 * angles());
    EXPECT_EQ(geometry(), bGeometry);
    const Agreement all = against(points, compound);
    EXPECT_LE(all.offset, kPlace) << all.text;
    EXPECT_LE(all.fainter, kFainter) << all.text;

    // Each angle's image alone, uncompounded.
    const auto byAngle = imaging.eachAngle(GetParam().connector, GetParam().code, angles());
    // Every regular angle drawn alone (a busy machine may skip a side frame).
    for (int angle = 0; angle < 3; ++angle)
        ASSERT_EQ(byAngle.count(angle), 1u) << "angle " << angle;
    for (const auto& [angle, drawn] : byAngle) {
        // A side frame alone draws nothing uncompounded.
        if (angle >= 3)
            continue;
        const Agreement one = against(points, drawn);
        EXPECT_LE(one.offset, kPlace) << "angle " << angle << "\n" << one.text;
    }
}

INSTANTIATE_TEST_SUITE_P(LinearAndConvex, CompoundPointTargetTest,
                         ::testing::Values(Probe{"Linear", 0, 1}, Probe{"Convex", 1, 2},
                                           Probe{"LinearSideFrames", 0, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
