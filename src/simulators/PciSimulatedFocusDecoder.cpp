#include "simulators/PciSimulatedFocusDecoder.h"

namespace simulators {

namespace {

struct Field {
    size_t firstColumn;
    size_t digits;
};

constexpr Field kStartDepth{0, 8};
constexpr Field kStartDelay{8, 8};
constexpr Field kSlopes[5] = {{16, 12}, {28, 12}, {40, 12}, {52, 12}, {64, 12}};
constexpr Field kFocusDelay{76, 8};
constexpr Field kWeight{84, 4};

constexpr double kDelayUnit = 1.0 / 128;   // of a sample
constexpr double kSlopeUnit = 1.0 / 32768; // of a sample per unit of depth

uint32_t value(const uint32_t* row, unsigned channel, Field f)
{
    uint32_t v = 0;
    for (size_t d = 0; d < f.digits; ++d)
        v |= ((row[f.firstColumn + d] >> (2 * channel)) & 3u) << (2 * d);
    return v;
}

} // namespace

double PciSimulatedFocusDecoder::Channel::delayAt(double depth) const
{
    const double span = focusDelay - startDelay;
    const double ends[5] = {focusDelay - span / 2, focusDelay - span / 4, focusDelay - span / 8,
                            focusDelay - span / 32, focusDelay};
    double at = startDepth;
    double delay = startDelay;
    for (int s = 0; s < 5; ++s) {
        // A segment that would have to fall, or never climbs, is passed at once.
        if (ends[s] <= delay || slopes[s] <= 0)
            continue;
        const double length = (ends[s] - delay) / slopes[s];
        if (depth < at + length)
            return delay + slopes[s] * (depth - at);
        at += length;
        delay = ends[s];
    }
    return delay;
}

bool PciSimulatedFocusDecoder::decode(const std::vector<uint32_t>& delay, uint32_t base, Record& out)
{
    if (base + kRecordWords > kTableWords || delay.size() < kTables * kTableWords)
        return false;
    for (size_t table = 0; table < kTables; ++table) {
        const uint32_t* row = delay.data() + table * kTableWords + base;
        for (unsigned n = 0; n < 16; ++n) {
            Channel& c = out[table * 16 + n];
            c.startDepth = value(row, n, kStartDepth);
            c.startDelay = value(row, n, kStartDelay) * kDelayUnit;
            for (int s = 0; s < 5; ++s)
                c.slopes[s] = value(row, n, kSlopes[s]) * kSlopeUnit;
            c.focusDelay = value(row, n, kFocusDelay) * kDelayUnit;
            c.weight = value(row, n, kWeight);
        }
    }
    return true;
}

} // namespace simulators
