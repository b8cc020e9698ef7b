#pragma once

#include <functional>

class CProbeCalibration;

// The zone variables that replace values of the matched probe calibration
// before it goes to the tracker. Factors are kept in thousandths, offsets
// and the compensation value in hundredths.
struct GpsCalibrationOverrides {
    float axialFactor = 1;      // "GPS Scale Factor"
    float ga21AxialFactor = 1;  // "GPS 21 Scale Factor"
    float upOffset = 0;         // "GPS Up Offset"
    float ga21UpOffset = 0;     // "GPS 21 Up Offset"
    int useCompensation = 1;    // "GPS Use Compensation"
    int useTransform = 1;       // "Use Transform Matrix"
    float compensationValue = 0;  // "GPS Compensation Value"
    int compensationStart = 90;   // "GPS Compensation Start"
    int compensationFull = 120;   // "GPS Compensation Full"
    int compStartA = 0;           // "GPS Comp Start A Value"
    int compStartE = 0;           // "GPS Comp Start E Value"
    int compEndA = 0;             // "GPS Comp End A Value"
    int compEndE = 0;             // "GPS Comp End E Value"

    // value(name, default) gives a zone variable's integer.
    static GpsCalibrationOverrides read(const std::function<int(const char*, int)>& value);

    // The transmitter flag is the tracker's, not a variable's.
    void applyTo(CProbeCalibration& calibration, bool transmitterFlag) const;
};
