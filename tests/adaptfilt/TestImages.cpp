/*
 * Makes a repeatable test picture: a checkerboard of 24-pixel squares with a slow wave and a
 * slanted bright line, multiplied by seeded noise.
 */
#include <cmath>
#include <random>

#include <algorithm>

#include "adaptfilt/ASRFilterProbe.h"

namespace asrtest {

std::vector<unsigned char> texturedImage(int width, int height, unsigned seed)
{
    std::mt19937 rng(seed);
    std::exponential_distribution<double> speckle(1.0);  // Rayleigh-like intensity
    std::vector<unsigned char> image(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double v = ((x / 24 + y / 24) % 2) ? 110.0 : 60.0;
            v += 40.0 * std::sin(0.07 * x + 0.03 * y);
            if (std::abs(x - y / 2 - width / 3) < 2)
                v = 220.0;  // an oblique bright wall
            // The noise has mean 1, so the factor averages 0.6 + 0.4 = 1 and never falls below
            // 0.6.
            v *= 0.6 + 0.4 * speckle(rng);
            image[static_cast<std::size_t>(y) * width + x] =
                static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
        }
    }
    return image;
}

}  // namespace asrtest
