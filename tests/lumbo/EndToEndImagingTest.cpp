#include "ShippedDefaults.h"
#include "ThreadCount.h"
#include "WaitFor.h"

#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo/lumbo.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using lumbo_image::GreyImage;
using lumbo_test::threadCountSettled;

// What the callbacks saw: display images, and the frame counters of every
// cine block (the callback's block index counts within a data type only, so
// blocks are told apart by where their frames lie).
struct Received {
    std::atomic<int> images{0};
    std::mutex mutex;
    std::vector<const char*> blockStarts;
    std::map<int, std::vector<unsigned>> counters;

    // Before imaging starts.
    void findBlocks()
    {
        for (int block = 0; lumboGetCineStart(block); ++block)
            blockStarts.push_back(static_cast<const char*>(lumboGetCineStart(block)));
    }
    int blockOf(const void* frame) const
    {
        int found = -1;
        for (std::size_t b = 0; b < blockStarts.size(); ++b)
            if (blockStarts[b] <= frame && (found < 0 || blockStarts[found] < blockStarts[b]))
                found = static_cast<int>(b);
        return found;
    }

    std::size_t blocks()
    {
        std::lock_guard lock(mutex);
        return counters.size();
    }
    // Each block's counters run one after the other but for frames the SDK
    // counts lost (a busy machine may let the acquisition memory lap the
    // collector).
    bool consecutive(std::string& broken)
    {
        std::map<int, std::vector<unsigned>> seen;
        {
            std::lock_guard lock(mutex);
            seen = counters;
        }
        for (const auto& [block, list] : seen) {
            long skipped = 0;
            for (std::size_t i = 1; i < list.size(); ++i) {
                const unsigned gap = (list[i] - list[i - 1] - 1) & 0xFFFF;
                if (gap > 0x8000) {
                    broken = "block " + std::to_string(block) + ": " + std::to_string(list[i - 1]) + " then " +
                             std::to_string(list[i]);
                    return false;
                }
                skipped += gap;
            }
            const long lost = lumboGetLostFrames(block);
            if (skipped > lost) {
                broken = "block " + std::to_string(block) + ": " + std::to_string(skipped) +
                         " frames skipped, " + std::to_string(lost) + " counted lost";
                return false;
            }
        }
        return true;
    }
};

void endToEndImagingTestOnImage(void* user, int, int) { ++static_cast<Received*>(user)->images; }
void onFrame(void* user, void* frame, int, unsigned tag)
{
    auto* received = static_cast<Received*>(user);
    std::lock_guard lock(received->mutex);
    received->counters[received->blockOf(frame)].push_back(tag & 0xFFFF);
}

// Mean grey at distances from inner to outer µm around a spot.
double meanGrey(const GreyImage& image, const lumbo_image::PixelSpot& spot, double inner, double outer, int mx,
                int my)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double distance = std::hypot((x - spot.x) * mx, (y - spot.y) * my);
            if (distance >= inner && distance <= outer) {
                sum += image.at(x, y);
                ++count;
            }
        }
    return count ? sum / count : -1;
}

bool grey(std::uint32_t xrgb)
{
    const unsigned r = (xrgb >> 16) & 0xFF, g = (xrgb >> 8) & 0xFF, b = xrgb & 0xFF;
    return r == g && g == b;
}

// Whether (x, y) lies inside the quadrilateral of the four corners, or within a pixel of its edges.
bool insideBox(const int bx[4], const int by[4], int x, int y)
{
    int minX = bx[0], maxX = bx[0], minY = by[0], maxY = by[0];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, bx[i]);
        maxX = std::max(maxX, bx[i]);
        minY = std::min(minY, by[i]);
        maxY = std::max(maxY, by[i]);
    }
    return x >= minX - 1 && x <= maxX + 1 && y >= minY - 1 && y <= maxY + 1;
}

class EndToEndImagingTest : public ::testing::Test {
protected:
    void TearDown() override { lumboShutdown(); }

    int start()
    {
        return lumboInit(0x2000000, defaults.firmware().c_str(), defaults.settings().c_str(), "", "", 3, 3, 0, 0, 64);
    }

    // The default configuration's linear probe in the mode, imaging at 640 x 480.
    void startImaging(int mode)
    {
        ASSERT_EQ(start(), 1);
        // The probe on connector 0 of the board.
        const int code = lumboGetProbeID(0);
        ASSERT_EQ(code, 1);
        ASSERT_EQ(lumboSelectProbe(code), 1);
        LumboProbeInfo probe{};
        ASSERT_EQ(lumboGetProbeInfo(&probe), 1);
        ASSERT_EQ(probe.radius, 0) << "a linear probe";
        ASSERT_EQ(lumboInitMode(mode), 1);
        ASSERT_EQ(lumboSetDisplayDimensions(0, 640, 480), 1);
        lumboSetDisplayCallback(0, endToEndImagingTestOnImage, &received);
        received.findBlocks();
        lumboSetRawDataCallback(onFrame, &received);
        ASSERT_EQ(lumboRunImage(), 1);
        ASSERT_TRUE(waitFor(received.images, 30)) << received.images;
    }

    // Into the test program's temporary folder, kept after the test for a
    // person to look at.
    static void save(const QImage& image, const char* name)
    {
        const std::string path = ::testing::TempDir() + "lumbo-" + name;
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        std::printf("saved %s\n", path.c_str());
    }

    // The factory's default board: the third generation, a linear probe on
    // connector 0, a convex one on 1, the built-in phantom, running by itself.
    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 31}}};
    Received received;
};

