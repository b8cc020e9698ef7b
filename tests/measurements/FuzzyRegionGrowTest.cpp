/*
 * Checks fuzzy region growing from its lookup file through the quarter-size working image and the
 * edge filter to the grown map, mostly against values worked out a second time here. The fixture
 * sends the lookup folder to a scratch directory; initFuzzyRegionGrow leaves a table there that
 * tests read, damage or delete before loading or growing again. The working image is transposed:
 * its x runs along input rows and its y along input columns. A seed is the other way round, its x
 * a working row and its y a working column.
 */
#include "Measurements/CFuzzyRegionGrow.h"
#include "Measurements/CThreshFuzzyConnectedMapEngine.h"

#include "MeasurementScratch.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <tuple>

namespace {

// The lookup folder of the test's own.
class FuzzyRegionGrowTest : public ::testing::Test {
protected:
    // The folder has to exist and be set before a test makes its first table, so both happen ahead
    // of the test body. The path is static state, so each fixture sets it again to its own folder.
    FuzzyRegionGrowTest()
    {
        std::filesystem::create_directories(scratch.folder.path() / "lut");
        kvzPath::setPath(kvzPath::AutoFollicleLUT, (scratch.folder.path() / "lut").wstring());
    }

    // Gives the whole file as raw bytes. A file that cannot be opened gives an empty string,
    // because both iterators are then at the end.
    std::string lutBytes(const CFuzzyRegionGrow& grow) const
    {
        std::ifstream in(std::filesystem::path(grow.GetAdjacenyFileName()), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void writeLut(const CFuzzyRegionGrow& grow, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out before the caller goes on.
        std::ofstream(std::filesystem::path(grow.GetAdjacenyFileName()), std::ios::binary) << bytes;
    }

    MeasurementScratch scratch;
};

// Appends the value's bytes with no padding, so two int32_t and a double make exactly one 16-byte
// record. T decides the width: an int given where a double belongs would put 4 bytes instead of 8.
template <typename T>
void put(std::string& out, T value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value); // the test machine is little-endian
    out.append(bytes, sizeof value);
}

const std::vector<unsigned char> kOpaque(640 * 480, 255);

// Dark discs (30 ± 8) on a bright ground (170 ± 8), 640 x 480.
std::vector<unsigned char> Discs()
{
    std::vector<unsigned char> image(640 * 480);
    // A fixed seed repeats the picture on each run. The noise keeps dark pixels in 22 to 38 and
    // bright ones in 162 to 178, so nothing wraps in the unsigned char and the two ranges stay
    // apart.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-8, 8);
    for (int r = 0; r < 480; ++r) {
        for (int c = 0; c < 640; ++c) {
            const bool dark = std::hypot(c - 320.0, r - 240.0) <= 80.0 || std::hypot(c - 560.0, r - 110.0) <= 50.0;
            image[std::size_t(r) * 640 + c] = static_cast<unsigned char>((dark ? 30 : 170) + noise(random));
        }
    }
    return image;
}

// Rebuilds the file byte by byte: a 24-byte header (10, 10, 2, 0.12, record count), the records,
// then an end marker. Records run by q first and by p within it, the order that loading in column
// blocks relies on.
TEST_F(FuzzyRegionGrowTest, LookupFileHoldsEveryPairWithinTheRadius)
{
    CFuzzyRegionGrow grow;
    grow.CalcAdjacenyMap(2, 0.12, 10, 10);
    EXPECT_EQ(grow.lutRows(), 10);
    EXPECT_EQ(grow.lutCols(), 10);

    std::string records;
    int32_t count = 0;
    for (int q = 0; q < 100; ++q) {
        for (int p = 0; p < 100; ++p) {
            // The radius counts steps along rows and columns, while the value falls off with the
            // straight distance: one step gives 1 / 1.12 = 0.893, a diagonal 1 / 1.17 = 0.855, two
            // steps 1 / 1.24 = 0.806.
            const int dr = std::abs(p / 10 - q / 10), dc = std::abs(p % 10 - q % 10);
            if (dr + dc > 2)
                continue;
            // The file numbers pixels from 1.
            put<int32_t>(records, p + 1);
            put<int32_t>(records, q + 1);
            put<double>(records, 1.0 / (1.0 + 0.12 * std::sqrt(double(dr * dr + dc * dc))));
            ++count;
        }
    }
    std::string expected;
    put<int32_t>(expected, 10);
    put<int32_t>(expected, 10);
    put<int32_t>(expected, 2);
    put<double>(expected, 0.12);
    put<int32_t>(expected, count);
    expected += records;
    // The end marker has the layout of a record but is not in the count.
    put<int32_t>(expected, -1000);
    put<int32_t>(expected, -1000);
    put<double>(expected, -1000.0);
    EXPECT_EQ(lutBytes(grow), expected);

    // An interior pixel: itself, four sides, four diagonals, four at two.
    const std::string file = lutBytes(grow);
    int interior = 0;
    // Records start after the 24 header bytes. The strict comparison leaves out the last 16 bytes,
    // the end marker.
    for (std::size_t at = 24; at + 16 < file.size(); at += 16) {
        int32_t q;
        double value;
        std::memcpy(&q, file.data() + at + 4, 4);
        std::memcpy(&value, file.data() + at + 8, 8);
        // Row 5, column 5 of an image 10 wide is pixel 55, so 56 in the file.
        if (q == 5 * 10 + 5 + 1)
            ++interior;
    }
    EXPECT_EQ(interior, 13);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(grow.GetAdjacenyFileName()).string() + ".tmp"));
}

