/*
 * Holds the arithmetic that turns Doppler parameters into line lengths, demodulation tables and
 * gain, and turns a finished spectral line into envelope traces. The functions keep no state:
 * callers own the tables and the scratch, which are resized here. DetectEdges gives the raw trace
 * values of one line, and TrailingAverage5 smooths a row of such values afterwards.
 */
#include "imgchain/SpectralConventions.h"

#include "imgchain/DopplerProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace kvz::spectral {

int LinePeriod(int lrp, int prp)
{
    return prp != 0 ? lrp / prp : 0;
}

// n and h shrink together, so h stays n - d. With fftSize 256 and d = 20 the loop stops at 80,
// where 60 of 80 samples are old. A d of 0 can never reach 75 % and gives 0.
int WindowLength(int fftSize, int d)
{
    int n = fftSize;
    int h = n - d;
    while (n > 0 && double(h) * 100.0 / n > 75.0) {
        --n;
        --h;
    }
    return n;
}

void DemodulationTables(const prmsPwDoppler& p, const std::vector<double>& w, std::vector<double>& tableI,
                        std::vector<double>& tableQ)
{
    const std::size_t gate = w.size();
    tableI.assign(gate, 0.0);
    tableQ.assign(gate, 0.0);
    const double fs = double(40000000 >> std::clamp(p.m_decimation, 0, 31));
    for (std::size_t i = 0; i < gate; ++i) {
        const double theta = 2.0 * std::numbers::pi * p.m_txFreq * double(i) / fs;
        tableI[i] = std::sin(theta) * w[i];
        tableQ[i] = std::cos(theta) * w[i];
    }
}

double LinearGain(const prmsPwDoppler& p)
{
    const double g1 = std::pow(10.0, p.m_digitalGainMin / 20.0);
    const double g2 = std::pow(10.0, (p.m_dopplerGain / 100.0 * p.m_digitalGainRange) / 20.0);
    // Subtracting 1 makes a gain of 0 % silent. With a minimum of 0, a range of 40 and 50 % the
    // result is 10 - 1 = 9.
    return (g2 - 1.0) * g1;
}

TraceEdges DetectEdges(const unsigned char* line, int N, int c, int medianWidth, int edgeStep, int minLevel,
                       std::vector<unsigned char>& scratch)
{
    TraceEdges e;
    if (N < 1 || !line)
        return e;
    c = std::clamp(c, 0, N - 1);
    scratch.assign(line, line + N);
    unsigned char* s = scratch.data();
    DopplerProcessor::MedianFilter1D(s, N, medianWidth);

    long long weighted = 0, sum = 0;
    for (int i = 0; i < N; ++i) {
        weighted += (long long)i * s[i];
        sum += s[i];
    }
    e.mean = sum == 0 ? c : int(std::llabs(weighted / sum));
    e.lower = c;
    // There is no break: later hits lie farther out and overwrite earlier ones.
    for (int i = c - 1; i >= 2; --i)
        if (std::abs(s[i] - s[i - 1]) > edgeStep && s[i] > minLevel)
            e.lower = i;
    e.upper = c;
    for (int j = c + 1; j <= N - 2; ++j)
        if (std::abs(s[j] - s[j + 1]) > edgeStep && s[j] > minLevel)
            e.upper = j;
    // Equal distances choose the upper edge.
    e.farther = std::abs(e.upper - c) < std::abs(e.lower - c) ? e.lower : e.upper;
    return e;
}

void TrailingAverage5(const unsigned char* s, unsigned char* t, int count, int c, std::size_t window)
{
    if (!s || !t)
        return;
    if (c < 5)
        std::memmove(t, s, std::min<std::size_t>(4, window));
    const int first = std::max(c, 4);
    const int end = static_cast<int>(std::min<long long>(
        {static_cast<long long>(count), static_cast<long long>(c) + 5, static_cast<long long>(window)}));
    if (first >= end)
        return;
    // The four values before the first line prime a running sum; each step adds the newest and
    // then drops the oldest.
    int sum = s[first - 4] + s[first - 3] + s[first - 2] + s[first - 1];
    for (int i = first; i < end; ++i) {
        sum += s[i];
        t[i] = static_cast<unsigned char>(sum / 5);
        sum -= s[i - 4];
    }
}

} // namespace kvz::spectral
