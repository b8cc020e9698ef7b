/*
 * Compares a contrast processor with the B-mode chain and checks its projection, which keeps the
 * brighter of each new sample and a faded history. The road runs both processors on shared
 * parameters, but each has its own configure call and its own state. The history carries over from
 * frame to frame, so the order of frames decides the result.
 */
#include "BModeRoadFixture.h"

#include "adaptfilt/AllocationCounter.h"
#include "imgchain/ContrastProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using bmodetest::Road;

namespace {

// Makes the projection step callable, so that it can be fed single pixels without a scan.
class ContrastProbe : public ContrastProcessor {
public:
    using ContrastProcessor::applyMIP;
};

struct ContrastRoad : Road {
    ContrastProbe c;
    void configureContrast(int percent)
    {
        c.SetImageDimensions(s.width, s.height);
        c.SetProbe(&s.probe);
        c.SetScParams(s.prms);
        c.SetRfIqParams(iq);
        c.SetFilterParams(filter);
        c.SetMapCompressionParams(map);
        c.SetContrastParams(percent);
        c.CalcAll();
    }
    bool processContrast(const std::vector<std::int16_t>& frame)
    {
        return c.Process(reinterpret_cast<const std::uint8_t*>(frame.data()));
    }
    std::vector<std::uint8_t> contrastImage() const
    {
        return {c.GetImage(), c.GetImage() + std::size_t(s.width) * s.height};
    }
};

TEST(ContrastProjection, WithoutProjectionItIsTheBModeChain)
{
    ContrastRoad r;
    // Set before both configure calls, since each processor takes the filter parameters at that
    // point.
    r.filter.m_persistence = 2;
    r.configure();
    r.configureContrast(0);
    const auto a = r.speckle();
    // The second frame is the first one backwards, without its last 64 samples. It differs from
    // the first, so persistence between frames has an effect to compare.
    const std::vector<std::int16_t> b(a.rbegin() + 64, a.rend());
    for (const auto* frame : {&a, &b}) {
        ASSERT_TRUE(r.process(*frame));
        ASSERT_TRUE(r.processContrast(*frame));
        EXPECT_EQ(r.contrastImage(), r.image());
    }
}

TEST(ContrastProjection, FullPercentHoldsTheBrightestEcho)
{
    ContrastRoad r;
    r.configureContrast(100);
    const auto bright = r.speckle();
    const std::vector<std::int16_t> silent(bright.size(), 0);
    ASSERT_TRUE(r.processContrast(bright));
    const auto first = r.contrastImage();
    // At 100 percent nothing fades, so the maximum with a silent frame is the old picture, however
    // many follow.
    ASSERT_TRUE(r.processContrast(silent));
    ASSERT_TRUE(r.processContrast(silent));
    EXPECT_EQ(r.contrastImage(), first);

    // A new geometry starts the projection afresh.
    r.s.prms.m_imageRect.bottom += 4;
    // The RF settings depend on the number of samples, which the taller rectangle has just
    // changed.
    r.iq = bmodetest::rfParams(r.s.samples());
    r.configureContrast(100);
    const auto blank = std::vector<std::int16_t>(std::size_t(r.lines()) * r.rfLength() + 64, 0);
    ASSERT_TRUE(r.processContrast(blank));
    const auto image = r.contrastImage();
    EXPECT_EQ(std::count(image.begin(), image.end(), 0), std::ptrdiff_t(image.size()));
}

TEST(ContrastProjection, FadeRoundsAndIsLimited)
{
    // The expected value is the larger of the sample and the faded history, rounded and held at
    // 255: 50 percent of 3 is 1.5 and gives 2, 1 percent of 1 gives 0, and 300 percent of 200
    // stops at 255.
    struct Case {
        int percent, history, sample, expected;
    };
    ContrastRoad r;
    r.configureContrast(0);
    std::uint8_t mip[1] = {};
    for (const Case c : {Case{50, 200, 90, 100}, Case{1, 1, 0, 0}, Case{50, 3, 0, 2}, Case{300, 200, 0, 255},
                         Case{100, 77, 10, 77}}) {
        // A new percentage applies to the next call without a recalculation, so the history can be
        // seeded at one value and faded at another.
        r.c.SetContrastParams(100);
        const std::uint8_t seed = std::uint8_t(c.history);
        ASSERT_TRUE(r.c.applyMIP(&seed, mip, 1, 1)); // history = max(seed, 0 faded) = seed after a fresh start
        r.c.SetContrastParams(c.percent);
        const std::uint8_t sample = std::uint8_t(c.sample);
        ASSERT_TRUE(r.c.applyMIP(&sample, mip, 1, 1));
        EXPECT_EQ(mip[0], c.expected) << c.percent << " " << c.history;
        // Without this reset the next seed would compete with the old history: 100 left by the
        // first case would hide the second case's seed of 1.
        const std::uint8_t zero = 0;
        r.c.SetContrastParams(0);
        r.c.applyMIP(&zero, mip, 1, 1); // percent 0 fades the history to 0
    }
}

TEST(ContrastProjection, RefusesFramesBeforeItsBuffersExist)
{
    ContrastRoad r;
    const auto frame = r.speckle();
    // Size and probe are known here, but nothing has been calculated, so a frame and a direct
    // projection are both refused.
    r.c.SetImageDimensions(r.s.width, r.s.height);
    r.c.SetProbe(&r.s.probe);
    EXPECT_FALSE(r.processContrast(frame));
    std::uint8_t byte = 0;
    EXPECT_FALSE(r.c.applyMIP(&byte, &byte, 1, 1));
    r.configureContrast(50);
    EXPECT_FALSE(r.c.Process(nullptr));
    // One frame runs before counting, so the check covers repeated frames.
    ASSERT_TRUE(r.processContrast(frame));
    asrtest::AllocationCounter counter;
    ASSERT_TRUE(r.processContrast(frame));
    EXPECT_EQ(counter.count(), 0);
}

} // namespace