// Working pixel (x, y) is input row 4x + 2, column 4y + 2, so the width comes from the rows: 16 x
// 12 gives 12 / 4 = 3 wide and 16 / 4 = 4 high. 15 columns round down to 3, and 3 x 2 still gives
// one pixel.
TEST_F(FuzzyRegionGrowTest, WorkingImageIsTheTransposedQuarter)
{
    struct Case {
        int columns;
        int rows;
        int workingW;
        int workingH;
    };
    for (const Case& c : std::vector<Case>{{16, 12, 3, 4}, {15, 12, 3, 3}, {3, 2, 1, 1}}) {
        CFuzzyRegionGrow grow;
        CFuzzyRegionGrow::FuzzyRegionGrowParam param;
        param.ImgTF = 1.0;
        grow.setParam(param);
        // Every input pixel its own value: column + rows * row.
        std::vector<unsigned char> image(std::size_t(c.columns) * c.rows), mask(image.size(), 1);
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col)
                image[std::size_t(r) * c.columns + col] = static_cast<unsigned char>(col + c.columns * r);
        ASSERT_TRUE(grow.initFuzzyRegionGrow(image.data(), mask.data(), c.columns, c.rows));
        int w = 0, h = 0;
        grow.getImgSize(w, h);
        EXPECT_EQ(w, c.workingW) << c.columns;
        EXPECT_EQ(h, c.workingH) << c.columns;
        // Values are scaled by the range of the whole input, here 0 to columns * rows - 1, and not
        // by that of the sampled pixels. For 16 x 12, working pixel (1, 0) is row 6, column 2: (2
        // + 96) / 191.
        const double top = c.columns * c.rows - 1.0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Only the 3 x 2 input needs the clamp: it has no row 2, so row 1 is taken.
                const int row = std::min(4 * x + 2, c.rows - 1), column = std::min(4 * y + 2, c.columns - 1);
                EXPECT_DOUBLE_EQ(grow.image()[std::size_t(y) * w + x], (column + c.columns * row) / top)
                    << c.columns << " " << x << " " << y;
            }
        }
        // With no averaging window the local mean is the image.
        EXPECT_EQ(grow.localMean(), grow.image());
    }
}

