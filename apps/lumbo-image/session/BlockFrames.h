// Counts the frames of one cine block the collector hands on, and times
// their coming.
#pragma once

#include "lumbo-image/checks/ArrivalPace.h"

#include <atomic>
#include <cstddef>
#include <mutex>

namespace lumbo_image {

class BlockFrames {
public:
    // From now on, the frames from `block` up to `next` (to the end of
    // the memory when null), counted from none.
    void follow(const void* block, const void* next);
    static void onFrame(void* user, void* data, int, unsigned);
    int frames() const { return m_frames; }
    // The frames a second they were acquired at, from the times the newest
    // of them were handed on (ArrivalPace::perSecond).
    double framesPerSecond() const;
    // The frame times held now: never more than ArrivalPace::kTimesKept.
    std::size_t timesKept() const;

private:
    const char* m_block = nullptr;
    const char* m_next = nullptr;
    std::atomic<int> m_frames{0};
    mutable std::mutex m_mutex;
    ArrivalPace m_times;
};

} // namespace lumbo_image
