// Where a point's spot lies between pixels, on spots drawn as the display
// draws a point's echo: a Gaussian envelope along its beam a quarter
// wavelength wide, across it the beam's width, in logarithmic grey levels.
// Off a curved array's centre line the beam is tilted across the rows, and
// where a point lies between two rows each row is brightest where it cuts
// the echo's arc, several pixels beside the point.
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/checks/PointCheck.h"
#include "lumbo-image/checks/PointSpots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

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
// its top at grey `top`, on a display of `dbPerGrey` dB a grey.
GreyImage drawnSpot(const TiltedSpot& spot, double top = 128, double dbPerGrey = lumbo_image::kDbPerGrey)
{
    GreyImage image;
    image.dbPerGrey = dbPerGrey;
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
            const double grey = top + db / dbPerGrey;
            image.pixels[static_cast<std::size_t>(v * image.width + u)] =
                static_cast<unsigned char>(std::clamp(std::lround(grey), 0L, 255L));
        }
    return image;
}

// A picture of echoes at (x, y) pixels with their tops at grey `top`
// (above 255 clipped white), added in amplitude over a floor of 0 to 59;
// `grain` may raise a pixel's grey before the floor is laid under it.
struct Echo {
    double x, y, top;
};
GreyImage echoPicture(int width, int height, std::initializer_list<Echo> echoes,
                      const std::function<double(int, int, double)>& grain = {})
{
    GreyImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width * height));
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) {
            double amplitude = 0;
            for (const Echo& echo : echoes) {
                const double along = (v - echo.y) * kPitch, across = (u - echo.x) * kPitch;
                amplitude += std::pow(10.0, (echo.top - 255) * lumbo_image::kDbPerGrey / 20) *
                             std::exp(-along * along / (4 * kEchoSigma * kEchoSigma) -
                                      across * across / (4 * kBeamSigma * kBeamSigma));
            }
            double grey = 255 + 20 * std::log10(std::max(amplitude, 1e-12)) / lumbo_image::kDbPerGrey;
            if (grain)
                grey = grain(u, v, grey);
            image.pixels[static_cast<std::size_t>(v * width + u)] =
                static_cast<unsigned char>(std::clamp(std::max(grey, double((u * 7 + v * 13) % 60)), 0.0, 255.0));
        }
    return image;
}

// The picture's brightest pixel, the first of them.
std::pair<int, int> brightestPixel(const GreyImage& image)
{
    int bx = 0, by = 0;
    for (int v = 0; v < image.height; ++v)
        for (int u = 0; u < image.width; ++u)
            if (image.at(u, v) > image.at(bx, by)) {
                bx = u;
                by = v;
            }
    return {bx, by};
}

class PeakBetweenPixelsTest : public ::testing::TestWithParam<TiltedSpot> {};

