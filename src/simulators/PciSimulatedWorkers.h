#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace simulators {

// A few threads that share one job with the thread that gives it: the board
// computes a pass's lines on all of them, so a pass takes a fraction of the
// sequence period however many scatterers its lines reach. The helpers are
// counted with the board's processor time.
class PciSimulatedWorkers {
public:
    // `helpers` threads beside the caller's (none for 0 or less).
    explicit PciSimulatedWorkers(int helpers);
    ~PciSimulatedWorkers();
    PciSimulatedWorkers(const PciSimulatedWorkers&) = delete;
    PciSimulatedWorkers& operator=(const PciSimulatedWorkers&) = delete;

    // Threads a job runs on, the caller's included.
    int size() const { return static_cast<int>(threads_.size()) + 1; }
    // Calls work(part) once for every part from 0 to size() - 1, part 0 on
    // the calling thread, and returns when all are done; an exception of
    // any part is thrown here once all have ended.
    void run(const std::function<void(int)>& work);

private:
    void serve(int part);

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void(int)>* work_ = nullptr;
    uint64_t job_ = 0;
    int busy_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

} // namespace simulators
