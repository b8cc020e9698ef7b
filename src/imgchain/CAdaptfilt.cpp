#include "imgchain/CAdaptfilt.h"

#include <algorithm>
#include <cmath>

template <typename T>
bool CAdaptfilt<T>::Accepts(int rows, int columns, int minMax)
{
    if (rows < 1 || columns < 1 || minMax < 0)
        return false;
    const long long gathered = (2LL * (rows / 2) + 1) * (2LL * (columns / 2) + 1);
    return gathered <= WindowCapacity;
}

template <typename T>
bool CAdaptfilt<T>::Init(int rows, int columns, int scaleFactor, int minMax, bool method)
{
    if (!Accepts(rows, columns, minMax))
        return false;
    m_rows = rows;
    m_columns = columns;
    m_scaleFactor = scaleFactor;
    m_minMax = minMax;
    m_method = method;
    m_rowPointers.assign(std::size_t(2 * (rows / 2) + 1), nullptr);
    return true;
}

template <typename T>
void CAdaptfilt<T>::Sort(int* values, int count)
{
    for (int i = 1; i < count; ++i) {
        const int v = values[i];
        int j = i - 1;
        for (; j >= 0 && values[j] > v; --j)
            values[j + 1] = values[j];
        values[j + 1] = v;
    }
}

template <typename T>
bool CAdaptfilt<T>::Filter(const T* input, T* output, int rows, int rowLength)
{
    if (m_rows < 1 || !input || !output || rows < 1 || rowLength < 1)
        return false;
    const int n = m_rows * m_columns;
    // At least three values stay in the statistics; the trim never turns negative.
    if (m_minMax >= (n - 3) / 2)
        m_minMax = std::max((n - 3) / 2, 0);

    m_padded.Load(input, rows, rowLength, m_rows / 2, m_columns / 2, T(128));
    m_padded.Scan(m_rowPointers, output, rows, rowLength, [this] { return FilterPixel(); });
    return true;
}

template <typename T>
T CAdaptfilt<T>::FilterPixel() const
{
    const int halfRows = m_rows / 2;
    const int halfColumns = m_columns / 2;
    const int centre = m_rowPointers[std::size_t(halfRows)][0];

    int window[WindowCapacity];
    int gathered = 0;
    for (const T* row : m_rowPointers)
        for (int c = -halfColumns; c <= halfColumns; ++c)
            window[gathered++] = row[c];

    // Even kernels gather one more row or column than they use.
    const int n = m_rows * m_columns;
    Sort(window, n);
    if (window[0] == window[n - 1])
        return T(centre);

    const int first = m_minMax;
    const int last = n - m_minMax - 1;
    const int kept = last - first + 1;
    double sum = 0;
    for (int i = first; i <= last; ++i)
        sum += window[i];
    const double mean = sum / kept;
    double squares = 0;
    for (int i = first; i <= last; ++i)
        squares += (window[i] - mean) * (window[i] - mean);
    const double variance = squares / (kept - 1);

    const double estimate = m_method ? mean : double(window[n / 2]);
    const double gain = variance == 0 ? 1.0 : std::min(10.0 * m_scaleFactor / variance, 1.0);
    return T(int((centre - estimate) * (1.0 - gain) + estimate));
}

template class CAdaptfilt<unsigned char>;
