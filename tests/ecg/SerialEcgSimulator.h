#pragma once

#include "GenerousWait.h"
#include "simulators/PtyPeer.h"

#include <atomic>
#include <chrono>
#include <cstdint>

// The serial ECG module on the far end of a pseudo-terminal. It greets with
// 0xF0 until the host answers (then expects F2, F6), or sends data bytes at
// once; data goes out at a chosen byte rate. It records what the host sends.
class SerialEcgSimulator : public PtyPeer {
public:
    enum class Mode { Silent, Greeting, Data };

    explicit SerialEcgSimulator(Mode mode, int bytesPerSecond = 1000);
    ~SerialEcgSimulator() override;

    bool answered() const { return m_answered; }
    // Starts or stops the data stream at the rate given.
    void setStreaming(bool on) { m_streaming = on; }
    long dataBytesSent() const { return m_sent; }

protected:
    void onBytes(const uint8_t* bytes, size_t count) override;
    void onTick() override;

private:
    const Mode m_mode;
    const int m_bytesPerSecond;
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_streaming{false};
    std::atomic<long> m_sent{0};
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_lastGreeting;
    long m_due = 0;
};
