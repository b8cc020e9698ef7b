// When each picture of a display came, as its callback saw them: the count
// and the longest wait without one over a span of the run.
#pragma once

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

class PictureTimes {
public:
    using Clock = std::chrono::steady_clock;

    // A display callback; user is the PictureTimes.
    static void onPicture(void* user, int, int)
    {
        auto* pictures = static_cast<PictureTimes*>(user);
        const std::lock_guard lock(pictures->m_mutex);
        pictures->m_times.push_back(Clock::now());
    }
    // The longest wait from `from` to `to` without a picture.
    double longestGapMs(Clock::time_point from, Clock::time_point to)
    {
        const std::lock_guard lock(m_mutex);
        Clock::time_point last = from;
        double longest = 0;
        for (const Clock::time_point t : m_times) {
            if (t < from || t > to)
                continue;
            longest = std::max(longest, std::chrono::duration<double, std::milli>(t - last).count());
            last = t;
        }
        return std::max(longest, std::chrono::duration<double, std::milli>(to - last).count());
    }
    long countBetween(Clock::time_point from, Clock::time_point to)
    {
        const std::lock_guard lock(m_mutex);
        return std::count_if(m_times.begin(), m_times.end(), [&](Clock::time_point t) { return t >= from && t <= to; });
    }
    // Pictures a second over the span.
    double rate(Clock::time_point from, Clock::time_point to)
    {
        const double seconds = std::chrono::duration<double>(to - from).count();
        return seconds > 0 ? static_cast<double>(countBetween(from, to)) / seconds : 0.0;
    }

private:
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_times;
};
