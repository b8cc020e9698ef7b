#pragma once

#include "daq/DaqDevice.h"
#include "daq/daq.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace daq {

// Watches a running acquisition until every receive board in use has filled
// its memory, then ends a single acquisition and tells the callback
// (source 2). One per device slot; each run is one thread, joined before the
// next starts and when the monitor is destroyed.
class DaqMonitor {
public:
    static constexpr std::chrono::milliseconds kPollInterval{5};

    DaqMonitor(const DaqDevice& device, DaqCallback callback, void* user, std::atomic<uint8_t>* running);
    ~DaqMonitor();
    DaqMonitor(const DaqMonitor&) = delete;
    DaqMonitor& operator=(const DaqMonitor&) = delete;

    void configure(const std::array<uint32_t, 4>& masks, bool freeRun);
    void start();
    // Waits for the current run to end.
    void wait();
    bool isRunning() const { return active_.load(); }
    bool isCurrentThread() const;

private:
    void run();
    bool readFull(std::array<bool, 4>& full);
    bool allInUseFull(const std::array<bool, 4>& full) const;
    bool sleepUnlessQuitting();

    std::array<uint32_t, 4> masks_{};
    bool freeRun_ = false;
    DaqDevice device_;
    DaqCallback callback_;
    void* user_;
    std::atomic<uint8_t>* running_;

    std::atomic<bool> active_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace daq
