#include "imgchain/ScanTestSetups.h"
#include "imgchain/ColorMap.h"
#include "elasto/CElastProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

constexpr int kRfPerImageSample = 32; // 40 MHz over the setup's 1.232 MHz, rounded down

// The convex setup with its depths in 40 MHz samples, as the display gives them.
struct Estimator {
    scantest::ScanSetup s = scantest::convex();
    prmsScanConvertElasto sc;
    CElastProcessor p;

    explicit Estimator(bool probe = true)
    {
        static_cast<prmsScanConvert&>(sc) = s.prms;
        const int fsKHz = s.prms.m_samplingFreq / 1000;
        sc.m_imageRect.top = s.prms.m_imageRect.top * 40000 / fsKHz;
        sc.m_imageRect.bottom = s.prms.m_imageRect.bottom * 40000 / fsKHz;
        sc.m_numSamples = rfSamples();
        p.SetImageDimensions(s.width, s.height);
        p.SetScParams(sc);
        if (probe)
            p.SetProbe(&s.probe);
        p.CalcAll();
    }
    int rfSamples() const { return s.samples() * kRfPerImageSample; }
    // Scatterers every 9 samples, their depths squeezed toward the top by
    // `percent`.
    std::vector<std::int16_t> frame(double percent) const
    {
        const int n = rfSamples();
        std::vector<std::int16_t> rf(std::size_t(s.lines()) * n, 0);
        for (int line = 0; line < s.lines(); ++line)
            for (int at = 5; at < n - 5; at += 9) {
                const double depth = (at + 0.37 * ((at * 7 + line) % 5)) * (1 - percent / 100);
                for (int i = std::max(0, int(depth) - 8); i < std::min(n, int(depth) + 9); ++i) {
                    const double u = i - depth;
                    rf[std::size_t(line) * n + i] = static_cast<std::int16_t>(
                        rf[std::size_t(line) * n + i] + 3000 * std::exp(-u * u / 8) * std::cos(1.3 * u));
                }
            }
        return rf;
    }
    bool process(const std::vector<std::int16_t>& rf)
    {
        return p.Process(reinterpret_cast<const std::uint8_t*>(rf.data()));
    }
    // Mean pre-scan strain value over the middle half of every line.
    double middleStrain() const
    {
        const int samples = s.samples();
        const std::uint8_t* strain = p.GetElastoData(true);
        double sum = 0;
        int count = 0;
        for (int line = 0; line < s.lines(); ++line)
            for (int i = samples / 4; i < 3 * samples / 4; ++i, ++count)
                sum += strain[std::size_t(line) * samples + i];
        return sum / count;
    }
};

} // namespace

TEST(StrainEstimator, CompressionShowsAsStrainBelowTheMiddleAndStillTissueAtIt)
{
    Estimator e;
    ASSERT_TRUE(e.process(e.frame(0)));
    EXPECT_DOUBLE_EQ(e.middleStrain(), 128); // nothing to compare with yet
    ASSERT_TRUE(e.process(e.frame(0)));
    EXPECT_NEAR(e.middleStrain(), 128, 2);
    ASSERT_TRUE(e.process(e.frame(0.5)));
    EXPECT_LT(e.middleStrain(), 100);
    ASSERT_NE(e.p.GetImageY(), nullptr);
}

TEST(StrainEstimator, RefusesFramesItCannotPlace)
{
    Estimator withoutProbe(false);
    const auto rf = withoutProbe.frame(0);
    EXPECT_FALSE(withoutProbe.process(rf));
    Estimator e;
    EXPECT_FALSE(e.p.Process(nullptr));
    // No RF samples: no window fits.
    e.sc.m_numSamples = 0;
    e.p.SetScParams(e.sc);
    e.p.CalcAll();
    EXPECT_FALSE(e.process(rf));
}

TEST(StrainEstimator, TheMergeBlendsStrainColoursInsideTheMaskOnly)
{
    Estimator e;
    const auto rf = e.frame(0);
    ASSERT_TRUE(e.process(rf));
    const std::size_t n = std::size_t(e.s.width) * e.s.height;
    std::vector<std::uint8_t> b(n, 10), mask(n, 0);
    mask[n / 2] = 255;
    std::int32_t grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = i * 0x010101;
    std::vector<std::int32_t> out(n, -1);
    const ColorMap map;
    ASSERT_TRUE(e.p.MergeToXRGBElast(b.data(), grey, map, out.data(), mask.data()));
    EXPECT_EQ(out[0], 0x0A0A0A);
    EXPECT_NE(out[n / 2], 0x0A0A0A);
    EXPECT_FALSE(e.p.MergeToXRGBElast(nullptr, grey, map, out.data(), mask.data()));
}
