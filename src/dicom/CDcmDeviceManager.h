#pragma once

#include "dicom/AEInfo.h"

#include <vector>

// The DICOM devices configured under "Settings\DICOM": the service's own
// peer ("Store" or "Print", chosen by default) and the numbered entries
// "Device1", "Device2", ... up to the first one without an `AETitle`, each
// with `Name`, `AETitle`, `Host`, `Port`, `Type` (0 storage, 1 print) and
// `Default`; a print device also with its film parameters (`PrintPriority`,
// `MediumType`, `FilmDestination`, `DisplayColumns`, `DisplayRows`,
// `FilmOrientation`, `FilmSize`, `Magnification`, `Smoothing`,
// `BorderDensity`, `EmptyImageDensity`, `MinDensity`, `MaxDensity`, `Trim`,
// `ConfigurationInformation`, `Polarity`), each defaulting to the record's
// own value.
class CDcmDeviceManager {
public:
    static constexpr int kMaxDevices = 64;

    // Fills the list with the reachable devices of that kind, in the order
    // above.
    static void GetValidAE(std::vector<AEInfo>& list, AEType type);
    // The service's own device ("Settings\DICOM\Store" or "...\Print"),
    // chosen by default.
    static AEInfo ServiceDevice(AEType type);
    // The devices of that kind chosen by default.
    static std::vector<AEInfo> GetDefaultAE(AEType type);
};
