/*
 * Encodes one transmit event as the packed words of a given revision. The aperture is placed
 * around the centre element, a delay is computed for each aperture element, and a channel map
 * tells which element a channel drives, or -1 for none. Each slot value joins a delay with flag
 * and clock bits and is stored bit by bit behind the pulse words. The pulsed and CW paths share
 * the delay, pulse and plane steps, but pulsed delays are clamped to a field while CW delays wrap
 * to a phase.
 */
#include "seqbuild/Shoot.h"

#include "seqbuild/TimeDelays.h"
#include "sysutil/KvzProbe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kOversampling = 2;

struct Layout {
    int pulseWords;
    int blocks;
    int planes;
};

// Revisions 1 and 2 pair channel k with k + 64 in one slot; 3 and 4 give
// every channel its own slot.
Layout layoutOf(int revision)
{
    switch (revision) {
    case 1: return {6, 2, 12};
    case 2: return {2, 2, 17};
    case 3: return {6, 4, 12};
    case 4: return {6, 4, 18};
    default: return {0, 0, 0};
    }
}

// Even slots carry channels 0 to 63 and odd slots 64 to 127, 16 neighbours from each half per
// block. Block 0 maps slot 0 to channel 16, slot 1 to 80 and slot 31 to 95; the four offsets
// together reach each channel exactly once.
int slotChannel(int block, int slot)
{
    static constexpr int kOffset[4] = {16, 48, 0, 32};
    return (slot >> 1) + 64 * (slot & 1) + kOffset[block];
}

// Word j of a delay block holds bit j of every slot's value.
void writePlanes(uint32_t* block, const std::array<uint32_t, 32>& values, int planes)
{
    // A value of 5 in slot 3 sets bit 3 of words 0 and 2. Bits at or above the plane count are not
    // stored, so a flag must lie below it.
    for (int j = 0; j < planes; ++j) {
        uint32_t word = 0;
        for (int i = 0; i < 32; ++i)
            word |= ((values[static_cast<size_t>(i)] >> j) & 1u) << i;
        block[j] = word;
    }
}

// The pulse bit patterns: positive words start at 0 and '+' sets a bit,
// negative words start all ones and '-' clears one. The two-word form wraps
// within its words; the six-word form drops bits past the 96th.
void writePulse(uint32_t* block, const std::string& shape, int repeat, bool twoWords)
{
    const int words = twoWords ? 1 : 3;
    const size_t maxSymbols = twoWords ? 32 : 96;
    for (int w = 0; w < words; ++w)
        block[words + w] = 0xFFFFFFFFu;
    // With "+-" and a repeat of 2 the first positive word ends as 0x3 and the first negative word
    // as 0xFFFFFFF3. Other characters change no bit but still take up their bit positions.
    int bit = 0;
    const size_t symbols = std::min(shape.size(), maxSymbols);
    for (size_t s = 0; s < symbols; ++s) {
        for (int r = 0; r < repeat; ++r, ++bit) {
            // Wrapping before the mask is built keeps bit >> 5 at 0, so the short form stays
            // inside its two words.
            if (twoWords)
                bit &= 31;
            else if (bit >= 96)
                return;
            const uint32_t mask = 1u << (bit & 31);
            if (shape[s] == '+')
                block[bit >> 5] |= mask;
            else if (shape[s] == '-')
                block[words + (bit >> 5)] &= ~mask;
        }
    }
}

// Rounds to the nearest whole clock: 3000000 gives 13.33 and so 13. Zero or a negative frequency
// gives 0, which callers treat as no pulse.
int clocksPerSymbol(int txFreq)
{
    return txFreq > 0 ? static_cast<int>(std::floor(40000000.0 / txFreq + 0.5)) : 0;
}

} // namespace

const char* lineTypeLabel(int type)
{
    switch (type) {
    case ltRF: return "RF";
    case ltColor: return "Color";
    case ltM: return "MPre";
    case ltPW: return "PW";
    case ltQLNE: return "QLNE";
    case ltSDUVRF: return "SDUVRF";
    case ltBlank: return "Blank";
    default: return "Unknown";
    }
}

