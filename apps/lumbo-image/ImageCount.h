// Counts the images one display announces, and times their coming.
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

    // The images a second from now on: those that came since, over the
    // time from now to the newest of them; 0 before one came. Timed from
    // the moment, not from the first image: the frames acquired while the
    // display is made or resized are drawn after, at once, and would count
    // as if they had come that fast.
    void timeFromNow();
    double perSecond();

private:
    using Clock = std::chrono::steady_clock;
    void arrived();

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_images = 0;
    int m_timedFrom = 0;
    Clock::time_point m_from, m_newest;
};

// One count a display (0 to 7) for the whole process: the processing thread
// may still announce an image of a display just after its mode has stopped,
// and a display keeps its callback from one mode to the next, so that one
// count of every display's images would count another mode's too.
ImageCount& imageCount(int display);

} // namespace lumbo_image
