// Counts the frames of one cine block the collector hands on, and times
// their coming.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace lumbo_image {

class BlockFrames {
public:
    // From now on, the frames from `block` up to `next` (to the end of
    // the memory when null), counted from none.
    void follow(const void* block, const void* next);
    static void onFrame(void* user, void* data, int, unsigned);
    int frames() const { return m_frames; }
    // The frames a second they were acquired at, from the times they were
    // handed on: the pace of the least late of them; 0 before two have come.
    double framesPerSecond() const;

private:
    const char* m_block = nullptr;
    const char* m_next = nullptr;
    std::atomic<int> m_frames{0};
    mutable std::mutex m_mutex;
    std::vector<std::chrono::steady_clock::time_point> m_times;
};

} // namespace lumbo_image
