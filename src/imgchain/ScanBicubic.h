#pragma once

#include <cstdint>

class ScanConvertTables;
struct ScanRun;

// The 4x4 grey interpolator: cubic across the four samples -1 .. +2 of each
// of the four lines -1 .. +2, then cubic across the four line results, each
// way with the smooth (B-spline) kernel or the sharp (Lanczos) one. The same
// integer formula pixel by pixel everywhere, eight pixels at a time where
// the processor has AVX2; the outputs are equal bit for bit.
namespace ScanBicubic
{
// Writes the pixels of runCount runs starting at runs, whose indices and
// weight pairs start at index and weights.
void convert(const ScanConvertTables& tables, bool sharpSamples, bool sharpLines, const std::uint8_t* padded,
             std::uint8_t* image, const std::uint32_t* index, const std::uint8_t* weights, const ScanRun* runs,
             int runCount);
// The same without the vector path, for comparing the two.
void convertScalar(const ScanConvertTables& tables, bool sharpSamples, bool sharpLines, const std::uint8_t* padded,
                   std::uint8_t* image, const std::uint32_t* index, const std::uint8_t* weights, const ScanRun* runs,
                   int runCount);
} // namespace ScanBicubic
