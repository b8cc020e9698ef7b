/*
 * Smooths tracker records over a sliding window, with an optional median of three before the mean.
 * Each push shifts the window, filters it and publishes one result, which readers fetch under a
 * lock. The configuration and the result have separate locks, but the sample buffers have none, so
 * pushes must not overlap each other.
 */
#include "Zones/GpsSampleWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using kvz::gps::Params;

namespace {

// The record's fields that are averaged: every double but the EEPROM values.
constexpr double Params::*kAveraged[] = {
    &Params::projectedDistance, &Params::AngleInPlane, &Params::AngleOutPlane, &Params::surfaceAngle,
    &Params::InterLineNumber,   &Params::InterRadius,  &Params::Distance,      &Params::VertLineNumber,
    &Params::VertRadius,        &Params::sideDistance1, &Params::sideDistance2,
};

// Qualities are picked from a real record rather than averaged, since a mean would mix the
// no-quality marker into the readings.
constexpr uint16_t Params::*kQualities[] = {&Params::probeQuality, &Params::needleQuality, &Params::fiducialQuality};

double medianOf3(double a, double b, double c)
{
    // Limits c to the range between a and b: for 1, 9 and 4 it takes min(9, 4) = 4, then max(1, 4)
    // = 4.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Adds 2*pi to the negative angles when the set straddles the seam: some
// value in (pi/2, pi] and some in [-pi, -pi/2).
bool unwrap(Params* set, int n, double Params::*field)
{
    constexpr double pi = std::numbers::pi;
    bool high = false;
    bool low = false;
    for (int i = 0; i < n; ++i) {
        const double v = set[i].*field;
        high = high || (v > pi / 2 && v <= pi);
        low = low || (v >= -pi && v < -pi / 2);
    }
    if (!high || !low)
        return false;
    for (int i = 0; i < n; ++i)
        if (set[i].*field < 0)
            set[i].*field += 2 * pi;
    return true;
}

}  // namespace

GpsSampleWindow::GpsSampleWindow() = default;

void GpsSampleWindow::setConfiguration(int averageTimes, int median)
{
    std::lock_guard lock(configLock);
    // At least 1 keeps the mean from dividing by 0, and the upper limit keeps every index inside
    // the buffers. A new setting takes effect at the next push.
    count = std::clamp(averageTimes, 1, kCapacity);
    medianOn = median;
}

void GpsSampleWindow::push(const Params& sample)
{
    int n = 1;
    bool median = false;
    {
        std::lock_guard lock(configLock);
        n = count;
        // Only the value 1 switches the median on.
        median = medianOn == 1;
    }
    // Whole records move, so an older slot keeps its own qualities rather
    // than a default that would read as the best class.
    std::copy(raw.begin() + 1, raw.begin() + n, raw.begin());
    raw[n - 1] = sample;
    filter(n, median);
}

void GpsSampleWindow::filter(int n, bool median)
{
    bool folded;
    {
        std::lock_guard lock(resultLock);
        // Without the median step the flag isn't worked out anew, so the previous value is carried
        // on.
        folded = signFolded;
    }

    Params* set = raw.data();
    int size = n;
    if (n > 2 && median) {
        // Each median covers three neighbouring samples, so five samples give three medians and a
        // single outlier can't reach the mean.
        size = n - 2;
        for (int i = 0; i < size; ++i)
            for (auto field : kAveraged)
                medians[i].*field = medianOf3(raw[i].*field, raw[i + 1].*field, raw[i + 2].*field);
        set = medians.data();
        bool positive = false;
        bool nonPositive = false;
        for (int i = 0; i < size; ++i) {
            positive = positive || set[i].projectedDistance > 0;
            nonPositive = nonPositive || set[i].projectedDistance <= 0;
        }
        // Distances on both sides of the plane would cancel in the mean. The values -1, 2 and 3
        // average 2 once folded instead of 1.33, and the flag tells readers that the sign was
        // dropped.
        folded = positive && nonPositive;
        if (folded)
            for (int i = 0; i < size; ++i)
                set[i].projectedDistance = std::abs(set[i].projectedDistance);
    } else {
        // The mean below must not change the stored samples.
        std::copy(raw.begin(), raw.begin() + n, medians.begin());
        set = medians.data();
    }

    // Changes the working copy only; the raw samples keep their angles for the next push.
    const bool wrapSurface = unwrap(set, size, &Params::surfaceAngle);
    const bool wrapInPlane = unwrap(set, size, &Params::AngleInPlane);

    const Params& newest = raw[n - 1];
    // Starting from the newest record gives every field that isn't averaged its latest value.
    Params out = newest;
    for (auto field : kAveraged) {
        double sum = 0;
        for (int i = 0; i < size; ++i)
            sum += set[i].*field;
        out.*field = sum / size;
    }
    constexpr double pi = std::numbers::pi;
    // Brings an unwrapped mean back into range. Angles 3.1 and -3.0 become 3.1 and 3.283 with mean
    // 3.192, which ends as -3.092; a plain mean would give 0.05, pointing the opposite way.
    if (wrapSurface && out.surfaceAngle > pi)
        out.surfaceAngle -= 2 * pi;
    if (wrapInPlane && out.AngleInPlane > pi)
        out.AngleInPlane -= 2 * pi;

    for (auto quality : kQualities) {
        out.*quality = newest.*quality;
        // Searches back from the newest sample for a quality that was reported, so a short dropout
        // doesn't show. If the whole window has none, the marker stays.
        for (int i = n - 1; i >= 0; --i) {
            if (qualityClass(raw[i].*quality) != 0) {
                out.*quality = raw[i].*quality;
                break;
            }
        }
    }

    // Everything is stored under one lock, so a reader never sees a result with the sign flag of
    // another push. The wrap flags are fetched by separate calls and may belong to a later one.
    std::lock_guard lock(resultLock);
    signFolded = folded;
    m_angleWrapSurface = wrapSurface;
    m_angleWrapInPlane = wrapInPlane;
    result = out;
}

GpsSampleWindow::Result GpsSampleWindow::read() const
{
    std::lock_guard lock(resultLock);
    return {result, signFolded};
}

bool GpsSampleWindow::angleWrapSurface() const
{
    std::lock_guard lock(resultLock);
    return m_angleWrapSurface;
}

bool GpsSampleWindow::angleWrapInPlane() const
{
    std::lock_guard lock(resultLock);
    return m_angleWrapInPlane;
}

int GpsSampleWindow::qualityClass(uint16_t q)
{
    // The marker must be tested first, or it would fall into one of the ranges below. Higher
    // values give lower classes and the limits are exclusive: 1201 gives 1, 1200 gives 2 and 300
    // gives 5.
    if (q == Params::kNoQuality)
        return 0;
    if (q > 1200)
        return 1;
    if (q > 900)
        return 2;
    if (q > 600)
        return 3;
    if (q > 300)
        return 4;
    return 5;
}

GpsSampleWindow::Classes GpsSampleWindow::classesOf(const Params& params, bool needlePortActive, bool fiducialConfigured)
{
    Classes c;
    c.probe = qualityClass(params.probeQuality);
    c.needle = qualityClass(params.needleQuality);
    c.fiducial = qualityClass(params.fiducialQuality);
    // The lowest class decides, so a part without a quality, class 0, pulls the combined class to
    // 0. Probe 4 and needle 2 give 2, or 4 when the needle port is inactive.
    c.combined = needlePortActive ? std::min(c.probe, c.needle) : c.probe;
    if (fiducialConfigured)
        c.combined = std::min(c.combined, c.fiducial);
    return c;
}
