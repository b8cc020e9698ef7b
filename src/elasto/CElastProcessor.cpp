/*
 * Turns successive RF frames into a strain image and blends it over a greyscale picture. CalcAll
 * must run after a change of size or settings, because calcGeometry lays out the depth windows,
 * buffers and converter tables there. Process then compares each line with the same line of the
 * stored frame, turns the shifts into strain bytes and scan-converts them into m_imageY, which
 * MergeToXRGBElast reads. It keeps the current frame for the next call, so frames must arrive in
 * order.
 */
#include "elasto/CElastProcessor.h"

#include "imgchain/ColorMap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRfRateKHz = 40000;
constexpr int kDefaultWindow = 16;
constexpr int kDefaultSearch = 4;
// Strain shown at full scale without a dynamic range setting: 1 %.
constexpr double kDefaultRange = 0.01;

} // namespace

bool CElastProcessor::SetImageDimensions(int width, int height)
{
    if (!ImageProcessor::SetImageDimensions(width, height))
        return false;
    m_imageY.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    m_needScanConversion = true;
    return true;
}

void CElastProcessor::CalcAll()
{
    if ((m_needScanConversion || m_needFilter) && m_probe)
        calcGeometry();
    ImageProcessor::CalcAll();
}

void CElastProcessor::calcGeometry()
{
    Geometry g;
    g.lines = m_scParams.GetNumLines(m_probe);
    g.rfSamples = m_scParams.m_numSamples;
    // The record's depths are RF samples; the converter wants image samples.
    prmsScanConvert image = m_scParams;
    const int fsKHz = m_scParams.m_samplingFreq / 1000;
    // Depths counted at 40 MHz are rescaled to the record's own rate: at 20 MHz, a top of 4000
    // becomes 4000 * 20000 / 40000 = 2000.
    image.m_imageRect.top = m_scParams.m_imageRect.top * fsKHz / kRfRateKHz;
    image.m_imageRect.bottom = m_scParams.m_imageRect.bottom * fsKHz / kRfRateKHz;
    g.imageSamples = image.GetNumSamples();
    g.window = std::min(m_filterParams.m_windowSize > 0 ? m_filterParams.m_windowSize : kDefaultWindow, g.rfSamples);
    g.step = std::max(g.window / 2, 1);
    g.search = m_filterParams.m_search > 0 ? m_filterParams.m_search : kDefaultSearch;
    // Leaves room for the search at both ends of the line. With 1000 samples, window 16, step 8
    // and search 4, span is 976 and 976 / 8 + 1 gives 123 windows; the last covers samples 980 to
    // 995, with 4 to spare.
    const int span = g.rfSamples - g.window - 2 * g.search;
    g.windows = span >= 0 ? span / g.step + 1 : 0;
    const bool usable = g.lines > 0 && g.imageSamples > 0 && g.windows > 0 &&
                        m_scanConverter.CalcTables(m_probe, image, m_width, m_height);
    // An unusable setup stores an all-zero geometry, whose window count of 0 makes Process refuse
    // frames.
    m_geometry = usable ? g : Geometry{};
    m_previous.assign(static_cast<std::size_t>(std::max(g.lines * g.rfSamples, 0)), 0);
    // The buffer was just cleared for the new layout, so the next frame has to count as a first
    // one.
    m_havePrevious = false;
    m_displacement.assign(static_cast<std::size_t>(std::max(g.windows, 0)), 0.0);
    m_strainLines.assign(static_cast<std::size_t>(std::max(g.lines * g.imageSamples, 0)), 128);
    std::fill(m_imageY.begin(), m_imageY.end(), 0);
}

double CElastProcessor::matchWindow(const std::int16_t* previous, const std::int16_t* current, int at,
                                    int centre) const
{
    const Geometry& g = m_geometry;
    // Shifts that keep the window inside the line.
    const int first = std::max(centre - g.search, -at);
    const int last = std::min(centre + g.search, g.rfSamples - g.window - at);
    // Shifts carried down from shallower windows can put the whole search range outside the line.
    if (first > last)
        return centre;
    std::vector<double> score(static_cast<std::size_t>(last - first + 1), 0.0);
    double energyA = 0;
    for (int i = 0; i < g.window; ++i)
        energyA += double(previous[at + i]) * previous[at + i];
    std::size_t best = 0;
    for (int d = first; d <= last; ++d) {
        double cross = 0, energyB = 0;
        for (int i = 0; i < g.window; ++i) {
            const double b = current[at + d + i];
            cross += previous[at + i] * b;
            energyB += b * b;
        }
        // Dividing by both energies makes the score independent of signal strength; the test below
        // avoids a division by zero for silent windows.
        const double norm = std::sqrt(energyA * energyB);
        const std::size_t k = std::size_t(d - first);
        score[k] = norm > 0 ? cross / norm : 0.0;
        if (score[k] > score[best])
            best = k;
    }
    double shift = first + static_cast<int>(best);
    // Fits a parabola through the best score and its two neighbours, which a peak at either end
    // lacks. Scores 0.8, 1.0 and 0.9 give a curve of -0.3 and a correction of 0.5 * -0.1 / -0.3,
    // about 0.17 towards the better neighbour.
    if (best > 0 && best + 1 < score.size()) {
        const double a = score[best - 1], b = score[best], c = score[best + 1];
        const double curve = a - 2 * b + c;
        if (curve < 0)
            shift += 0.5 * (a - c) / curve;
    }
    return shift;
}

