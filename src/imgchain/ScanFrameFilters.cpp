/*
 * Prepares one frame for interpolation inside the table set's padded frame, where the image starts
 * two lines and two samples in. copyFrame has to run first: filterLaterally works in place on what
 * it finds there, and a second call would filter the result again. Both lateral filters take one
 * sample depth at a time, copying it across the lines into the column buffer and writing results
 * back from that copy, so that no result feeds into its neighbours.
 */
#include "imgchain/ScanFrameFilters.h"

#include "imgchain/ScanConvertTables.h"

#include <algorithm>
#include <cstring>

namespace
{
// Box average over n samples, centred: positions n/2 to numSamples - n/2 - 1
// get the rounded-down mean, the ends keep their own samples.
void boxAverage(const std::uint8_t* src, std::uint8_t* dst, int numSamples, int n)
{
    std::memcpy(dst, src, std::size_t(numSamples));
    if (numSamples <= n)
        return;
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += src[i];
    const int half = n / 2;
    for (int i = 0;; ++i) {
        // Adding half before dividing rounds to nearest: with n 4 a sum of 10 stores 12 / 4 = 3.
        // For 10 samples the last i is 5, so position 7 is the last one averaged.
        dst[half + i] = static_cast<std::uint8_t>((half + sum) / n);
        if (i + 1 > numSamples - n - 1)
            break;
        sum += src[i + n] - src[i];
    }
}

void hold(const std::uint8_t* src, std::uint8_t* dst, int numSamples, int n)
{
    for (int i = 0; i < numSamples; ++i)
        dst[i] = src[i / n * n];
}

// The column buffer holds line k at position k + 2, with two zeros at each end.
void loadColumn(const ScanConvertTables& t, int sample, std::uint8_t* column)
{
    const int stride = t.paddedStride();
    const std::uint8_t* padded = t.m_paddedFrame.Ptr() + 2 + sample;
    column[0] = column[1] = 0;
    for (int k = 0; k < t.m_numLines; ++k)
        column[k + 2] = padded[(k + 2) * stride];
    column[t.m_numLines + 2] = column[t.m_numLines + 3] = 0;
}

void sharpenAcrossLines(ScanConvertTables& t, std::uint8_t* column)
{
    const int stride = t.paddedStride();
    for (int sample = 0; sample < t.m_numSamples; ++sample) {
        loadColumn(t, sample, column);
        std::uint8_t* padded = t.m_paddedFrame.Ptr() + 2 + sample;
        for (int k = 0; k < t.m_numLines; ++k) {
            const std::uint8_t* b = column + k + 2;
            const int v = (22 * b[0] + 6 * (b[-1] + b[1]) - b[-2] - b[2]) * 8 / 256;
            padded[(k + 2) * stride] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
}

void averageAcrossLines(ScanConvertTables& t, std::uint8_t* column, const std::int32_t* windows)
{
    const int stride = t.paddedStride();
    const int positions = t.m_numLines + 4;
    for (int sample = 0; sample < t.m_numSamples; ++sample) {
        const int w = windows[sample];
        if (w <= 1 || w >= positions)
            continue;
        loadColumn(t, sample, column);
        std::uint8_t* padded = t.m_paddedFrame.Ptr() + 2 + sample;
        int sum = 0;
        for (int i = 0; i < w; ++i)
            sum += column[i];
        for (int p = 0;; ++p) {
            padded[(p + w / 2) * stride] = static_cast<std::uint8_t>((w / 2 + sum) / w);
            if (p + 1 >= positions - w)
                break;
            sum += column[p + w] - column[p];
        }
    }
}
} // namespace

void ScanFrameFilters::copyFrame(const std::uint8_t* frame, ScanConvertTables& t, bool downsample)
{
    const int n = t.m_downsampleFactor;
    const int stride = t.paddedStride();
    for (int line = 0; line < t.m_numLines; ++line) {
        const std::uint8_t* src = frame + std::size_t(line) * t.m_numSamples;
        std::uint8_t* dst = t.m_paddedFrame.Ptr() + std::size_t(line + 2) * stride + 2;
        // A factor of 0 or 1 must take the plain copy, as both reductions divide by n.
        if (!downsample || t.m_downsampleMode == 0 || n <= 1)
            std::memcpy(dst, src, std::size_t(t.m_numSamples));
        else if (t.m_downsampleMode == 1)
            boxAverage(src, dst, t.m_numSamples, n);
        else
            hold(src, dst, t.m_numSamples, n);
    }
}

void ScanFrameFilters::filterLaterally(ScanConvertTables& t)
{
    const bool haveColumn = t.m_columnBuffer.Ptr() && t.m_columnBuffer.GetSize() >= unsigned(t.m_numLines + 4);
    if (!haveColumn || t.m_numLines == 0)
        return;
    std::uint8_t* column = t.m_columnBuffer.Ptr();
    if (t.m_lateralMode == 1)
        sharpenAcrossLines(t, column);
    const bool haveWindows = t.m_lateralWindows.GetSize() >= unsigned(t.m_numSamples) * sizeof(std::int32_t);
    if (t.m_lateralMode == 2 && t.lateralWindows() && haveWindows)
        averageAcrossLines(t, column, t.lateralWindows());
}
