#include "imgchain/CSPAdaptfilt.h"

#include <algorithm>

bool CSPAdaptfilt::Initialize(int rows, int columns, int scaleFactor, int minMax, bool method)
{
    if (!CAdaptfilt<unsigned char>::Accepts(rows, columns, minMax))
        return false;
    const int smaller = std::min(rows, columns);
    if (minMax >= smaller)
        minMax = smaller - 1;
    m_rows = rows;
    m_columns = columns;
    m_scaleFactor = scaleFactor;
    m_minMax = minMax;
    m_method = method;
    return m_filter.Init(rows, columns, scaleFactor, minMax, method);
}

bool CSPAdaptfilt::Initialize(const CSPAdaptfilt* other)
{
    if (!other)
        return false;
    return Initialize(other->m_rows, other->m_columns, other->m_scaleFactor, other->m_minMax, other->m_method);
}

bool CSPAdaptfilt::Apply(const unsigned char* input, unsigned char* output, int rows, int rowLength)
{
    return IsValid() && m_filter.Filter(input, output, rows, rowLength);
}
