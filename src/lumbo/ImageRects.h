#pragma once

#include "sysutil/URect.h"

class CVariableCollection;

namespace lumbo {

// Each image's depth and sector parameters and the rectangle they fit.
struct ImageRectNames {
    const char* depth;
    const char* sector;
    const char* rect;
};

inline constexpr ImageRectNames kImageRects[] = {
    {"b-depth", "sector", "b-image rect"},
    {"bb-depth", "bb-sector", "bb-image rect"},
    {"4b-depth a", "4b-sector a", "4b-image rect a"},
    {"4b-depth b", "4b-sector b", "4b-image rect b"},
};

// Microns per sample at the collection's "b-sampl freq" and "soundvelocity"
// (1540 m/s when below 1); 0 without a sampling frequency.
double SampleSpacing(const CVariableCollection& modes);

// The rectangle from the face (top 0) down to the samples a depth in
// millimetres spans, rounded down to a multiple of 8, its lines kept. False,
// the rectangle unchanged, without a sample spacing.
bool FitRectToDepth(const CVariableCollection& modes, int depthMm, URect& rect);

// After a settings file or a preset was read: each image rectangle spans the
// depth read with it, as a depth set by name does, so that the hardware
// acquires the depth the display shows. Set without the change road; the
// caller builds the sequencer and displays anew.
void FitImageRectsToDepths(const CVariableCollection& modes);

} // namespace lumbo