TEST_P(PeakBetweenPixelsTest, PlacesThePointNotTheRowsBrightestPixel)
{
    const TiltedSpot spot = GetParam();
    const GreyImage image = drawnSpot(spot);
    const auto [bx, by] = brightestPixel(image);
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

// A point 23° off the convex probe's centre line, at 54 mm along its line,
// in speckle 17 dB under its top: the pixels about its brightest one as the
// probe draws it (153 µm each way), the point at (14.88, 5.26). A grain
// beside the crest tilts a fit that lets the crest lean by 3.5°, and its
// top then lies 0.66 mm across the beam; fitted without the lean the spot
// lies 0.34 mm off, within the 0.50 mm the point check allows there (0.33
// by the array's end, 0.17 of the speckle's pull).
TEST(SpeckledSpotTest, AGrainBesideTheCrestDoesNotLeanItsTopAway)
{
    constexpr int kRows = 11, kColumns = 29;
    const unsigned char patch[kRows][kColumns] = {
        {108, 98, 121, 142, 146, 134, 122, 117, 96, 61, 25, 34, 32, 81, 103, 114, 111, 94, 59, 31, 32, 32, 15, 14, 17,
         22, 46, 79, 102},
        {132, 133, 120, 104, 127, 148, 153, 137, 114, 109, 103, 81, 54, 36, 18, 70, 100, 113, 110, 92, 59, 20, 19, 26,
         17, 13, 30, 34, 46},
        {74, 116, 136, 141, 131, 115, 130, 153, 162, 151, 121, 108, 113, 106, 87, 52, 27, 55, 95, 110, 108, 91, 61, 30,
         18, 32, 31, 9, 39},
        {83, 62, 66, 114, 137, 146, 140, 126, 136, 163, 176, 168, 142, 116, 120, 124, 109, 77, 47, 43, 87, 102, 101,
         88, 67, 38, 21, 43, 50},
        {108, 104, 94, 67, 54, 109, 134, 146, 145, 134, 145, 174, 191, 185, 162, 129, 124, 134, 123, 97, 70, 52, 72, 84,
         89, 81, 69, 44, 26},
        {79, 104, 119, 119, 104, 76, 66, 104, 127, 142, 144, 135, 148, 180, 196, 193, 173, 135, 127, 136, 127, 111, 92,
         76, 67, 67, 73, 72, 65},
        {60, 69, 81, 108, 124, 126, 112, 86, 66, 97, 118, 129, 132, 130, 142, 176, 195, 191, 171, 136, 121, 128, 124,
         116, 109, 100, 82, 59, 59},
        {114, 74, 69, 75, 84, 109, 126, 128, 114, 92, 73, 84, 109, 115, 110, 117, 130, 164, 181, 181, 161, 129, 109, 113,
         116, 114, 117, 114, 98},
        {129, 130, 117, 77, 71, 81, 87, 108, 125, 129, 114, 94, 84, 60, 98, 102, 88, 95, 118, 146, 159, 158, 144, 119,
         92, 99, 109, 115, 120},
        {98, 120, 132, 132, 122, 90, 68, 81, 91, 110, 126, 129, 119, 97, 88, 65, 79, 91, 67, 66, 105, 127, 136, 134, 128,
         108, 83, 87, 104},
        {54, 68, 92, 115, 128, 130, 124, 104, 68, 79, 95, 113, 129, 132, 124, 100, 87, 76, 48, 77, 55, 44, 89, 109, 114,
         112, 114, 103, 86},
    };
    GreyImage image;
    image.width = kColumns;
    image.height = kRows;
    for (const auto& row : patch)
        image.pixels.insert(image.pixels.end(), std::begin(row), std::end(row));
    const lumbo_image::PixelSpot top =
        lumbo_image::peakBetweenPixels(image, 14, 5, -0.394, 0.919, 1500, 153, 153, kEchoSigma);
    ASSERT_TRUE(top.valid);
    EXPECT_LT(std::hypot(top.x - 14.88, top.y - 5.26) * 153, 500.0) << "placed at " << top.x << ", " << top.y;
}

// A spot's width 6 dB down shows only where it falls that far above black.
TEST(SpotWidthTest, AFaintSpotShowsNoWidth)
{
    const TiltedSpot straight{"", 0.0, 30.4, 22.3};
    // 2√(2 ln 2) σ across the beam.
    EXPECT_NEAR(lumbo_image::widthAt6Db(drawnSpot(straight), 30.4, 22.3, 1, 0, kPitch, kPitch, 8000),
                2.3548 * kBeamSigma, 0.03 * kBeamSigma);
    // Its top 5 dB above black: it never falls 6 dB.
    EXPECT_EQ(lumbo_image::widthAt6Db(drawnSpot(straight, 5 / lumbo_image::kDbPerGrey), 30.4, 22.3, 1, 0, kPitch,
                                      kPitch, 8000),
              -1);
    // Followed less far than it spreads.
    EXPECT_EQ(lumbo_image::widthAt6Db(drawnSpot(straight), 30.4, 22.3, 1, 0, kPitch, kPitch, 500), -1);
}

// A display of a wider or narrower dynamic range draws 6 dB on fewer or
// more greys: the width is read 6 dB down on the picture's own scale, the
// same beam as wide on each.
TEST(SpotWidthTest, ReadsSixDbOnThePicturesOwnGreyScale)
{
    const TiltedSpot straight{"", 0.0, 30.4, 22.3};
    for (double range : {50.0, 70.0, 90.0}) {
        const GreyImage image = drawnSpot(straight, 200, range / 255);
        // Read on the shipped 70 dB scale, 50 dB would read 18 % wide and
        // 90 dB 12 % narrow; a grey's rounding moves the edge a little.
        EXPECT_NEAR(lumbo_image::widthAt6Db(image, 30.4, 22.3, 1, 0, kPitch, kPitch, 8000), 2.3548 * kBeamSigma,
                    0.05 * kBeamSigma)
            << range << " dB";
    }
}

// A spot whose crest leans off the line across its beam (an aperture the
// array's end cuts, a fan's edge) is as wide along its crest as a spot
// that does not lean, wherever about its top the walk starts: a straight
// walk across leaves its thin echo within a few tenths of a millimetre (the pixels cut a thin leaning crest a few
// per cent short).
TEST(SpotWidthTest, FollowsACrestThatLeansOffTheWayAcross)
{
    for (const double lean : {0.0, 0.17, 0.34}) {
        const TiltedSpot leaning{"", lean, 30.4, 22.3};
        // From the top, and from a top fitted a pixel beside it along the
        // beam or across it, where the crest is dimmer.
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{0.0, 1.0}, std::pair{0.0, -1.0}, std::pair{0.7, 0.0}})
            EXPECT_NEAR(lumbo_image::widthAt6Db(drawnSpot(leaning), 30.4 + dx, 22.3 + dy, 1, 0, kPitch, kPitch, 8000),
                        2.3548 * kBeamSigma, 0.05 * 2.3548 * kBeamSigma)
                << "leaning " << lean << ", from " << dx << ", " << dy << " pixels off its top";
    }
}

