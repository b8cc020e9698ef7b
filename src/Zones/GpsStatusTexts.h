#pragma once

#include "gps/Params.h"
#include "sysutil/XVector3by1.h"

#include <string>

// The texts the tracking zone shows while a calibration runs, and its debug
// block of the needle record.
struct GpsStatusTexts {
    static constexpr int kNeedleTipSamples = 30;

    // With a clicked point (lateral, depth in mm, -1 when none was clicked
    // in this frame) the point, else the sensor position read at the freeze.
    static std::wstring ProbeCalibration(int samples, double clickX, double clickY, const XVector3by1& sensor);
    // The step text of needle calibration method 1 or 2; empty for another.
    static std::wstring NeedleCalibration(int method, int step, int samples, const XVector3by1& sensor);
    // Angles in degrees, the tip position in mm (the record holds microns).
    static std::wstring Debug(const kvz::gps::Params& params);
};
