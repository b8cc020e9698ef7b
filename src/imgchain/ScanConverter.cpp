#include "imgchain/ScanConverter.h"

#include "imgchain/HelperThread.h"
#include "imgchain/ScanBicubic.h"
#include "imgchain/ScanConvertTables.h"
#include "imgchain/ScanCubicLines.h"
#include "imgchain/ScanFrameFilters.h"
#include "imgchain/ScanGeometry.h"
#include "imgchain/ScanInverseMapping.h"
#include "imgchain/ScanSubLines.h"
#include "imgchain/ScanTableBuilder.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <climits>
#include <cmath>

namespace
{
// A zero size frees the block rather than asking for an empty one.
bool allocZeroed(MemoryBlock& block, std::size_t bytes)
{
    if (bytes == 0) {
        block.Free();
        return true;
    }
    return bytes <= UINT_MAX && block.Alloc(static_cast<unsigned>(bytes), 0) != nullptr;
}

int downsampleFactorOf(const prmsScanConvert& prms)
{
    if (prms.m_downsample == 0)
        return 1;
    const double sampleSize = sysutil::GetSampleSize(prms.m_samplingFreq, prms.m_soundVelocity);
    const double factor = std::ceil(prms.m_microns.y / sampleSize);
    if (!(factor >= 2.0))
        return 1;
    return factor > 65536.0 ? 65536 : static_cast<int>(factor);
}

// Interpolation of two colour indices on the circle of 256: when one
// exceeds the other by more than the threshold, the weight of the larger
// one is added, which carries the result round through 255 and 0.
int wrapMix(int a, int b, int w, int threshold)
{
    int v = ((256 - w) * a + w * b) >> 8;
    if (a > b + threshold)
        v += w;
    if (b > a + threshold)
        v += 256 - w;
    return v;
}

template <typename PixelFunction>
void forEachPixel(std::uint8_t* image, int width, const ScanRun* runs, int runCount, PixelFunction pixel)
{
    std::uint32_t k = 0;
    for (int r = 0; r < runCount; ++r) {
        std::uint8_t* out = image + std::size_t(runs[r].y) * width + runs[r].x;
        for (int j = 0; j < runs[r].length; ++j, ++k)
            out[j] = pixel(k);
    }
}
} // namespace

ScanConverter::ScanConverter() : m_tables(std::make_unique<ScanConvertTables>()) {}

ScanConverter::~ScanConverter() = default;

template <typename Convert>
void ScanConverter::convertRuns(const Convert& convert) const
{
    constexpr int kChunks = 8;
    const ScanConvertTables& t = *m_tables;
    if (!m_helper || t.m_pixelCount < std::uint32_t(HelperThread::kLeastPixels) || t.m_runCount < kChunks) {
        convert(0u, 0, t.m_runCount);
        return;
    }
    // Chunks of about equal pixel counts, each of whole runs.
    int firstRun[kChunks + 1];
    std::uint32_t firstPixel[kChunks + 1];
    const ScanRun* runs = t.runs();
    std::uint32_t k = 0;
    int r = 0;
    for (int c = 0; c < kChunks; ++c) {
        const std::uint32_t end = std::uint32_t(std::uint64_t(t.m_pixelCount) * c / kChunks);
        while (r < t.m_runCount && k + runs[r].length <= end)
            k += runs[r++].length;
        firstRun[c] = r;
        firstPixel[c] = k;
    }
    firstRun[kChunks] = t.m_runCount;
    firstPixel[kChunks] = t.m_pixelCount;
    m_helper->run(kChunks, [&](int c, int) { convert(firstPixel[c], firstRun[c], firstRun[c + 1] - firstRun[c]); });
}

void ScanConverter::dump(const std::wstring&) const {}

