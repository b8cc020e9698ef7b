#pragma once

#include "sysutil/URect.h"
#include "sysutil/kvzLogger.h"

#include <vector>

// The conversions of the automatic B gain.

// The linear input level that the log compression turned into the pixel
// value: the output pivot is the top of the compressed range, reject and
// compression are in dB. 1 for a pixel value of 1 or less.
double BrightnessToInputLevel(double pixel, double pivot, double rejectDB, double compressionDB);
// The overall gain (-3000 .. 3000) and the digital offset as a percent 0 .. 100.
int GainToPercent(int overallGain, int digitalOffset);
// Depth samples of the gain curves for the B image rectangle; at least 1.
int GetCurveSampleCount(const URect& imageRect, int iqFactor);
// Makes curve n values long: an empty one n zeros, a short one extended by
// its last value, a long one cut. True when the curve changed.
bool FitCurveSize(std::vector<int>& curve, int n);
// The debug log lines of the automatic B gain, under its source name.
kvzLogger::kvzLogHelper AutoGainDebugLog(const char* function, int line);
