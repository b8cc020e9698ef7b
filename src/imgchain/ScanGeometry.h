#pragma once

#include "sysutil/URect.h"

#include <cstdint>

class KvzProbe;
class prmsScanConvert;
class ScanTableBuilder;

enum class ScanShape { Convex, Concave, Linear, Phased };

// The geometry of one scan conversion: output pixel to fractional line and
// sample of the frame, for the probe's shape. Lengths in micrometres, angles
// in radians.
class ScanGeometry {
public:
    ScanGeometry(const KvzProbe& probe, const prmsScanConvert& prms, int width, int height, int downsampleFactor);

    // A negative radius on a convex probe turns it inside out; unknown
    // types are mapped like a linear array.
    static ScanShape shapeOf(const KvzProbe& probe);
    static double radians(int millidegrees);
    // An angle limited to the probe's largest steering angle either way.
    static double limitSteer(double angle, double maxSteer);

    bool extended() const { return extension != 0.0 && shape != ScanShape::Phased; }
    // The geometries without an extension angle, and the phased one.
    void mapPlain(ScanTableBuilder& builder) const;
    // Lateral smoothing width per sample of a phased sector: the lines that
    // fall on one pixel across the sector at that depth. Entries left 0 are
    // not smoothed.
    void fillLateralWindows(std::int32_t* windows) const;

    double x(int column) const { return (column - originX) * micronsX; }
    double y(int row) const { return (row - originY) * micronsY; }

    ScanShape shape;
    int width, height;
    double micronsX, micronsY;
    int originX, originY;
    double sampleSize;
    double steer, extension, maxSteer;
    double radius; // magnitude
    int elements;
    double pitch;
    double transmitOffset;
    int rfInterpolation;
    int lineDensity;
    URect rectLD;
    double shift; // half a sample for even downsampling factors
    int numLines, numSamples;
    double lineSpan, lineCentre;

private:
    void mapConvex(ScanTableBuilder& builder) const;
    void mapConcave(ScanTableBuilder& builder) const;
    void mapPhased(ScanTableBuilder& builder) const;
    void mapLinear(ScanTableBuilder& builder) const;
    double curvedAngleStep() const;
};
