#pragma once

#include <cstdint>

// The records of the electromagnetic tracker as its sessions hand them on.
// Both are plain in-memory layouts of this process; nothing writes them raw
// to a file or a wire.

// A position in millimetres and azimuth, elevation, roll in degrees.
struct tagDOUBLE_POSITION_ANGLES {
    double x;
    double y;
    double z;
    double a;
    double e;
    double r;
};

// One full sample of a sensor: position (mm), angles (degrees), the 3 x 3
// rotation array s as the tracker reports it (XMatrix3by3 takes its
// transpose), the quaternion, the time stamp and the quality number (larger
// is worse).
struct tagDOUBLE_ALL_TIME_STAMP_Q_RECORD {
    double x;
    double y;
    double z;
    double a;
    double e;
    double r;
    double s[3][3];
    double q[4];
    double time;
    uint16_t quality;
};

static_assert(sizeof(tagDOUBLE_POSITION_ANGLES) == 48);
// The tracker's reads are sized by this record.
static_assert(sizeof(tagDOUBLE_ALL_TIME_STAMP_Q_RECORD) == 168);
