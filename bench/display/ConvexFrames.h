#pragma once

// The frames of the display benchmarks: a convex probe of 256 lines, RF of
// 4096 samples per line (1024 image samples at 10 MHz), into an 800 x 600
// window whose microns and origin fit the whole sector.

#include "sysutil/KvzProbe.h"
#include "sysutil/URect.h"
#include "sysutil/UPoint.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace benchframes {

inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 600;
inline constexpr int kLines = 256;
inline constexpr int kImageSamples = 1024;
inline constexpr int kRfSamples = 4096;
inline constexpr int kSamplingFrequency = 10000000;
inline constexpr int kTop = 20;

inline KvzProbe convexProbe()
{
    KvzProbe probe;
    probe.m_type = 0;
    probe.m_numberOfElements = kLines;
    probe.m_pitch = 300;
    probe.m_radius = 50000;
    probe.m_transmitOffset = 0;
    probe.m_maxSteerAngle = 45000;
    return probe;
}

// Speckle-like RF at a quarter of the RF rate under a varying envelope.
inline std::vector<std::int16_t> rfFrame(int lines, int samples, int seed)
{
    std::vector<std::int16_t> rf(static_cast<std::size_t>(lines) * samples);
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < samples; ++i) {
            const double envelope = 3000.0 + 2800.0 * std::sin(0.013 * i + 1.3 * l + seed);
            rf[static_cast<std::size_t>(l) * samples + i] =
                static_cast<std::int16_t>(envelope * std::cos(1.5707963 * i + 0.9 * l));
        }
    return rf;
}

// Microns per pixel and origin that put the whole sector inside the window
// (or an image of width × height).
inline void fitSector(const URect& image, const KvzProbe& probe, UPoint& microns, UPoint& origin,
                      int width = kWindowWidth, int height = kWindowHeight)
{
    const UPoint unit(100, 100);
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (int line = image.left; line <= image.right; line += 5)
        for (int sample : {image.top, image.bottom}) {
            int x = 0, y = 0;
            sysutil::GetPixelCoordinates(line, sample, x, y, unit, UPoint(0, 0), kSamplingFrequency, 0, 0,
                                         &probe, 1540);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    const double scale = std::max((maxX - minX) / double(width - 20), (maxY - minY) / double(height - 20));
    const int size = static_cast<int>(std::ceil(100 * scale));
    microns = UPoint(size, size);
    origin = UPoint(static_cast<int>(10 - minX * 100.0 / size), static_cast<int>(10 - minY * 100.0 / size));
}

} // namespace benchframes
