/*
 * Filters an image by scoring the sticks through each pixel and smoothing along the best one. Init
 * borrows the sticks and derives the padding, the result window and the scratch size from them, so
 * it must run before Filter. Filter loads the image into a padded copy and lets its Scan call
 * FilterPixel, which reaches the pixels through m_rowPointers. The scratch buffer is shared by
 * scoring and statistics, so one filter object cannot serve two threads at once.
 */
#include "imgchain/StickFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// Truncation toward zero that cannot overflow: results only keep their low
// 8 bits, but the conversion itself must stay defined.
long long truncated(double v)
{
    // Clamping leaves NaN as it is, and converting NaN to an integer is undefined.
    if (std::isnan(v))
        return 0;
    const double limit = double(std::numeric_limits<int>::max());
    return (long long)(std::clamp(v, -limit, limit));
}
} // namespace

template <typename T>
void StickFilter<T>::Init(int rows, int columns, int resultWindow, int method, int scaleFactor,
                          const spStickInfo* sticks, int numSticks)
{
    m_rows = rows;
    m_columns = columns;
    m_resultWindow = resultWindow;
    m_method = method;
    m_scaleFactor = scaleFactor;
    m_sticks = numSticks > 0 ? sticks : nullptr;
    m_numSticks = m_sticks ? numSticks : 0;

    int shortest = std::numeric_limits<int>::max();
    int longest = 0;
    m_padRows = 1;
    m_padColumns = 1;
    for (int s = 0; s < m_numSticks; ++s) {
        const spStickInfo& stick = m_sticks[s];
        shortest = std::min(shortest, stick.m_numPoints);
        longest = std::max(longest, stick.m_numPoints);
        for (int p = 0; p < stick.m_numPoints; ++p) {
            // The padding must cover the largest offset, because Read does no bounds check.
            m_padRows = std::max(m_padRows, std::abs(stick.m_rowOffsets[std::size_t(p)]));
            m_padColumns = std::max(m_padColumns, std::abs(stick.m_columnOffsets[std::size_t(p)]));
        }
    }
    m_padRows = std::max(m_padRows, std::max(rows, 0) / 2);
    m_padColumns = std::max(m_padColumns, std::max(columns, 0) / 2);
    // For a shortest stick of 9 points, a requested window of 15 becomes 9 and one of 1 becomes 3.
    m_window = m_numSticks ? std::clamp(resultWindow, std::min(3, shortest), shortest) : 0;
    m_rowPointers.assign(std::size_t(2 * m_padRows + 1), nullptr);
    m_scratch.assign(std::size_t(longest), 0);
}

template <typename T>
void StickFilter<T>::Sort(std::uint16_t* values, int count)
{
    for (int i = 1; i < count; ++i) {
        const std::uint16_t v = values[i];
        int j = i - 1;
        for (; j >= 0 && values[j] > v; --j)
            values[j + 1] = values[j];
        values[j + 1] = v;
    }
}

template <typename T>
bool StickFilter<T>::Filter(const T* input, T* output, int rows, int rowLength, int fill)
{
    if (!m_numSticks || !input || !output || rows < 1 || rowLength < 1)
        return false;
    m_padded.Load(input, rows, rowLength, m_padRows, m_padColumns, T(fill));
    m_padded.Scan(m_rowPointers, output, rows, rowLength, [this, fill] { return T(FilterPixel(fill) & 0xFF); });
    return true;
}

template <typename T>
int StickFilter<T>::Read(const spStickInfo& stick, int point) const
{
    const std::size_t p = std::size_t(point);
    // The middle entry is the pixel's own row, and each pointer stands at the pixel's column, so
    // negative column offsets are valid.
    return m_rowPointers[std::size_t(m_padRows + stick.m_rowOffsets[p])][stick.m_columnOffsets[p]];
}

