// A sinusoid fitted to a series sampled at even times: the period that
// explains it best, its amplitude and mean. Used on the moving wall's depth
// read column by column off an M strip.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace lumbo_image {

struct SineFit {
    double period = 0;    // in samples
    double amplitude = 0; // half the swing
    double mean = 0;
    double residual = 0;  // root mean square
    bool valid = false;
};

// Least squares of mean + a sin + b cos at one period; the root mean square
// left over. A value that is not finite (no reading at its time) is left
// out, its time kept.
SineFit fitAtPeriod(const std::vector<double>& values, double period);

// The best fit with a period between shortest and longest samples, searched
// in steps of a thousandth and then refined.
SineFit fitSine(const std::vector<double>& values, double shortest, double longest);

// The best fit about an expected period (in samples): from a quarter of it
// to three times it, within nine tenths of the series.
SineFit fitAbout(const std::vector<double>& values, double expected);

} // namespace lumbo_image
