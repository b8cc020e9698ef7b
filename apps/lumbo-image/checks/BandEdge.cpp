#include "lumbo-image/checks/BandEdge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace lumbo_image {

namespace {

double decibels(double power)
{
    return power > 0 ? 10 * std::log10(power) : -99;
}


} // namespace

BandEdge readBandEdge(const DopplerEnvelope& read, double rowsPerBin, const StripPower& power,
                      const DopplerSpread& spread)
{
    BandEdge edge;
    const std::size_t count = std::min(read.rows.size(), read.meanGrey.size());
    if (count < 2)
        return edge;
    const double noise = power.power(read.noiseGrey);
    edge.noiseDb = decibels(noise);
    std::vector<double> band(count);
    std::size_t peak = 0;
    for (std::size_t k = 0; k < count; ++k) {
        band[k] = std::max(power.power(read.meanGrey[k]) - noise, 0.0);
        if (band[k] > band[peak])
            peak = k;
    }
    const double reliable = std::max(std::pow(10.0, -kUnderBlackDb / 10), noise);
    edge.peakRow = read.rows[peak];
    edge.peakDb = decibels(band[peak]);
    edge.reachDb = band[peak] > 0 ? edge.peakDb - decibels(reliable) : -99;
    // On the scale's last rows: the band there, brightest.
    const double lastRows = read.rows[count - 1] - kEndBins * rowsPerBin;
    double atEnd = 0;
    for (std::size_t k = count; k-- > 0 && read.rows[k] > lastRows;)
        atEnd = std::max(atEnd, band[k]);
    edge.atEnd = atEnd >= reliable;
    if (edge.reachDb < kLeastEdgeDb)
        return edge;
    edge.levelDb = std::min(kEdgeDb, edge.reachDb);
    // Where the band still stands over that level at the scale's end, its
    // edge lies past it: taken nearer the peak, inside the scale.
    const double endDb = atEnd > 0 ? edge.peakDb - decibels(atEnd) : 99;
    if (endDb <= edge.levelDb) {
        edge.cutByEnd = true;
        edge.levelDb = endDb - 0.5;
        if (edge.levelDb < kLeastEdgeDb)
            return edge;
    }
    const double level = band[peak] * std::pow(10.0, -edge.levelDb / 10);
    // Out from the peak, where the band's unbroken run over the level ends:
    // a speck of noise beyond it is no edge.
    for (std::size_t k = peak; k < count; ++k)
        if (k + 1 == count || band[k + 1] < level) {
            const double beyond = k + 1 < count ? band[k + 1] : band[k];
            const double share = band[k] > beyond ? (band[k] - level) / (band[k] - beyond) : 0;
            const double next = k + 1 < count ? read.rows[k + 1] : read.rows[k];
            edge.edgeRow = read.rows[k] + share * (next - read.rows[k]);
            break;
        }
    edge.spread = spread.beyond(edge.levelDb);
    edge.found = edge.edgeRow > 0;
    return edge;
}

} // namespace lumbo_image
