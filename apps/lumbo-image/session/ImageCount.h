// Counts the images one display announces, and times their coming.
#pragma once

#include "lumbo-image/checks/ArrivalPace.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lumbo_image {

class ImageCount {
public:
    static void onImage(void* user, int counter, int) { static_cast<ImageCount*>(user)->arrived(counter); }

    // Waits until an image newer than `seen` exists, an interrupt or the
    // time limit; the count then.
    int waitNewer(int seen, std::chrono::milliseconds limit);
    int count();
    // The hardware counter of the frame the newest image was made of; -1
    // before the first.
    int lastCounter();

    // The images a second from now on: the pace of those that came since
    // (ArrivalPace::perSecond); 0 before two came. The pace, not a count
    // over the time since: the frames acquired while the display is resized
    // are drawn after, at once, a compound image's angles come a pass at a
    // time, and the board's first pass comes late, so that a count between
    // two images would take the batch either of them is in as if it had
    // come that fast.
    void timeFromNow();
    double perSecond();

private:
    using Clock = std::chrono::steady_clock;
    void arrived(int counter);

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_images = 0;
    int m_lastCounter = -1;
    ArrivalPace m_times;
};

// One count a display (0 to 7) for the whole process: the processing thread
// may still announce an image of a display just after its mode has stopped,
// and a display keeps its callback from one mode to the next, so that one
// count of every display's images would count another mode's too.
ImageCount& imageCount(int display);

} // namespace lumbo_image
