// Counts the frames of one cine block the collector hands on.
#pragma once

#include <atomic>

namespace lumbo_image {

class BlockFrames {
public:
    // From now on, the frames from `block` up to `next` (to the end of
    // the memory when null), counted from none.
    void follow(const void* block, const void* next);
    static void onFrame(void* user, void* data, int, unsigned);
    int frames() const { return m_frames; }

private:
    const char* m_block = nullptr;
    const char* m_next = nullptr;
    std::atomic<int> m_frames{0};
};

} // namespace lumbo_image