TEST_F(FuzzyRegionGrowTest, ConvolutionDividesByAKernelSumOnly)
{
    Eigen::MatrixXd image = Eigen::MatrixXd::Constant(8, 9, 2.0);
    // The kernel of ones sums to 9, so a constant image comes back unchanged: 18 / 9 = 2.
    const Eigen::MatrixXd flat = CFuzzyRegionGrow::conv2d(image, Eigen::MatrixXd::Ones(3, 3));
    EXPECT_DOUBLE_EQ(flat(3, 3), 2.0);
    EXPECT_DOUBLE_EQ(flat(2, 3), 0.0); // within the kernel size of the border
    image(4, 4) = 3.0;
    const Eigen::VectorXd edge = CFuzzyRegionGrow::EdgeDetect(image);
    // The edge kernel sums to about -0.0003: nothing is divided. Its corner
    // lies on (i, j), so the bump at (4, 4) meets the centre at (3, 3).
    const double ground = 2.0 * (4 * 2.2619 + 4 * 2.644 - 19.6239);
    // The image is 2 with a bump of 1 at one place, so each result is the flat sum, about -0.0006,
    // plus the coefficient that meets the bump: the centre here, then a corner and a side. The
    // index is i + 8j, column by column.
    EXPECT_NEAR(edge[3 + 3 * 8], ground - 19.6239, 1e-9);
    EXPECT_NEAR(edge[4 + 4 * 8], ground + 2.2619, 1e-9);
    EXPECT_NEAR(edge[3 + 4 * 8], ground + 2.644, 1e-9);
    // With 8 rows and a kernel of 3, results are worked out for i = 3 and 4 only; 2 and 5 stay
    // zero.
    EXPECT_EQ(edge[2 + 4 * 8], 0.0);
    EXPECT_EQ(edge[5 + 4 * 8], 0.0);
}

TEST_F(FuzzyRegionGrowTest, BadSeedsAndAMissingTableGiveAnEmptyMap)
{
    const std::vector<unsigned char> image = Discs();
    CFuzzyRegionGrow grow;
    ASSERT_TRUE(grow.initFuzzyRegionGrow(image.data(), kOpaque.data(), 640, 480));
    int w = 0, h = 0;
    grow.getImgSize(w, h);
    ASSERT_EQ(w, 120);
    ASSERT_EQ(h, 160);
    auto zero = [](const std::vector<double>& map) {
        return std::all_of(map.begin(), map.end(), [](double v) { return v == 0.0; });
    };
    // The message gives the seed as (y, x), so UPoint(0, w) appears as (120, 0).
    EXPECT_EQ(linesWith(LogLineCapture::during([&] { grow.ConstructFuzzyConnectednessMap(UPoint(0, w)); }),
                        L"(120, 0) is outside W = 120 and H 160")
                  .size(),
              1u);
    // The limits follow the transposed layout: a seed's x must stay below h = 160 and its y below
    // w = 120. The map keeps its full size even when the seed is refused.
    for (const UPoint& seed : {UPoint(0, w), UPoint(h, 0), UPoint(-1, 60), UPoint(80, -1)}) {
        grow.ConstructFuzzyConnectednessMap(seed);
        EXPECT_EQ(grow.getFC().size(), std::size_t(w * h));
        EXPECT_TRUE(zero(grow.getFC())) << seed.x << " " << seed.y;
    }
    // A corner seed: its block is clipped, and the bright ground grows.
    grow.ConstructFuzzyConnectednessMap(UPoint(0, 0));
    EXPECT_GT(grow.getFC()[std::size_t(10) * w + 10], 0.5);

    // CalcAffinity reports a file that is gone and does not rebuild it, unlike the stale or
    // damaged one in the next test.
    std::filesystem::remove(std::filesystem::path(grow.GetAdjacenyFileName()));
    bool loaded = true;
    EXPECT_EQ(linesWith(LogLineCapture::during([&] { loaded = grow.CalcAffinity(2); }),
                        L"Cannot load LUT for auto follicle measurements.")
                  .size(),
              1u);
    EXPECT_FALSE(loaded);
    // The seed is good and the object last held the map of the corner seed, so zeros show that the
    // old map was cleared.
    grow.ConstructFuzzyConnectednessMap(UPoint(80, 60));
    EXPECT_TRUE(zero(grow.getFC()));
}

