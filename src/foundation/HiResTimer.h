#pragma once

#include <cstdint>
#include <vector>

// A stopwatch that keeps every measured interval, in milliseconds.
// One timer belongs to one thread at a time.
class HiResTimer {
public:
    using CounterSource = int64_t (*)();

    HiResTimer();
    // Measures with another counter, e.g. a simulated clock.
    HiResTimer(CounterSource counter, int64_t frequency);

    void start();
    // The time since the last start, appended to the samples.
    double end();
    void clear();

    double getLastTime() const;
    double getTime(unsigned index) const;
    unsigned getCount() const;
    double getTotalTime() const;
    double getAvgTime() const; // not a number when there are no samples
    double getMinTime() const;
    double getMaxTime() const;

    void printInfo();

private:
    std::vector<double> m_samples;
    int64_t m_start;
    int64_t m_frequency;
    CounterSource m_counter;
};
