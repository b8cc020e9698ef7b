/*
 * Splits a velocity envelope into heart cycles and derives the Doppler indices of each. Samples,
 * baseline and scales are set first, then Analyze finds the cycles, and GetCycleIndex and GetValue
 * read them. Cycles are stored as sample indices while velocities are computed afresh from the
 * bins, so a change of samples, baseline or scale needs another Analyze to keep the two
 * consistent. The sign of the mean velocity steers the comparisons throughout.
 */
#include "Measurements/CDopplerTrace.h"

#include <cmath>
#include <cstdlib>

namespace {
// Relative difference of peak and mean below which a trace counts as flat.
constexpr double kFlat = 1e-9;
} // namespace

CDopplerTrace::CDopplerTrace()
{
    Reset();
}

// Keeps the FFT size, the velocity per bin and the time per sample; only the baseline, the samples
// and the results go.
void CDopplerTrace::Reset()
{
    m_baseline = 0;
    m_samples.clear();
    m_meanVelocity = 0;
    m_peakVelocity = 0;
    m_cycles.clear();
}

// Bins count downwards from the top, so a smaller bin means a higher velocity. With 128 bins,
// baseline 0 and a scale of 1, bin 64 is 0 and bin 24 is 40.
double CDopplerTrace::VelocityAt(double bin) const
{
    return (m_fftSize * 0.5 + m_baseline - bin) * m_velocityPerBin;
}

// Further from zero in the direction of flow: larger for a positive mean, smaller for a negative
// one. With a mean of 0, as before the first Analyze, the answer is false for every pair.
bool CDopplerTrace::MoreExtreme(double a, double b) const
{
    return m_meanVelocity > 0 ? a > b : m_meanVelocity < 0 && a < b;
}

// Above and Below are both strict, so a sample exactly on the threshold is neither.
bool CDopplerTrace::Above(double v, double threshold) const
{
    return MoreExtreme(v, threshold);
}

bool CDopplerTrace::Below(double v, double threshold) const
{
    return MoreExtreme(threshold, v);
}

bool CDopplerTrace::ValidRange(int first, int end) const
{
    const int n = static_cast<int>(m_samples.size());
    return first >= 0 && end >= 0 && first <= n && end <= n && end > first;
}

double CDopplerTrace::MeanVelocity(int first, int end) const
{
    if (m_samples.empty() || !ValidRange(first, end))
        return 0;
    double sum = 0;
    for (int k = first; k < end; ++k)
        sum += Velocity(k);
    return sum / (end - first);
}

// Averages the gradients of the single samples, which is not the gradient of the mean velocity: 1
// and 3 m/s give (4 + 36) / 2 = 20, while their mean of 2 m/s would give 16.
double CDopplerTrace::MeanGradient(int first, int end) const
{
    if (m_samples.empty() || !ValidRange(first, end))
        return 0;
    double sum = 0;
    for (int k = first; k < end; ++k)
        sum += 4 * Velocity(k) * Velocity(k);
    return sum / (end - first);
}

double CDopplerTrace::PeakVelocity(int first, int end) const
{
    if (!ValidRange(first, end))
        return 0;
    // Starting from 0 means that a range lying wholly against the direction of flow has a peak of
    // 0.
    double peak = 0;
    for (int k = first; k < end; ++k) {
        if (MoreExtreme(Velocity(k), peak))
            peak = Velocity(k);
    }
    return peak;
}

void CDopplerTrace::Analyze()
{
    m_cycles.clear();
    const int n = static_cast<int>(m_samples.size());
    // The mean must be stored before PeakVelocity runs, since MoreExtreme takes its direction from
    // it.
    m_meanVelocity = MeanVelocity(0, n);
    m_peakVelocity = PeakVelocity(0, n);
    // A flat trace's mean is its peak but for the rounding of the sum, which
    // must not make every sample a systole.
    if (std::fabs(m_peakVelocity - m_meanVelocity) <= kFlat * std::fabs(m_peakVelocity))
        return;
    // Halfway between mean and peak: a mean of 40 and a peak of 100 give 70.
    const double threshold = (m_peakVelocity + m_meanVelocity) * 0.5;
    FindPeaks(threshold);
    for (DopplerCycle& cycle : m_cycles)
        FindStart(cycle, threshold);
    // Neighbouring cycles share an index, the end of one being the start of the next. The starts
    // must therefore all be known here, and the minimum search needs the ends in turn.
    for (std::size_t c = 0; c + 1 < m_cycles.size(); ++c)
        m_cycles[c].end = m_cycles[c + 1].start;
    if (!m_cycles.empty())
        FindLastEnd(m_cycles.back());
    for (DopplerCycle& cycle : m_cycles)
        FindMinimum(cycle);
}