// The 64 x 48 input gives 12 x 16 working pixels. Each bad file must be replaced by one equal to
// the first byte for byte, and the call must still succeed.
TEST_F(FuzzyRegionGrowTest, StaleOrDamagedTableIsBuiltAnew)
{
    const std::vector<unsigned char> image(64 * 48, 90), mask(64 * 48, 1);
    CFuzzyRegionGrow grow;
    ASSERT_TRUE(grow.initFuzzyRegionGrow(image.data(), mask.data(), 64, 48));
    const std::string good = lutBytes(grow);
    // A flat image: no division by a zero range.
    EXPECT_TRUE(std::all_of(grow.image().begin(), grow.image().end(), [](double v) { return v == 0.0; }));

    // The good bytes are read before this, since the other table goes to the same lookup folder.
    CFuzzyRegionGrow other;
    other.CalcAdjacenyMap(2, 0.12, 5, 5);
    std::string pastTheImage = good;
    // One past the last of the 192 pixels. Byte 24, where it goes, is the p of the first record.
    const int32_t outside = 12 * 16 + 1;
    std::memcpy(pastTheImage.data() + 24, &outside, 4);
    std::string shortened = good.substr(0, good.size() / 2);
    std::string otherFallOff = good;
    const double k = 0.5;
    // Bytes 12 to 19 hold the fall-off 0.12, after three 4-byte fields. The records stay intact,
    // so only the header tells that the table belongs to another setting.
    std::memcpy(otherFallOff.data() + 12, &k, 8);
    for (const std::string& bad : {lutBytes(other), pastTheImage, shortened, otherFallOff}) {
        writeLut(grow, bad);
        EXPECT_TRUE(grow.CalcAffinity(2));
        EXPECT_EQ(lutBytes(grow), good);
        // Row 5, column 5 is far enough from the borders to have all 13 neighbours.
        EXPECT_EQ(grow.affinity()[std::size_t(5 * 12 + 5)].size(), 13u);
    }
}

TEST_F(FuzzyRegionGrowTest, DarkDiscSeededAtItsCentreStandsAboveTheFirstThreshold)
{
    const std::vector<unsigned char> image = Discs();
    CFuzzyRegionGrow grow;
    ASSERT_TRUE(grow.initFuzzyRegionGrow(image.data(), kOpaque.data(), 640, 480));
    // Working row 80, column 60 is input column 322, row 242, right beside the disc's centre.
    grow.ConstructFuzzyConnectednessMap(UPoint(80, 60));
    int w = 0, h = 0;
    grow.getImgSize(w, h);
    // A named copy, because the Eigen view handed to the engine only points into this memory.
    const std::vector<double> map = grow.getFC();
    CThreshFuzzyConnectedMapEngine engine(Eigen::Map<const Eigen::VectorXd>(map.data(), Eigen::Index(map.size())), w,
                                          h);
    Eigen::MatrixXd out;
    std::vector<double> thresholds;
    engine.findThresh(out, thresholds, -1, 1.0);
    ASSERT_FALSE(thresholds.empty());
    const double t = thresholds.front();
    double count = 0, sx = 0, sy = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (engine.fc()[y * w + x] >= t) {
                ++count;
                sx += x;
                sy += y;
            }
        }
    }
    // The radius of a circle with as much area as the pixels counted. The disc's 80 input pixels
    // are 20 working ones.
    const double radius = std::sqrt(count / M_PI);
    EXPECT_GE(radius, 19.5);
    EXPECT_LE(radius, 22.5);
    // Disc centre: input row 240 and column 320 sampled at 4x + 2, 4y + 2.
    EXPECT_NEAR(sx / count, 59.5, 0.5);
    EXPECT_NEAR(sy / count, 79.5, 0.5);
    // The second disc: input row 110, column 560.
    EXPECT_LT(engine.fc()[std::size_t(139) * w + 27], t);
}

