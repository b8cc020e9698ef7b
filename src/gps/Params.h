#pragma once

#include "sysutil/XVector3by1.h"

#include <cstdint>

namespace kvz::gps {

// The needle against the ultrasound image after one tracking cycle.
// Distances in mm, image coordinates as (depth, lateral) in mm, needle
// angles in radians, probe angles in degrees; qualities 9999 = unknown.
struct Params {
    static constexpr uint16_t kNoQuality = 9999;

    Params();
    Params(const Params& other);
    Params& operator=(const Params& other);

    void resetQuality();

    // The tip, projected onto the needle's vertical plane, from the image
    // plane; carries the sign of Distance.
    double projectedDistance;
    // The direction of the needle's projection within the image, -pi to pi.
    double AngleInPlane;
    // Between the needle line and the image plane, 0 to pi/2.
    double AngleOutPlane;
    // Against the image plane within the needle's vertical plane, signed.
    double surfaceAngle;
    // Where the needle line crosses the image plane: lateral, then depth.
    double InterLineNumber;
    double InterRadius;
    // Along the needle from the tip to the crossing; positive while the
    // crossing lies ahead of the tip.
    double Distance;
    // The tip projected onto the image plane: lateral, then depth.
    double VertLineNumber;
    double VertRadius;
    uint16_t probeQuality;
    uint16_t needleQuality;
    uint16_t fiducialQuality;
    double xEEprom;
    // Signed distances from the image plane of the needle line's crossings
    // with the image's left and right side planes.
    double sideDistance1;
    double sideDistance2;
    double baseAEeprom;
    double aEeprom;
    XVector3by1 probeAngles;
};

// An image point: R the depth, Q the lateral position (mm).
struct QRParams {
    double R;
    double Q;
};

// A sensor offset: position (mm) and azimuth, elevation, roll (degrees).
struct PosAngOffsets {
    double x;
    double y;
    double z;
    double a;
    double e;
    double r;
};

// The same offset as the probe sensor's memory stores it.
struct StoredOffsets {
    float x;
    float y;
    float z;
    float a;
    float e;
    float r;
};

}  // namespace kvz::gps
