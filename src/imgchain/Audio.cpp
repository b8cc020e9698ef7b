/*
 * Plays a short tone through the wave output device. After init has opened the device,
 * generateSignal makes the samples and writeAudioBlock plays them, blocking the calling thread.
 * The first returns a count of samples and the second expects bytes, so the count has to be
 * doubled in between.
 */
#include "imgchain/Audio.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

using namespace platform;

Audio::~Audio()
{
    close();
}

bool Audio::init(unsigned long rate, unsigned short bits, unsigned short channels)
{
    // Gives back a device opened earlier before its handle is overwritten.
    close();
    m_format.formatTag = WAVE_FORMAT_PCM;
    m_format.channels = channels;
    m_format.samplesPerSec = std::uint32_t(rate);
    m_format.bitsPerSample = bits;
    m_format.blockAlign = std::uint16_t(channels * (bits / 8));
    m_format.avgBytesPerSec = std::uint32_t(rate) * m_format.blockAlign;
    m_format.extraSize = 0;
    m_open = waveOutOpen(&m_device, WAVE_MAPPER, &m_format, nullptr, 0, CALLBACK_NULL) == MMSYSERR_NOERROR &&
             m_device;
    return m_open;
}

unsigned long Audio::generateSignal(char*& buffer)
{
    if (!m_open)
        return 0;
    delete[] buffer;
    const unsigned long rate = m_format.samplesPerSec;
    // At 8000 samples per second this is 320 samples, or 640 bytes.
    const unsigned long n = rate * 40 / 1000;
    buffer = new char[n * 2];
    for (unsigned long i = 0; i < n; ++i) {
        const double t = double(i) * 1000.0 / double(rate);
        // t is in milliseconds. The tone lasts two whole periods, so it ends near zero and passes
        // into the silence without a jump.
        const std::int16_t v = t <= 20.0 ? std::int16_t(std::sin(t * 628.31853 / 1000.0) * 32767.0) : 0;
        std::memcpy(buffer + 2 * i, &v, 2);
    }
    return n;
}

void Audio::writeAudioBlock(char* data, unsigned long length)
{
    if (!m_open)
        return;
    WaveHeader header;
    header.data = data;
    header.bufferLength = std::uint32_t(length);
    if (waveOutPrepareHeader(m_device, &header, sizeof header) != MMSYSERR_NOERROR)
        return;
    if (waveOutWrite(m_device, &header, sizeof header) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(m_device, &header, sizeof header);
        return;
    }
    // The header lives on this stack frame, so the method must not return while the device still
    // uses it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (waveOutUnprepareHeader(m_device, &header, sizeof header) == WAVERR_STILLPLAYING)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void Audio::close()
{
    if (!m_open)
        return;
    // Ends playback first, since a device with buffers still queued refuses to close.
    waveOutReset(m_device);
    waveOutClose(m_device);
    m_device = nullptr;
    m_open = false;
}