// The growing step by step, as plainly as it can be written: every active
// pixel looked at in every round, every pixel scanned for a better value.
std::vector<double> PlainGrowing(const CFuzzyRegionGrow& grow, double thresh, int x, int y)
{
    // Works from the highest level down. In each round the pixels at the level hand their
    // affinities to their neighbours, and a neighbour gets the smaller of its best affinity and
    // the level, since a path is as strong as its weakest link. Mask and affinities come from
    // grow, so this checks the growing and not the table.
    int w = 0, h = 0;
    grow.getImgSize(w, h);
    const std::size_t total = std::size_t(w) * h;
    std::vector<double> fc(total, 0.0), best(total, 0.0);
    std::vector<char> queued(total, 0);
    std::vector<int> active, changed;
    // The seeds are the 3 x 3 block about (x, y), clipped at the borders, so four pixels in a
    // corner. They count as queued and are not added again.
    for (int sy = std::max(0, y - 1); sy <= std::min(h - 1, y + 1); ++sy)
        for (int sx = std::max(0, x - 1); sx <= std::min(w - 1, x + 1); ++sx)
            fc[std::size_t(sy) * w + sx] = queued[std::size_t(sy) * w + sx] = 1;
    // Pixels in the mask start active even at 0; one outside joins only once it is raised. Seeds
    // outside the mask therefore pass nothing on.
    for (std::size_t i = 0; i < total; ++i)
        if (grow.mask()[i] > 0)
            active.push_back(int(i));
    double level = 1.0;
    for (int iteration = 0; !active.empty(); ++iteration) {
        double next = 0.0;
        std::vector<int> kept;
        for (const int n : active) {
            // Pixels at the level are used up and leave the list; the others wait until the level
            // comes down to them.
            if (std::fabs(fc[n] - level) < 1e-8) {
                for (const auto& entry : grow.affinity()[std::size_t(n)])
                    best[entry.q] = std::max(best[entry.q], entry.mu);
            } else {
                next = std::max(next, fc[n]);
                kept.push_back(n);
            }
        }
        active = kept;
        int count = 0;
        double sum = 0.0;
        for (std::size_t i = 0; i < total; ++i) {
            // The best affinities last from round to round, so the cap by the current level is
            // needed: affinity 0.9 reached at level 0.7 gives 0.7.
            const double v = std::min(best[i], level);
            if (v > fc[i] && v > thresh) {
                fc[i] = v;
                changed.push_back(int(i));
                ++count;
                sum += v;
                next = std::max(next, v);
            }
        }
        // The next level is the highest value still waiting or newly given. In the end it falls to
        // 0, where the unreached pixels are dropped and the loop stops.
        level = next;
        for (const int i : changed) {
            // A pixel is added here once only, however often it is raised later.
            if (!queued[i]) {
                active.push_back(i);
                queued[i] = 1;
            }
        }
        changed.clear();
        // After the first round only, seeds still at 1 drop to the highest value below 1, which is
        // 0 if nothing was reached. The threshold then moves halfway to the mean of the values
        // just given: a mean of 0.7 turns 0.1 into 0.4.
        if (iteration == 0) {
            double m = 0.0;
            for (const double v : fc)
                if (v < 1.0)
                    m = std::max(m, v);
            for (double& v : fc)
                if (v >= 1.0)
                    v = m;
            if (count > 0)
                thresh = (sum / count + thresh) * 0.5;
        }
    }
    return fc;
}

