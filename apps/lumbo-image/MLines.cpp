#include "MLines.h"

namespace lumbo_image {

double strongestEcho(const std::int16_t* line, int samples)
{
    constexpr int kHalf = 4; // a period of the echo at 40 MHz sampling
    std::vector<double> envelope(static_cast<std::size_t>(std::max(samples, 0)), 0.0);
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
    if (searchTo < searchFrom) {
        m_count = 0;
    } else if (searchTo > searchFrom && m_micronsPerSample > 0) {
        m_first = std::clamp(static_cast<int>((searchFrom - windowStart) / m_micronsPerSample), 0, m_samples);
        m_count = std::clamp(static_cast<int>((searchTo - windowStart) / m_micronsPerSample), m_first,
                             m_samples) -
                  m_first;
    }
    m_depths.clear();
    m_gaps = 0;
    m_counter = -1;
}

void WallTrace::onFrame(void* user, void* data, int, unsigned tag)
{
    auto* trace = static_cast<WallTrace*>(user);
    std::lock_guard lock(trace->m_mutex);
    if (!trace->m_start || static_cast<const char*>(data) < trace->m_start || trace->m_samples <= 0)
        return;
    const int counter = static_cast<int>(tag & 0xFFFF);
    if (trace->m_counter >= 0 && counter != trace->m_counter + 1 && counter != 0)
        ++trace->m_gaps;
    trace->m_counter = counter;
    if (trace->m_count <= 0)
        return;
    const auto* samples = static_cast<const std::int16_t*>(data) + trace->m_first;
    if (trace->m_depths.size() >= trace->m_kept && !trace->m_depths.empty())
        trace->m_depths.pop_front();
    if (trace->m_kept > 0)
        trace->m_depths.push_back(trace->m_windowStart +
                                  (trace->m_first + strongestEcho(samples, trace->m_count)) *
                                      trace->m_micronsPerSample);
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

int WallTrace::gaps() const
{
    std::lock_guard lock(m_mutex);
    return m_gaps;
}

} // namespace lumbo_image
