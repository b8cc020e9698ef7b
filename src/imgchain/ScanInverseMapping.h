#pragma once

#include "imgchain/ScanGeometry.h"

class KvzProbe;
class UPoint;
class URect;

// Screen pixel to line and sample of the frame, to a sixteenth, without
// tables: the inverse of the scan converter's geometry, for measurements.
class ScanInverseMapping {
public:
    struct Position
    {
        int line = -1;
        int sample = 0;
        unsigned lineFrac = 0;
        unsigned sampleFrac = 0;
    };

    ScanInverseMapping(const URect& rect, const KvzProbe& probe, int soundVelocity, int deviationAngle,
                       int extensionAngle, int lineDensity, int samplingFreq, const UPoint& origin,
                       const UPoint& microns, double sinSteer, double cosSteer);

    // False when the geometry has no inverse here (plain phased, extended
    // concave): the caller's outputs stay as they are. A rejected pixel, and
    // one whose position is not a finite number, gives the default Position.
    bool locate(int px, int py, bool rejectOutside, Position& out) const;

private:
    bool curved(double X, double Y, bool rejectOutside, Position& out) const;
    bool linear(double X, double Y, bool rejectOutside, Position& out) const;
    bool extendedPhased(double X, double Y, bool above, Position& out) const;
    bool extendedArray(double X, double Y, bool rejectOutside, Position& out) const;

    ScanShape m_shape;
    int m_originX, m_originY;
    double m_micronsX, m_micronsY;
    int m_left, m_top;
    int m_lineDensity;
    double m_sampleSize;
    double m_steer, m_extension, m_maxSteer;
    double m_sinSteer, m_cosSteer;
    double m_radius;
    int m_elements;
    double m_pitch;
    double m_transmitOffset;
};
