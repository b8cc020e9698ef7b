// A steady flow's edge read off a strip's mean power: the grey map's black
// and white clip the speckle of each bin's power, a faint band's edge is
// taken nearer its peak, and a band that stands too little over what the
// strip shows, or runs on past the scale's end, gives no edge.
#include "lumbo-image/checks/BandEdge.h"
#include "lumbo-image/checks/DopplerEnvelope.h"
#include "lumbo-image/checks/DopplerSpread.h"
#include "lumbo-image/checks/StripPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// The mean grey of a bin's speckled power, black and white clipping it:
// well over black a straight ramp less the speckle's 2.5 dB, under it a
// trace; any mean read back as the power it shows, down to what black hides.
TEST(StripPowerTest, ReadsTheMeanPowerBackFromTheClippedGrey)
{
    const lumbo_image::StripPower map(255.0 / 50);
    EXPECT_NEAR(map.meanGrey(20), 5.1 * (20 - 2.51), 0.5);
    EXPECT_LT(map.meanGrey(-10), lumbo_image::StripPower::kLeastMeanGrey);
    EXPECT_NEAR(map.meanGrey(80), 255, 3.0);
    for (const double dB : {-4.0, -1.0, 0.0, 3.0, 10.0, 30.0})
        EXPECT_NEAR(10 * std::log10(map.power(map.meanGrey(dB))), dB, 0.05) << dB;
    EXPECT_EQ(map.power(0.01), 0);
    // Another dynamic range, another ramp.
    const lumbo_image::StripPower wide(255.0 / 70);
    EXPECT_NEAR(10 * std::log10(wide.power(wide.meanGrey(12))), 12, 0.05);
}

// A band of one speed, its mean power the spread's own shape about a shift
// of 200 rows at `peakDb` over black, on a strip of a row a bin, black
// noise; its flank cut at `endRow` rows (the scale's end).
lumbo_image::DopplerEnvelope band(const lumbo_image::StripPower& map, const lumbo_image::DopplerSpread& spread,
                                  double peakDb, double endRow = 300)
{
    // The spread's shares, every tenth of a dB.
    std::vector<double> beyond;
    for (double dB = 0; dB < 60; dB += 0.1)
        beyond.push_back(spread.beyond(dB));
    lumbo_image::DopplerEnvelope read;
    for (double row = 10; row <= endRow; row += 1) {
        // dB under the peak at this share of the shift: the spread's inverse.
        const double share = row / 200 - 1;
        double under = 0;
        for (std::size_t k = 0; share > 0 && k < beyond.size() && beyond[k] < share; ++k)
            under = 0.1 * static_cast<double>(k + 1);
        const double dB = share > 0 ? peakDb - under : peakDb - 40 * share * share;
        read.rows.push_back(row);
        read.meanGrey.push_back(map.meanGrey(dB));
    }
    return read;
}

TEST(BandEdgeTest, TakesTheEdgeAsDeepAsTheStripShowsAPowerAndNoDeeper)
{
    const lumbo_image::StripPower map(255.0 / 50);
    const std::vector<double> point{0}, one{1};
    const lumbo_image::DopplerSpread spread(5714286, 52, 20e6, 0.10, point, point, one, 40000, 1.0);
    ASSERT_TRUE(spread.valid());
    struct Case {
        const char* name;
        double peakDb, endRow;
        bool found, cut;
        double levelDb;
    };
    const Case cases[] = {
        {"bright", 30, 300, true, false, lumbo_image::kEdgeDb},
        // Its peak 1 dB over black: the edge 4 dB under it, where black's
        // clipping still leaves the power to be read.
        {"faint", 1, 300, true, false, 1 + lumbo_image::kUnderBlackDb},
        {"fainter than anyone reads", -0.5, 300, false, false, 0},
        // Its flank runs on past the scale's end 4.5 dB under its peak: read
        // half a dB nearer the peak than the end's own level.
        {"cut by the scale's end", 30, 200 * (1 + spread.beyond(4.5)), true, true, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lumbo_image::BandEdge edge = lumbo_image::readBandEdge(band(map, spread, c.peakDb, c.endRow), 1, map,
                                                                     spread);
        EXPECT_EQ(edge.found, c.found);
        EXPECT_EQ(edge.cutByEnd, c.cut);
        EXPECT_NEAR(edge.peakDb, c.peakDb, 0.2);
        if (!c.found)
            continue;
        EXPECT_NEAR(edge.levelDb, c.levelDb, 0.3);
        // The band's fastest blood where it lies, within a percent.
        EXPECT_NEAR(edge.shiftRows(), 200, 2);
    }
}

} // namespace
