#pragma once

#include "imgchain/SpectralTraceType.h"

#include <array>

// A view of the spectral Doppler trace buffers that the spectrum display
// hands to the zones and the measurement tools. It owns nothing: the
// pointers lead into the processor's buffers and line counters.
class spectralTraceData {
public:
    spectralTraceData() { close(); }

    void close();
    void setData(std::array<unsigned char*, TRACE_COUNT> sets, int size);
    // Null for a type outside the four traces.
    unsigned char* getDataSet(eTraceType type) const;
    int getSetSize() const { return m_setSize; }

    // Null clears.
    void setCurrentLine(const int* line) { m_currentLine = line; }
    void setFrozenLine(const int* line) { m_frozenLine = line; }
    // While frozen the frozen line is the one shown; 0 with neither set.
    int getCurrentLine() const;

    // Callers test it like the other display records; this one always holds
    // its fields.
    bool isEmpty() const { return false; }

private:
    std::array<unsigned char*, TRACE_COUNT> m_sets{};
    const int* m_currentLine = nullptr;
    const int* m_frozenLine = nullptr;
    int m_setSize = 0;
};
