#pragma once

#include <array>
#include <cstdint>

// Reads a transmit block back the way the beamformer does, written apart
// from the encoder: each slot's value is gathered from the bit planes and
// split into its fields by revision.
struct DecodedSlot {
    int lower = -1; // channels the slot carries; upper is -1 in revisions 3 and 4
    int upper = -1;
    uint32_t raw = 0;
    bool active = false;
    bool upperOnly = false; // revisions 1 and 2: the upper channel's delay
    bool cwMarker = false;  // the continuous-wave bit every CW slot carries
    bool upperBank = false; // revision 4 CW: channels 64 to 127
    int delay = 0;          // pulsed: ticks; CW: the phase field
    int clockCount = 0;
};

struct DecodedBlock {
    std::array<uint32_t, 6> pulse{};
    std::array<DecodedSlot, 128> slots{}; // 64 used in revisions 1 and 2
    int slotCount = 0;
};

inline DecodedBlock decodeShoot(const uint32_t* block, int revision, bool cw)
{
    DecodedBlock out;
    const int pulseWords = revision == 2 ? 2 : 6;
    const int blocks = revision <= 2 ? 2 : 4;
    const int planes = revision == 1 || revision == 3 ? 12 : revision == 2 ? 17 : 18;
    for (int w = 0; w < pulseWords; ++w)
        out.pulse[static_cast<size_t>(w)] = block[w];
    const int offsets[4] = {16, 48, 0, 32};
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < 32; ++i) {
            DecodedSlot s;
            for (int j = 0; j < planes; ++j)
                s.raw |= ((block[pulseWords + b * planes + j] >> i) & 1u) << j;
            const uint32_t v = s.raw;
            if (revision <= 2) {
                s.lower = 32 * b + i;
                s.upper = s.lower + 64;
            } else {
                s.lower = i / 2 + (i % 2 == 1 ? 64 : 0) + offsets[b];
            }
            if (revision == 1) {
                s.active = v & 0x400;
                s.upperOnly = v & 0x800;
                s.delay = static_cast<int>(v & 0x3FF);
            } else if (revision == 2 && !cw) {
                s.active = v & 0x4000;
                s.upperOnly = v & 0x8000;
                s.clockCount = static_cast<int>((v >> 10) & 0xF);
                s.delay = static_cast<int>(v & 0x3FF);
            } else if (revision == 2) {
                s.cwMarker = v & 0x10000;
                s.active = v & 0x4000;
                s.upperOnly = v & 0x8000;
                s.delay = static_cast<int>((v >> 6) & 0x3F);
                s.clockCount = static_cast<int>(v & 0x3F);
            } else if (revision == 3) {
                s.active = v & 0x800;
                s.delay = static_cast<int>(v & 0x7FF);
            } else if (!cw) {
                s.active = v & 0x10000;
                s.clockCount = static_cast<int>((v >> 11) & 0x1F);
                s.delay = static_cast<int>(v & 0x7FF);
            } else {
                s.cwMarker = v & 0x20000;
                s.active = v & 0x10000;
                s.upperBank = v & 0x4000;
                s.delay = static_cast<int>((v >> 7) & 0x7F);
                s.clockCount = static_cast<int>(v & 0x7F);
            }
            out.slots[static_cast<size_t>(out.slotCount++)] = s;
        }
    }
    return out;
}

// The slot carrying a channel, as lower or (revisions 1 and 2) upper.
inline const DecodedSlot* slotOf(const DecodedBlock& block, int channel)
{
    for (int k = 0; k < block.slotCount; ++k) {
        const DecodedSlot& s = block.slots[static_cast<size_t>(k)];
        if (s.lower == channel || s.upper == channel)
            return &s;
    }
    return nullptr;
}
