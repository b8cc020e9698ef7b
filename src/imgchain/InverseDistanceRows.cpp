#include "imgchain/InverseDistanceRows.h"

#include <algorithm>
#include <cmath>
#include <limits>

void kvz::depthrows::Build(int rows, int numSamples, double sampleSize, std::vector<std::int16_t>& rowSample,
                           std::vector<std::array<std::int16_t, 2>>& rowWeights)
{
    const std::int64_t step =
        rows > 0 && sampleSize > 0.0 ? std::int64_t(double(numSamples) * sampleSize) / rows : 0;
    Build(rows, 0, double(step), numSamples, sampleSize, rowSample, rowWeights);
}

void kvz::depthrows::Build(int rows, double firstRow, double rowStep, int numSamples, double sampleSize,
                           std::vector<std::int16_t>& rowSample, std::vector<std::array<std::int16_t, 2>>& rowWeights)
{
    const std::size_t count = rows > 0 ? std::size_t(rows) : 0;
    rowSample.assign(count, 0);
    rowWeights.assign(count, {0, 0});
    if (count == 0 || numSamples <= 0 || !(sampleSize > 0.0) || !(rowStep >= 0.0))
        return;
    // The table keeps samples in 16 bits; a line longer than that keeps its
    // deeper rows empty rather than wrapping to shallow samples.
    const std::int64_t lastSample = std::min<std::int64_t>(numSamples, std::numeric_limits<std::int16_t>::max());
    for (std::size_t i = 0; i < count; ++i) {
        const double g = (double(i) - firstRow) * rowStep;
        if (g < 0.0)
            continue;
        const std::int64_t s = std::int64_t(g / sampleSize);
        if (s >= lastSample)
            continue;
        const double m = g - double(s) * sampleSize;
        const double r = double(s + 1) * sampleSize - g;
        rowSample[i] = std::int16_t(s);
        if (m == 0.0)
            rowWeights[i] = {256, 0};
        else if (r == 0.0)
            rowWeights[i] = {0, 256};
        else {
            const double sum = 1.0 / r + 1.0 / m;
            rowWeights[i] = {std::int16_t((1.0 / m) * 256.0 / sum), std::int16_t((1.0 / r) * 256.0 / sum)};
        }
    }
}
