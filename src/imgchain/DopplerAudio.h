#pragma once

#include "foundation/kvzMutex.h"
#include "platform/WaveOut.h"
#include "sysutil/MemoryBlock.h"

#include <cstdint>

// The process-wide Doppler sound driver. Spectral processors hand it one
// stereo frame (two 16-bit values: forward flow left, reverse right) per
// Doppler sample, at the PRF; it resamples them linearly to 44.1 kHz and
// queues fixed-size blocks on the sound output. The device lock serialises
// the writing thread and the thread that changes the sound settings.
class DopplerAudio
{
public:
    static constexpr int kOutputRate = 44100;

    DopplerAudio(int blockLength, int blockCount);
    ~DopplerAudio();
    // A copy would share the device, the headers and the lock with this one.
    DopplerAudio(const DopplerAudio&) = delete;
    DopplerAudio& operator=(const DopplerAudio&) = delete;

    // Opens the default output for rate, bits and channels (16-bit stereo
    // frames are resampled whatever the format). callback is a
    // platform::WaveOutCallback or null.
    bool init(int rate, int bits, int channels, void* callback, void* instance);
    // Percent, 0..100 each.
    bool setVolume(unsigned char left, unsigned char right);
    // The input rate in Hz; restarts staging. Frames are dropped while it is
    // 0 or below.
    void SetPRF(int prf);
    // Stages one frame; false when it does not fit the format, without a
    // device or blocks, or while no valid PRF is set. A frame that arrives
    // while the block it would fill is still queued is dropped (true).
    bool writeAudio(const char* frame, int length);
    void shutdown();

    // For tests and diagnostics.
    platform::HWAVEOUT device() const { return m_waveOut; }
    const platform::WaveHeader* headers() const { return m_headers; }
    int currentBlock() const { return m_currentBlock; }

private:
    int UpSampling();
    platform::WaveHeader* allocateBlocks(int length, int count);
    void freeBlocks();
    void sendCurrentBlock();

    platform::HWAVEOUT m_waveOut = nullptr;
    platform::WaveHeader* m_headers = nullptr;
    int m_currentBlock = 0;
    double m_pendingBytes = 0.0;
    int m_blockLength;
    int m_blockCount;
    int m_prf = 0;
    double m_rateRatio = 0.0;
    kvzMutex::Handle m_mutex;
    MemoryBlock m_blockMemory;
    MemoryBlock m_stagingMemory;
    std::int16_t* m_staging = nullptr;
    char* m_stagingWrite = nullptr;
    int m_stagedCount = 0;
    int m_frameBytes = 0;
    float m_phase = 0.0f;
};