// A depth the settings give is acquired, not only shown: at 80 mm the
// phantom's point at 60 mm lies in the lower half of the picture, where a
// board still acquiring 40 mm would leave it black.
TEST_F(EndToEndImagingTest, TheSettingsDepthIsImagedWhole)
{
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", "\"b-depth\" value=\"40\"", "\"b-depth\" value=\"80\""));
    startImaging(0);
    const GreyImage image = lumbo_image::grabGrey(0);
    const lumbo_image::FoundPoint point = lumbo_image::findCentrePoint(0, image, 60000);
    ASSERT_TRUE(point.found);
    EXPECT_LE(point.offset, 1000.0) << "at " << point.x << ", " << point.y;
    EXPECT_GE(point.grey, 2 * image.median() + 40) << "median " << image.median();
}

TEST_F(EndToEndImagingTest, BModeShowsThePhantomsPointAndCyst)
{
    // Every thread the SDK and its Qt start ends with the shut-down.
    const std::size_t threadsBefore = lumbo_test::threadCountBefore();
    startImaging(0);

    EXPECT_EQ(received.blocks(), 1u);
    std::string broken;
    EXPECT_TRUE(received.consecutive(broken)) << broken;
    const GreyImage image = lumbo_image::grabGrey(0);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    save(QImage(image.pixels.data(), image.width, image.height, image.width, QImage::Format_Grayscale8),
         "b-mode.png");

    const lumbo_image::FoundPoint point = lumbo_image::findCentrePoint(0, image, 30000);
    ASSERT_TRUE(point.found);
    EXPECT_LE(point.offset, 1000.0) << "at " << point.x << ", " << point.y;
    const int median = image.median();
    EXPECT_GE(point.grey, 2 * median + 40) << "median " << median;

    int mx = 0, my = 0;
    ASSERT_EQ(lumboGetMicronsPerPixel(0, &mx, &my), 1);
    const lumbo_image::PixelSpot cyst = lumbo_image::pixelOf(0, -8000, 40000);
    const double inside = meanGrey(image, cyst, 0, 3000, mx, my);
    const double ring = meanGrey(image, cyst, 5000, 7000, mx, my);
    EXPECT_LT(inside, 0.5 * ring) << "cyst " << inside << ", ring " << ring;

    // A new depth re-sequences the board and refits the image: the point
    // moves on the screen and stays at 30 mm.
    ASSERT_EQ(lumboSetParamI("b-depth", 60), 1);
    EXPECT_EQ(lumboIsImaging(), 1);
    ASSERT_TRUE(waitFor(received.images, received.images + 10));
    const GreyImage deeper = lumbo_image::grabGrey(0);
    const lumbo_image::FoundPoint moved = lumbo_image::findCentrePoint(0, deeper, 30000);
    ASSERT_TRUE(moved.found);
    EXPECT_LE(moved.offset, 1000.0) << "at " << moved.x << ", " << moved.y;
    EXPECT_GE(moved.grey, 2 * deeper.median() + 40) << "median " << deeper.median();
    EXPECT_GT(std::abs(moved.y - point.y), 5) << "the 60 mm image is scaled anew";

    EXPECT_EQ(lumboStopImage(), 1);
    EXPECT_EQ(lumboIsImaging(), 0);
    lumboShutdown();
    // A thread an earlier test joined may still have been listed before.
    EXPECT_LE(threadCountSettled(threadsBefore), threadsBefore);
}

TEST_F(EndToEndImagingTest, ColourDopplerKeepsTheStillPhantomGreyInsideItsBox)
{
    startImaging(2);
    EXPECT_EQ(received.blocks(), 2u) << "B and colour RF";
    std::string broken;
    EXPECT_TRUE(received.consecutive(broken)) << broken;

    EXPECT_EQ(lumboGetParam("Color Mode"), 1) << "velocity";

    // The box lies inside the image and holds the point at 30 mm.
    int bx[4] = {}, by[4] = {};
    ASSERT_EQ(lumboGetColorBox(0, bx, by), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(bx[i] >= 0 && bx[i] < 640 && by[i] >= 0 && by[i] < 480) << bx[i] << ", " << by[i];
    const lumbo_image::FoundPoint point = lumbo_image::findCentrePoint(0, lumbo_image::grabGrey(0), 30000);
    ASSERT_TRUE(point.found);
    EXPECT_LE(point.offset, 1000.0);
    EXPECT_TRUE(insideBox(bx, by, point.x, point.y));

    // Nothing moves: the point stays grey, and no colour shows outside the box.
    std::vector<std::uint32_t> merged(640 * 480);
    std::uint32_t* buffer = merged.data();
    ASSERT_EQ(lumboGetColorImage(0, &buffer), 1);
    save(QImage(reinterpret_cast<const uchar*>(merged.data()), 640, 480, QImage::Format_RGB32), "colour.png");
    EXPECT_TRUE(grey(merged[point.y * 640 + point.x])) << std::hex << merged[point.y * 640 + point.x];
    int colouredOutside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            colouredOutside += !grey(merged[y * 640 + x]) && !insideBox(bx, by, x, y) ? 1 : 0;
    EXPECT_EQ(colouredOutside, 0);

    // Back in B mode colour is off again.
    ASSERT_EQ(lumboInitMode(0), 1);
    EXPECT_EQ(lumboGetParam("Color Mode"), -1);
    EXPECT_EQ(lumboGetColorBox(0, bx, by), 0);
    EXPECT_EQ(lumboStopImage(), 1);
}

} // namespace
