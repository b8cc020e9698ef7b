#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The far end of a pseudo-terminal: a device simulator reads what the host
// writes to the slave side and writes its answers into the master side. A
// reader thread hands every received chunk to onBytes and calls onTick
// about every millisecond. Derived classes call stop() in their destructor.
class PtyPeer {
public:
    // A wait ends as soon as what it waits for comes; the bound only ends a
    // failing test, on a machine loaded several times over its cores.
    static constexpr int kPatientWaitMs = 30000;

    PtyPeer();
    virtual ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& slavePath() const { return m_slavePath; }

    // Every byte the host sent, in order.
    std::vector<uint8_t> received() const;
    // Waits until the received bytes satisfy the test; false on time-out.
    bool waitReceived(const std::function<bool(const std::vector<uint8_t>&)>& test, int timeoutMs = kPatientWaitMs) const;

    void write(const std::vector<uint8_t>& bytes);
    // The line settings the host applied, as the slave side reads them back.
    bool lineSettings(struct termios& settings) const;

    // Pulls the cable: the simulator stops and its end of the line closes,
    // so that the host's reads and writes fail from now on.
    void unplug();
    bool unplugged() const { return m_master < 0; }

protected:
    void start();
    void stop();
    virtual void onBytes(const uint8_t*, size_t) {}
    virtual void onTick() {}

private:
    void run();

    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<uint8_t> m_received;
    std::mutex m_writeMutex;
};