bool ScanConverter::CalcTables(const KvzProbe* probe, const prmsScanConvert& prms, int width, int height)
{
    if (!probe || width < 0 || height < 0 || width > maxImageSide || height > maxImageSide)
        return false;
    const long long numLines = prms.GetNumLines(probe);
    const long long numSamples = prms.GetNumSamples();
    if (numLines < 0 || numSamples < 0 || (numLines + 4) * (numSamples + 4) > INT_MAX)
        return false;

    ScanConvertTables& t = *m_tables;
    t.m_width = width;
    t.m_height = height;
    t.m_numLines = static_cast<int>(numLines);
    t.m_numSamples = static_cast<int>(numSamples);
    if (!buildTables(*probe, prms)) {
        t.clear();
        m_boundLeft = m_boundRight = m_boundTop = m_boundBottom = 0;
        return false;
    }
    return true;
}

bool ScanConverter::buildTables(const KvzProbe& probe, const prmsScanConvert& prms)
{
    ScanConvertTables& t = *m_tables;
    const std::size_t pixels = std::size_t(t.m_width) * t.m_height;
    t.m_runCount = 0;
    t.m_pixelCount = 0;
    t.m_runs.Free();
    if (!allocZeroed(t.m_pixelWeights, pixels * 2) || !allocZeroed(t.m_pixelIndex, pixels * 4) ||
        !allocZeroed(t.m_mask, pixels) ||
        !allocZeroed(t.m_paddedFrame, std::size_t(t.m_numLines + 4) * (t.m_numSamples + 4)))
        return false;
    t.m_lateralMode = 0;
    t.m_downsampleMode = prms.m_downsample;
    t.m_downsampleFactor = downsampleFactorOf(prms);

    const ScanGeometry geometry(probe, prms, t.m_width, t.m_height, t.m_downsampleFactor);
    if (geometry.shape == ScanShape::Phased) {
        t.m_lateralMode = prms.m_lateralFilter;
        if (t.m_lateralMode == 2) {
            if (!allocZeroed(t.m_lateralWindows, std::size_t(t.m_numSamples) * sizeof(std::int32_t)))
                return false;
            if (t.m_numSamples > 0)
                geometry.fillLateralWindows(reinterpret_cast<std::int32_t*>(t.m_lateralWindows.Ptr()));
        }
        if (t.m_lateralMode != 0 && !allocZeroed(t.m_columnBuffer, std::size_t(t.m_numLines) + 4))
            return false;
    }

    ScanTableBuilder builder(t);
    if (geometry.extended())
        ScanSubLines(geometry).map(builder);
    else
        geometry.mapPlain(builder);
    if (!builder.finish())
        return false;
    m_boundLeft = builder.left();
    m_boundRight = builder.right();
    m_boundTop = builder.top();
    m_boundBottom = builder.bottom();
    return true;
}

bool ScanConverter::prepareFrame(const std::uint8_t* frame, const std::uint8_t* image, int numSamples,
                                 bool downsample) const
{
    const ScanConvertTables& t = *m_tables;
    if (!frame || !image || !t.m_paddedFrame.Ptr() || numSamples != t.m_numSamples)
        return false;
    ScanFrameFilters::copyFrame(frame, *m_tables, downsample);
    return true;
}

bool ScanConverter::ScanConvertBW(const std::uint8_t* frame, std::uint8_t* image, int numSamples, int,
                                  Sharpness sharpness, InterpolationType interpolation) const
{
    if (!prepareFrame(frame, image, numSamples, true))
        return false;
    ScanConvertTables& t = *m_tables;
    ScanFrameFilters::filterLaterally(t);
    const std::uint8_t* padded = t.m_paddedFrame.Ptr();
    const int stride = t.paddedStride();
    convertRuns([&](std::uint32_t k, int first, int count) {
        const std::uint32_t* index = t.pixelIndex() + k;
        const std::uint8_t* weights = t.pixelWeights() + 2 * std::size_t(k);
        const ScanRun* runs = t.runs() + first;
        if (interpolation == InterpBicubic)
            ScanBicubic::convert(t, sharpness == SharpnessFull, sharpness != SharpnessOff, padded, image, index,
                                 weights, runs, count);
        else if (interpolation == InterpBilinear)
            ScanConvert2by2(padded, image, stride, index, weights, runs, count);
        else
            ScanCubicLines::convert(t, sharpness == SharpnessLines || sharpness == SharpnessFull, padded, image, index,
                                    weights, runs, count);
    });
    return true;
}

