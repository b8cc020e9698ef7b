// Counts the frames of one cine block the collector hands on, and times
// their coming.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>

namespace lumbo_image {

class BlockFrames {
public:
    // The frames whose times are kept for the rate: the newest ones, so
    // that a run of any length holds the same. Seconds of frames at the
    // fastest image rates, many more than a rate needs to be measured well.
    static constexpr std::size_t kTimesKept = 2048;

    // From now on, the frames from `block` up to `next` (to the end of
    // the memory when null), counted from none.
    void follow(const void* block, const void* next);
    static void onFrame(void* user, void* data, int, unsigned);
    int frames() const { return m_frames; }
    // The frames a second they were acquired at, from the times the newest
    // of them were handed on: the pace of the least late of them; 0 before
    // two have come.
    double framesPerSecond() const;
    // The frame times held now: never more than kTimesKept.
    std::size_t timesKept() const;

private:
    using Time = std::chrono::steady_clock::time_point;
    // The k-th oldest time held.
    Time timeAt(std::size_t k) const;

    const char* m_block = nullptr;
    const char* m_next = nullptr;
    std::atomic<int> m_frames{0};
    mutable std::mutex m_mutex;
    // A ring of the newest times: the oldest at m_oldest once it is full.
    std::array<Time, kTimesKept> m_times{};
    std::size_t m_held = 0;
    std::size_t m_oldest = 0;
};

} // namespace lumbo_image
