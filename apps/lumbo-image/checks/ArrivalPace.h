// The pace of things that come one after another (frames handed on, images
// drawn), from the times the newest of them came. The owner locks.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace lumbo_image {

class ArrivalPace {
public:
    using Time = std::chrono::steady_clock::time_point;
    // Seconds of frames at the fastest image rates, many more than a pace
    // needs to be measured well, and the same for a run of any length.
    static constexpr std::size_t kTimesKept = 2048;

    void clear();
    void add(Time time);
    // The times held now: never more than kTimesKept.
    std::size_t held() const { return m_held; }
    // Seconds from the oldest time held to the newest.
    double seconds() const;
    // How many came a second: the pace of the least late of them; 0 before
    // two have come.
    double perSecond() const;

private:
    // The k-th oldest time held.
    Time timeAt(std::size_t k) const;

    // A ring of the newest times: the oldest at m_oldest once it is full.
    std::array<Time, kTimesKept> m_times{};
    std::size_t m_held = 0;
    std::size_t m_oldest = 0;
};

} // namespace lumbo_image
