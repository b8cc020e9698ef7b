#include "lumbo-image/checks/ArrivalPace.h"

#include <algorithm>
#include <vector>

namespace lumbo_image {

void ArrivalPace::clear()
{
    m_held = 0;
    m_oldest = 0;
}

void ArrivalPace::add(Time time)
{
    if (m_held < kTimesKept) {
        m_times[m_held++] = time;
    } else {
        m_times[m_oldest] = time;
        m_oldest = (m_oldest + 1) % kTimesKept;
    }
}

ArrivalPace::Time ArrivalPace::timeAt(std::size_t k) const
{
    return m_times[(m_oldest + k) % kTimesKept];
}

double ArrivalPace::seconds() const
{
    return m_held < 2 ? 0 : std::chrono::duration<double>(timeAt(m_held - 1) - timeAt(0)).count();
}

double ArrivalPace::perSecond() const
{
    const std::size_t n = m_held;
    if (n < 2)
        return 0;
    // Nothing comes sooner than it was made, and many come late in a batch:
    // frames on a busy machine, the images a display draws at once after it
    // was resized, or those of one acquisition pass (a compound image's
    // angles). The pace they were made at is the line below every (number,
    // time) that the least late ones lie on: the edge of their lower hull
    // over the middle of their time. A count over the time from the first
    // to the newest would take a batch begun before the first, or ending at
    // the newest, as if it had come that fast; the edge over the middle of
    // their count would be one of a batch drawn at once after a stall,
    // which holds many of them in little time.
    const auto at = [&](std::size_t k) { return std::chrono::duration<double>(timeAt(k) - timeAt(0)).count(); };
    std::vector<std::size_t> hull;
    for (std::size_t k = 0; k < n; ++k) {
        while (hull.size() >= 2) {
            const std::size_t a = hull[hull.size() - 2], b = hull.back();
            // b lies on or above the line from a to k: not on the lower hull.
            const double cross = static_cast<double>(b - a) * (at(k) - at(a)) -
                                 (at(b) - at(a)) * static_cast<double>(k - a);
            if (cross > 0)
                break;
            hull.pop_back();
        }
        hull.push_back(k);
    }
    const double middle = at(n - 1) / 2;
    std::size_t edge = 1;
    while (edge + 1 < hull.size() && at(hull[edge]) < middle)
        ++edge;
    // Read from there on along the hull, for a base longer than one edge
    // (one pass, when they come a pass at a time), up to the corner before
    // the newest: that one may be the first of a batch still coming.
    const std::size_t from = hull[edge - 1];
    const std::size_t to = hull.size() >= 3 ? std::max(hull[edge], hull[hull.size() - 2]) : hull[edge];
    const double secondsEach = (at(to) - at(from)) / static_cast<double>(to - from);
    return secondsEach > 0 ? 1 / secondsEach : 0;
}

} // namespace lumbo_image
