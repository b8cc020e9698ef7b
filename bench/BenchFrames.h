#pragma once

// Test frames the benchmarks share, so that stages of different libraries
// are timed on the same kind of image.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kvzbench
{
// A speckle-like 8-bit frame, row by row: smooth structure plus noise,
// reproducible from its seed.
inline std::vector<unsigned char> speckleFrame(int cols, int rows, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-40, 40);
    std::vector<unsigned char> frame(std::size_t(cols) * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const int base = 128 + int(90 * std::sin(x * 0.01) * std::cos(y * 0.013));
            frame[std::size_t(y) * cols + x] = static_cast<unsigned char>(std::clamp(base + noise(rng), 0, 255));
        }
    return frame;
}
} // namespace kvzbench