bool ScanConverter::ScanConvertColor(const std::uint8_t* frame, std::uint8_t* image, int numSamples, int,
                                     std::uint8_t wrapThreshold) const
{
    if (!prepareFrame(frame, image, numSamples, false))
        return false;
    const ScanConvertTables& t = *m_tables;
    convertRuns([&](std::uint32_t k, int first, int count) {
        ScanConvert2by2(t.m_paddedFrame.Ptr(), image, t.paddedStride(), t.pixelIndex() + k,
                        t.pixelWeights() + 2 * std::size_t(k), t.runs() + first, count, wrapThreshold);
    });
    return true;
}

const std::uint8_t* ScanConverter::MaskFor(int width, int height) const
{
    const ScanConvertTables& t = *m_tables;
    return t.m_width == width && t.m_height == height ? t.m_mask.Ptr() : nullptr;
}

void ScanConverter::ApplyMask(std::uint8_t* image) const
{
    const ScanConvertTables& t = *m_tables;
    const std::uint8_t* mask = t.m_mask.Ptr();
    if (!image || !mask)
        return;
    const std::size_t pixels = std::size_t(t.m_width) * t.m_height;
    for (std::size_t i = 0; i < pixels; ++i)
        if (mask[i] == 0)
            image[i] = 0;
}

void ScanConverter::getSCBoundraies(int* left, int* right, int* top, int* bottom) const
{
    if (left)
        *left = m_boundLeft;
    if (right)
        *right = m_boundRight;
    if (top)
        *top = m_boundTop;
    if (bottom)
        *bottom = m_boundBottom;
}

void ScanConverter::ScanConvert2by2(const std::uint8_t* padded, std::uint8_t* image, int stride,
                                    const std::uint32_t* index, const std::uint8_t* weights, const ScanRun* runs,
                                    int runCount) const
{
    forEachPixel(image, m_tables->m_width, runs, runCount, [&](std::uint32_t k) {
        const std::uint8_t* p = padded + index[k];
        const std::uint32_t ws = weights[2 * k], wl = weights[2 * k + 1];
        const std::uint32_t top = p[0] * (255 - ws) + p[1] * ws;
        const std::uint32_t bottom = p[stride] * (255 - ws) + p[stride + 1] * ws;
        return static_cast<std::uint8_t>((top * (255 - wl) + bottom * wl) >> 16);
    });
}

void ScanConverter::ScanConvert2by2(const std::uint8_t* padded, std::uint8_t* image, int stride,
                                    const std::uint32_t* index, const std::uint8_t* weights, const ScanRun* runs,
                                    int runCount, std::uint8_t wrapThreshold) const
{
    forEachPixel(image, m_tables->m_width, runs, runCount, [&](std::uint32_t k) {
        const std::uint8_t* p = padded + index[k];
        const int ws = weights[2 * k], wl = weights[2 * k + 1];
        const int top = wrapMix(p[0], p[1], ws, wrapThreshold);
        const int bottom = wrapMix(p[stride], p[stride + 1], ws, wrapThreshold);
        return static_cast<std::uint8_t>(wrapMix(top, bottom, wl, wrapThreshold) & 0xFF);
    });
}

void ScanConverter::GetPreciseUSCoordinates(int px, int py, int* line, int* sample, unsigned* lineFrac,
                                            unsigned* sampleFrac, const URect& rect, const KvzProbe* probe,
                                            int soundVelocity, int deviationAngle, int extensionAngle,
                                            int lineDensity, int samplingFreq, const UPoint& origin,
                                            const UPoint& microns, double sinSteer, double cosSteer,
                                            bool rejectOutside)
{
    if (!probe || !line || !sample || !lineFrac || !sampleFrac)
        return;
    const ScanInverseMapping mapping(rect, *probe, soundVelocity, deviationAngle, extensionAngle, lineDensity,
                                     samplingFreq, origin, microns, sinSteer, cosSteer);
    ScanInverseMapping::Position position;
    if (!mapping.locate(px, py, rejectOutside, position))
        return;
    *line = position.line;
    *sample = position.sample;
    *lineFrac = position.lineFrac;
    *sampleFrac = position.sampleFrac;
}
