#pragma once

#include "gps/Params.h"
#include "sysutil/XVector3by1.h"

#include <string>

// The tracking feature's calibration files in the "TovixGps" and
// "UserSettings" folders, looked up by the probe sensor's serial number.
class GpsCalibrationFiles {
public:
    struct OldConvexEntry {
        bool found = false;
        double axialFactor = 1;
        double upOffset = 0;
    };

    struct StoredOffsets {
        bool found = false;
        bool baseFound = false;
        kvz::gps::PosAngOffsets offsets{};
        kvz::gps::PosAngOffsets base{};
    };

    static std::wstring probesFile();
    static std::wstring needlesFile();
    static std::wstring oldConvexListFile();
    static std::wstring probeListFile();
    static std::wstring userCalibrationFile();

    // "ConvexOldProbeList.xml": the first entry of the sensor.
    static OldConvexEntry oldConvexEntry(int serial);
    // "probeLists.xml" lists the sensors that need no manual offsets.
    static bool needsNoOffsets(int serial);
    // "TovixGPSProbeCalibration.xml": the first "probe" of the sensor.
    static StoredOffsets storedOffsets(int serial);

    // The tracker's middle point and needle tip offsets under "gps_params".
    static bool WriteGpsParamsFile(const std::wstring& path, const XVector3by1& middlePoint,
                                   const XVector3by1& needleTip);
};
