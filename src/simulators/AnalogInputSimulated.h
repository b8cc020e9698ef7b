#pragma once

#include "platform/AnalogInput.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// A board in software: while a scan runs, its thread writes the voltage
// pattern into the caller's ring at the scan rate, the way the board's
// transfers would, restarting at the ring's beginning when full.
class SimulatedAnalogBoard : public AnalogInputBoard {
public:
    static constexpr int kChannels = 4;

    // volts(channel, n): the n-th sample of the channel since the scan started.
    using Pattern = std::function<double(int channel, long n)>;

    explicit SimulatedAnalogBoard(Pattern volts);
    ~SimulatedAnalogBoard() override;
    SimulatedAnalogBoard(const SimulatedAnalogBoard&) = delete;
    SimulatedAnalogBoard& operator=(const SimulatedAnalogBoard&) = delete;

    int ioStatus(int16_t& status, long& count, long& index) override;
    int startScan(int lowChannel, int highChannel, long count, long& rate, int range, double* ring,
                  int options) override;
    int stopScan() override;

    // What the last scan was started with.
    int scansStarted() const;
    long lastRate() const;
    int lastLowChannel() const;

private:
    void run();
    void writeDue(long due);

    Pattern m_volts;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_running = false;
    bool m_stop = false;
    double* m_ring = nullptr;
    long m_ringCount = 0;
    long m_rate = 0;
    int m_low = 0;
    int m_high = 0;
    long m_written = 0;
    int m_scans = 0;
};

} // namespace platform
