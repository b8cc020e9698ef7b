#pragma once

#include "seqbuild/Focus.h"
#include "sysutil/KvzProbe.h"

#include <array>
#include <cstdint>

// Reads one channel back out of the 2-bit digit rows of a focus record.
struct ChannelRecord {
    int64_t startDepth = 0;
    int64_t startDelay = 0;
    std::array<int64_t, 5> slopes{};
    int64_t focusDelay = 0;
    int64_t weight = 0;

    bool operator==(const ChannelRecord&) const = default;
};

inline int64_t digits(const uint32_t* row, int channel, int column, int count)
{
    int64_t value = 0;
    const int lane = 2 * (channel % 16);
    for (int d = 0; d < count; ++d)
        value |= int64_t{(row[column + d] >> lane) & 3u} << (2 * d);
    return value;
}

inline ChannelRecord unpackChannel(const Focus& focus, int channel)
{
    const uint32_t* row = focus.getFineDelayData(channel / 16);
    ChannelRecord r;
    r.startDepth = digits(row, channel, 0, 8);
    r.startDelay = digits(row, channel, 8, 8);
    for (int n = 0; n < 5; ++n)
        r.slopes[n] = digits(row, channel, 16 + 12 * n, 12);
    r.focusDelay = digits(row, channel, 76, 8);
    r.weight = digits(row, channel, 84, 4);
    return r;
}

// A probe of the given kind; the transmit offset tells a phased array from
// a linear one.
inline KvzProbe makeProbe(int type, int elements, int pitch, int radius = 0, double transmitOffset = 0.0)
{
    KvzProbe probe;
    probe.m_type = type;
    probe.m_numberOfElements = elements;
    probe.m_pitch = pitch;
    probe.m_radius = radius;
    probe.m_transmitOffset = transmitOffset;
    probe.m_pinOffset = 0;
    probe.m_muxWrapRx = 0;
    probe.m_biplane = false;
    return probe;
}

inline KvzProbe linearProbe(int elements = 128) { return makeProbe(2, elements, 300); }

// A dynamic focus of 64 channels at 20 mm under the given centre element.
inline Focus::focusInfo infoFor(unsigned key, double centre)
{
    Focus::focusInfo info;
    info.index = key;
    info.centreElement = centre;
    info.focusDistance = 20000;
    info.numChannels = 64;
    return info;
}