// The doubles are compared exactly, so the reference has to sum in the same pixel order: a
// difference in the last bit of the mean would move the threshold.
TEST_F(FuzzyRegionGrowTest, GrowingGivesTheStepByStepMapBitForBit)
{
    std::vector<unsigned char> noise(160 * 120);
    std::mt19937 random(2);
    for (unsigned char& value : noise)
        value = static_cast<unsigned char>(random() % 256);
    // The big disc with some ground about it.
    const std::vector<unsigned char> frame = Discs();
    std::vector<unsigned char> disc;
    // Rows 120 to 359 and columns 160 to 479 make a 320 x 240 cut with the disc in its middle.
    for (int r = 120; r < 360; ++r)
        disc.insert(disc.end(), frame.begin() + r * 640 + 160, frame.begin() + r * 640 + 480);
    std::vector<unsigned char> halfMask(noise.size(), 0);
    // Input rows 0 to 69 of 120 are in the mask; by the 4x + 2 sampling these are working columns
    // 0 to 16.
    std::fill(halfMask.begin(), halfMask.begin() + 160 * 70, 1);
    struct Case {
        std::vector<unsigned char> image;
        const unsigned char* mask;
        int columns;
        int rows;
        UPoint seed;
    };
    // The last seed, working column 29, comes from input row 118, well outside the mask, and its
    // block is clipped at the corner.
    for (const Case& c : {Case{disc, kOpaque.data(), 320, 240, UPoint(40, 30)},
                          Case{noise, halfMask.data(), 160, 120, UPoint(20, 10)},
                          Case{noise, halfMask.data(), 160, 120, UPoint(0, 29)}}) {
        CFuzzyRegionGrow grow;
        ASSERT_TRUE(grow.initFuzzyRegionGrow(c.image.data(), c.mask, c.columns, c.rows));
        grow.ConstructFuzzyConnectednessMap(c.seed);
        // PlainGrowing takes the column first, so the seed's y and x change places.
        EXPECT_EQ(grow.getFC(), PlainGrowing(grow, 0.1, c.seed.y, c.seed.x)) << c.columns;
    }
}

TEST_F(FuzzyRegionGrowTest, DumpsGoToTheDumpFolderAndComeBack)
{
    const std::filesystem::path dumps = scratch.folder.path() / "dump";
    kvzPath::setPath(kvzPath::Dump, dumps.wstring());
    std::vector<unsigned char> image(64 * 48);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 7);
    const std::vector<unsigned char> mask(image.size(), 1);
    CFuzzyRegionGrow grow;
    ASSERT_TRUE(grow.initFuzzyRegionGrow(image.data(), mask.data(), 64, 48));
    grow.ConstructFuzzyConnectednessMap(UPoint(6, 5));
    // Saving does not make the folder, so this check has to come before create_directories.
    EXPECT_FALSE(grow.SaveFuzzyConnectedMap()); // no folder yet
    std::filesystem::create_directories(dumps);
    ASSERT_TRUE(grow.SaveDownsampledImg() && grow.SaveEdgeMap() && grow.SaveFuzzyConnectedMap() && grow.SaveHMap());

    std::ifstream in(dumps / "I.raw", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    // Width, then height, then the doubles row by row, with no end marker.
    put<int32_t>(expected, 12);
    put<int32_t>(expected, 16);
    for (const double value : grow.image())
        put<double>(expected, value);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(std::filesystem::file_size(dumps / "edge.raw"), 8u + 12 * 16 * 8);

    // This object is never initialised, so all it holds comes from the dumps; LoadHMap fills the
    // local mean.
    CFuzzyRegionGrow copy;
    ASSERT_TRUE(copy.LoadFuzzyConnectedMap() && copy.LoadDownsampledImg() && copy.LoadHMap());
    EXPECT_EQ(copy.getFC(), grow.getFC());
    EXPECT_EQ(copy.image(), grow.image());
    EXPECT_EQ(copy.localMean(), grow.localMean());

    // A dump shorter than its header says is refused.
    std::filesystem::resize_file(dumps / "FC.raw", 8 + 12 * 16 * 8 - 1);
    EXPECT_FALSE(copy.LoadFuzzyConnectedMap());
    // A refused load leaves the map read earlier in place.
    EXPECT_EQ(copy.getFC(), grow.getFC());
}