// Two points 5 mm apart across the beam, deep where a narrow array's beam
// is wide: the straight line between their tops dips 9 dB, but a grain of
// speckle a row below bridges them 3 dB under the top, and the crest walked
// across runs on into the other spot. The two do not part along it and the
// spot shows no width of its own; without the bridge it shows the beam's.
TEST(SpotWidthTest, ACrestRunningIntoANeighbourPartsNotFromIt)
{
    constexpr double kOther = 30 + 5000.0 / kPitch;
    const auto picture = [&](bool bridged) {
        return echoPicture(96, 48, {{30, 24, 200}, {kOther, 24, 200}}, [&](int u, int v, double grey) {
            return bridged && v == 25 && u >= 34 && u <= kOther - 4 ? std::max(grey, 200 - 3 / lumbo_image::kDbPerGrey)
                                                                    : grey;
        });
    };
    lumbo_image::SpotSearch search;
    search.at = {30, 24, true};
    search.radius = 2500;
    search.cut = true;
    search.micronsX = search.micronsY = kPitch;
    search.echoSigma = kEchoSigma;
    search.beamWidth = 2.3548 * kBeamSigma;
    search.crowdable = true;
    search.neighbours = search.others = {{kOther, 24, true}};
    search.inField = [](int, int) { return true; };
    const lumbo_image::SpotMeasure alone = lumbo_image::measureSpot(picture(false), search);
    ASSERT_TRUE(alone.top);
    EXPECT_TRUE(alone.apart);
    // 6 dB down where the amplitude's exp(−x²/4σ²) halves: 4√(ln 2) σ wide.
    EXPECT_NEAR(alone.width, 3.3302 * kBeamSigma, 0.05 * 3.3302 * kBeamSigma);
    const lumbo_image::SpotMeasure bridged = lumbo_image::measureSpot(picture(true), search);
    ASSERT_TRUE(bridged.top);
    EXPECT_FALSE(bridged.apart) << "a width of " << bridged.width << " µm";
    EXPECT_LT(bridged.width, 0);
}

