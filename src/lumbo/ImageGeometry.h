#pragma once

#include "sysutil/UPoint.h"
#include "sysutil/URect.h"

class KvzProbe;
class prmsScanConvert;

namespace lumbo {

// The pixel geometry of the B-type displays over one scan-conversion
// record: zoom, ultrasound position to pixel and back, image corners and
// the bounding box of a depth arc.
class ImageGeometry {
public:
    ImageGeometry() = delete;

    // What of the mode variables a zoom shows: "b-depth" (mm) and "zoom
    // user" (%), read with the SDK held by a display reloading its settings,
    // so that its layout reads no variable.
    struct ModeZoom {
        int depthMm = 0;
        int userZoom = 100;
        static ModeZoom Read();
        // The names of the variables Read reads, depth first.
        static constexpr const char* kVariables[] = {"b-depth", "zoom user"};
    };

    // Microns per pixel and origin for an image of width x height showing
    // the mode's depth at zoom percent times its user zoom. secondMapAlways
    // refits the depth whenever the image's first line starts below the
    // top, not only for probes of radius 0 or more. False when the size or
    // the zoom leaves nothing to divide by; the outputs are then unchanged.
    static bool CalcZoom(const ModeZoom& mode, const prmsScanConvert& record, const KvzProbe* probe, int width,
                         int height, int zoom, bool secondMapAlways, UPoint& microns, UPoint& origin);

    static void PixelOf(const prmsScanConvert& record, const KvzProbe* probe, int line, int sample, int steer,
                        int* x, int* y);

    // Lines and sampling frequency come from lineRecord, steer (millidegrees)
    // tilts the pixel's column; everything else from record. False when the
    // record has no lines to map to.
    static bool UltrasoundOf(const prmsScanConvert& record, const prmsScanConvert& lineRecord, int steer,
                             const KvzProbe* probe, int x, int y, int* line, int* sample);

    // Pixels of the rectangle's corners: left top, right top, right bottom,
    // left bottom.
    static void Corners(const prmsScanConvert& record, const URect& rect, const KvzProbe* probe, int steer,
                        int x[4], int y[4]);

    // The box around the arc at depth samples (the rectangle's top or bottom
    // when 0) of sampleRecord's spacing; false unless the probe is curved
    // or phased.
    static bool ArcRect(const prmsScanConvert& record, const prmsScanConvert& sampleRecord, const KvzProbe* probe,
                        bool atTop, int depth, URect* rect);
};

} // namespace lumbo
