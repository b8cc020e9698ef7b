/*
 * Draws the detector's own seed templates into black images and checks which seeds Detect reports,
 * where, and when it reports none. Points hold the row in x and the column in y, the reverse of
 * the usual screen order. Allocate has to run before a template is read for drawing. Detect leaves
 * its results in the detector: GetSeeds returns the seeds, and FindCandidates, which is not given
 * the image, works on what the last Detect left behind.
 */
#include "imgchain/SeedDetectProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace
{
using Image = std::vector<std::uint8_t>;
using Seeds = std::vector<UPoint>;

// Template sizes as rows by columns; half the rows, rounded down, gives the 12 and 16 added to the
// corner row in the expected centres.
constexpr int kSmallRows = 25, kSmallWidth = 32;
constexpr int kLargeRows = 33, kLargeWidth = 64;
// The third and fifth arguments of Detect. The test that overfills the candidate lists passes 0
// for both instead.
constexpr int kFine = 200, kRough = 100;

// Copies the whole rectangle, including the template's background of 50, over what is there.
// Nothing is clipped, so top + rows and left + width must stay within the image.
void draw(Image& image, int rowLength, const unsigned char* templ, int rows, int width, int top, int left)
{
    for (int r = 0; r < rows; ++r)
        std::copy_n(templ + r * width, width, image.begin() + (top + r) * rowLength + left);
}

// A dark image holding a large seed drawn with its top-left corner at
// (20, 60) and a small one at (70, 160); the detector reports seed centres
// at the corner plus (half height, 14).
class SeedImage : public ::testing::Test {
protected:
    static constexpr int rows = 120, rowLength = 300;
    // As row and column these are (36, 74) and (82, 174). The drawn rectangles, rows 20 to 52 and
    // rows 70 to 94, do not overlap.
    const UPoint largeSeed{20 + 16, 60 + 14};
    const UPoint smallSeed{70 + 12, 160 + 14};

    void SetUp() override
    {
        // Must come before the drawing, which reads the templates from the detector.
        detector.Allocate(rows, rowLength);
        draw(image, rowLength, detector.LargeTemplate(), kLargeRows, kLargeWidth, 20, 60);
        draw(image, rowLength, detector.SmallTemplate(), kSmallRows, kSmallWidth, 70, 160);
    }

    Seeds detect(int type, int brightness = 0)
    {
        // True does not mean that seeds were found; Detect also returns it for a null image. The
        // seeds are returned as a copy, which a later Detect cannot change.
        EXPECT_TRUE(detector.Detect(image.data(), type, kFine, brightness, kRough, rows, rowLength));
        return detector.GetSeeds();
    }

    SeedDetectProcessor detector;
    Image image = Image(rows * rowLength, 0);
};

// Compares by index, so the order of the seeds counts too. Each coordinate may be off by one
// pixel.
void expectNear(const Seeds& found, const Seeds& expected)
{
    // Ends this helper on a mismatch, which keeps the loop from indexing past the shorter list.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_LE(std::abs(found[i].x - expected[i].x), 1) << i;
        EXPECT_LE(std::abs(found[i].y - expected[i].y), 1) << i;
    }
}

TEST(SeedTemplates, SamplesStartAtFiftyAndTheSmallSeedsEndsAreFlat)
{
    SeedDetectProcessor detector;
    detector.Allocate(40, 40);
    const unsigned char* small = detector.SmallTemplate();
    const unsigned char* large = detector.LargeTemplate();
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // Five flat rows at either end leave rows 5 to 19 for the seed itself.
    for (int r : {0, 1, 2, 3, 4, 20, 21, 22, 23, 24})
        for (int c = 0; c < kSmallWidth; ++c)
            ASSERT_EQ(small[r * kSmallWidth + c], 50) << r << "," << c;
    EXPECT_EQ(*std::min_element(small, small + kSmallRows * kSmallWidth), 50);
    EXPECT_EQ(*std::max_element(small, small + kSmallRows * kSmallWidth), 255);
    EXPECT_EQ(*std::min_element(large, large + kLargeRows * kLargeWidth), 50);
    EXPECT_EQ(*std::max_element(large, large + kLargeRows * kLargeWidth), 255);
    for (int r = 0; r < kLargeRows; ++r)
        for (int c = 0; c < 10; ++c)
            ASSERT_EQ(large[r * kLargeWidth + c], 50) << "margin " << r << "," << c;
    // The small seed's second copy repeats the first.
    for (int r = 0; r < kSmallRows; ++r)
        for (int c = 7; c <= 13; ++c)
            ASSERT_EQ(small[r * kSmallWidth + c + 10], small[r * kSmallWidth + c]);
}