// Records in the lookup file's layout.
std::string records(std::initializer_list<std::tuple<int32_t, int32_t, double>> entries)
{
    // The tuple types fix the widths that put writes, 4 + 4 + 8 bytes an entry, even for literals
    // such as 1.
    std::string bytes;
    for (const auto& [p, q, value] : entries) {
        put(bytes, p);
        put(bytes, q);
        put(bytes, value);
    }
    return bytes;
}

Eigen::MatrixXd dense(const CFuzzyRegionGrow::CompressedRows& m)
{
    // Pairs that are not stored come out as 0, so comparing dense matrices also catches surplus
    // nonzero entries.
    return Eigen::MatrixXd(m);
}

TEST_F(FuzzyRegionGrowTest, PartialLoadingTakesOneBlockOfColumns)
{
    const std::string bytes = records({{1, 1, 0.1}, {2, 1, 0.2}, {1, 2, 0.3}, {3, 3, 0.4}, {3, 3, 0.45},
                                       {-1000, -1000, -1000.0}});
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = data + bytes.size();
    // Three rows allow sources 1 to 3. The work rows are scratch shared by the calls and must be
    // empty after each.
    CFuzzyRegionGrow::SparseRows work(3);
    CFuzzyRegionGrow::CompressedRows out;

    // Columns 0..1: three records, values in single precision.
    const unsigned char* next = CFuzzyRegionGrow::loadPartialAdjacentyMap(work, out, data, 0, 0, 0, 1, end);
    // Reading stops at {3, 3, 0.4}, which lies right of column 1, and the returned pointer is
    // where the next block begins.
    EXPECT_EQ(next, data + 3 * 16);
    Eigen::MatrixXd expected = Eigen::MatrixXd::Zero(3, 2);
    expected(0, 0) = double(0.1f);
    expected(1, 0) = double(0.2f);
    expected(0, 1) = double(0.3f);
    EXPECT_EQ(dense(out), expected);
    for (const auto& row : work)
        EXPECT_TRUE(row.empty());

    // Column 2 from there: a repeated pair keeps the later value; the end
    // marker stops the reading and is where the next block would start.
    next = CFuzzyRegionGrow::loadPartialAdjacentyMap(work, out, next, 0, 0, 2, 2, end);
    EXPECT_EQ(next, data + 5 * 16);
    ASSERT_EQ(out.rows(), 3);
    // Columns of the result count from the block's first, so table column 2 is column 0 here.
    ASSERT_EQ(out.cols(), 1);
    EXPECT_EQ(out.nonZeros(), 1);
    EXPECT_EQ(out.coeff(2, 0), double(0.45f));

    // A negative last column takes nothing.
    EXPECT_EQ(CFuzzyRegionGrow::loadPartialAdjacentyMap(work, out, data, 0, 0, 0, -1, end), data);
    EXPECT_EQ(out.nonZeros(), 0);
    // A record cut short by the end of the memory is not read.
    EXPECT_EQ(CFuzzyRegionGrow::loadPartialAdjacentyMap(work, out, data, 0, 0, 0, 1, data + 2 * 16 + 15),
              data + 2 * 16);
    EXPECT_EQ(out.nonZeros(), 2);
}

TEST_F(FuzzyRegionGrowTest, PartialLoadingRefusesRecordsOutsideItsMatrix)
{
    struct Case {
        const char* what;
        std::string bytes;
        int firstCol, lastCol;
    };
    // A refusal drops the good records read before the bad one too, as in the first case. The
    // third block has no record at all, which is refused; a record further right ends a block only
    // after one has been taken. The last case breaks the column order.
    const Case cases[] = {
        {"a source beyond the rows", records({{1, 1, 0.5}, {4, 2, 0.5}}), 0, 2},
        {"a source below 1", records({{0, 1, 0.5}}), 0, 2},
        {"a first record right of the block", records({{1, 3, 0.5}}), 0, 1},
        {"a record left of the block", records({{1, 3, 0.5}, {1, 2, 0.5}}), 2, 4},
    };
    for (const Case& c : cases) {
        CFuzzyRegionGrow::SparseRows work(3);
        work[1].push_back({0, 9.0}); // left over: emptied with the rest
        CFuzzyRegionGrow::CompressedRows out;
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(CFuzzyRegionGrow::loadPartialAdjacentyMap(work, out, data, 0, 0, c.firstCol, c.lastCol,
                                                            data + c.bytes.size()),
                  nullptr)
            << c.what;
        EXPECT_EQ(out.nonZeros(), 0) << c.what;
        for (const auto& row : work)
            EXPECT_TRUE(row.empty()) << c.what;
    }
}

