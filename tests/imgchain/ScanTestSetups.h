#pragma once

// Synthetic probes and scan geometries shared by the scan converter tests:
// small frames (64 lines x 64 samples) on small images, so that ramps of
// 4 grey levels per line or sample resolve a quarter of a step.

#include "imgchain/ScanConvertTables.h"
#include "imgchain/ScanConverter.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/SyntheticProbe.h"

#include <cstdint>
#include <numbers>
#include <vector>

namespace scantest
{
struct ScanSetup
{
    KvzProbe probe;
    prmsScanConvert prms;
    int width = 160;
    int height = 120;

    int lines() const { return prms.GetNumLines(&probe); }
    int samples() const { return prms.GetNumSamples(); }
    double sampleSize() const { return prms.m_soundVelocity * 1e6 / (2.0 * prms.m_samplingFreq); }
    double x(int column) const { return double(column - prms.m_origin.x) * prms.m_microns.x; }
    double y(int row) const { return double(row - prms.m_origin.y) * prms.m_microns.y; }
};

inline double radians(int millidegrees)
{
    return millidegrees * std::numbers::pi / 180000.0;
}

// 128 elements on a 60 mm arc; lines 4 to 60 of 64 (elements 8 to 119), samples 10 to 73.
inline ScanSetup convex()
{
    ScanSetup s;
    s.probe = probeOf(0, 128, 400, 60000);
    s.prms.m_microns = UPoint(600, 600);
    s.prms.m_origin = UPoint(80, -83);
    s.prms.m_samplingFreq = 1232000; // 625 um per sample
    s.prms.m_lineDensity = 64;
    s.prms.m_imageRect = URect(8, 10, 119, 74);
    return s;
}

// 192 elements, 64 lines, samples 10 to 73.
inline ScanSetup linear()
{
    ScanSetup s;
    s.probe = probeOf(2, 192, 200, 0);
    s.prms.m_microns = UPoint(300, 300);
    s.prms.m_origin = UPoint(80, 0);
    s.prms.m_samplingFreq = 1540000; // 500 um per sample
    s.prms.m_lineDensity = 64;
    s.prms.m_imageRect = URect(0, 10, 191, 74);
    s.height = 130;
    return s;
}

// 96 elements with a transmit offset, an 80 degree sector of 64 lines.
inline ScanSetup phased()
{
    ScanSetup s;
    s.probe = probeOf(2, 96, 150, 0, 1.5);
    s.prms.m_microns = UPoint(600, 600);
    s.prms.m_origin = UPoint(80, 5);
    s.prms.m_samplingFreq = 770000; // 1 mm per sample
    s.prms.m_lineDensity = 64;
    s.prms.m_extensionAngle = 80000;
    s.prms.m_imageRect = URect(0, 0, 95, 64);
    return s;
}

// The convex array turned inside out: the image lies above the origin.
inline ScanSetup concave(int type)
{
    ScanSetup s = convex();
    s.probe = probeOf(type, 128, 400, type == 3 ? 60000 : -60000);
    s.prms.m_origin = UPoint(80, 110);
    s.prms.m_imageRect = URect(0, 0, 127, 64);
    return s;
}

inline ScanSetup with20DegreeExtension(ScanSetup s)
{
    s.prms.m_extensionAngle = 20000;
    return s;
}

// Line j holds j * step (lineRamp) or sample k holds k * step (sampleRamp).
inline std::vector<std::uint8_t> ramp(int lines, int samples, int step, bool alongLines)
{
    std::vector<std::uint8_t> frame(std::size_t(lines) * samples);
    for (int j = 0; j < lines; ++j)
        for (int k = 0; k < samples; ++k)
            frame[std::size_t(j) * samples + k] = static_cast<std::uint8_t>((alongLines ? j : k) * step);
    return frame;
}

// Base line and sample of a table entry, from its offset in the padded frame.
struct Base
{
    int line, sample;
};
inline Base baseOf(const ScanConvertTables& t, std::uint32_t k)
{
    const int offset = int(t.pixelIndex()[k]);
    return {offset / t.paddedStride() - 2, offset % t.paddedStride() - 2};
}

// Calls fn(column, row, k) for every table entry in run order.
template <typename Fn>
void forEachEntry(const ScanConvertTables& t, Fn fn)
{
    std::uint32_t k = 0;
    for (int r = 0; r < t.m_runCount; ++r)
        for (int j = 0; j < t.runs()[r].length; ++j, ++k)
            fn(t.runs()[r].x + j, int(t.runs()[r].y), k);
}
} // namespace scantest