// Compound B may draw a point further from B's spot by B's own allowances:
// the speckle's pull in either picture, in the beam's width, and a
// neighbour's crowding where either spot does not part from it.
TEST(AgainstBLeewayTest, TheSpecklesPullInEitherPictureAndCrowdingWhereSpotsDoNotPart)
{
    const lumbo_image::PointAllowance allowance{250, 2000, 900};
    // Speckle 6 dB (22 grey levels) below a top pulls it by half three
    // quarters of the beam's width; black far below pulls it hardly at all.
    const int sixDb = static_cast<int>(std::lround(6 / lumbo_image::kDbPerGrey));
    const double pull = 2000 * 0.75 * std::pow(10.0, -sixDb * lumbo_image::kDbPerGrey / 20);
    struct Case {
        const char* name;
        lumbo_image::DrawnPoint compound, b;
        double leeway;
    };
    const Case cases[] = {
        {"apart in black", {0, 0, 200, true, 0, 0, -1, true}, {0, 0, 200, true, 0, 0, -1, true}, 0},
        {"speckle in compound", {0, 0, 200, true, 0, 0, 200 - sixDb, true}, {0, 0, 200, true, 0, 0, -1, true}, pull},
        {"speckle in both", {0, 0, 150, true, 0, 0, 150 - sixDb, true}, {0, 0, 200, true, 0, 0, 200 - sixDb, true},
         2 * pull},
        {"compound's spot not parting", {0, 0, 200, true, 0, 0, -1, false}, {0, 0, 200, true, 0, 0, -1, true}, 900},
        {"B's spot not parting", {0, 0, 200, true, 0, 0, -1, true}, {0, 0, 200, true, 0, 0, -1, false}, 900},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(lumbo_image::againstBLeeway(allowance, 2000, c.compound, c.b), c.leeway, 0.01 * 2000 + 1)
            << c.name;
}

// Under a deep beam 2 mm wide, with speckle 12 dB under the tops in both
// pictures: compound's spot a little off B's passes where the board puts
// the point, and the same spots fail a point moved a millimetre any way. A
// point B cannot place (its top 8 dB over the speckle) is not held; one B
// places is held however faint compound draws it.
TEST(AgainstBLeewayTest, TheSameSpotsFailPointsMovedAMillimetre)
{
    const lumbo_image::PointAllowance allowance{250, 2000, 900};
    const int twelveDb = static_cast<int>(std::lround(12 / lumbo_image::kDbPerGrey));
    const int eightDb = static_cast<int>(std::lround(8 / lumbo_image::kDbPerGrey));
    const lumbo_image::DrawnPoint compound{0, 100000, 180, true, 0, 100000, 180 - twelveDb, true};
    const lumbo_image::DrawnPoint b{-100, 100200, 190, true, 0, 100000, 190 - twelveDb, true};
    const auto held = lumbo_image::holdAgainstB(allowance, 2000, compound, b, 0, 100000);
    ASSERT_TRUE(held.placed);
    EXPECT_LE(held.offB, held.allowedB);
    EXPECT_LE(held.offBoard, held.allowedBoard);
    for (const auto& [dx, dz] : {std::pair{1000, 0}, std::pair{-1000, 0}, std::pair{0, 1000}, std::pair{0, -1000}}) {
        const auto moved = lumbo_image::holdAgainstB(allowance, 2000, compound, b, dx, 100000 + dz);
        EXPECT_GT(moved.offBoard, moved.allowedBoard) << "moved " << dx << ", " << dz << " µm";
    }
    lumbo_image::DrawnPoint faint = b;
    faint.speckle = faint.peak - eightDb;
    EXPECT_FALSE(lumbo_image::holdAgainstB(allowance, 2000, compound, faint, 0, 100000).placed);
    faint = compound;
    faint.speckle = faint.peak - eightDb;
    EXPECT_TRUE(lumbo_image::holdAgainstB(allowance, 2000, faint, b, 0, 100000).placed);
}

// How much fainter compound may draw a point than B: 3 dB over black, and
// more by the speckle about it in either picture, which adds to a top or
// takes from it: 3.5 dB fainter passes with speckle 12 dB under B's top and
// fails over black; an angle drawn off its lines dims a point 8 dB, which
// fails even with that speckle, and the speckle is held against B's top,
// so that the dimmer compound draws a point the more of its dimming shows.
TEST(AgainstBLeewayTest, CompoundFainterBy3DbAndTheSpecklesShare)
{
    const lumbo_image::PointAllowance allowance{250, 2000, 0};
    const int twelveDb = static_cast<int>(std::lround(12 / lumbo_image::kDbPerGrey));
    const auto grey = [](double db) { return static_cast<int>(std::lround(db / lumbo_image::kDbPerGrey)); };
    struct Case {
        const char* name;
        double fainterDb;
        bool speckle, passes;
    };
    const Case cases[] = {
        {"2.5 dB over black", 2.5, false, true},       {"3.5 dB over black", 3.5, false, false},
        {"3.5 dB over speckle", 3.5, true, true},      {"8 dB over speckle", 8, true, false},
    };
    for (const Case& c : cases) {
        const lumbo_image::DrawnPoint b{0, 60000, 200, true, 0, 60000, c.speckle ? 200 - twelveDb : -1, true};
        const lumbo_image::DrawnPoint compound{0, 60000, 200 - grey(c.fainterDb), true, 0, 60000,
                                               c.speckle ? 200 - twelveDb : -1, true};
        const auto held = lumbo_image::holdAgainstB(allowance, 2000, compound, b, 0, 60000);
        ASSERT_TRUE(held.placed) << c.name;
        EXPECT_NEAR(held.fainter, c.fainterDb, lumbo_image::kDbPerGrey) << c.name;
        EXPECT_EQ(held.fainter <= held.allowedFainter, c.passes)
            << c.name << ": " << held.fainter << " dB fainter, at most " << held.allowedFainter;
    }
}

// Compound and B with other dynamic ranges: the same echo drawn at other
// greys is as bright in both, and a point 6 dB fainter in compound is
// fainter by 6 dB whichever range draws it.
TEST(AgainstBLeewayTest, CompoundHeldToBInDbOfEachDisplaysOwnRange)
{
    const lumbo_image::PointAllowance allowance{250, 2000, 0};
    const lumbo_image::GreyScale b70{70.0 / 255, 20};
    const lumbo_image::DrawnPoint b{0, 60000, 200, true, 0, 60000, -1, true};
    for (const double range : {60.0, 80.0}) {
        const lumbo_image::GreyScale compoundScale{range / 255, 20};
        for (const double fainterDb : {0.0, 6.0}) {
            const double db = b70.db(b.peak) - fainterDb;
            const int drawnGrey = static_cast<int>(std::lround((db - compoundScale.rejectDb) / compoundScale.dbPerGrey));
            const lumbo_image::DrawnPoint compound{0, 60000, drawnGrey, true, 0, 60000, -1, true};
            const auto held = lumbo_image::holdAgainstB(allowance, 2000, compound, b, 0, 60000, compoundScale, b70);
            EXPECT_NEAR(held.fainter, fainterDb, compoundScale.dbPerGrey) << range << " dB range";
            EXPECT_EQ(held.fainter <= held.allowedFainter, fainterDb < 3) << range << " dB range";
        }
    }
    // B's top past the whitest grey a 60 dB range draws: compound draws it
    // white, and 5 greys short of white is a right picture, 35 short a dim one.
    const lumbo_image::GreyScale compound60{60.0 / 255, 20};
    const lumbo_image::DrawnPoint bright{0, 60000, 240, true, 0, 60000, -1, true};
    for (const auto& [grey, passes] : {std::pair{250, true}, std::pair{220, false}}) {
        const lumbo_image::DrawnPoint compound{0, 60000, grey, true, 0, 60000, -1, true};
        const auto held = lumbo_image::holdAgainstB(allowance, 2000, compound, bright, 0, 60000, compound60, b70);
        EXPECT_EQ(held.fainter <= held.allowedFainter, passes) << grey << ": " << held.fainter << " dB fainter";
    }
}

// A faint point 3 mm below a bright one on its line, over speckle of grey
// 0 to 59 (its top 25 dB above it, or 5 dB): found where the board puts it
// it passes, drawn 1 mm across or further down from there it fails, and too
// faint it is not placed.
TEST(FaintSpotTest, BesideABrightOneItIsPlacedOrFailedWhereItCanBe)
{
    constexpr double kAcross = 2.3548 * kBeamSigma;
    const double faintY = 20 + 3000.0 / kPitch;
    const auto picture = [&](double faintTop) { return echoPicture(64, 72, {{32, 20, 250}, {32, faintY, faintTop}}); };
    const auto measured = [&](const GreyImage& image, double x, double y) {
        lumbo_image::SpotSearch search;
        search.at = {x, y, true};
        search.radius = std::hypot(x - 32, y - 20) * kPitch / 2;
        search.cut = true;
        search.micronsX = search.micronsY = kPitch;
        search.echoSigma = kEchoSigma;
        search.beamWidth = kAcross;
        search.crowdable = true;
        search.neighbours = search.others = {{32, 20, true}};
        search.inField = [](int, int) { return true; };
        return lumbo_image::measureSpot(image, search);
    };
    const lumbo_image::PointAllowance allowance{250, kAcross, 330};
    const auto tolerance = [&](const lumbo_image::SpotMeasure& spot) {
        return allowance.offset + (spot.apart ? 0 : allowance.crowding) + spot.pull;
    };
    const GreyImage faint = picture(150);
    const lumbo_image::SpotMeasure inPlace = measured(faint, 32, faintY);
    ASSERT_TRUE(inPlace.top);
    EXPECT_GE(inPlace.below, lumbo_image::kPlaceShowsDb);
    EXPECT_LE(inPlace.offset, tolerance(inPlace));
    for (const auto& [dx, dy] : {std::pair{1000.0 / kPitch, 0.0}, std::pair{0.0, 1000.0 / kPitch}}) {
        const lumbo_image::SpotMeasure off = measured(faint, 32 + dx, faintY + dy);
        ASSERT_TRUE(off.top) << dx << ", " << dy;
        EXPECT_GE(off.below, lumbo_image::kPlaceShowsDb);
        EXPECT_GT(off.offset, tolerance(off)) << "drawn 1 mm off, " << dx << ", " << dy << " pixels";
    }
    const lumbo_image::SpotMeasure tooFaint = measured(picture(80), 32, faintY);
    ASSERT_TRUE(tooFaint.top);
    EXPECT_LT(tooFaint.below, lumbo_image::kPlaceShowsDb);
}

// The speckle about a spot: the brightest hundredth of the pixels in the
// ring about it, none near another point nor outside the picture's field.
TEST(SpeckleAroundTest, TakesTheRingClearOfOtherPointsAndTheFieldsEdge)
{
    GreyImage image;
    image.width = 64;
    image.height = 64;
    image.pixels.resize(64 * 64);
    // Speckle of 0 to 49, a bright spot about another point at (50, 32)
    // and a bright field beyond column 56 that the picture does not hold.
    for (int v = 0; v < 64; ++v)
        for (int u = 0; u < 64; ++u)
            image.pixels[static_cast<std::size_t>(v * 64 + u)] = static_cast<unsigned char>(
                u >= 57 ? 250 : std::hypot(u - 50, v - 32) < 4 ? 200 : (u * 7 + v * 13) % 50);
    const auto inField = [](int u, int) { return u < 57; };
    const std::vector<lumbo_image::PixelSpot> others{{50, 32, true}};
    const int speckle = lumbo_image::speckleAround(image, 32, 32, 4 * kPitch, 24 * kPitch, kPitch, kPitch, others,
                                                   inField);
    EXPECT_GE(speckle, 47);
    EXPECT_LE(speckle, 49);
    // Without the others left out, the other point's spot is speckle too.
    EXPECT_EQ(lumbo_image::speckleAround(image, 32, 32, 4 * kPitch, 24 * kPitch, kPitch, kPitch, {}, inField), 200);
    EXPECT_EQ(lumbo_image::speckleAround(image, 32, 32, 4 * kPitch, 24 * kPitch, kPitch, kPitch, others,
                                         [](int, int) { return false; }),
              -1);
}

// A faint point beside one far brighter on the board, in the same row: 2 mm
// away the bright one's skirt (its top clipped white) stands as bright as
// the faint one's top, which may be the skirt's, and is not placed; 8 mm
// away the faint one stands clear of it and is placed where it lies.
TEST(FaintSpotTest, OnAFarBrighterNeighboursSkirtItIsNotPlaced)
{
    const auto picture = [&](double faintX) { return echoPicture(96, 48, {{14, 24, 300}, {faintX, 24, 200}}); };
    for (const double mm : {2.0, 8.0}) {
        const double x = 14 + mm * 1000 / kPitch;
        lumbo_image::SpotSearch search;
        search.at = {x, 24, true};
        search.radius = mm * 1000 / 2;
        search.cut = true;
        search.micronsX = search.micronsY = kPitch;
        search.echoSigma = kEchoSigma;
        search.beamWidth = 2.3548 * kBeamSigma;
        search.neighbours = search.others = {{14, 24, true}};
        search.skirts = {{{14, 24, true}}, {{14, 24, true}}, search.beamWidth, kPitch, kPitch};
        search.inField = [](int, int) { return true; };
        const lumbo_image::SpotMeasure spot = lumbo_image::measureSpot(picture(x), search);
        ASSERT_TRUE(spot.top) << mm << " mm";
        EXPECT_EQ(spot.onBrighter, mm < 3) << mm << " mm";
        if (mm > 3) {
            EXPECT_LE(spot.offset, 250 + spot.pull) << mm << " mm";
        }
    }
}

// A point's top beside a far brighter neighbour is its own where it stands
// 3 dB over the brightest of the skirt beside it on the way to the
// neighbour, clear of the spots, and 6 dB under the skirt's brightest:
// whatever lies at its mirror through the neighbour (another point of a row
// laid out either side of it), it is placed; a shoulder on the skirt, a top
// a few grey over a skirt's grains, or a bump as bright as the neighbour's
// own top (its lobe as much as a point), is not; nor one so near that no
// skirt lies clear of the two spots. The row's levels along one row of the
// picture, the neighbour's place at column 24, pixels of 100 µm, a beam
// 300 µm wide (the skirt read 3 to 4.5 columns from the top).
TEST(FaintSpotTest, ATopOfItsOwnStandsClearOfABrighterNeighboursSkirt)
{
    const auto row = [](const std::function<int(int)>& level) {
        GreyImage image;
        image.width = 64;
        image.height = 16;
        image.pixels.assign(static_cast<std::size_t>(image.width * image.height), 0);
        for (int u = 0; u < image.width; ++u)
            image.pixels[static_cast<std::size_t>(8 * image.width + u)] =
                static_cast<unsigned char>(std::clamp(level(u), 0, 255));
        return image;
    };
    const lumbo_image::SkirtWay way{{{24, 8, true}}, {{24, 8, true}}, 300, 100, 100};
    const lumbo_image::SkirtWay none{{}, {}, 300, 100, 100};
    // A white neighbour falling 12 grey a column either side.
    const auto skirt = [](int u) { return 255 - 12 * std::max(0, std::abs(u - 24) - 2); };
    // A bump of its own at column c, `top` grey, falling 15 grey a column.
    const auto bump = [](int u, int c, int top) { return top - 15 * std::abs(u - c); };
    // A flat skirt of grains 180 to 190 grey from column 8 to 40.
    const auto grains = [](int u) { return u >= 8 && u <= 40 ? 180 + 10 * (u % 2) : 0; };
    struct Case {
        const char* name;
        std::function<int(int)> level;
        int x, top;
        bool onSkirt;
    };
    const Case cases[] = {
        {"a top either side, a dip between", [&](int u) { return std::max({skirt(u), bump(u, 40, 200), bump(u, 8, 200)}); },
         40, 200, false},
        {"a shoulder on the skirt", [&](int u) { return std::max(skirt(u), bump(u, 36, 150)); }, 36, 150, true},
        {"a top a few grey over the grains", [&](int u) { return std::max(grains(u), bump(u, 36, 200)); }, 36, 200,
         true},
        {"a top well over the grains", [&](int u) { return std::max(grains(u), bump(u, 36, 220)); }, 36, 220, false},
        {"too near for a skirt between", [&](int u) { return std::max(skirt(u), bump(u, 28, 240)); }, 28, 240, true},
        {"a bump as bright as the neighbour", [&](int u) { return std::max(skirt(u), bump(u, 40, 245)); }, 40, 245,
         true},
        {"white beside white", [](int u) { return u >= 14 && u <= 40 ? 255 : 0; }, 38, 255, true},
        {"no neighbour drawn", [&](int u) { return bump(u, 40, 200); }, 40, 200, false},
    };
    for (const Case& c : cases) {
        const GreyImage image = row(c.level);
        ASSERT_EQ(image.at(c.x, 8), c.top) << c.name;
        EXPECT_EQ(lumbo_image::onBrighterSkirt(image, c.x, 8, c.top, way), c.onSkirt) << c.name;
        EXPECT_FALSE(lumbo_image::onBrighterSkirt(image, c.x, 8, c.top, none)) << c.name;
    }
    // How far the top stands over the skirt beside it, and under the
    // skirt's top, in dB: the brightest of columns 36 and 37.
    const lumbo_image::BesideBrighter clear = lumbo_image::besideBrighter(row(cases[0].level), 40, 8, 200, {24, 8, true}, way);
    EXPECT_TRUE(clear.read);
    EXPECT_EQ(clear.skirt, 155);
    EXPECT_NEAR(clear.clear, 45 * lumbo_image::kDbPerGrey, 1e-9);
    EXPECT_NEAR(clear.under, 55 * lumbo_image::kDbPerGrey, 1e-9);
    EXPECT_EQ(lumbo_image::brighterSkirt(row(cases[0].level), 40, 8, 200, way), 155);
    EXPECT_EQ(lumbo_image::brighterSkirt(row(cases[0].level), 40, 8, 200, none), -1);
    // An echo one row thick, the neighbour's place between rows: its crest
    // is read within a pixel across the way.
    EXPECT_TRUE(lumbo_image::onBrighterSkirt(row([](int) { return 220; }), 38, 8, 220,
                                             {{{24, 8.6, true}}, {}, 300, 100, 100}));
}

// A point's search about pixel (30, 22), within 2 mm, in the spots' beam.
lumbo_image::SpotSearch searchNearTheSpot()
{
    lumbo_image::SpotSearch search;
    search.at = {30, 22, true};
    search.radius = 2000;
    search.micronsX = search.micronsY = kPitch;
    search.echoSigma = kEchoSigma;
    search.beamWidth = 2.3548 * kBeamSigma;
    search.inField = [](int, int) { return true; };
    return search;
}

// A point so bright that the display clips its top white over a millimetre
// across its beam is placed at the middle of its white: its brightest pixel
// is any of them.
TEST(FaintSpotTest, AClippedTopIsPlacedAtTheMiddleOfItsWhite)
{
    const TiltedSpot spot{"", 0.0, 30.4, 22.3};
    const GreyImage image = drawnSpot(spot, 290);
    const auto [bx, by] = brightestPixel(image);
    ASSERT_EQ(image.at(bx, by), 255);
    const lumbo_image::PixelSpot middle = lumbo_image::clippedMiddle(image, bx, by, 20, 20);
    ASSERT_TRUE(middle.valid);
    EXPECT_LT(std::hypot(middle.x - spot.x, middle.y - spot.y) * kPitch, 100.0) << middle.x << ", " << middle.y;
    // An unclipped top is left to the fit.
    EXPECT_FALSE(lumbo_image::clippedMiddle(drawnSpot(spot), 30, 22, 20, 20).valid);
    // Measured as a point's spot, the clipped one is named so: 6 dB under
    // white is further under its true top, and wider than the beam.
    const lumbo_image::SpotSearch search = searchNearTheSpot();
    const lumbo_image::SpotMeasure white = lumbo_image::measureSpot(image, search);
    ASSERT_TRUE(white.top);
    EXPECT_TRUE(white.clipped);
    EXPECT_GT(white.width, 1.2 * 2.3548 * kBeamSigma);
    const lumbo_image::SpotMeasure grey = lumbo_image::measureSpot(drawnSpot(spot), search);
    ASSERT_TRUE(grey.top);
    EXPECT_FALSE(grey.clipped);
    // A top whose brightest pixel lies a few grey under white (250: the
    // point lies between rows) is clipped, however few of its pixels reach
    // there; one 15 grey under that is not.
    const GreyImage nearWhite = drawnSpot(spot, 256);
    ASSERT_EQ(nearWhite.at(brightestPixel(nearWhite).first, brightestPixel(nearWhite).second), 250);
    EXPECT_FALSE(lumbo_image::clippedMiddle(nearWhite, 30, 22, 20, 20).valid);
    EXPECT_TRUE(lumbo_image::measureSpot(nearWhite, search).clipped);
    EXPECT_FALSE(lumbo_image::measureSpot(drawnSpot(spot, 241), search).clipped);
    EXPECT_NEAR(grey.width, 2.3548 * kBeamSigma, 0.05 * 2.3548 * kBeamSigma);
}

// Deep under a wide beam a very bright point's white top runs as a streak
// two beams wide across it, its brightest pixel by one end: the white is
// taken whole, and the point placed at its middle, not at the middle of
// the part nearest that pixel.
TEST(FaintSpotTest, AWhiteStreakTwoBeamsWideIsPlacedAtItsMiddle)
{
    GreyImage image;
    image.width = 64;
    image.height = 44;
    image.pixels.assign(static_cast<std::size_t>(image.width * image.height), 20);
    for (int u = 16; u <= 44; ++u)
        image.pixels[static_cast<std::size_t>(22 * image.width + u)] = 252;
    image.pixels[static_cast<std::size_t>(22 * image.width + 17)] = 255;
    lumbo_image::SpotSearch search = searchNearTheSpot();
    search.radius = 3000;
    const lumbo_image::SpotMeasure white = lumbo_image::measureSpot(image, search);
    ASSERT_TRUE(white.top) << white.noTop;
    EXPECT_TRUE(white.clipped);
    EXPECT_LT(white.offset, 0.5 * kPitch);
}

// On a display whose range and reject level reach past the converter's full
// scale, a very bright point is cut flat under white, at the grey that full
// scale draws at: its top is placed at the middle of that flat as a white
// one is, and gives no width; read as if white were its limit, it is an
// unclipped spot far wider than the beam.
TEST(FaintSpotTest, ATopCutAtTheConvertersFullScaleUnderWhiteIsClipped)
{
    const TiltedSpot spot{"", 0.0, 30.4, 22.3};
    GreyImage cut = drawnSpot(spot, 259, 80.0 / 255);
    for (auto& grey : cut.pixels)
        grey = std::min<unsigned char>(grey, 224);
    cut.fullScale = 224;
    const auto [bx, by] = brightestPixel(cut);
    const lumbo_image::PixelSpot middle = lumbo_image::clippedMiddle(cut, bx, by, 20, 20);
    ASSERT_TRUE(middle.valid);
    EXPECT_LT(std::hypot(middle.x - spot.x, middle.y - spot.y) * kPitch, 100.0) << middle.x << ", " << middle.y;
    const lumbo_image::SpotSearch search = searchNearTheSpot();
    EXPECT_TRUE(lumbo_image::measureSpot(cut, search).clipped);
    cut.fullScale = 255;
    const lumbo_image::SpotMeasure asWhite = lumbo_image::measureSpot(cut, search);
    EXPECT_FALSE(asWhite.clipped);
    EXPECT_GT(asWhite.width, 1.5 * 2.3548 * kBeamSigma);
}

} // namespace
