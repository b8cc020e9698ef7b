/*
 * Turns M lines into a queue of echo depths. follow sets the window and the stretch of samples to
 * search; onFrame then runs strongestEcho on that stretch of a line, adds the stretch's offset
 * back, scales to µm and appends the depth through keep, after a NaN for each skipped line that
 * can still be held. One mutex guards this state, and depths hands out a copy.
 */
#include "lumbo-image/session/MLines.h"

#include <limits>

namespace lumbo_image {

double strongestEcho(const std::int16_t* line, int samples)
{
    constexpr int kHalf = 4; // a period of the echo at 40 MHz sampling
    std::vector<double> envelope(static_cast<std::size_t>(std::max(samples, 0)), 0.0);
    // The first and last four samples keep an envelope of 0, as their sum of nine would reach past
    // the line; a line shorter than nine samples has no envelope but 0.
    for (int k = kHalf; k + kHalf < samples; ++k) {
        double sum = 0;
        for (int m = -kHalf; m <= kHalf; ++m)
            sum += std::abs(static_cast<double>(line[k + m]));
        envelope[static_cast<std::size_t>(k)] = sum;
    }
    const auto peak = std::max_element(envelope.begin(), envelope.end()) - envelope.begin();
    double weight = 0, at = 0;
    for (auto k = std::max<std::ptrdiff_t>(0, peak - kHalf); k <= std::min<std::ptrdiff_t>(samples - 1, peak + kHalf);
         ++k) {
        weight += envelope[static_cast<std::size_t>(k)];
        at += envelope[static_cast<std::size_t>(k)] * static_cast<double>(k);
    }
    // A silent line has no weight; its peak is then the first sample, so 0 comes back.
    return weight > 0 ? at / weight : static_cast<double>(peak);
}

void WallTrace::follow(const void* mLines, int frameBytes, int windowStart, int windowSize, std::size_t kept,
                       double searchFrom, double searchTo)
{
    std::lock_guard lock(m_mutex);
    m_kept = kept;
    m_start = static_cast<const char*>(mLines);
    m_samples = (frameBytes - 4) / 2;
    m_windowStart = windowStart;
    m_micronsPerSample = m_samples > 0 ? static_cast<double>(windowSize) / m_samples : 0;
    m_first = 0;
    m_count = m_samples;
    // Equal limits, whatever their value, leave the whole window set above.
    if (searchTo < searchFrom) {
        m_count = 0;
    } else if (searchTo > searchFrom && m_micronsPerSample > 0) {
        // With a window of 40,000 µm from 0 in 2,000 samples, a sample is 20 µm: a search from
        // 10,000 to 13,000 µm starts at sample 500 and takes 150. The end is held at or above the
        // start, so the count cannot be negative.
        m_first = std::clamp(static_cast<int>((searchFrom - windowStart) / m_micronsPerSample), 0, m_samples);
        m_count = std::clamp(static_cast<int>((searchTo - windowStart) / m_micronsPerSample), m_first,
                             m_samples) -
                  m_first;
    }
    m_depths.clear();
    m_lost = 0;
    m_counter = -1;
}

void WallTrace::keep(double depth)
{
    // With a limit of 0 the test below would pop from an empty queue.
    if (m_kept == 0)
        return;
    if (m_depths.size() >= m_kept)
        m_depths.pop_front();
    m_depths.push_back(depth);
}

void WallTrace::onFrame(void* user, void* data, int, unsigned tag)
{
    auto* trace = static_cast<WallTrace*>(user);
    std::lock_guard lock(trace->m_mutex);
    if (!trace->m_start || static_cast<const char*>(data) < trace->m_start || trace->m_samples <= 0)
        return;
    // The counter counts on from the last line, or wraps to 0. Lines lost
    // before a higher one are kept at their time (as many as are held); a
    // lower one but 0 wrapped within the lines lost, how many unknown, and
    // the lines before it can no longer be placed.
    const int counter = static_cast<int>(tag & 0xFFFF);
    const int expected = trace->m_counter + 1;
    const bool searched = trace->m_count > 0;
    if (trace->m_counter >= 0 && counter > expected) {
        trace->m_lost += counter - expected;
        // After counter 10, counter 14 adds 3 to the lost lines. No more than m_kept NaNs are
        // queued for them, since further ones would only push each other out.
        const auto held = std::min<std::size_t>(static_cast<std::size_t>(counter - expected), trace->m_kept);
        for (std::size_t k = 0; searched && k < held; ++k)
            trace->keep(std::numeric_limits<double>::quiet_NaN());
    } else if (trace->m_counter >= 0 && counter < expected && counter != 0) {
        trace->m_depths.clear();
    }
    trace->m_counter = counter;
    if (!searched)
        return;
    const auto* samples = static_cast<const std::int16_t*>(data) + trace->m_first;
    trace->keep(trace->m_windowStart +
                (trace->m_first + strongestEcho(samples, trace->m_count)) * trace->m_micronsPerSample);
}

bool WallTrace::searching() const
{
    std::lock_guard lock(m_mutex);
    return m_count > 0;
}

std::vector<double> WallTrace::depths() const
{
    std::lock_guard lock(m_mutex);
    return {m_depths.begin(), m_depths.end()};
}

std::size_t WallTrace::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_depths.size();
}

long WallTrace::lost() const
{
    std::lock_guard lock(m_mutex);
    return m_lost;
}

} // namespace lumbo_image
