/*
 * Turns the difference of two counter readings into milliseconds and appends it to a list from
 * which the statistics are computed anew on each call. The constructor and start set the reference
 * reading; end measures against it.
 */
#include "foundation/HiResTimer.h"

#include "platform/PerformanceCounter.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <limits>

HiResTimer::HiResTimer()
    : HiResTimer(&platform::PerformanceCounter, platform::PerformanceFrequency())
{
}

// The counter is called right here, so it must not be null. A frequency of zero or less becomes 1,
// which keeps the division in end defined.
HiResTimer::HiResTimer(CounterSource counter, int64_t frequency)
    : m_start(counter())
    , m_frequency(frequency > 0 ? frequency : 1)
    , m_counter(counter)
{
}

void HiResTimer::start()
{
    m_start = m_counter();
}

double HiResTimer::end()
{
    // m_start stays put, so repeated calls give growing times from one start. With a frequency of
    // 1000000, 500 counts give 0.5 ms.
    const int64_t counts = m_counter() - m_start;
    const double ms = static_cast<double>(counts) / static_cast<double>(m_frequency) * 1000.0;
    m_samples.push_back(ms);
    return ms;
}

void HiResTimer::clear()
{
    // The reference reading survives, so an interval in progress can still be ended.
    m_samples.clear();
}

double HiResTimer::getLastTime() const
{
    return m_samples.empty() ? 0.0 : m_samples.back();
}

double HiResTimer::getTime(unsigned index) const
{
    return index < m_samples.size() ? m_samples[index] : 0.0;
}

unsigned HiResTimer::getCount() const
{
    return static_cast<unsigned>(m_samples.size());
}

double HiResTimer::getTotalTime() const
{
    double total = 0.0;
    for (double s : m_samples)
        total += s;
    return total;
}

double HiResTimer::getAvgTime() const
{
    if (m_samples.empty())
        return std::numeric_limits<double>::quiet_NaN();
    return getTotalTime() / static_cast<double>(m_samples.size());
}

double HiResTimer::getMinTime() const
{
    return m_samples.empty() ? 0.0 : *std::min_element(m_samples.begin(), m_samples.end());
}

double HiResTimer::getMaxTime() const
{
    return m_samples.empty() ? 0.0 : *std::max_element(m_samples.begin(), m_samples.end());
}

void HiResTimer::printInfo()
{
    platform::wprint(L" total %lf(ms) ave %lf(ms) min %lf(ms) max %lf(ms) count %d \n", getTotalTime(), getAvgTime(),
                     getMinTime(), getMaxTime(), getCount());
}
