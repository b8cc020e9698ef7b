#pragma once

#include "platform/WaveOut.h"

// A one-channel tone player: a short tone burst to signal an event.
class Audio
{
public:
    Audio() = default;
    ~Audio();
    // Two players of one device would close it twice.
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool init(unsigned long rate, unsigned short bits, unsigned short channels);
    // Replaces buffer (allocated with new[], or null) by 40 ms of 16-bit
    // samples, a 100 Hz tone for 20 ms and silence after; the sample count,
    // 0 (buffer untouched) when not open.
    unsigned long generateSignal(char*& buffer);
    // Plays length bytes and returns once they have played.
    void writeAudioBlock(char* data, unsigned long length);
    void close();

    bool isOpen() const { return m_open; }

private:
    platform::HWAVEOUT m_device = nullptr;
    platform::WaveFormat m_format;
    bool m_open = false;
};