TEST_F(FuzzyRegionGrowTest, EightBlocksHoldTheTableColumnByColumn)
{
    // Input 40 x 28: working 7 wide, 10 high, 70 pixels in blocks of 9
    // columns, the last of 7.
    std::vector<unsigned char> image(40 * 28);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 37 % 251);
    const std::vector<unsigned char> mask(image.size(), 255);
    CFuzzyRegionGrow grow;
    ASSERT_TRUE(grow.initFuzzyRegionGrow(image.data(), mask.data(), 40, 28));
    int w = 0, h = 0;
    grow.getImgSize(w, h);
    ASSERT_EQ(w, 7);
    ASSERT_EQ(h, 10);
    ASSERT_TRUE(grow.loadAdjacenyBlocks());

    // The adjacency of every pixel pair, worked out here.
    Eigen::MatrixXd whole = Eigen::MatrixXd::Zero(70, 70);
    for (int p = 0; p < 70; ++p)
        for (int q = 0; q < 70; ++q) {
            const int dr = std::abs(p / 7 - q / 7), dc = std::abs(p % 7 - q % 7);
            // Narrowed to float and back, because the blocks hold single precision while the file
            // holds doubles.
            if (dr + dc <= 2)
                whole(p, q) = double(float(1.0 / (1.0 + 0.12 * std::sqrt(double(dr * dr + dc * dc)))));
        }
    for (int b = 0; b < CFuzzyRegionGrow::kLutBlocks; ++b) {
        // 70 / 8 rounded up is 9, so block 7 starts at column 63 and has 7 columns left.
        const int first = 9 * b, width = std::min(70, first + 9) - first;
        ASSERT_EQ(grow.lutBlock(b).rows(), 70) << b;
        ASSERT_EQ(grow.lutBlock(b).cols(), width) << b;
        EXPECT_EQ(dense(grow.lutBlock(b)), whole.middleCols(first, width)) << b;
    }

    // One partial load over every column is the whole table.
    const std::string file = lutBytes(grow);
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    CFuzzyRegionGrow::SparseRows work(70);
    CFuzzyRegionGrow::CompressedRows all;
    const unsigned char* next =
        CFuzzyRegionGrow::loadPartialAdjacentyMap(work, all, data + 24, 0, 0, 0, 69, data + file.size());
    EXPECT_EQ(next, data + file.size() - 16); // at the end marker
    EXPECT_EQ(dense(all), whole);

    // A table of another size, or a record past the last pixel, loads no
    // block.
    std::string stale = file;
    const int32_t rows = 11;
    std::memcpy(stale.data(), &rows, 4);
    writeLut(grow, stale);
    EXPECT_FALSE(grow.loadAdjacenyBlocks());
    std::string beyond = file;
    const int32_t q = 71;
    // Going back 32 bytes skips the end marker and the last record, and 4 more its p. 71 is one
    // past the last pixel and is met only in the last block, so the blocks filled before it must
    // be emptied again.
    std::memcpy(beyond.data() + file.size() - 32 + 4, &q, 4);
    writeLut(grow, beyond);
    EXPECT_FALSE(grow.loadAdjacenyBlocks());
    for (int b = 0; b < CFuzzyRegionGrow::kLutBlocks; ++b)
        EXPECT_EQ(grow.lutBlock(b).nonZeros(), 0) << b;
    std::filesystem::remove(grow.GetAdjacenyFileName());
    EXPECT_FALSE(grow.loadAdjacenyBlocks());
}

} // namespace
