/*
 * Measures how bright a rectangle of the B frame is and turns the distance to its target into a
 * gain change in dB and percent. SetRect has to come before Measure, and Measure, SetCompression
 * and the target before calBrightnessChange. The results stay in public fields. The previous mean
 * is only read here, so whoever owns the region keeps it up to date.
 */
#include "Strategy/imgRegion.h"

#include "Strategy/AutoGainFunctions.h"
#include "Strategy/ImageHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr int kHistogramBins = 128;
constexpr int kGreyValues = 256;
// A remembered mean within this many grey values still holds.
constexpr double kSteadyBrightness = 4;

// The pixel index of percent of extent, kept inside the frame: the edges come
// from variables that nothing bounds.
int pixelEdge(int percent, int extent)
{
    // 33 percent of 128 lines is 42.24, so the edge is 42; 150 percent ends at 128 and a negative
    // value at 0. The clamp comes before the cast because converting an out-of-range double to int
    // is undefined.
    const double edge = std::trunc(percent / 100.0 * extent);
    return static_cast<int>(std::clamp(edge, 0.0, static_cast<double>(extent)));
}

} // namespace

void imgRegion::SetRect(const URect& rect)
{
    m_rect = rect;
    // The middle is in percent like the rectangle, and integer division drops the half: 0 and 25
    // give 12.
    m_midX = (rect.left + rect.right) / 2;
    m_midY = (rect.top + rect.bottom) / 2;
}

void imgRegion::Measure(const unsigned char* frame, int width, int height)
{
    // Cleared before the checks, so a region that cannot be measured counts as neither saturated
    // nor too dark.
    m_saturation = 0;
    if (!frame || width <= 0 || height <= 0)
        return;
    const int x0 = pixelEdge(m_rect.left, width), x1 = pixelEdge(m_rect.right, width);
    const int y0 = pixelEdge(m_rect.top, height), y1 = pixelEdge(m_rect.bottom, height);
    // Also guarantees at least one pixel, which the division for the mean relies on.
    if (x1 <= x0 || y1 <= y0)
        return;

    const int lines = x1 - x0;
    const int samples = y1 - y0;
    // The region's samples are scattered over the frame, one run per scan line; the histogram gets
    // them as one block, line after line.
    std::vector<unsigned char> pixels;
    pixels.reserve(static_cast<std::size_t>(lines) * samples);
    double sum = 0;
    int largest = 0;
    int smallest = 255;
    for (int x = x0; x < x1; ++x) {
        const unsigned char* line = frame + static_cast<std::size_t>(x) * height;
        for (int y = y0; y < y1; ++y) {
            const unsigned char v = line[y];
            sum += v;
            largest = std::max<int>(largest, v);
            smallest = std::min<int>(smallest, v);
            pixels.push_back(v);
        }
    }
    m_maxBrightness = largest;
    m_aveBrightness = sum / static_cast<double>(pixels.size());
    m_minBrightness = smallest;

    ImageHistogram histogram;
    int bins = kHistogramBins;
    histogram.ConstructHist(bins, kGreyValues, pixels.data(), lines, samples);
    histogram.CalcHistParam();
    AutoGainDebugLog(__func__, __LINE__)(L"img hist peak %4.2f, mean %4.2f, skewness%4.2f SD%4.2f countPixel %d",
                                         histogram.GetPeak(), histogram.GetMean(), histogram.GetSkewness(),
                                         histogram.GetSD(), static_cast<int>(pixels.size()));
    // Bright and piled up at the top of the range: the gain clips.
    if (histogram.GetMean() + std::sqrt(histogram.GetSD()) > 65.0f && histogram.GetSkewness() < 1.0f)
        m_saturation = kSaturated;
    else if (histogram.GetMean() <= 1.0f || m_aveBrightness < 15)
        m_saturation = kTooDark;
}

bool imgRegion::needsUpdate() const
{
    // From 100 to 104 the mean still holds, 105 counts as moved. The separate test for -1 is
    // needed because a dark region with a mean of 2 lies only 3 away from it.
    const bool moved = std::abs(m_prevAveBrightness - m_aveBrightness) > kSteadyBrightness;
    const bool unknown = m_prevAveBrightness == -1;
    const bool offTarget = std::abs(m_aveBrightness - m_targetBrightness) / m_targetBrightness >= 0.2;
    const bool result = moved || unknown || m_saturation != 0;
    AutoGainDebugLog(__func__, __LINE__)(L"NeedsUpdate() %d (%d %d %d)", result, offTarget, moved, unknown);
    return result;
}

// Converts target and mean with the same compression settings, so their ratio is one of input
// levels and not of displayed grey values. The change is dropped to 0 when it is not finite or
// needsUpdate sees no reason for it.
void imgRegion::calBrightnessChange(int maxDigitalRange, int fixedAmplification)
{
    const double target = BrightnessToInputLevel(m_targetBrightness, m_outputPivot, m_rejectDB, m_logCompressionDB);
    const double average = BrightnessToInputLevel(m_aveBrightness, m_outputPivot, m_rejectDB, m_logCompressionDB);
    AutoGainDebugLog(__func__, __LINE__)(L"m_aveBrightness %4.2f aveBrightness_input    %4.2f", m_aveBrightness,
                                         average);
    AutoGainDebugLog(__func__, __LINE__)(L"m_aveBrightness %4.2f targetBrightness_input %4.2f", m_aveBrightness,
                                         target);
    m_adjustDB = 10.0 * std::log10(target / average);
    // Without a digital range to spread it over, the change cannot be
    // expressed in percent: the region keeps its gain.
    const int range = maxDigitalRange - fixedAmplification;
    // A target level ten times the average is 10 dB; with a maximum of 60 and a fixed
    // amplification of 20 that is 10 × 100 / 40 = 25 percent.
    m_adjustPercent = range != 0 ? m_adjustDB * 100.0 / range : 0.0;
    // A pivot of 0 (an unbound one) makes the levels meaningless.
    if (!std::isfinite(m_adjustPercent) || !std::isfinite(m_adjustDB) || !needsUpdate())
        m_adjustDB = m_adjustPercent = 0;
}

void imgRegion::SetCompression(double outputPivot, double rejectDB, double compressionDB)
{
    m_outputPivot = outputPivot;
    m_rejectDB = rejectDB;
    m_logCompressionDB = compressionDB;
}
