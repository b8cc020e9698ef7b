#pragma once

#include "imgchain/CAdaptfilt.h"

// The exported face of the local-statistics speckle filter for 8-bit
// images: it keeps the settings and forwards to CAdaptfilt.
class CSPAdaptfilt {
public:
    CSPAdaptfilt() = default;
    CSPAdaptfilt(const CSPAdaptfilt&) = default;
    CSPAdaptfilt& operator=(const CSPAdaptfilt&) = default;
    virtual ~CSPAdaptfilt() = default;

    // A trim count of min(rows, columns) or more is lowered to one below it.
    // False, with nothing changed, for a kernel whose window exceeds 256
    // values, a side below 1 or a negative trim count.
    bool Initialize(int rows, int columns, int scaleFactor, int minMax, bool method);
    bool Initialize(const CSPAdaptfilt* other);
    // The output holds rows x rowLength bytes and does not overlap the input.
    // False, with nothing written, before a successful Initialize.
    bool Apply(const unsigned char* input, unsigned char* output, int rows, int rowLength);

    bool IsValid() const { return m_rows != 0 && m_columns != 0; }
    int GetFilterRows() const { return m_rows; }
    int GetFilterColumns() const { return m_columns; }
    int GetScaleFactor() const { return m_scaleFactor; }
    int GetMinMax() const { return m_minMax; }
    bool GetMethod() const { return m_method; }

private:
    int m_rows = 0;
    int m_columns = 0;
    int m_scaleFactor = 0;
    bool m_method = false;
    int m_minMax = 0;
    CAdaptfilt<unsigned char> m_filter;
};