// The mask starts with all channels enabled; a caller clears entries to silence channels.
Shoot::shootInfo::shootInfo() { elementMask.fill(1); }

Shoot::Shoot(const KvzProbe* probe, LineType type)
    : m_probe(probe)
    , m_type(type)
{
}

// Size in words, equal to pulseWords + blocks * planes of layoutOf: revision 4 gives 6 + 4 * 18 =
// 78. The two tables must change together, or blocks would overlap in the buffer.
int Shoot::getSize(int revision)
{
    switch (revision) {
    case 1: return 30;
    case 2: return 36;
    case 3: return 54;
    case 4: return 78;
    default: return 0;
    }
}

int Shoot::calculateHalfApertureSize(int fNumber, int pitch, int focus, int largest)
{
    if (fNumber == 0)
        return std::clamp(largest, 1, 64);
    // The F-number comes in tenths: focus 30000, F-number 20 and pitch 300 give 30000 / 2 / 300 *
    // 0.5 = 25 elements.
    const double h = focus / (fNumber / 10.0) / pitch * 0.5;
    // A zero pitch gives no finite aperture; the largest allowed stands in.
    const int size = std::isfinite(h) && std::fabs(h) < 1e9 ? static_cast<int>(h) : largest;
    // The upper limit is applied last, so a largest value below 4 wins over the minimum of 4.
    return std::min(std::max(size, 4), largest);
}

std::vector<int32_t> Shoot::computeDelays(const shootInfo& d, double frac, int h, int flatten)
{
    TimeDelays td(m_probe);
    // On failure the empty result reads as zero delay for each element in fieldDelay and in the CW
    // phase, so the block is still encoded.
    if (!td.compute(frac, d.focusDistance, d.steeringAngle, h, d.vsound, kOversampling, &d.customDelays, flatten)) {
        m_timeTillCenterAperture = 0;
        return {};
    }
    m_timeTillCenterAperture = -td.minDelay();
    return td.delays();
}

// Covers the 2h elements from c - h + 1 to c + h. Clipping at the ends keeps the aperture
// positions: for c = 1 and h = 4 channel 0 gets element 2, not 0.
Shoot::ChannelMap Shoot::plainChannelMap(int c, int h)
{
    ChannelMap map;
    map.fill(-1);
    for (int k = std::max(c - h + 1, 0); k <= std::min(c + h, kChannels - 1); ++k)
        map[static_cast<size_t>(k)] = k - (c - h + 1);
    return map;
}

Shoot::ChannelMap Shoot::pulsedChannelMap(const shootInfo& d, int c, int h) const
{
    ChannelMap map;
    map.fill(-1);
    const int wrap = m_probe != nullptr ? m_probe->m_muxWrapTx : 0;
    // A zero half aperture fires the centre channel alone; the general range would be empty.
    if (h == 0) {
        if (c >= 0 && c < kChannels)
            map[static_cast<size_t>(c)] = 0;
    } else if (wrap > 0) {
        for (int i = 0; i < 2 * h; ++i) {
            const int e = c - h + 1 + i;
            if (e < 0 || e >= m_probe->m_numberOfElements)
                continue;
            // Elements beyond the wrap reuse the low channels: with a wrap of 128, element 130
            // drives channel 2.
            const int channel = e % wrap;
            if (channel < kChannels)
                map[static_cast<size_t>(channel)] = i;
        }
    } else {
        map = plainChannelMap(c, h);
    }
    // The mask is indexed by channel, so it has to be applied after the wrap.
    for (int k = 0; k < kChannels; ++k)
        if (d.elementMask[static_cast<size_t>(k)] == 0)
            map[static_cast<size_t>(k)] = -1;
    return map;
}

