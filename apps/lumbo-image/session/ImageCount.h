// Counts the images one display announces, and times their coming.
#pragma once

#include "lumbo-image/checks/ArrivalPace.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lumbo_image {

class ImageCount {
public:
    static void onImage(void* user, int counter, int extra) { static_cast<ImageCount*>(user)->arrived(counter, extra); }

    // Waits until an image newer than `seen` exists, an interrupt or the
    // time limit; the count then.
    int waitNewer(int seen, std::chrono::milliseconds limit);
    int count();
    // The hardware counter of the frame the newest image was made of; -1
    // before the first.
    int lastCounter();
    // The count now; the frames' extra words (a compound image's angle)
    // are gathered anew from here on.
    int countFromNow();
    // Whether images told every extra word from 0 to `count` - 1 (at
    // most 64) since countFromNow: a compound display sized anew holds
    // none of its angles, and its picture combines them all only once
    // each has been drawn, whatever frames it stepped over meanwhile.
    bool toldEvery(int count);

    // The images a second from now on: the pace of those that came since
    // (ArrivalPace::perSecond); 0 before two came. The pace, not a count
    // over the time since: the frames acquired while the display is resized
    // are drawn after, at once, a compound image's angles come a pass at a
    // time, and the board's first pass comes late, so that a count between
    // two images would take the batch either of them is in as if it had
    // come that fast.
    void timeFromNow();
    double perSecond();
    // Seconds from the first image timed to the newest.
    double secondsTimed();

private:
    using Clock = std::chrono::steady_clock;
    void arrived(int counter, int extra);

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_images = 0;
    int m_lastCounter = -1;
    // Bit k: an image of extra word k came since countFromNow.
    std::uint64_t m_extras = 0;
    ArrivalPace m_times;
};

// One count a display (0 to 7) for the whole process: the processing thread
// may still announce an image of a display just after its mode has stopped,
// and a display keeps its callback from one mode to the next, so that one
// count of every display's images would count another mode's too.
ImageCount& imageCount(int display);

} // namespace lumbo_image