TEST_F(SeedImage, EachTypeFindsItsSeedsWhereTheyWereDrawn)
{
    expectNear(detect(1), {smallSeed});
    expectNear(detect(2), {largeSeed});
    // Type 1 looks for small seeds, 2 for large ones and 3 for both, with the large ones listed
    // first.
    expectNear(detect(3), {largeSeed, smallSeed});
}

TEST_F(SeedImage, OnlySmallSeedsMustBeBrightEnough)
{
    const int mean = SeedDetectProcessor::WindowMean(image.data(), smallSeed.x, smallSeed.y, rows, rowLength);
    // 50 is the lowest value in the template, so a higher mean shows that the window lies over the
    // bright part of the seed.
    ASSERT_GT(mean, 50);
    expectNear(detect(1, mean - 1), {smallSeed});
    // The limit is strict: a seed whose window mean equals the brightness is dropped, and one grey
    // level less keeps it.
    EXPECT_TRUE(detect(1, mean).empty());
    // The large seed stays in the list under the same limit that removes the small one.
    expectNear(detect(3, mean), {largeSeed});
}

TEST_F(SeedImage, OtherTypesKeepThePreviousSeeds)
{
    const Seeds previous = detect(3);
    ASSERT_EQ(previous.size(), 2u);
    for (int type : {0, 4, -1}) {
        // A blank image holds no seeds, so if one of these types were processed after all, the
        // list would come out different from the previous one.
        Image blank(rows * rowLength, 0);
        EXPECT_TRUE(detector.Detect(blank.data(), type, kFine, 0, kRough, rows, rowLength));
        EXPECT_EQ(detector.GetSeeds(), previous) << type;
    }
}

TEST_F(SeedImage, ALaterLargerImageReallocates)
{
    // Sizes the buffers for 120 x 300 first. The seed below is at row 250 and column 600, outside
    // that size in both directions, and no Allocate is called in between.
    ASSERT_EQ(detect(1).size(), 1u);
    constexpr int bigRows = 300, bigLength = 700;
    Image big(bigRows * bigLength, 0);
    draw(big, bigLength, detector.SmallTemplate(), kSmallRows, kSmallWidth, 250, 600);
    ASSERT_TRUE(detector.Detect(big.data(), 1, kFine, 0, kRough, bigRows, bigLength));
    // The corner (250, 600) plus (12, 14).
    expectNear(detector.GetSeeds(), {UPoint(262, 614)});
}

TEST(SeedCandidates, EqualColumnGivesOneCandidateAtRowFourAndZerosNone)
{
    constexpr int rows = 30, rowLength = 120;
    Image image(rows * rowLength, 0);
    for (int y = 0; y < rows; ++y)
        image[std::size_t(y * rowLength + 40)] = 77;
    SeedDetectProcessor detector;
    ASSERT_TRUE(detector.Detect(image.data(), 1, kFine, 0, kRough, rows, rowLength));
    EXPECT_TRUE(detector.GetSeeds().empty()) << "one candidate is too few";

    // Filled with 1 and, for the count, -5, values that cannot pass for results, so the checks
    // show that FindCandidates writes the count and every mark.
    Image marks(image.size(), 1);
    int count = -5;
    detector.FindCandidates(marks.data(), count, rows, rowLength);
    // The count is the index of the last candidate: 0 means one was found, here in column 40. The
    // columns of zeros are just as uniform but give none.
    EXPECT_EQ(count, 0) << "found minus one";
    EXPECT_EQ(detector.CandidateRows()[0], 4);
    EXPECT_EQ(detector.CandidateColumns()[0], 40);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 255), 1);
    EXPECT_EQ(marks[4 * rowLength + 40], 255);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 0), long(marks.size()) - 1);
}

