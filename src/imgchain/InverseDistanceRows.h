#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kvz::depthrows {

// Resampling of one echo line from sample depth to display rows: row i at
// depth i x step reads sample s and s + 1 with weights that fall with the
// distance to each (256 = 1). Rows beyond the line read sample 0 with no
// weight. The strip processors (M, colour M, spectral, vector Doppler,
// elastography) all build their row table here.
void Build(int rows, int numSamples, double sampleSize, std::vector<std::int16_t>& rowSample,
           std::vector<std::array<std::int16_t, 2>>& rowWeights);

// The same with the line starting at row firstRow (a fraction of a row
// where the rows follow another picture's) and rowStep micrometres per row;
// rows above the line's start are beyond it too.
void Build(int rows, double firstRow, double rowStep, int numSamples, double sampleSize,
           std::vector<std::int16_t>& rowSample, std::vector<std::array<std::int16_t, 2>>& rowWeights);

} // namespace kvz::depthrows
