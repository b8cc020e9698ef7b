/*
 * Runs the whole filter through applyFilter on synthetic images and checks its return value,
 * in-place use, write bounds, flat areas, edges, response to settings, pool size and allocations.
 * A test takes kNew or kClassic, changes single settings through with, and hands the result to
 * apply or filtered. The enable flag is static and so shared by all filters; the fixture turns it
 * on before each test and off afterwards. The allocation test calls apply directly, because
 * filtered creates a vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "adaptfilt/ASRFilterProbe.h"
#include "adaptfilt/AllocationCounter.h"

namespace {

using Settings = std::array<int, 22>;

// The image-processing SDK's values (new pipeline) and the follicle
// auto-trace's (classic pipeline).
constexpr Settings kNew = {28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 1, 0, 0, 50, 46, 0, 20, 30, 5, 2, 10, 10};
constexpr Settings kClassic = {28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 3, 7, 1, 1, 1};

int apply(ASRFilter& f, const unsigned char* src, unsigned char* dst, int w, int h,
          const Settings& s)
{
    return f.applyFilter(src, dst, w, h, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8],
                         s[9], s[10], s[11], s[12], s[13], s[14], s[15], s[16], s[17], s[18],
                         s[19], s[20], s[21]);
}

// A return value other than 1 is recorded as a failure, but the buffer is still returned and the
// caller's comparison goes on.
std::vector<unsigned char> filtered(ASRFilter& f, const std::vector<unsigned char>& src, int w,
                                    int h, const Settings& s)
{
    std::vector<unsigned char> dst(src.size());
    EXPECT_EQ(apply(f, src.data(), dst.data(), w, h, s), 1);
    return dst;
}

// Setting numbers count from 1, in the order of applyFilter's parameters after the height: {3, 6}
// puts 6 into s[2]. They must lie in 1 to 22, as the index is not checked. s is a copy, so the
// base constants stay as they are.
Settings with(Settings s, std::initializer_list<std::pair<int, int>> changes)
{
    for (auto [number, value] : changes)
        s[static_cast<std::size_t>(number - 1)] = value;
    return s;
}

class ApplyFilter : public testing::Test {
protected:
    void SetUp() override { ASRFilter::setEnabled(true); }
    void TearDown() override { ASRFilter::setEnabled(false); }
    ASRFilter filter;
};

TEST_F(ApplyFilter, DisabledFilterCopiesBytesAndReturnsZero)
{
    ASRFilter::setEnabled(false);
    EXPECT_FALSE(ASRFilter::isEnabled());
    const auto src = asrtest::texturedImage(37, 11, 1);
    std::vector<unsigned char> dst(src.size(), 0);
    EXPECT_EQ(apply(filter, src.data(), dst.data(), 37, 11, kNew), 0);
    EXPECT_EQ(dst, src);
    auto inPlace = src;
    EXPECT_EQ(apply(filter, inPlace.data(), inPlace.data(), 37, 11, kClassic), 0);
    EXPECT_EQ(inPlace, src);
    ASRFilter::setEnabled(true);
    EXPECT_TRUE(ASRFilter::isEnabled());
}

TEST_F(ApplyFilter, FiltersInPlaceAsIntoAnotherBuffer)
{
    const auto src = asrtest::texturedImage(61, 45, 2);
    for (const Settings& s : {kNew, kClassic}) {
        const auto expected = filtered(filter, src, 61, 45, s);
        // Without this, a filter that only copied its input would pass.
        EXPECT_NE(expected, src);
        auto image = src;
        EXPECT_EQ(apply(filter, image.data(), image.data(), 61, 45, s), 1);
        EXPECT_EQ(image, expected);
    }
}

TEST_F(ApplyFilter, ConstantImageStaysConstantToTheLastRowAndColumn)
{
    // Odd sizes: the interpolations' last column and row must not go dark.
    for (int value : {0, 90, 255}) {
        const std::vector<unsigned char> src(37 * 23, static_cast<unsigned char>(value));
        // Setting 22 at 15 is a decimation factor of 1.5, so the borders are also checked with
        // fractional resampling.
        for (const Settings& s : {kNew, kClassic, with(kNew, {{12, 40}, {22, 15}})}) {
            const auto out = filtered(filter, src, 37, 23, s);
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out[i], value, 3) << "value " << value << " at " << i % 37 << ","
                                              << i / 37;
        }
    }
}

TEST_F(ApplyFilter, StrongEdgeWeightSaturatesInsteadOfWrapping)
{
    const int w = 64;
    const int h = 32;
    std::vector<unsigned char> src(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src[y * w + x] = x < w / 2 ? 20 : 235;
    for (const Settings& base : {kNew, kClassic}) {
        // 400 serves only the clipping checks: the bounds for flat areas stop at weight 30, since
        // the residue grows with the weight.
        for (int weight : {0, 1, 4, 8, 30, 400}) {
            const auto out = filtered(filter, src, w, h, with(base, {{3, weight}}));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int v = out[y * w + x];
                    SCOPED_TRACE(testing::Message() << "weight " << weight << " at " << x << "," << y);
                    // Far from the edge only the truncation residue of the
                    // low-pass is amplified, by the weight.
                    if (x < w / 2 - 8 && weight <= 30) {
                        ASSERT_LE(v, 40);
                    }
                    if (x >= w / 2 + 8 && weight <= 30) {
                        ASSERT_GE(v, 215);
                    }
                    // These are columns 28 to 31 on the dark side and 32 to 35 on the bright one.
                    // The flat zones end at 23 and start again at 40, so the columns between are
                    // left unchecked.
                    const bool nearEdge = x >= w / 2 - 4 && x < w / 2 + 4;
                    if (nearEdge && x >= w / 2 && weight >= 4) {  // the overshoot clips at white
                        // An overshoot to 260 that wrapped at 8 bits would read 4 and miss this
                        // bound.
                        ASSERT_GE(v, 200);
                    }
                    if (nearEdge && x < w / 2 && weight >= 4) {
                        ASSERT_LE(v, 55);
                    }
                }
            }
        }
    }
}

TEST_F(ApplyFilter, ClassicPipelineIgnoresTheNewSettings)
{
    const auto src = asrtest::texturedImage(50, 40, 3);
    const auto a = filtered(filter, src, 50, 40, kClassic);
    // Settings 1 to 11, 17 and 18 keep their classic values; the nine changed here must not alter
    // a single output byte.
    const auto b = filtered(filter, src, 50, 40,
                            with(kClassic, {{12, 100}, {13, 1}, {14, 9}, {15, 20}, {16, 30},
                                            {19, 2}, {20, 3}, {21, 20}, {22, 30}}));
    EXPECT_EQ(a, b);
}

TEST_F(ApplyFilter, NewSettingsSelectTheirBehaviour)
{
    const auto src = asrtest::texturedImage(48, 40, 4);
    // Index 7 selects coefficient set 3.
    EXPECT_EQ(filtered(filter, src, 48, 40, with(kNew, {{20, 7}})),
              filtered(filter, src, 48, 40, with(kNew, {{20, 3}})));
    // Shows that setting 20 has an effect, so the equality above does not come from its being
    // ignored.
    EXPECT_NE(filtered(filter, src, 48, 40, with(kNew, {{20, 1}})),
              filtered(filter, src, 48, 40, with(kNew, {{20, 3}})));
    // Decimation settings below 10 (factors below 1.0) are taken as 1.0.
    EXPECT_EQ(filtered(filter, src, 48, 40, with(kNew, {{21, 1}, {22, 1}})),
              filtered(filter, src, 48, 40, with(kNew, {{21, 10}, {22, 10}})));
    // The full norm and the noise model change the weighting.
    const auto plain = filtered(filter, src, 48, 40, kNew);
    EXPECT_NE(filtered(filter, src, 48, 40, with(kNew, {{13, 1}})), plain);
    EXPECT_NE(filtered(filter, src, 48, 40, with(kNew, {{15, 40}, {16, 20}})), plain);
}

TEST_F(ApplyFilter, ClassicModeSelectorsDropTheEdgeTerm)
{
    const auto src = asrtest::texturedImage(40, 36, 5);
    const Settings modes[] = {with(kClassic, {{6, 1}, {8, 1}}), with(kClassic, {{8, 1}}),
                              with(kClassic, {{8, 1}, {9, 1}}), with(kClassic, {{8, 2}})};
    for (const Settings& s : modes)
        EXPECT_EQ(filtered(filter, src, 40, 36, with(s, {{3, 0}})),
                  filtered(filter, src, 40, 36, with(s, {{3, 6}})));
    // With the edge term, the weight matters.
    EXPECT_NE(filtered(filter, src, 40, 36, with(kClassic, {{3, 0}})),
              filtered(filter, src, 40, 36, with(kClassic, {{3, 6}})));
    // Setting 6 alone keeps the edge term, so in the modes above it is a non-zero setting 8 that
    // drops it.
    EXPECT_NE(filtered(filter, src, 40, 36, with(kClassic, {{6, 1}, {3, 0}})),
              filtered(filter, src, 40, 36, with(kClassic, {{6, 1}, {3, 6}})));
}

TEST_F(ApplyFilter, NeverWritesOutsideTheImage)
{
    const std::pair<int, int> sizes[] = {{1, 1},  {2, 3},   {3, 2},    {7, 5},   {17, 9},
                                         {33, 1}, {1, 40},  {129, 65}, {250, 3}, {31, 257}};
    const Settings settings[] = {kNew, kClassic, with(kNew, {{21, 15}, {22, 23}}),
                                 with(kNew, {{19, 1}, {20, 0}}), with(kNew, {{21, 37}})};
    constexpr std::size_t kGuard = 64;
    constexpr unsigned char kMark = 0xA5;
    for (auto [w, h] : sizes) {
        const auto image = asrtest::texturedImage(w, h, static_cast<unsigned>(w * h));
        for (const Settings& s : settings) {
            // The image lies between two runs of 64 marked bytes, so a stray write just before or
            // after it shows up as a changed mark.
            std::vector<unsigned char> src(kGuard, kMark);
            src.insert(src.end(), image.begin(), image.end());
            src.insert(src.end(), kGuard, kMark);
            std::vector<unsigned char> dst(src.size(), kMark);
            ASSERT_EQ(apply(filter, src.data() + kGuard, dst.data() + kGuard, w, h, s), 1);
            for (std::size_t i = 0; i < kGuard; ++i) {
                ASSERT_EQ(dst[i], kMark) << w << "x" << h;
                // Walks back from the end: for a 1 x 1 image dst has 129 bytes, this covers 128
                // down to 65, and the image byte is 64.
                ASSERT_EQ(dst[dst.size() - 1 - i], kMark) << w << "x" << h;
            }
            ASSERT_TRUE(std::equal(image.begin(), image.end(), src.begin() + kGuard));
        }
    }
}

TEST_F(ApplyFilter, PoolGrowsToTheImageAndNeverShrinks)
{
    EXPECT_EQ(ASRFilterProbe::pool(filter)->capacity(), 524288u);
    std::vector<unsigned char> image(1030 * 1030, 80);
    apply(filter, image.data(), image.data(), 600, 800, kNew);
    // Each side gets 48 added: 848 * 648 = 549504, which is above the initial 524288, so the pool
    // has to grow.
    EXPECT_EQ(ASRFilterProbe::pool(filter)->capacity(), (800u + 48) * (600u + 48));
    apply(filter, image.data(), image.data(), 64, 64, kClassic);
    EXPECT_EQ(ASRFilterProbe::pool(filter)->capacity(), (800u + 48) * (600u + 48));
    apply(filter, image.data(), image.data(), 1030, 1027, kClassic);
    // Both sides count as 1024 before the 48 is added, giving 1072 * 1072 = 1149184.
    EXPECT_EQ(ASRFilterProbe::pool(filter)->capacity(), (1024u + 48) * (1024u + 48));
}

TEST_F(ApplyFilter, AllocatesNothingAfterTheFirstCall)
{
    const auto src = asrtest::texturedImage(300, 200, 6);
    std::vector<unsigned char> dst(src.size());
    // Warms the filter up outside the counted part. 348 * 248 = 86304 is below the initial
    // capacity, so no later call here needs a larger pool.
    apply(filter, src.data(), dst.data(), 300, 200, kNew);
    const int16_t* poolStart = ASRFilterProbe::buffer(filter, 0);
    {
        asrtest::AllocationCounter live;  // the counter sees allocations at all
        const auto probe = std::make_unique<int>(1);
        ASSERT_GE(live.count(), 1);
    }

    // Created after live is gone, because the destructor of live would switch off the counting
    // they share.
    asrtest::AllocationCounter counter;
    apply(filter, src.data(), dst.data(), 300, 200, kNew);
    apply(filter, src.data(), dst.data(), 300, 200, kClassic);  // rebuilds kernels
    apply(filter, src.data(), dst.data(), 300, 200, with(kNew, {{5, 14}, {17, 25}, {19, 4}}));
    apply(filter, src.data(), dst.data(), 299, 131, with(kNew, {{13, 1}, {21, 20}}));
    // Read before the assertions, so that nothing they allocate is counted.
    const long allocations = counter.count();

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(ASRFilterProbe::buffer(filter, 0), poolStart);  // the C-allocated pool stayed
}

TEST_F(ApplyFilter, FailedPoolGrowthThrowsAndLeavesTheFilterUsable)
{
    std::vector<unsigned char> image(16 * 16, 50);
    try {
        // image holds just 256 bytes, so the exception has to come before any pixel is read or
        // written.
        apply(filter, image.data(), image.data(), 1 << 20, 1 << 20, kNew);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ASR Filter buffer allocation failed");
    }
    EXPECT_EQ(ASRFilterProbe::pool(filter), nullptr);
    EXPECT_EQ(apply(filter, image.data(), image.data(), 16, 16, kNew), 1);
    // With the old pool gone, the next call builds one for its own image, (16 + 48) squared =
    // 4096, and not the initial 524288.
    EXPECT_EQ(ASRFilterProbe::pool(filter)->capacity(), 64u * 64u);
}

}  // namespace
