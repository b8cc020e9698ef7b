#pragma once

#include <cstdint>

class ScanConvertTables;

// The per-frame steps before interpolation: filling the padded frame and
// smoothing it across lines. They allocate nothing.
namespace ScanFrameFilters
{
// Copies numLines lines of numSamples bytes into the padded frame, reduced
// in depth by the table set's downsampling factor when downsample is set.
void copyFrame(const std::uint8_t* frame, ScanConvertTables& tables, bool downsample);
// The lateral filter chosen by the last CalcTables, if any.
void filterLaterally(ScanConvertTables& tables);
} // namespace ScanFrameFilters
