#pragma once

#include "imgchain/PaddedImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Local-statistics speckle filter: each output pixel is pulled from the
// input pixel toward a robust local estimate (trimmed mean or median), the
// more strongly the smaller the window's variance is against the noise
// level 10 x scale factor. Pixels outside the image read as mid-grey 128.
template <typename T>
class CAdaptfilt {
public:
    // The gathered window, (2 x (rows / 2) + 1) x (2 x (columns / 2) + 1)
    // values, must fit this buffer.
    static constexpr int WindowCapacity = 256;

    CAdaptfilt() = default;
    CAdaptfilt(const CAdaptfilt&) = default;
    CAdaptfilt& operator=(const CAdaptfilt&) = default;
    virtual ~CAdaptfilt() = default;

    // Whether a kernel of that size and a trim count are usable at all.
    static bool Accepts(int rows, int columns, int minMax);

    // False, with the settings left, for a kernel or trim count Accepts refuses.
    bool Init(int rows, int columns, int scaleFactor, int minMax, bool method);
    // False, with nothing written, when not initialised or for an empty image.
    bool Filter(const T* input, T* output, int rows, int rowLength);

    static void Sort(int* values, int count);

private:
    T FilterPixel() const;

    int m_rows = 0;
    int m_columns = 0;
    int m_scaleFactor = 0;
    bool m_method = false;
    int m_minMax = 0;
    PaddedImage<T> m_padded;
    // Re-pointed into m_padded for every output row, so a copy never uses
    // the source's pointers.
    std::vector<const T*> m_rowPointers;
};

extern template class CAdaptfilt<unsigned char>;