TEST(SeedCandidates, ImagesBeyondTheKernelsLimitsYieldNoSeeds)
{
    SeedDetectProcessor detector;
    constexpr int rows = 120, rowLength = 300;
    Image image(rows * rowLength, 0);
    // The lambda runs while the arguments are evaluated, so Allocate has been called before the
    // template pointer is taken.
    draw(image, rowLength, [&] {
        detector.Allocate(rows, rowLength);
        return detector.SmallTemplate();
    }(), kSmallRows, kSmallWidth, 70, 160);
    ASSERT_TRUE(detector.Detect(image.data(), 1, kFine, 0, kRough, rows, rowLength));
    // A seed in the list to begin with, so that an empty list afterwards means it was cleared.
    ASSERT_EQ(detector.GetSeeds().size(), 1u);

    struct Size {
        int rows, rowLength;
    };
    // 513 and 1025 are one past the 512 rows and 1024 columns that the next test uses. A size that
    // is refused clears the seeds, whereas an unknown type keeps them.
    for (const Size s : {Size{513, 100}, Size{100, 1025}, Size{7, 114}, Size{0, 100}, Size{100, -1}}) {
        // At least one byte: 100 * -1 would otherwise turn into a huge unsigned size.
        Image other(std::size_t(std::max(s.rows * s.rowLength, 1)), 0);
        EXPECT_TRUE(detector.Detect(other.data(), 1, kFine, 0, kRough, s.rows, s.rowLength));
        EXPECT_TRUE(detector.GetSeeds().empty()) << s.rows << "x" << s.rowLength;
    }
    EXPECT_TRUE(detector.Detect(nullptr, 1, kFine, 0, kRough, rows, rowLength));
    EXPECT_TRUE(detector.GetSeeds().empty());
}

// Triangular stripes every twenty rows give a candidate in every band of
// every column, far more than the correlation lists hold.
TEST(SeedCandidates, MoreCandidatesThanTheListsHoldYieldNoSeeds)
{
    constexpr int rows = 512, rowLength = 1024;
    Image image(rows * rowLength, 0);
    // Each stripe climbs from 55 at its first row to 255 at the tenth row after it, then falls to
    // 75 before the next one starts.
    for (int y = 0; y < rows; ++y)
        std::fill_n(image.begin() + y * rowLength, rowLength, std::uint8_t(255 - 20 * std::abs(y % 20 - 10)));
    SeedDetectProcessor detector;
    Image marks(image.size());
    ASSERT_TRUE(detector.Detect(image.data(), 3, 0, 0, 0, rows, rowLength));
    int count = 0;
    detector.FindCandidates(marks.data(), count, rows, rowLength);
    // Confirms that the image really overfills the lists. The result is then no seeds at all, not
    // the ones that would have fitted.
    ASSERT_GT(count, SeedDetectProcessor::ListCapacity);
    EXPECT_TRUE(detector.GetSeeds().empty());
}

TEST(SeedBrightness, WindowIsClippedAtTheImageEdges)
{
    constexpr int rows = 10, rowLength = 12;
    Image image(rows * rowLength, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image[std::size_t(y * rowLength + x)] = 200;
    // The window reaches three pixels to each side, and at the corner 4 x 4 of it remain. The sum
    // is divided by those 16 pixels; dividing by the full 49 would give 65.
    EXPECT_EQ(SeedDetectProcessor::WindowMean(image.data(), 0, 0, rows, rowLength), 200);
    // Here the full 7 x 7 window fits, rows and columns 0 to 6, and 16 of its pixels are bright:
    // 3200 / 49 = 65.
    EXPECT_EQ(SeedDetectProcessor::WindowMean(image.data(), 3, 3, rows, rowLength), 200 * 16 / 49);
    EXPECT_EQ(SeedDetectProcessor::WindowMean(image.data(), rows - 1, rowLength - 1, rows, rowLength), 0);
    // Rows -23 to -17 miss the image entirely; the mean of no pixels is 0, not a division by zero.
    EXPECT_EQ(SeedDetectProcessor::WindowMean(image.data(), -20, 5, rows, rowLength), 0);
}
} // namespace
