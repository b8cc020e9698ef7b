#pragma once

#include "gps/CNeedleCalibration.h"
#include "gps/CProbeCalibration.h"

#include <string>
#include <vector>

// Which tracker sensor port carries the probe, the needle and the fiducials,
// from the feature's profile values under Settings\GPSTracking.
struct GpsPortConfig {
    enum class ProbeKind { Linear, Convex, Other };

    // "ProbePort0", "ProbePort1" and "NeedlePort2", "NeedlePort3".
    GpsProbeType probeTypes[2] = {GpsProbePRB_A41, GpsProbePRB_B62};
    GpsNeedleType needleTypes[2] = {GpsNeedle09mmVascular, GpsNeedle09mmVascular};
    // "ActivePort0" to "ActivePort3".
    bool active[4] = {true, true, true, true};

    static GpsPortConfig fromProfile();

    // The probe type the tracker expects on the current probe.
    static GpsProbeType wantedProbeType(ProbeKind kind, const std::wstring& probeName);
    // 0, 1 or -1.
    int probePort(ProbeKind kind, const std::wstring& probeName) const;
    // 2, 3 or -1: the remembered port while it still carries an active needle,
    // else the first port that does.
    int needlePort(int lastUsed) const;
    // The active ports configured as fiducials, in port order.
    std::vector<int> fiducialPorts() const;
    // The needle type on port 2 or 3; unknown for any other port.
    GpsNeedleType needleTypeOn(int port) const;

private:
    bool carriesNeedle(int port) const;
};
