#pragma once

// Synthetic probes and image geometries for the image geometry tests.

#include "sysutil/KvzProbe.h"
#include "sysutil/SyntheticProbe.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"

struct GeometrySetup {
    const char* name;
    KvzProbe probe;
    UPoint origin;
    UPoint scale;
    int samplingFrequency;
    int steering;
    int sector;
    int lineCount;
    int width;
    int height;
    // In element units; lineCount / elements is exact for them.
    URect region;
};

// 192 elements, 300 um pixels, 500 um samples.
inline GeometrySetup linearSetup(int steering = 0)
{
    return {"linear", probeOf(2, 192, 200, 0), UPoint(80, 0), UPoint(300, 300), 1540000, steering, 0, 64, 160, 130,
            URect(24, 10, 168, 73)};
}

// 128 elements on a 60 mm arc.
inline GeometrySetup convexSetup(int steering = 0)
{
    return {"convex", probeOf(0, 128, 400, 60000), UPoint(80, -83), UPoint(600, 600), 1232000, steering, 0, 64, 160,
            120, URect(16, 10, 112, 73)};
}

// 96 elements, an 80 degree sector.
inline GeometrySetup phasedSetup(int steering = 0)
{
    return {"phased", probeOf(2, 96, 150, 0, 1.5), UPoint(80, 5), UPoint(600, 600), 770000, steering, 80000, 64, 160,
            120, URect(12, 0, 84, 60)};
}