// A delay beyond the revision's field would spill into the flag bits, so it
// is held at the field's ends and the shoot remembers it.
int32_t Shoot::fieldDelay(const std::vector<int32_t>& delays, int element, int bits)
{
    // An element without a computed delay gets 0 and does not count as clamped.
    if (element < 0 || static_cast<size_t>(element) >= delays.size())
        return 0;
    // A field of 10 bits holds 0 to 1023, so a delay of 1100 becomes 1023.
    const int32_t limit = (1 << bits) - 1;
    const int32_t value = delays[static_cast<size_t>(element)];
    if (value < 0 || value > limit) {
        m_delayClamped = true;
        return std::clamp(value, 0, limit);
    }
    return value;
}

void Shoot::create(uint32_t* buffer, int address, shootInfo& d, int revision)
{
    const int pin = m_probe != nullptr ? m_probe->m_pinOffset : 0;
    // The cast drops the fraction, which goes to the delay computation instead: a centre of 63.5
    // without pin offset gives c = 63 and frac = 0.5.
    const int c = static_cast<int>(d.centreElement) + pin;
    const double frac = d.centreElement + pin - c;
    const int pitch = m_probe != nullptr ? m_probe->m_pitch : 0;
    // Must come before the delays, the channel map and the copy into m_info, which all rely on the
    // aperture really used.
    d.halfApt = calculateHalfApertureSize(d.fNumber, pitch, d.focusDistance, d.halfApt);
    const int h = d.halfApt;
    m_delayClamped = false;
    const std::vector<int32_t> delays = computeDelays(d, frac, h, d.flatten);

    const int n = clocksPerSymbol(d.txFreq);
    m_shootDuration = n * static_cast<int>(d.pulseShape.size());
    m_info = d;

    const Layout layout = layoutOf(revision);
    uint32_t* block = buffer + address;
    std::memset(block, 0, sizeof(uint32_t) * static_cast<size_t>(getSize(revision)));
    if (layout.blocks == 0)
        return;

    // A frequency of 0 means no pulse: no pulse bits and a clock count of 0.
    int repeat = n;
    int clockCount = 0;
    // Revisions 1 and 3 spell out each clock as one pulse bit. Revisions 2 and 4 store one or two
    // bits per symbol and let the clock count stretch them: n = 4 gives one bit with count 3, n =
    // 20 gives two bits with count 9, or 2 * 10 clocks.
    if ((revision == 2 || revision == 4) && n > 0) {
        if (n <= 16) {
            repeat = 1;
            clockCount = n - 1;
        } else {
            repeat = 2;
            clockCount = n / 2 <= 16 ? n / 2 - 1 : 15;
        }
    }
    writePulse(block, d.pulseShape, repeat, revision == 2);

    const ChannelMap map = pulsedChannelMap(d, c, h);
    for (int b = 0; b < layout.blocks; ++b) {
        std::array<uint32_t, 32> values{};
        for (int i = 0; i < 32; ++i) {
            uint32_t& v = values[static_cast<size_t>(i)];
            if (revision <= 2) {
                const int lower = map[static_cast<size_t>(32 * b + i)];
                const int upper = map[static_cast<size_t>(32 * b + i + 64)];
                if (lower < 0 && upper < 0)
                    continue;
                // The lower channel takes the slot whenever it is active; the top flag is set only
                // if the upper one fires alone.
                const bool upperOnly = lower < 0;
                const uint32_t delay = static_cast<uint32_t>(fieldDelay(delays, upperOnly ? upper : lower, 10));
                if (revision == 1)
                    v = delay + 0x400 + (upperOnly ? 0x800u : 0u);
                else
                    v = delay + 0x4000 + (static_cast<uint32_t>(clockCount & 0xF) << 10) + (upperOnly ? 0x8000u : 0u);
            } else {
                const int element = map[static_cast<size_t>(slotChannel(b, i))];
                const uint32_t clocks = static_cast<uint32_t>(clockCount & 0x1F) << 11;
                if (revision == 3)
                    v = element < 0 ? 0 : static_cast<uint32_t>(fieldDelay(delays, element, 11)) + 0x800;
                else
                    v = element < 0 ? clocks
                                    : static_cast<uint32_t>(fieldDelay(delays, element, 11)) + 0x10000 + clocks;
            }
        }
        writePlanes(block + layout.pulseWords + b * layout.planes, values, layout.planes);
    }
}

