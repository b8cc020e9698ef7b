#pragma once

#include "sysutil/MemoryBlock.h"

#include <cstddef>
#include <cstdint>

// One stretch of neighbouring valid pixels in an output row.
struct ScanRun
{
    std::uint16_t x;
    std::uint16_t y;
    std::uint16_t length;
};

// The look-up tables of one scan converter: everything the per-frame path
// needs, built by CalcTables. The kernel tables are built once.
class ScanConvertTables {
public:
    ScanConvertTables();

    // Back to the state of a new table set (kernels kept, blocks freed).
    void clear();

    const ScanRun* runs() const { return reinterpret_cast<const ScanRun*>(m_runs.Ptr()); }
    const std::uint32_t* pixelIndex() const { return reinterpret_cast<const std::uint32_t*>(m_pixelIndex.Ptr()); }
    const std::uint8_t* pixelWeights() const { return m_pixelWeights.Ptr(); }
    const std::int32_t* lateralWindows() const { return reinterpret_cast<const std::int32_t*>(m_lateralWindows.Ptr()); }
    int paddedStride() const { return m_numSamples + 4; }

    MemoryBlock m_pixelIndex;   // per valid pixel: byte offset of its base sample in the padded frame
    MemoryBlock m_pixelWeights; // per valid pixel: sample weight, line weight (255ths)
    MemoryBlock m_runs;         // ScanRun records, rows top to bottom, columns left to right
    MemoryBlock m_mask;         // 255 where a pixel shows data
    MemoryBlock m_paddedFrame;  // the frame with two zero lines and two zero samples around it
    MemoryBlock m_lateralWindows;
    MemoryBlock m_columnBuffer;
    // Wider than a row count needs, so that no geometry can wrap it.
    std::int32_t m_runCount = 0;
    std::uint32_t m_pixelCount = 0;
    int m_width = 0;
    int m_height = 0;
    int m_downsampleFactor = 1;
    int m_downsampleMode = 0;
    int m_lateralMode = 0;
    // The frame geometry the padded frame was laid out for.
    int m_numLines = 0;
    int m_numSamples = 0;

    // Kernel values at distance i/256 (0 to 2): Lanczos scaled by 127,
    // B-spline by 255; entries above 512 are never read.
    std::int8_t m_lanczosTable[1024];
    std::uint8_t m_bsplineTable[1024];
    // The four taps of each fraction (neighbours -1, 0, +1, +2) of either
    // kernel, packed one byte each from the lowest.
    std::uint32_t m_lanczosTaps[256];
    std::uint32_t m_bsplineTaps[256];

private:
    void fillBSpline();
    void fillLanczos();
};

// Calls run(first index, first weight pair, first output pixel, length) for
// each of runCount runs, whose indices and weight pairs start at index and
// weights, in an image as wide as the tables'.
template <typename Run>
void forEachScanRun(const ScanConvertTables& t, std::uint8_t* image, const std::uint32_t* index,
                    const std::uint8_t* weights, const ScanRun* runs, int runCount, const Run& run)
{
    std::size_t k = 0;
    for (int r = 0; r < runCount; ++r) {
        run(index + k, weights + 2 * k, image + std::size_t(runs[r].y) * t.m_width + runs[r].x, runs[r].length);
        k += runs[r].length;
    }
}