template <typename T>
bool StickFilter<T>::IsBackground(int fill) const
{
    for (int s = 0; s < m_numSticks; ++s)
        for (int p = 0; p < m_sticks[s].m_numPoints; ++p)
            if (std::abs(Read(m_sticks[s], p) - fill) > 2)
                return false;
    return true;
}

// Score is mean squared over variance plus 1, so bright and even sticks win. Values 10, 12, 14
// give 144 / 5 = 28.8, while three values of 12 give 144. The division by n - 1 needs at least two
// points.
template <typename T>
double StickFilter<T>::StickScore(const spStickInfo& stick) const
{
    const int n = stick.m_numPoints;
    int sum = 0;
    for (int p = 0; p < n; ++p) {
        m_scratch[std::size_t(p)] = std::uint16_t(Read(stick, p));
        sum += m_scratch[std::size_t(p)];
    }
    const int mean = sum / n;
    long long squares = 0;
    for (int p = 0; p < n; ++p)
        squares += (m_scratch[std::size_t(p)] - mean) * (m_scratch[std::size_t(p)] - mean);
    const long long variance = squares / (n - 1);
    return double(mean) * mean / double(variance + 1);
}

template <typename T>
typename StickFilter<T>::Statistics StickFilter<T>::WindowStatistics(const spStickInfo& stick, int fill) const
{
    const int w = m_window;
    // The window takes the middle of the stick: 9 points and a window of 5 use points 2 to 6.
    const int first = stick.m_numPoints / 2 - w / 2;
    long long sum = 0;
    long long absolute = 0;
    for (int k = 0; k < w; ++k) {
        const int v = Read(stick, first + k);
        m_scratch[std::size_t(k)] = std::uint16_t(v);
        sum += v;
        absolute += std::abs(v - fill);
    }
    Statistics st;
    st.mean = int(sum / w);
    long long squares = 0;
    for (int k = 0; k < w; ++k)
        squares += (long long)(m_scratch[std::size_t(k)] - st.mean) * (m_scratch[std::size_t(k)] - st.mean);
    const long long variance = squares / (w - 1);
    Sort(m_scratch.data(), w);
    st.median = m_scratch[std::size_t(w / 2)];
    const int meanAbsolute = int(absolute / w);
    // The level is the fill value moved by the mean distance from it. For fill 128 and values 130,
    // 126, 140 the distance is 5 and the level 133.
    st.level = st.mean > fill ? fill + meanAbsolute : fill - meanAbsolute;
    st.weight = 1.0 / double(variance + 1);
    return st;
}

template <typename T>
int StickFilter<T>::FilterPixel(int fill) const
{
    if (IsBackground(fill))
        return fill;

    int best = 0;
    // A stick must beat this floor, so if all score 0 the first one is used. Ties keep the earlier
    // stick.
    double bestScore = 1e-10;
    for (int s = 0; s < m_numSticks; ++s) {
        const double score = StickScore(m_sticks[s]);
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }

    const Statistics st = WindowStatistics(m_sticks[best], fill);
    const int centre = m_rowPointers[std::size_t(m_padRows)][0];
    const auto smoothed = [&](int towards) {
        // Even windows pull the pixel towards the result, uneven ones leave it nearly unchanged.
        // Variance 0 and scale 300 give g = 0.25, so centre 100 and target 60 yield 70.
        const double g = std::min(1.0 / (1.0 + m_scaleFactor * st.weight / 100.0), 1.0);
        return truncated(towards + (centre - towards) * g);
    };
    switch (m_method) {
    case 0:
        return st.level;
    case 1:
        return st.median;
    case 2:
        // The scale counts in 128ths: 0 gives the median, 128 the level, and 64 turns median 40
        // and level 60 into 50.
        return int((st.median * 128LL + (long long)(st.level - st.median) * m_scaleFactor) >> 7);
    case 3:
        return int(smoothed(st.level));
    case 4:
        return int(smoothed(st.median));
    default:
        return centre;
    }
}

template class StickFilter<unsigned char>;
