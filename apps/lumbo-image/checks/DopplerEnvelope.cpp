#include "lumbo-image/checks/DopplerEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace lumbo_image {

namespace {

// The strip's levels averaged over a box about each pixel: about a bin
// along the shift, five columns in time, so that the speckle of a spectrum
// (each bin's power scatters as noise does) is read as its level.
class BoxLevels {
public:
    BoxLevels(const RgbImage& image, int halfRows, int halfColumns)
        : m_width(image.width), m_height(image.height), m_halfRows(halfRows), m_halfColumns(halfColumns),
          m_sum(static_cast<std::size_t>(image.width + 1) * (image.height + 1), 0.0)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                m_sum[index(x + 1, y + 1)] = image.level(x, y) + m_sum[index(x, y + 1)] + m_sum[index(x + 1, y)] -
                                             m_sum[index(x, y)];
    }

    double at(int x, int y) const
    {
        const int x0 = std::max(x - m_halfColumns, 0), x1 = std::min(x + m_halfColumns, m_width - 1);
        const int y0 = std::max(y - m_halfRows, 0), y1 = std::min(y + m_halfRows, m_height - 1);
        const double sum = m_sum[index(x1 + 1, y1 + 1)] - m_sum[index(x0, y1 + 1)] - m_sum[index(x1 + 1, y0)] +
                           m_sum[index(x0, y0)];
        return sum / ((x1 - x0 + 1) * (y1 - y0 + 1));
    }

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * (m_width + 1) + x; }

    int m_width, m_height, m_halfRows, m_halfColumns;
    std::vector<double> m_sum;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}


} // namespace

DopplerEnvelope readEnvelope(const RgbImage& image, const StripScale& scale, int newest)
{
    DopplerEnvelope read;
    if (image.empty() || scale.bins <= 0)
        return read;
    const int width = image.width, height = image.height;
    const double rowsPerBin = static_cast<double>(height) / scale.bins;
    const double clutter = kClutterBins * rowsPerBin;
    // Distance from the baseline towards the flow's side, rows.
    const auto towards = [&](int y) { return (scale.baselineRow - y) * scale.side; };
    const auto inStrip = [&](int y) { return y >= 0 && y < height; };
    const int flowEnd = scale.side > 0 ? 0 : height - 1;       // the scale's end on the flow's side
    const int otherEnd = scale.side > 0 ? height - 1 : 0;      // and across the baseline
    const double flowExtent = towards(flowEnd), otherExtent = -towards(otherEnd);
    for (int y = 0; y < height && read.black; ++y)
        if (std::abs(towards(y)) > clutter)
            for (int x = 0; x < width && read.black; ++x)
                read.black = image.level(x, y) == 0;
    if (read.black)
        return read;
    const BoxLevels levels(image, std::max(1, static_cast<int>(std::lround(rowsPerBin / 2))), 2);

    // The noise: the rows across the baseline nearer it, clear of where a
    // wrapped band comes back in at the far end.
    const double noiseTo = clutter + std::max(rowsPerBin, (otherExtent - clutter) / 2);
    std::vector<double> noise;
    for (int y = 0; y < height; ++y)
        if (-towards(y) > clutter && -towards(y) <= noiseTo)
            for (int x = 0; x < width; ++x)
                noise.push_back(levels.at(x, y));
    if (!noise.empty()) {
        const auto top = noise.begin() + static_cast<std::ptrdiff_t>(noise.size() * 99 / 100);
        std::nth_element(noise.begin(), top, noise.end());
        read.noise = *top;
    }
    const double threshold = read.noise + kBandMargin;

    std::vector<double> brightest, found;
    int atEnd = 0, cameBack = 0, reaching = 0;
    const int step = scale.side; // from the flow's end towards the baseline
    const double farAcross = otherExtent - kEndBins * rowsPerBin;
    for (int k = 1; k <= width; ++k) {
        const int x = newest >= 0 ? (newest + k) % width : k - 1;
        double top = 0;
        for (int y = flowEnd; inStrip(y) && towards(y) > clutter; y += step)
            top = std::max(top, levels.at(x, y));
        // The envelope where the column's level rises to its share of the
        // band's height over the noise.
        const double edge = std::max(threshold, read.noise + kEnvelopeShare * (top - read.noise));
        double envelope = std::numeric_limits<double>::quiet_NaN();
        for (int y = flowEnd; inStrip(y) && towards(y) > clutter && std::isnan(envelope); y += step) {
            const double level = levels.at(x, y);
            if (level >= edge) {
                // Between this row and the one beyond it, where the level crosses the envelope's.
                const double beyond = y == flowEnd ? level : levels.at(x, y - step);
                const double share = level > beyond ? (level - edge) / (level - beyond) : 0;
                envelope = towards(y) + std::min(share, 1.0);
            }
        }
        bool lastRows = false;
        for (int y = flowEnd; inStrip(y) && towards(y) > flowExtent - kEndBins * rowsPerBin && !lastRows; y += step)
            lastRows = levels.at(x, y) >= threshold;
        reaching += lastRows;
        // Wrapped, the band runs on through the scale's end: lit on its last
        // rows and again at the far end across the baseline. A band of its
        // own there, clear of the end, is no wrap.
        bool back = false;
        for (int y = otherEnd; lastRows && otherExtent > clutter && inStrip(y) && -towards(y) > farAcross && !back;
             y -= step)
            back = levels.at(x, y) >= threshold;
        brightest.push_back(top);
        read.envelope.push_back(envelope);
        if (!std::isnan(envelope)) {
            found.push_back(envelope);
            atEnd += envelope >= flowExtent - rowsPerBin;
        }
        cameBack += back;
    }
    // Each row's mean over the sweep, on the flow's side and of the noise.
    const auto rowMean = [&](int y) {
        double sum = 0;
        for (int x = 0; x < width; ++x)
            sum += image.level(x, y);
        return sum / width;
    };
    for (int y = scale.side > 0 ? height - 1 : 0; inStrip(y); y -= step)
        if (towards(y) > clutter) {
            read.rows.push_back(towards(y));
            read.meanGrey.push_back(rowMean(y));
        }
    double noiseSum = 0;
    int noiseRows = 0;
    for (int y = 0; y < height; ++y)
        if (-towards(y) > clutter && -towards(y) <= noiseTo) {
            noiseSum += rowMean(y);
            ++noiseRows;
        }
    read.noiseGrey = noiseRows > 0 ? noiseSum / noiseRows : 0;
    read.band = median(brightest);
    read.peak = median(found);
    read.envelopeAtEnd = static_cast<double>(atEnd) / width;
    read.cameBack = static_cast<double>(cameBack) / width;
    read.wraps = read.clear() && (read.envelopeAtEnd > kWrapShare || read.cameBack > kWrapShare);
    read.reachesEnd = read.clear() && reaching > kWrapShare * width;
    return read;
}

} // namespace lumbo_image