// Each run that rises above the threshold yields one cycle, with its most extreme sample as the
// peak. The run lasts until a sample falls below the threshold, so touching it does not split a
// systole. A run still open at the last sample counts too.
void CDopplerTrace::FindPeaks(double threshold)
{
    const int n = static_cast<int>(m_samples.size());
    int i = 0;
    while (i < n) {
        if (!Above(Velocity(i), threshold)) {
            ++i;
            continue;
        }
        DopplerCycle cycle;
        cycle.peak = i;
        int j = i + 1;
        for (; j < n; ++j) {
            if (MoreExtreme(Velocity(j), Velocity(cycle.peak)))
                cycle.peak = j;
            if (Below(Velocity(j), threshold))
                break;
        }
        m_cycles.push_back(cycle);
        i = j + 1;
    }
}

void CDopplerTrace::FindStart(DopplerCycle& cycle, double threshold) const
{
    // Steps back from the peak to the first sample below the threshold. A trace that begins within
    // a systole has none, and its cycle starts at 0.
    int k = cycle.peak - 1;
    while (k >= 0 && !Below(Velocity(k), threshold))
        --k;
    if (k < 0) {
        cycle.start = 0;
        return;
    }
    // On down into the trough before the upstroke.
    while (k > 0 && MoreExtreme(Velocity(k), Velocity(k - 1)))
        --k;
    // For velocities 30, 20, 50, 90 with threshold 70 the first loop stops at 50 and the second
    // goes on to 20, so the start is index 1.
    cycle.start = k;
}

void CDopplerTrace::FindLastEnd(DopplerCycle& cycle) const
{
    cycle.end = cycle.peak;
    // Twice the peak lets the last sample pass the first comparison. Walking back, the end then
    // moves for as long as velocities fall, which cuts off an incomplete upstroke: a tail of 90,
    // 40, 20, 30, 45 ends at the 20.
    double reference = 2 * m_peakVelocity;
    for (int k = static_cast<int>(m_samples.size()) - 1; k > cycle.peak; --k) {
        if (!MoreExtreme(reference, Velocity(k)))
            break;
        cycle.end = k;
        reference = Velocity(k);
    }
}

void CDopplerTrace::FindMinimum(DopplerCycle& cycle) const
{
    cycle.minimum = cycle.start;
    // Finds the sample least extreme in the direction of flow, so reversed flow counts as lower
    // than zero flow. Among equal samples the earliest is kept.
    double reference = m_peakVelocity;
    const int n = static_cast<int>(m_samples.size());
    for (int k = cycle.start; k < cycle.end && k < n; ++k) {
        if (MoreExtreme(reference, Velocity(k))) {
            cycle.minimum = k;
            reference = Velocity(k);
        }
    }
}

int CDopplerTrace::GetCycleIndex(int cycle, CyclePoint point) const
{
    // The 0 returned here is also a valid sample index, so GetCycleCount has to tell the two cases
    // apart.
    if (cycle < 0 || cycle >= GetCycleCount())
        return 0;
    const DopplerCycle& found = m_cycles[static_cast<std::size_t>(cycle)];
    switch (point) {
    case Start: return found.start;
    case Peak: return found.peak;
    case Minimum: return found.minimum;
    case End: return found.end;
    }
    return 0;
}

double CDopplerTrace::Milliseconds(int from, int to) const
{
    return std::abs(to - from) * m_msPerSample;
}

double CDopplerTrace::GetValue(int cycle, TraceValue kind) const
{
    if (cycle < 0 || cycle >= GetCycleCount())
        return 0;
    const DopplerCycle& c = m_cycles[static_cast<std::size_t>(cycle)];
    const double psv = Velocity(c.peak);
    // The end index is the start of the next cycle or, in the last cycle, a sample at or after the
    // peak, so it can be read directly.
    const double edv = Velocity(c.end);
    switch (kind) {
    case PSV: return psv;
    case EDV: return edv;
    case AT: return Milliseconds(c.start, c.peak);
    // The signs cancel: 100 and 20 give 0.8, and so do -100 and -20.
    case RI: return psv == 0 ? 0 : (psv - edv) / psv;
    case PI: {
        const double mean = MeanVelocity(c.start, c.end);
        return mean == 0 ? 0 : (psv - Velocity(c.minimum)) / mean;
    }
    case SD: return edv == 0 ? 0 : std::fabs(psv / edv);
    case MV: return MeanVelocity(c.start, c.end);
    case VTI: {
        double sum = 0;
        // Metres per second times milliseconds are millimetres, so 0.5 m/s held for 200 ms adds up
        // to 100.
        for (int k = c.start; k < c.end; ++k)
            sum += std::fabs(Velocity(k) * m_msPerSample);
        return sum;
    }
    case PGr: return 4 * psv * psv;
    case HR: {
        const double ms = Milliseconds(c.start, c.end);
        return ms == 0 ? 0 : 60 / ms;
    }
    case MGr: return MeanGradient(c.start, c.end);
    }
    return 0;
}
