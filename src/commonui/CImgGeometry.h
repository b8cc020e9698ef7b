#pragma once

#include "platform/CRect.h"
#include "sysutil/ULine.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"

#include <QPainterPath>

#include <cstdint>

class CDC;
class KvzProbe;

// Geometric questions about the scan-converted ultrasound image for the
// overlays drawn on it: ultrasound coordinates (line, sample) to pixels and
// back, region outlines, byte masks of the image and colour areas, lines and
// clipped boxes drawn in ultrasound coordinates, and distances.
//
// Flags: bit 0 mirrors left-right, bit 1 top-bottom, only when width and
// height are both non-zero.
class CImgGeometry {
public:
    CImgGeometry() = delete;

    static void CenterImageRect(CRect& rect, int width);
    static int GetUSDistance(int sampleA, int sampleB, int samplingFrequency, int speedOfSound);
    static bool GetIntersectPt(const ULine& first, const ULine& second, UPoint& point);

    static UPoint GetPixelDistanceCoordinates(int line, int sample, int distance, const UPoint& origin,
                                              const UPoint& scale, int samplingFrequency, int steeringAngle,
                                              int sectorAngle, const KvzProbe* probe, int speedOfSound,
                                              int lineOffset, int width, int height, int flags);
    // (line, sample) in element units; (0, 0) without a probe.
    static UPoint GetUSCoordinates(int x, int y, const UPoint& origin, const UPoint& scale, int samplingFrequency,
                                   int steeringAngle, int sectorAngle, int lineCount, const KvzProbe* probe,
                                   int speedOfSound, int lineOffset, int width, int height, int flags);

    // The mask holds width x height bytes, row after row.
    static bool CreateImageMask(std::uint8_t* mask, int width, int height, int samplingFrequency,
                                int steeringAngle, int lineCount, const URect& region, int sectorAngle,
                                const KvzProbe* probe, int speedOfSound, const UPoint& origin, const UPoint& scale,
                                std::uint8_t value);
    static bool CreateColorMask(std::uint8_t* mask, int width, int height, int colorSamplingFrequency,
                                int colorSteeringAngle, int colorLineCount, const URect& colorRegion,
                                int colorSectorAngle, int imageSamplingFrequency, int imageSteeringAngle,
                                int imageLineCount, const URect& imageRegion, int imageSectorAngle,
                                const KvzProbe* probe, int speedOfSound, const UPoint& origin, const UPoint& scale,
                                std::uint8_t value);

    static URect DrawVerticalUSLine(CDC* dc, int line, int firstSample, int lastSample, const UPoint& origin,
                                    const UPoint& scale, int samplingFrequency, int steeringAngle, int sectorAngle,
                                    const KvzProbe* probe, int speedOfSound, int lineOffset, int width, int height,
                                    int flags, int lineCount);
    static URect DrawHorizontalUSLine(CDC* dc, int sample, int firstLine, int lastLine, const UPoint& origin,
                                      const UPoint& scale, int samplingFrequency, int steeringAngle,
                                      int sectorAngle, const KvzProbe* probe, int speedOfSound, int lineOffset,
                                      int width, int height, int flags, int lineCount);
    static URect DrawUSBoxClip(CDC* dc, const URect& region, const UPoint& origin, const UPoint& scale,
                               int samplingFrequency, int steeringAngle, int sectorAngle, const KvzProbe* probe,
                               int speedOfSound, const ULine& leftImageLine, const ULine& middleImageLine,
                               const ULine& rightImageLine, int reserved, int width, int height, int flags,
                               int lineCount);

    // The closed outline of a region of lines (in units of lineCount) and
    // samples, in pixels.
    static QPainterPath RegionOutline(const URect& region, const UPoint& origin, const UPoint& scale,
                                      int samplingFrequency, int steeringAngle, int sectorAngle,
                                      const KvzProbe* probe, int speedOfSound, int lineCount, int width,
                                      int height, int flags);
    // Fills the columns of the outline, each as one run, into a cleared mask.
    static void RasteriseOutline(const QPainterPath& outline, std::uint8_t* mask, int width, int height,
                                 std::uint8_t value);
};
