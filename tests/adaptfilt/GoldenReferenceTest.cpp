#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "adaptfilt/ASRFilterProbe.h"
#include "adaptfilt/FloatReference.h"

namespace {

using Settings = asrref::Settings;

struct Case {
    const char* name;
    Settings settings;
};

const Case kCases[] = {
    {"sdk enhance", {28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 1, 0, 0, 50, 46, 0, 20, 30, 5, 2, 10, 10}},
    {"display defaults", {28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 0, 20, 30, 7, 1, 10, 10}},
    {"weighted, full norm, noise model",
     {35, 20, 2, 14, 12, 0, 0, 0, 0, 0, 1, 64, 1, 5, 30, 20, 25, 28, 4, 0, 10, 10}},
    {"decimated", {28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 1, 0, 0, 50, 46, 0, 20, 30, 3, 3, 15, 20}},
    {"classic", {28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 3, 7, 1, 1, 1}},
    {"classic contrast", {40, 16, 2, 26, 14, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 3, 7, 1, 1, 1}},
};

// The fixed-point filter against the double-precision model on textured
// images, compared by the mean difference (bias), the mean deviation from that
// bias (spread) and the largest difference. Where they part and by how much:
// - bias: every ">> 15" of a separable pass rounds toward minus infinity,
//   losing half a grey level on average on textured input. L7 (two passes)
//   and then Lp (two more) carry about -1 and -2; the rebuilt detail
//   (R1 - Lp) gives back part of it, the final ">> 10" and ">> 8" of the new
//   blend take a little more, and the new blend's 1 / (1 - u / 256) scales
//   it (1.33 for u = 64). Measured: -0.8 (classic) to -2.5 (u = 64). With
//   the classic contrast offset the weights of weak structure rise, and the
//   bias turns to about +1. Bound: -3 to +1.5.
// - spread: the amplitudes are rounded to whole units (">> 23") before the
//   tensor smoothing, at typical values of 5 to 50 units, and the weights are
//   kept to 1/512; the weights, a smooth function of the amplitudes, move by
//   a few percent, and the rebuilt detail (10 to 40 grey levels) by about one
//   grey level. Measured 0.5 to 1.04. Bound: 1.2.
// - worst: where a rounded amplitude crosses the weighting's steep part or
//   the eigenvalue validity limit the detail of one pixel changes by a few
//   grey levels; measured at most 7. Bound: 8.
TEST(GoldenReference, FixedPointFilterFollowsTheFloatModel)
{
    ASRFilter::setEnabled(true);
    ASRFilter filter;
    const std::pair<int, int> sizes[] = {{96, 80}, {61, 47}};
    for (auto [w, h] : sizes) {
        for (unsigned seed : {11u, 12u}) {
            const auto src = asrtest::texturedImage(w, h, seed);
            for (const Case& c : kCases) {
                SCOPED_TRACE(testing::Message() << c.name << " " << w << "x" << h << " seed " << seed);
                const auto& s = c.settings;
                std::vector<unsigned char> out(src.size());
                filter.applyFilter(src.data(), out.data(), w, h, s[0], s[1], s[2], s[3], s[4],
                                   s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13],
                                   s[14], s[15], s[16], s[17], s[18], s[19], s[20], s[21]);
                const auto expected = asrref::filter(src, w, h, s);
                double bias = 0.0;
                for (std::size_t i = 0; i < out.size(); ++i)
                    bias += out[i] - expected[i];
                bias /= static_cast<double>(out.size());
                double spread = 0.0;
                int worst = 0;
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const int d = out[i] - expected[i];
                    spread += std::abs(d - bias);
                    worst = std::max(worst, std::abs(d));
                }
                spread /= static_cast<double>(out.size());
                std::printf("%-34s %dx%d seed %u: bias %.3f, spread %.3f, worst %d\n", c.name, w,
                            h, seed, bias, spread, worst);
                EXPECT_GE(bias, -3.0);
                EXPECT_LE(bias, 1.5);
                EXPECT_LE(spread, 1.2);
                EXPECT_LE(worst, 8);
            }
        }
    }
}

}  // namespace
