#pragma once

#include "foundation/CriticalSection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

// Reads the small-animal monitor's analog ECG: a continuous background scan
// of one channel of analog board 0 into a ring of volts, handed on ring by
// ring as 8-bit samples on the reader's own thread.
class CEcgDaqReader {
public:
    using Callback = void (*)(unsigned char* samples, int count);

    static constexpr int kChannels = 4;

    CEcgDaqReader();
    ~CEcgDaqReader();
    CEcgDaqReader(const CEcgDaqReader&) = delete;
    CEcgDaqReader& operator=(const CEcgDaqReader&) = delete;

    void SetCallback(Callback callback) { m_callback = callback; }
    // A channel outside 0 to 3 is ignored.
    void SetChannel(int channel);
    // The gain of the current channel (its absolute value).
    void SetChannelGain(double gain);
    double GetChannelGain(int channel) const;
    bool IsPresent() const { return m_present; }
    bool IsRunning() const { return m_status == kRunning; }
    long GetRate() const { return m_rate; }
    // Samples per block: the ring length.
    int GetCount() const { return m_count; }

    // Restarts a running scan at the new rate, keeping the block length.
    void SetRate(long rate);
    // 10 to 59999 ms become the block length; other values keep it. Stops a
    // running scan, since its ring is replaced.
    bool SetWindow(int ms);
    bool Start(int ms);
    bool Stop();
    void Release();

private:
    static constexpr int16_t kRunning = 1;

    void Run();
    bool StopRequested();
    // Reads the scan status into m_status; the count of samples written.
    long ReadCount();
    // Polls until more samples were written or the scan ended; the count then.
    long WaitForSamples(long seen);
    // Whether scan sample `first` is still in the ring once `written` samples were written.
    bool Intact(long first, long written) const;
    // Converts scan samples [first, end) of one lap into their output slots.
    void Convert(long first, long end);

    std::atomic<Callback> m_callback{nullptr};
    int m_board = 0;
    int m_range = 1;
    int m_fullScale = 10;
    std::atomic<int16_t> m_status{0};
    long m_rate = 4000;
    std::atomic<int> m_channel{0};
    int m_error = 0;
    int m_count = 0;
    std::array<std::atomic<double>, kChannels> m_channelGain;
    bool m_present = false;
    float m_revision = 6.1f;
    int m_windowMs = 1000;
    std::unique_ptr<double[]> m_samples;
    std::unique_ptr<unsigned char[]> m_output;
    std::thread m_thread;
    double m_ticksPerMs = 0.0;
    bool m_stop = false;
    CriticalSection m_lock;
};
