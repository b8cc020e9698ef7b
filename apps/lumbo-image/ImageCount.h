// Counts the images the main display announces.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lumbo_image {

class ImageCount {
public:
    static void onImage(void* user, int, int) { static_cast<ImageCount*>(user)->arrived(); }

    // Waits until an image newer than `seen` exists, an interrupt or the
    // time limit; the count then.
    int waitNewer(int seen, std::chrono::milliseconds limit);
    int count();

private:
    void arrived();

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_images = 0;
};

// One count for the whole process: the processing thread may still announce
// an image of a display just after its mode has stopped.
ImageCount& imageCount();

} // namespace lumbo_image
