#pragma once

#include "imgchain/PaddedImage.h"
#include "imgchain/spStickInfo.h"

#include <cstdint>
#include <vector>

// Edge-preserving speckle filter: at every pixel it picks the most
// homogeneous of the sticks through the pixel and smooths along it.
// Pixels outside the image read as the fill value.
template <typename T>
class StickFilter {
public:
    StickFilter() = default;
    StickFilter(const StickFilter&) = default;
    StickFilter& operator=(const StickFilter&) = default;
    virtual ~StickFilter() = default;

    // The sticks are borrowed; their owner re-initialises the filter
    // whenever it rebuilds them.
    void Init(int rows, int columns, int resultWindow, int method, int scaleFactor, const spStickInfo* sticks,
              int numSticks);
    // False, with nothing written, without sticks or for an empty image.
    bool Filter(const T* input, T* output, int rows, int rowLength, int fill);

    // The result window actually used: settings taken unchecked from another
    // filter are brought within the shortest stick.
    int EffectiveWindow() const { return m_window; }

    static void Sort(std::uint16_t* values, int count);

private:
    struct Statistics {
        int mean = 0;
        int level = 0;
        int median = 0;
        double weight = 0;
    };

    int FilterPixel(int fill) const;
    bool IsBackground(int fill) const;
    double StickScore(const spStickInfo& stick) const;
    Statistics WindowStatistics(const spStickInfo& stick, int fill) const;
    int Read(const spStickInfo& stick, int point) const;

    int m_rows = 0;
    int m_columns = 0;
    int m_resultWindow = 0;
    int m_method = 0;
    int m_scaleFactor = 0;
    const spStickInfo* m_sticks = nullptr;
    int m_numSticks = 0;
    // The sticks reach at least one pixel to every side, so the padding is
    // never thinner than that.
    int m_padRows = 1;
    int m_padColumns = 1;
    int m_window = 0;
    PaddedImage<T> m_padded;
    std::vector<const T*> m_rowPointers;
    // Per filter, so that two filters may run at the same time.
    mutable std::vector<std::uint16_t> m_scratch;
};

extern template class StickFilter<unsigned char>;
