/*
 * Rebuilds a transmit event from the words of one block. The revision selects a layout, decode()
 * measures the pulse from the leading words, then reassembles the delay slots from their bit
 * planes and maps the driven ones to channels. Continuous-wave parsing applies when the decoder
 * was built for it and the revision is 2 or 4; otherwise slots are read as pulsed. A decoder keeps
 * no state between blocks.
 */
#include "simulators/PciSimulatedShootDecoder.h"

#include <algorithm>
#include <map>

namespace simulators {

namespace {

// The total must equal pulseWords + blocks * planes, as in 6 + 4 * 18 = 78 for revision 4, since
// decode() walks the block by the parts while callers size it by words.
struct ShootLayout {
    int pulseWords;
    int blocks;
    int planes;
    size_t words;
};

ShootLayout layoutOf(int revision)
{
    switch (revision) {
    case 1: return {6, 2, 12, 30};
    case 2: return {2, 2, 17, 36};
    case 3: return {6, 4, 12, 54};
    case 4: return {6, 4, 18, 78};
    default: return {0, 0, 0, 0};
    }
}

// The polarity a pulse bit drives: +1, -1 or 0.
int polarity(const uint32_t* words, int pulseWords, int bit)
{
    const int half = pulseWords / 2;
    const int word = bit / 32;
    const uint32_t mask = 1u << (bit % 32);
    const bool positive = words[word] & mask;
    // The second half of the pulse words is active low: a clear bit there drives negative. A bit
    // driven both ways, or neither way, counts as undriven.
    const bool negative = !(words[half + word] & mask);
    return positive == negative ? 0 : positive ? 1 : -1;
}

// One delay slot's fields.
struct Slot {
    bool on = false;
    bool upperOnly = false; // revisions 1 and 2: the pair's upper channel alone
    bool upperBank = false; // revision 4 continuous wave: channels 64 to 127
    bool marked = false;    // the continuous-wave mark
    int delay = 0;
    int clock = 0;
};

// Revisions 1 and 3 carry no clock field, so their clock stays 0. For revision 2, 0x4C05 means on,
// delay 5 and clock 3.
Slot pulsedSlot(uint32_t v, int revision)
{
    switch (revision) {
    case 1: return {.on = (v & 0x400) != 0, .upperOnly = (v & 0x800) != 0, .delay = static_cast<int>(v & 0x3FF)};
    case 2:
        return {.on = (v & 0x4000) != 0,
                .upperOnly = (v & 0x8000) != 0,
                .delay = static_cast<int>(v & 0x3FF),
                .clock = static_cast<int>((v >> 10) & 0xF)};
    case 3: return {.on = (v & 0x800) != 0, .delay = static_cast<int>(v & 0x7FF)};
    default:
        return {.on = (v & 0x10000) != 0,
                .delay = static_cast<int>(v & 0x7FF),
                .clock = static_cast<int>((v >> 11) & 0x1F)};
    }
}

// Revisions 2 and 4 only; the others have no continuous-wave slots. A slot
// without the mark drives nothing.
Slot continuousSlot(uint32_t v, int revision)
{
    if (revision == 2) {
        const bool marked = v & 0x10000;
        return {.on = marked && (v & 0x4000) != 0,
                .upperOnly = (v & 0x8000) != 0,
                .marked = marked,
                .delay = static_cast<int>((v >> 6) & 0x3F),
                .clock = static_cast<int>(v & 0x3F)};
    }
    const bool marked = v & 0x20000;
    return {.on = marked && (v & 0x10000) != 0,
            .upperBank = (v & 0x4000) != 0,
            .marked = marked,
            .delay = static_cast<int>((v >> 7) & 0x7F),
            .clock = static_cast<int>(v & 0x7F)};
}

} // namespace

double PciSimulatedShoot::frequency() const
{
    if (shortestRun <= 0)
        return 0.0;
    // A run of 4 bits with a clock count of 1 gives 40 MHz / (4 * 2) = 5 MHz.
    return 40e6 / (shortestRun * (clockCount + 1));
}

PciSimulatedShootDecoder::PciSimulatedShootDecoder(int revision, bool continuous)
    : revision_(revision), continuous_(continuous)
{
}

size_t PciSimulatedShootDecoder::blockWords() const
{
    return layoutOf(revision_).words;
}

PciSimulatedShoot PciSimulatedShootDecoder::decode(const uint32_t* words) const
{
    PciSimulatedShoot shoot;
    const ShootLayout layout = layoutOf(revision_);
    // Must come before any slot is read, because pulsedSlot() would treat an unknown revision as
    // revision 4.
    if (layout.words == 0)
        return shoot;

    // Pulse: the shortest run of one polarity among the driven bits.
    const int bits = layout.pulseWords / 2 * 32;
    int run = 0;
    int last = 0;
    // Ends the current run and keeps it if it is the shortest so far. Undriven stretches are not
    // measured, but they do separate the runs around them.
    const auto close = [&] {
        if (last != 0 && run > 0)
            shoot.shortestRun = shoot.shortestRun == 0 ? run : std::min(shoot.shortestRun, run);
    };
    for (int b = 0; b < bits; ++b) {
        const int p = polarity(words, layout.pulseWords, b);
        if (p == last) {
            ++run;
            continue;
        }
        close();
        last = p;
        run = 1;
    }
    // The last run meets no change of polarity, so it has to be closed here.
    close();

    // Keyed by channel so that the result comes out in channel order; if two slots name the same
    // channel, the later one wins.
    std::map<int, int> active;
    bool clockSeen = false;
    static constexpr int kOffsets[4] = {16, 48, 0, 32};
    for (int b = 0; b < layout.blocks; ++b) {
        const uint32_t* planes = words + layout.pulseWords + b * layout.planes;
        for (int i = 0; i < 32; ++i) {
            // Plane j holds bit j of all 32 slots, so slot i is put together from bit i of each
            // plane.
            uint32_t v = 0;
            for (int j = 0; j < layout.planes; ++j)
                v |= ((planes[j] >> i) & 1u) << j;
            const bool continuous = continuous_ && (revision_ == 2 || revision_ == 4);
            const Slot slot = continuous ? continuousSlot(v, revision_) : pulsedSlot(v, revision_);
            // Counted before the on check, so marked slots that drive nothing are included.
            shoot.continuousSlots += slot.marked ? 1 : 0;
            if (!slot.on)
                continue;
            // The event has one clock count, taken from the first driven slot; later slots are not
            // compared with it.
            if (!clockSeen) {
                shoot.clockCount = slot.clock;
                clockSeen = true;
            }
            if (revision_ <= 2) {
                // A pair's value drives its lower channel, or its upper one alone.
                active[32 * b + i + (slot.upperOnly ? 64 : 0)] = slot.delay;
            } else {
                // A continuous-wave slot names its bank itself.
                const bool upper = continuous ? slot.upperBank : i % 2 != 0;
                // Neighbouring slots share a position within the block, and pulsed ones alternate
                // between banks. In block 1, pulsed slot 7 drives channel 3 + 64 + 48 = 115.
                active[i / 2 + (upper ? 64 : 0) + kOffsets[b]] = slot.delay;
            }
        }
    }
    for (const auto& [channel, delay] : active)
        shoot.active.push_back({channel, delay});
    return shoot;
}

} // namespace simulators
