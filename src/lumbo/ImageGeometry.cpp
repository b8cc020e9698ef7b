#include "lumbo/ImageGeometry.h"

#include "imgchain/ScanConverter.h"
#include "imgchain/prmsScanConvert.h"
#include "lumbo/LumboState.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <cmath>
#include <numbers>

namespace lumbo {

ImageGeometry::ModeZoom ImageGeometry::ModeZoom::Read()
{
    const LumboState& state = LumboState::Get();
    return {state.ModeInt(kVariables[0], 0), state.ModeInt(kVariables[1], 100)};
}

bool ImageGeometry::CalcZoom(const ModeZoom& mode, const prmsScanConvert& record, const KvzProbe* probe, int width,
                             int height, int zoom, bool secondMapAlways, UPoint& microns, UPoint& origin)
{
    if (width <= 0 || height <= 0)
        return false;
    const int depth = mode.depthMm * 1000;
    const int userZoom = mode.userZoom;
    // The zoom is applied as a divisor: below 1 % it leaves nothing to show.
    const int zoomed = static_cast<int>(static_cast<float>(zoom / 100.0f) * userZoom);
    if (zoomed <= 0)
        return false;

    UPoint scale(depth / height, depth / height);
    UPoint centre(width / 2, 0);
    const auto map = [&](int line, int angle, int extension, int& px, int& py) {
        sysutil::GetPixelCoordinates(line, 0, px, py, scale, centre, record.m_samplingFreq, angle, extension, probe,
                                     record.m_soundVelocity);
    };
    int px = 0, py = 0;
    const int elements = probe ? probe->m_numberOfElements : 0;
    map(elements / 2, record.m_deviationAngle, record.m_extensionAngle, px, py);
    centre.y = -py;

    map(0, record.m_deviationAngle, record.m_extensionAngle, px, py);
    const bool curved = secondMapAlways || (probe && probe->m_radius >= 0);
    if (py != 0 && curved) {
        if (height + py <= 0)
            return false;
        scale = UPoint(depth / (height + py), depth / (height + py));
        centre.y = 0;
        map(0, record.m_deviationAngle, record.m_deviationAngle, px, py);
        centre.y = -py;
    }

    const double factor = zoomed / 100.0;
    microns = UPoint(static_cast<int>(scale.y / factor), static_cast<int>(scale.y / factor));
    origin = UPoint(centre.x, static_cast<int>(centre.y * factor));
    return true;
}

void ImageGeometry::PixelOf(const prmsScanConvert& record, const KvzProbe* probe, int line, int sample, int steer,
                            int* x, int* y)
{
    sysutil::GetPixelCoordinates(line, sample, *x, *y, record.m_microns, record.m_origin, record.m_samplingFreq,
                                 record.m_deviationAngle + steer, record.m_extensionAngle, probe,
                                 record.m_soundVelocity);
}

bool ImageGeometry::UltrasoundOf(const prmsScanConvert& record, const prmsScanConvert& lineRecord, int steer,
                                 const KvzProbe* probe, int x, int y, int* line, int* sample)
{
    int lines = lineRecord.m_lineDensity;
    if (probe && !probe->isConvexArray() && !probe->isPhasedArray())
        lines = probe->m_numberOfElements;
    if (lines <= 0)
        return false;
    if (steer != 0)
        x += static_cast<int>(std::tan(steer * std::numbers::pi / 180000.0) * y);
    int lineIndex = 0, sampleIndex = 0;
    unsigned lineFraction = 0, sampleFraction = 0;
    ScanConverter::GetPreciseUSCoordinates(x, y, &lineIndex, &sampleIndex, &lineFraction, &sampleFraction,
                                           URect(0, 0, 0, 0), probe,
                                           record.m_soundVelocity, 0, record.m_extensionAngle, lines,
                                           lineRecord.m_samplingFreq, record.m_origin, record.m_microns, 0.0, 1.0,
                                           false);
    const int elements = probe ? probe->m_numberOfElements : 0;
    *line = static_cast<int>(std::floor(static_cast<double>(elements) * lineIndex / lines + 0.5));
    *sample = sampleIndex;
    return true;
}

void ImageGeometry::Corners(const prmsScanConvert& record, const URect& rect, const KvzProbe* probe, int steer,
                            int x[4], int y[4])
{
    PixelOf(record, probe, rect.left, rect.top, steer, &x[0], &y[0]);
    PixelOf(record, probe, rect.right, rect.top, steer, &x[1], &y[1]);
    PixelOf(record, probe, rect.right, rect.bottom, steer, &x[2], &y[2]);
    PixelOf(record, probe, rect.left, rect.bottom, steer, &x[3], &y[3]);
}

bool ImageGeometry::ArcRect(const prmsScanConvert& record, const prmsScanConvert& sampleRecord,
                            const KvzProbe* probe, bool atTop, int depth, URect* rect)
{
    if (!probe || !(probe->isConvexArray() || probe->isPhasedArray()))
        return false;
    const int spacing =
        static_cast<int>(sysutil::GetSampleSize(sampleRecord.m_samplingFreq, record.m_soundVelocity));
    const int samples =
        depth != 0 ? depth : (atTop ? sampleRecord.m_imageRect.top : sampleRecord.m_imageRect.bottom);
    const int distance = spacing * samples + probe->m_radius;
    const int mx = record.m_microns.x < 1 ? 0 : distance / record.m_microns.x + 1;
    const int my = record.m_microns.y < 1 ? 0 : distance / record.m_microns.y + 1;
    const UPoint& o = record.m_origin;
    *rect = URect(o.x - mx, o.y - mx, o.x + mx + 1, o.y + my + 1);
    return true;
}

} // namespace lumbo
