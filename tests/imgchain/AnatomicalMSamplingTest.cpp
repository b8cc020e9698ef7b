#include "imgchain/AnatMProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int kSide = 16;

// A 16 x 16 B image of 100 um pixels with the origin at the top left; the
// line's centre defaults to pixel (8, 8).
struct AnatM {
    AnatMProcessor p;
    prmsScanConvertAnatM anat;
    prmsScanConvert sc;
    std::vector<std::uint8_t> image;

    explicit AnatM(const std::function<int(int, int)>& pixel = [](int x, int y) { return x + kSide * y; })
        : image(std::size_t(kSide * kSide))
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                image[std::size_t(y * kSide + x)] = std::uint8_t(pixel(x, y));
        sc.m_microns = UPoint(100, 100);
        sc.m_origin = UPoint(0, 0);
        anat.m_posX = 800;
        anat.m_posY = 800;
        anat.m_numSamples = 5;
        p.SetImageDimensions(kSide, kSide);
    }
    std::vector<int> sample(int angle, int flip = 0)
    {
        anat.m_angle = angle;
        anat.m_flip = flip;
        p.SetAnatParams(anat);
        p.SetScParams(sc);
        p.CalcAll();
        if (!p.Process(image.data()))
            return {};
        return {p.GetImage(), p.GetImage() + anat.m_numSamples};
    }
};

TEST(AnatomicalMSampling, FortyFiveDegreesSeparateShallowFromSteepLines)
{
    struct Case {
        int angle;
        bool shallow;
    };
    const Case cases[] = {{0, true}, {45000, true}, {45001, false}, {90000, false}, {135000, false}, {135001, true}};
    for (const Case& c : cases) {
        AnatM a;
        ASSERT_FALSE(a.sample(c.angle).empty()) << c.angle;
        EXPECT_EQ(a.p.IsShallow(), c.shallow) << c.angle;
    }
}

TEST(AnatomicalMSampling, HorizontalLineReadsItsRowAndFlipsMirrorRowsOrColumns)
{
    struct Case {
        int flip;
        std::vector<int> expected;
    };
    // Row 8, columns 6..10; bit 1 mirrors to row 7, bit 0 to columns 9..5.
    const Case cases[] = {{0, {134, 135, 136, 137, 138}},
                          {2, {118, 119, 120, 121, 122}},
                          {1, {137, 136, 135, 134, 133}},
                          {3, {121, 120, 119, 118, 117}}};
    for (const Case& c : cases) {
        AnatM a;
        EXPECT_EQ(a.sample(0, c.flip), c.expected) << "flip " << c.flip;
    }
}

TEST(AnatomicalMSampling, VerticalLineReadsItsColumnTopDown)
{
    AnatM a;
    const auto v = a.sample(90000);
    ASSERT_EQ(v.size(), 5u);
    // Column 8, rows 6..10; cos 90 degrees is not exactly 0, so allow the
    // last weight step.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(v[std::size_t(i)], 8 + kSide * (6 + i), 1) << i;
}

TEST(AnatomicalMSampling, LinesPastOneHundredThirtyFiveDegreesAreStoredReversed)
{
    // Rows alike, so only the columns matter.
    AnatM a([](int x, int) { return 10 * x; });
    const auto v = a.sample(180000);
    ASSERT_EQ(v.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(v[std::size_t(4 - i)], 10 * (6 + i), 1) << i;
}

TEST(AnatomicalMSampling, HalfwayBetweenRowsBlendsBoth)
{
    AnatM a;
    a.anat.m_posY = 850; // row 8.5
    const auto v = a.sample(0);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0], (134 * 128 + 150 * 128) >> 8);
}

TEST(AnatomicalMSampling, SamplesOutsideTheImageReadZero)
{
    struct Case {
        int posX, posY, angle;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Columns -1..3 of row 8.
        {100, 800, 0, {0, 128, 129, 130, 131}},
        // Columns 13..17: the last two lie past the right edge.
        {1500, 800, 0, {141, 142, 143, 0, 0}},
        // The bottom row has no row below to blend with; one further down is outside.
        {800, 1500, 0, {246, 247, 248, 249, 250}},
        {800, 1600, 0, {0, 0, 0, 0, 0}},
        // Rows -2..2 of column 8 on a vertical line.
        {800, 0, 90000, {0, 0, 8, 24, 40}},
    };
    for (const Case& c : cases) {
        AnatM a;
        a.anat.m_posX = c.posX;
        a.anat.m_posY = c.posY;
        const auto v = a.sample(c.angle);
        ASSERT_EQ(v.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(v[std::size_t(i)], c.expected[std::size_t(i)], c.angle == 0 ? 0 : 1)
                << c.posX << "," << c.posY << " sample " << i;
    }
}

TEST(AnatomicalMSampling, NoTableNoColumn)
{
    AnatM a;
    a.anat.m_numSamples = 0;
    EXPECT_TRUE(a.sample(0).empty());
    EXPECT_EQ(a.p.GetImage(), nullptr);

    AnatM b;
    ASSERT_FALSE(b.sample(0).empty());
    b.anat.m_angle = 10000;
    b.p.SetAnatParams(b.anat);
    EXPECT_FALSE(b.p.Process(b.image.data())) << "tables out of date";
    EXPECT_FALSE(b.p.Process(nullptr));
}

} // namespace