void CElastProcessor::strainOfLine(const std::int16_t* previous, const std::int16_t* current, int line)
{
    const Geometry& g = m_geometry;
    // Each window searches around its shallower neighbour's shift, so the
    // shift may grow with depth beyond the search distance.
    double last = 0.0;
    for (int k = 0; k < g.windows; ++k) {
        last = m_havePrevious ? matchWindow(previous, current, g.search + k * g.step, static_cast<int>(std::lround(last)))
                              : 0.0;
        m_displacement[std::size_t(k)] = last;
    }
    const double range = m_filterParams.m_dynRange > 0 ? m_filterParams.m_dynRange / 1000.0 : kDefaultRange;
    std::uint8_t* out = m_strainLines.data() + std::size_t(line) * std::size_t(g.imageSamples);
    for (int s = 0; s < g.imageSamples; ++s) {
        const int rf = static_cast<int>(static_cast<long long>(s) * g.rfSamples / g.imageSamples);
        // Picks a window centred at or just above this depth: with search 4, window 16 and step 8,
        // sample 100 gives (100 - 4 - 8) / 8 = 11. The strain is then the slope between windows 10
        // and 12, which lie 16 samples apart.
        const int k = std::clamp((rf - g.search - g.window / 2) / g.step, 0, g.windows - 1);
        const int lo = std::max(k - 1, 0), hi = std::min(k + 1, g.windows - 1);
        const double strain =
            hi > lo ? (m_displacement[std::size_t(hi)] - m_displacement[std::size_t(lo)]) / ((hi - lo) * g.step) : 0;
        // At a range of 0.01, strain 0.01 gives 255, -0.01 gives 1, and -0.02 is clamped from -126
        // to 0.
        out[s] = static_cast<std::uint8_t>(std::clamp(std::lround(128 + strain / range * 127), 0L, 255L));
    }
}

bool CElastProcessor::Process(const std::uint8_t* frame)
{
    const Geometry& g = m_geometry;
    if (!frame || !m_probe || g.windows <= 0 || m_imageY.empty())
        return false;
    const auto* current = reinterpret_cast<const std::int16_t*>(frame);
    for (int line = 0; line < g.lines; ++line) {
        const std::size_t at = std::size_t(line) * std::size_t(g.rfSamples);
        strainOfLine(m_previous.data() + at, current + at, line);
    }
    // Must follow the loop, which still compares against the old frame. The caller's frame has to
    // hold lines * rfSamples 16-bit values.
    std::copy(current, current + m_previous.size(), m_previous.begin());
    m_havePrevious = true;
    std::fill(m_imageY.begin(), m_imageY.end(), 0);
    m_scanConverter.ScanConvertBW(m_strainLines.data(), m_imageY.data(), g.imageSamples, g.lines,
                                  ScanConverter::SharpnessOff, ScanConverter::InterpCubicLines);
    m_image = m_imageY.data();
    return true;
}

bool CElastProcessor::MergeToXRGBElast(const std::uint8_t* bImage, const std::int32_t* greyTable, const ColorMap& map,
                                       std::int32_t* destination, const std::uint8_t* mask) const
{
    // A strain byte selects the map row, hence the demand for exactly 256 rows.
    if (!bImage || !greyTable || !destination || m_imageY.empty() || map.height() != 256 || map.width() < 1)
        return false;
    const int opacity = m_filterParams.m_opacity > 0 ? std::min(m_filterParams.m_opacity, 100) : 50;
    const std::size_t count = m_imageY.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t grey = static_cast<std::uint32_t>(greyTable[bImage[i]]);
        if (!mask || mask[i] == 0) {
            destination[i] = static_cast<std::int32_t>(grey);
            continue;
        }
        const std::uint32_t colour = map.data()[std::size_t(m_imageY[i]) * std::size_t(map.width())];
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t c = (colour >> shift) & 0xFF, b = (grey >> shift) & 0xFF;
            // Blends channel by channel: at opacity 25, a colour of 200 over a grey of 100 gives
            // (5000 + 7500) / 100 = 125.
            out |= ((c * std::uint32_t(opacity) + b * std::uint32_t(100 - opacity)) / 100) << shift;
        }
        destination[i] = static_cast<std::int32_t>(out);
    }
    return true;
}