// Uses the half aperture as passed in, without the F-number, and a flatten of 0. Revisions 1 and 3
// get only the resting pulse pattern, with all slots zero.
void Shoot::createCW(uint32_t* buffer, int address, shootInfo& d, int revision)
{
    const int pin = m_probe != nullptr ? m_probe->m_pinOffset : 0;
    const int c = static_cast<int>(d.centreElement) + pin;
    const double frac = d.centreElement + pin - c;
    const int h = d.halfApt;
    m_delayClamped = false;
    const std::vector<int32_t> delays = computeDelays(d, frac, h, 0);
    const int n = clocksPerSymbol(d.txFreq);
    m_shootDuration = n * static_cast<int>(d.pulseShape.size());

    const Layout layout = layoutOf(revision);
    uint32_t* block = buffer + address;
    std::memset(block, 0, sizeof(uint32_t) * static_cast<size_t>(getSize(revision)));
    if (revision == 1 || revision == 3) {
        for (int w = 3; w < 6; ++w)
            block[w] = 0xFFFFFFFFu;
    } else if (revision == 2 || revision == 4) {
        const int widest = revision == 2 ? 16 : 64;
        const uint32_t fieldMask = revision == 2 ? 0x3F : 0x7F;
        const int shift = revision == 2 ? 6 : 7;
        // Holding w below the widest count keeps the phase and w inside their fields, clear of the
        // flag bits from 0x4000 up.
        const uint32_t w = n <= 0 ? 0u : static_cast<uint32_t>(n <= widest ? n - 1 : widest - 1);
        writePulse(block, revision == 2 ? d.pulseShape : std::string("+-"), 1, revision == 2);

        const ChannelMap map = plainChannelMap(c, h);
        auto phase = [&](int element) {
            const int32_t delay = element >= 0 && static_cast<size_t>(element) < delays.size()
                                      ? delays[static_cast<size_t>(element)]
                                      : 0;
            // The period is at least 2, even without a frequency, so the remainder is defined. The
            // second remainder lifts negative delays: with w = 7 the period is 16, so -3 becomes
            // 13 and 20 becomes 4.
            const int32_t period = static_cast<int32_t>(2 * w + 2);
            return ((static_cast<uint32_t>(((delay % period) + period) % period) & fieldMask) << shift)
                   + (w & fieldMask);
        };
        for (int b = 0; b < layout.blocks; ++b) {
            std::array<uint32_t, 32> values{};
            for (int i = 0; i < 32; ++i) {
                uint32_t& v = values[static_cast<size_t>(i)];
                if (revision == 2) {
                    const int lower = map[static_cast<size_t>(32 * b + i)];
                    const int upper = map[static_cast<size_t>(32 * b + i + 64)];
                    // Idle slots are not zero here: the highest plane is set on each CW value,
                    // while create leaves it clear.
                    if (lower < 0 && upper < 0)
                        v = 0x10000;
                    else if (lower >= 0)
                        v = 0x14000 + phase(lower);
                    else
                        v = 0x1C000 + phase(upper);
                } else {
                    const int channel = slotChannel(b, i);
                    const int element = map[static_cast<size_t>(channel)];
                    v = element < 0 ? 0x20000u : (channel < 64 ? 0x30000u : 0x34000u) + phase(element);
                }
            }
            writePlanes(block + layout.pulseWords + b * layout.planes, values, layout.planes);
        }
        // Done after encoding, so it changes only the value reported back: a half aperture of 40
        // still drives its channels but is recorded as 32.
        d.halfApt = std::min(d.halfApt, 32);
    }
    m_info = d;
}
